#pragma once

// The program, from start-up to its end; the platform's entry calls it once all is set up.
[[noreturn]] void zelmor_main();
