// zelmor.exe with one of its Win32 calls made to fail, for the Windows program's tests:
//   injected_calls CALL ERROR NTH ARGUMENT...
// runs the program on the arguments, and the NTH call (from 1) of CALL (a name of the call
// table, win32_calls.h) fails with the Windows error number ERROR, as the system would fail it.
#include <windows.h>

#include <stdlib.h>
#include <wchar.h>

#include "platform/windows/program_start.h"
#include "platform/windows/win32_calls.h"

namespace {

unsigned long calls;
unsigned long failing_call;
DWORD injected_error;

template<typename Result, typename... Arguments>
struct Injected {
    static inline Result (*original)(Arguments...);
    static inline Result failure;

    static Result WINAPI call(Arguments... arguments)
    {
        if (++calls == failing_call) {
            SetLastError(injected_error);
            return failure;
        }
        return original(arguments...);
    }
};

template<typename Result, typename... Arguments>
void replace(Result (*&slot)(Arguments...), Result failure)
{
    using Call = Injected<Result, Arguments...>;
    Call::original = slot;
    Call::failure = failure;
    slot = Call::call;
}

bool inject(const wchar_t* name)
{
    win::Win32Calls& table = win::win32;
    if (wcscmp(name, L"create_file") == 0)
        replace(table.create_file, INVALID_HANDLE_VALUE);
    else if (wcscmp(name, L"read_file") == 0)
        replace(table.read_file, FALSE);
    else if (wcscmp(name, L"write_file") == 0)
        replace(table.write_file, FALSE);
    else if (wcscmp(name, L"flush_file_buffers") == 0)
        replace(table.flush_file_buffers, FALSE);
    else if (wcscmp(name, L"close_handle") == 0)
        replace(table.close_handle, FALSE);
    else if (wcscmp(name, L"get_file_attributes") == 0)
        replace(table.get_file_attributes, INVALID_FILE_ATTRIBUTES);
    else if (wcscmp(name, L"replace_file") == 0)
        replace(table.replace_file, FALSE);
    else if (wcscmp(name, L"move_file") == 0)
        replace(table.move_file, FALSE);
    else if (wcscmp(name, L"get_file_security") == 0)
        replace(table.get_file_security, FALSE);
    else if (wcscmp(name, L"set_file_security") == 0)
        replace(table.set_file_security, FALSE);
    else if (wcscmp(name, L"set_file_attributes") == 0)
        replace(table.set_file_attributes, FALSE);
    else
        return false;
    return true;
}

}

int wmain(int argc, wchar_t** argv)
{
    constexpr int words_before = 3;
    if (argc <= words_before || !inject(argv[1]))
        return 125;
    injected_error = static_cast<DWORD>(wcstoul(argv[2], nullptr, 10));
    failing_call = wcstoul(argv[3], nullptr, 10);
    // The count stands where the program's own name would.
    return win::run_program(argc - words_before, argv + words_before);
}
