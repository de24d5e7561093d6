#pragma once
#include <stddef.h>
#include <stdint.h>

// The terminal that standard error shows, shared with the shell and with other runs. A run uses
// it only while it holds the terminal: an exclusive lock on the terminal device, taken before any
// setting is changed or anything is asked, and given up after everything has been put back.
// While held in the foreground, the terminal runs with the program's settings (no echo, keys
// kept in order until read or discarded).
namespace host {

// True when standard error is a terminal this process has in the foreground and that can show a
// screen (TERM names a terminal that moves its cursor). Nothing of it is changed yet.
bool open_terminal();

struct TerminalSize {
    uint16_t columns;
    uint16_t rows;
};

TerminalSize terminal_size();

// try_once: only when no other run holds it, and only in the foreground. wait: until the other
// run gives it up, only in the foreground. wait_at_end: the same, and in the background too,
// where the terminal is written to but its settings are left alone. Waiting ends early (false)
// at a signal that the caller must act on.
enum class TerminalTake : uint8_t { try_once, wait, wait_at_end };
bool take_terminal(TerminalTake take);
bool terminal_is_held();

// Puts the settings back as they were found when the terminal was taken, then gives it up.
void release_terminal();

// The cursor's cell (from 0), asked of the terminal; false when it did not answer within a short
// wait, or when keys are waiting that the answer would be mixed with. An answer that comes late
// is read away before the terminal is given up.
bool ask_terminal_cursor(uint16_t& row, uint16_t& column);

// Writes while the terminal is held. Output the terminal does not take is dropped when it has hung
// up, or once a break or a termination request has come and the terminal has not taken it for a
// while. Drawing ends early when a stop or a quit is noted meanwhile (the screen is drawn again
// later); what gives the terminal back waits a while for it then too.
enum class TerminalWrite : uint8_t { drawing, giving_back };
void write_to_terminal(const uint8_t* bytes, size_t count, TerminalWrite write = TerminalWrite::drawing);

// Message lines written to the terminal where no screen is shown (TERM is dumb, or the run is in the
// background) take the same lock as a screen, so they never land amid another run's drawing; the
// settings are left alone, in the foreground and in the background. try_once: only when no other
// run holds it; wait: until it is given up, or a break or a termination request comes (false); a
// stop or a quit noted meanwhile is acted on while waiting.
// Where standard error's device cannot be opened there is nothing to lock, and every take succeeds.
enum class LinesTake : uint8_t { try_once, wait };
bool take_terminal_for_lines(LinesTake take);
void release_terminal_for_lines();

// Keys typed and not yet read, while the terminal is held.
bool terminal_key_pending();
uint8_t read_terminal_key();

}
