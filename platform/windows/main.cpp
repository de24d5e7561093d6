#include "platform/program_entry.h"
#include "platform/windows/break_events.h"
#include "platform/windows/console_screen.h"
#include "platform/windows/process.h"

int wmain(int argc, wchar_t** argv)
{
    win::catch_break_events();
    win::set_arguments(argc, argv);
    win::start_screen();
    zelmor_main();
}
