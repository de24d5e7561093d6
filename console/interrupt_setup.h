#pragma once

// Puts the program's Ctrl-C exit and critical-error handlers in place, saving what they replace.
void install_ctrl_c_and_critical_error_handlers();

// Puts the program's Ctrl-Break handler in place, saving what it replaces.
void install_break_handler();

// Gives every vector taken over its saved value back.
void restore_interrupt_vectors();
