# The warnings that the program, its core and the DOS helpers are compiled with, each an error.
set(ZELMOR_WARNING_FLAGS -Wall -Wextra -Werror)
