// The Linux program with its host calls under a plan: zelmor_fault_injection PLAN REPORT FILE.
#include "injection/injected_calls.h"
#include "normaliser/program.h"
#include "platform/host/check_word.h"
#include "platform/host/fix_word.h"
#include "platform/host/host_signals.h"
#include "platform/host/pc/screen_start.h"
#include "platform/host/process.h"

namespace {

constexpr int usage_status = 120;

}

int main(int argc, char** argv)
{
    if (argc < 3 || !injection::install(argv[1], argv[2]))
        return usage_status;
    // The program sees the words after the plan and the report as its command line.
    argv[2] = argv[0];
    host::open_standard_streams();
    if (host::is_check_word(argc - 2, argv + 2)) {
        injection::enter_run();
        host::run_check(argc - 2, argv + 2);
    }
    if (host::is_fix_word(argc - 2, argv + 2)) {
        injection::enter_run();
        host::run_fix(argc - 2, argv + 2);
    }
    host::set_arguments(argc - 2, argv + 2);
    host::catch_signals();
    host::start_screen();
    injection::enter_run();
    zelmor_main();
}
