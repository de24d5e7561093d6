#pragma once
#include <stdint.h>

// Memory outside the program's own segment (the BIOS data area, video memory) and the I/O ports.
namespace machine {

// count bytes from offset on into the program's own memory, in one call.
void read_bytes(uint16_t segment, uint16_t offset, uint8_t* into, uint16_t count);
void write_word(uint16_t segment, uint16_t offset, uint16_t value);
// count screen cells from offset on, in order, each a character with the attribute: a run of
// cells in one call.
void write_cells(uint16_t segment, uint16_t offset, const uint8_t* characters, uint8_t attribute, uint16_t count);

uint8_t in_byte(uint16_t port);
void out_byte(uint16_t port, uint8_t value);
// Each word in turn, its low byte to port and its high byte to the port after it, as one 16-bit
// write.
void out_words(uint16_t port, const uint16_t* words, uint16_t count);

// The processor's interrupt flag (cli and sti), for the few instructions that must not be split.
void disable_interrupts();
void enable_interrupts();

}
