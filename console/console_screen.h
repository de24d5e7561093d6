#pragma once
#include <stdint.h>

#include "platform/console_transcript.h"

// The attribute every character is written and every cell blanked with, set once at start.
extern uint8_t text_attribute;

// Sets a text mode where the screen is in another, and reads the screen's size and attribute.
void prepare_screen();

// Puts characters on the screen at the cursor, wrapping and scrolling as the PC's BIOS does; with
// ControlCodes::shown every one of them is stored as a cell.
void put_on_screen(const uint8_t* characters, uint16_t count, platform::ControlCodes codes);

// Puts one character at the cursor through the BIOS's own cursor and cell functions.
void put_through_bios(uint8_t character);

void clear_screen();
