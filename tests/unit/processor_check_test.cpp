// ZELMOR.COM's first instructions run on an 8086, an 80286 and a 386 as each treats FLAGS bits 12
// to 15: a small interpreter of the 8086 instructions the processor check may use runs the image
// from 0100h until it ends through DOS or reaches an instruction it does not know.
#include <gtest/gtest.h>

#include <stdint.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

enum class Processor { i8086, i80286, i386 };

struct Outcome {
    std::string standard_error;  // written with INT 21h 40h to handle 2
    int exit_status = -1;        // from INT 21h 4Ch, -1 when not reached
    uint8_t stopped_at = 0;      // the unknown opcode, when the run got there
    uint16_t offset = 0;         // where the run stopped
    // Taken before each instruction executes, so it shows what the earlier ones left.
    uint16_t stack_pointer = 0;
};

// Models what each processor keeps of a value loaded into FLAGS: 0x7202 becomes 0xF202 on the
// 8086, 0x0202 on the 80286 and stays 0x7202 on the 386.
uint16_t flags_as_stored(Processor processor, uint16_t value)
{
    constexpr uint16_t top_bits = 0xF000;
    switch (processor) {
    case Processor::i8086:
        return static_cast<uint16_t>(value | top_bits);
    case Processor::i80286:
        return static_cast<uint16_t>(value & ~top_bits);
    case Processor::i386:
        break;
    }
    // Bits 12 to 14 survive here and only bit 15 is forced to zero, which is what sets the 386
    // apart from both older processors.
    return static_cast<uint16_t>(value & 0x7FFF);
}

Outcome run_start(const std::vector<uint8_t>& image, Processor processor)
{
    constexpr uint16_t origin = 0x100;
    // The full 64 KB lets every 16-bit address index the vector; the image must fit in the 0xFF00
    // bytes above the origin.
    std::vector<uint8_t> memory(0x10000, 0);
    std::copy(image.begin(), image.end(), memory.begin() + origin);
    uint16_t ax = 0, bx = 0, cx = 0xFF, dx = 0, sp = 0xFFFE, ip = origin;
    uint16_t flags = flags_as_stored(processor, 0x0202);
    // The zero flag lives apart from the other flags: it is merged in as bit 6 (0x40) when FLAGS
    // are pushed and split off again when they are popped. No other arithmetic flag is modelled.
    bool zero = false;
    // Low byte first; the address of the high byte wraps from 0xFFFF to 0.
    auto word_at = [&](uint16_t at) {
        return static_cast<uint16_t>(memory[at] | memory[uint16_t(at + 1)] << 8);
    };
    auto push = [&](uint16_t value) {
        sp = static_cast<uint16_t>(sp - 2);
        memory[sp] = static_cast<uint8_t>(value);
        memory[uint16_t(sp + 1)] = static_cast<uint8_t>(value >> 8);
    };
    auto pop = [&] {
        const uint16_t value = word_at(sp);
        sp = static_cast<uint16_t>(sp + 2);
        return value;
    };
    Outcome outcome;
    // The step limit ends a program that loops; the outcome then has exit status -1 and no unknown
    // opcode.
    for (int steps = 0; steps < 1000; ++steps) {
        const uint8_t opcode = memory[ip];
        // Fetched for every opcode, but used only by those that carry a 16-bit operand.
        const uint16_t immediate = word_at(uint16_t(ip + 1));
        outcome.offset = ip;
        outcome.stack_pointer = sp;
        switch (opcode) {
        case 0x9C:
            push(static_cast<uint16_t>(flags | (zero ? 0x40 : 0)));
            ip += 1;
            break;
        case 0x9D: {
            const uint16_t value = pop();
            zero = (value & 0x40) != 0;
            // The popped value goes through the processor's rule again, so a program that pushes
            // FLAGS next sees which of the top bits it managed to change.
            flags = flags_as_stored(processor, static_cast<uint16_t>(value & ~0x40));
            ip += 1;
            break;
        }
        case 0x50:
            push(ax);
            ip += 1;
            break;
        case 0x58:
            ax = pop();
            ip += 1;
            break;
        case 0x25:
            ax &= immediate;
            zero = ax == 0;
            ip += 3;
            break;
        case 0xA9:
            zero = (ax & immediate) == 0;
            ip += 3;
            break;
        case 0x3D:
            zero = ax == immediate;
            ip += 3;
            break;
        case 0xB8:
            ax = immediate;
            ip += 3;
            break;
        case 0xBB:
            bx = immediate;
            ip += 3;
            break;
        case 0xB9:
            cx = immediate;
            ip += 3;
            break;
        case 0xBA:
            dx = immediate;
            ip += 3;
            break;
        case 0xB4:
            // Replaces AH and keeps AL: with AX at 0x0001 and an operand of 0x4C, AX becomes
            // 0x4C01, which INT 21h then takes as an exit with status 1.
            ax = static_cast<uint16_t>((ax & 0xFF) | memory[uint16_t(ip + 1)] << 8);
            ip += 2;
            break;
        case 0x74:
            // The displacement is signed and counts from the next instruction: a taken jump at
            // 0x0110 with operand 0xFE goes back to 0x0110.
            ip = static_cast<uint16_t>(ip + 2 + (zero ? static_cast<int8_t>(memory[uint16_t(ip + 1)]) : 0));
            break;
        case 0xCD:
            // Another interrupt ends the run with neither an exit status nor an unknown opcode
            // recorded.
            if (memory[uint16_t(ip + 1)] != 0x21)
                return outcome;
            if (ax >> 8 == 0x4C) {
                outcome.exit_status = ax & 0xFF;
                return outcome;
            }
            // Only writes to handle 2 are collected. Other DOS functions are passed over, and no
            // call changes a register or flag.
            if (ax >> 8 == 0x40 && bx == 2)
                outcome.standard_error.append(memory.begin() + dx, memory.begin() + dx + cx);
            ip += 2;
            break;
        default:
            outcome.stopped_at = opcode;
            return outcome;
        }
    }
    return outcome;
}

// A file that cannot be opened gives an empty vector, which the tests take as the reason to skip.
std::vector<uint8_t> dos_program()
{
    std::ifstream file(ZELMOR_DOS_PROGRAM, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(ProcessorCheck, BelowThe386OneLineOnStandardErrorAndStatus1)
{
    const std::vector<uint8_t> image = dos_program();
    if (image.empty())
        GTEST_SKIP() << "no ZELMOR.COM in this build (ZELMOR_WITH_DOS=OFF)";
    for (Processor processor : {Processor::i8086, Processor::i80286}) {
        SCOPED_TRACE(processor == Processor::i8086 ? "8086" : "80286");
        const Outcome outcome = run_start(image, processor);
        // Zero means the run never reached an opcode outside the interpreter's set.
        EXPECT_EQ(outcome.stopped_at, 0) << "an instruction this processor may not know, at " << std::hex
                                         << outcome.offset;
        EXPECT_EQ(outcome.exit_status, 1);
        EXPECT_EQ(outcome.standard_error, "This program needs a 386 or later processor.\r\n");
    }
}

TEST(ProcessorCheck, A386GoesOnWithTheStackAndFlagsAsDosLeftThem)
{
    const std::vector<uint8_t> image = dos_program();
    if (image.empty())
        GTEST_SKIP() << "no ZELMOR.COM in this build (ZELMOR_WITH_DOS=OFF)";
    const Outcome outcome = run_start(image, Processor::i386);
    // The check must fall through to the code after it, without ending the program.
    EXPECT_EQ(outcome.exit_status, -1);
    EXPECT_EQ(outcome.standard_error, "");
    EXPECT_EQ(outcome.stopped_at, 0x66) << "the first 386 instruction, with its operand-size prefix";
    // Back at its starting value, so the check's pushes and pops balance.
    EXPECT_EQ(outcome.stack_pointer, 0xFFFE);
}

}
