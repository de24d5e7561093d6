// The scans and copies at the very end of the bytes they are given: the bytes end where a page the
// process may not touch begins (as C libraries test their string functions), so that a load past
// the end faults, also where AddressSanitizer sees no load (inline assembly). Every scan variant
// a build takes is tried this way (ZELMOR_SCAN_VARIANT).
#include <gtest/gtest.h>

#include <stdint.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "textfile/byte_runs.h"
#include "textfile/control_characters.h"
#include "textfile/line_scan.h"

namespace {

constexpr size_t longest = 1024;

// Pages of readable bytes followed by one that may not be read or written.
class GuardedPages {
public:
    GuardedPages()
    {
        page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        room_ = (longest + page_ - 1) / page_ * page_;
        void* mapped = mmap(nullptr, room_ + page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::runtime_error("cannot map the guarded pages");
        start_ = static_cast<uint8_t*>(mapped);
        if (mprotect(start_ + room_, page_, PROT_NONE) != 0)
            throw std::runtime_error("cannot guard the last page");
    }
    ~GuardedPages() { munmap(start_, room_ + page_); }
    GuardedPages(const GuardedPages&) = delete;
    GuardedPages& operator=(const GuardedPages&) = delete;

    // The bytes placed so that their last one is the last before the guard.
    uint8_t* place(const std::string& bytes)
    {
        uint8_t* at = start_ + room_ - bytes.size();
        std::copy(bytes.begin(), bytes.end(), at);
        return at;
    }

private:
    size_t page_;
    size_t room_;
    uint8_t* start_;
};

// Texts of every length up to longest from bytes that steer the scans, line ends among them.
std::string random_text(std::mt19937& random, size_t length)
{
    static const char alphabet[] = "\r\n\x1A\x0C\x0E\x0B\x1B\x2A\x8D\x8A\x9A\x1D\xFF a";
    std::string text(length, 'x');
    const bool sparse = random() % 2 == 0;  // long lines: runs of words with no member in them
    for (char& byte : text)
        byte = sparse && random() % 50 != 0 ? 'x' : alphabet[random() % (sizeof alphabet - 1)];
    return text;
}

TEST(GuardPage, FindFirstStopsAtTheLastByte)
{
    GuardedPages pages;
    std::mt19937 random(20270104);
    for (size_t length = 0; length <= longest; ++length) {
        for (int round = 0; round < 4; ++round) {
            const std::string text = random_text(random, length);
            const size_t expected = text.find_first_of(std::string("\r\n\x1A", 3));
            const uint16_t found = byte_runs::find_first<LineEnds>(pages.place(text), static_cast<uint16_t>(length));
            ASSERT_EQ(found, expected == std::string::npos ? length : expected) << "length " << length;
        }
    }
}

TEST(GuardPage, CopyReadsAndWritesNoByteBeyondTheRun)
{
    GuardedPages sources;
    GuardedPages targets;
    std::mt19937 random(20270105);
    for (size_t length = 0; length <= longest; ++length) {
        const std::string text = random_text(random, length);
        uint8_t* target = targets.place(std::string(length, '\0'));
        byte_runs::copy(target, sources.place(text), static_cast<uint16_t>(length));
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(target), length), text) << "length " << length;
    }
}

// Every line a scan takes, with where it began and its length, until it takes no more.
std::vector<std::pair<size_t, uint16_t>> lines_taken(const uint8_t* bytes, size_t length)
{
    LineScan scan{bytes, bytes + length, bytes, 0};
    std::vector<std::pair<size_t, uint16_t>> lines;
    ByteView line;
    constexpr uint8_t max = 65;
    while (scan.take(line, max))
        lines.emplace_back(static_cast<size_t>(line.data - bytes), line.length);
    lines.emplace_back(static_cast<size_t>(scan.next - bytes), 0);  // where the scan stopped
    return lines;
}

// The block marks look at whole blocks: one of them ends on the last byte before the guard, and
// the lines taken are those taken from the same bytes with readable bytes after them.
TEST(GuardPage, LineScanTakesTheSameLinesAtTheLastByte)
{
    GuardedPages pages;
    std::mt19937 random(20270106);
    for (size_t length = 0; length <= longest; ++length) {
        for (int round = 0; round < 4; ++round) {
            const std::string text = random_text(random, length);
            std::string followed = text + std::string(byte_runs::block_size * 2, '\r');
            const auto expected = lines_taken(reinterpret_cast<const uint8_t*>(followed.data()), length);
            ASSERT_EQ(lines_taken(pages.place(text), length), expected) << "length " << length << ", round " << round;
        }
    }
}

}
