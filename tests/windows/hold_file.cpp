// Another program holding a file open, for the Windows program's tests: hold_file NAME SHARING
// opens NAME for reading with the share mode SHARING (0 none, 1 read), creates NAME.held, and
// keeps the file open until NAME.release appears.
#include <windows.h>

#include <wchar.h>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3)
        return 2;
    const DWORD sharing = wcscmp(argv[2], L"1") == 0 ? FILE_SHARE_READ : 0;
    HANDLE held = CreateFileW(argv[1], GENERIC_READ, sharing, nullptr, OPEN_EXISTING, 0, nullptr);
    if (held == INVALID_HANDLE_VALUE)
        return 1;
    wchar_t marker[MAX_PATH];
    wchar_t release[MAX_PATH];
    if (swprintf(marker, MAX_PATH, L"%ls.held", argv[1]) < 0 ||
        swprintf(release, MAX_PATH, L"%ls.release", argv[1]) < 0)
        return 2;
    CloseHandle(CreateFileW(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    while (GetFileAttributesW(release) == INVALID_FILE_ATTRIBUTES)
        Sleep(20);
    CloseHandle(held);
    return 0;
}
