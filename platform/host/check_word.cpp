#include "platform/host/check_word.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include "platform/file_check.h"
#include "platform/host/files/access_times.h"
#include "platform/host/host_signals.h"
#include "platform/host/name_list.h"
#include "platform/host/posix_calls.h"
#include "platform/host/process.h"
#include "platform/host/standard_input_copy.h"
#include "platform/host/terminal/console_log.h"
#include "platform/words/check_status.h"

namespace host {

bool is_check_word(int count, const char* const* values)
{
    return count >= 2 && strcmp(values[1], "--check") == 0;
}

void run_check(int count, char** values)
{
    catch_signals();
    files::set_access_times(files::AccessTimes::kept);
    check_start();
    at_terminate(remove_standard_input_copy);
    int next = first_name_index(count, values);
    CheckStatus status = CheckStatus::all_normalised;
    for (; next < count; ++next) {
        const char* name = values[next];
        const bool from_input = is_standard_input(name);
        CheckVerdict verdict = CheckVerdict::could_not_locate;
        if (!from_input)
            verdict = check_file(view_of(name), view_of(name));
        else if (copy_standard_input())
            verdict = check_file(view_of(standard_input_copy_path()), view_of(name));
        else
            tell(name, "Could not locate");
        if (from_input)
            remove_standard_input_copy();
        // The file's warnings come before its name where both streams go to one place.
        write_console_log();
        if (verdict == CheckVerdict::would_change)
            list_name(values[next]);
        status = worse(status, status_of(verdict));
    }
    check_end(static_cast<uint8_t>(status));
}

}
