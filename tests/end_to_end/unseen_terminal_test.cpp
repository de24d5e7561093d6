#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <string>
#include <unistd.h>

#include "support/child_process.h"
#include "support/scratch_folder.h"

namespace {

// A terminal on standard error that is not the program's own (it runs in the background, say)
// shows no screen: the message lines go there, and a name's bytes still never reach it raw.
TEST(UnseenTerminal, MessageLinesShowEveryByteAsItsGlyph)
{
    ScratchFolder folder;
    int master = -1;
    int terminal = -1;
    ASSERT_EQ(openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
    const std::string name = "x\x1b[31mred\t\x07\x08\r\ny";
    const pid_t child = start_child([&] {
        setsid();  // no controlling terminal: the pty is not the program's own
        int nothing = open("/dev/null", O_RDWR);
        dup2(nothing, 0);
        dup2(nothing, 1);
        dup2(terminal, 2);
        close(master);
        setenv("LC_ALL", "C.UTF-8", 1);
        if (chdir(folder.path().c_str()) != 0)
            _exit(126);
        execl(ZELMOR_BINARY, ZELMOR_BINARY, name.c_str(), static_cast<char*>(nullptr));
    });
    close(terminal);
    const std::string shown = read_to_end(master);
    EXPECT_EQ(wait_for_child(child).exit_status, 0);
    // ESC shows as U+2190, the tab as U+25CB, the bell, the backspace, CR and LF as U+2022,
    // U+25D8, U+266A and U+25D9; the tty turns the line's own LF into CR LF.
    EXPECT_EQ(shown, "Could not locate x\u2190[31mred\u25CB\u2022\u25D8\u266A\u25D9y\r\n");
}

}
