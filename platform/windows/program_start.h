#pragma once

// zelmor.exe from its entry on: the words it answers itself, then the program.
namespace win {

int run_program(int count, wchar_t** values);

}
