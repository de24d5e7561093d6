#pragma once

// The program, from start-up to its end; the platform's entry calls it.
[[noreturn]] void zelmor_main();
