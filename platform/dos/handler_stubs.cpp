#include "platform/dos/handler_stubs.h"

#include "platform/dos/dos_call.h"
#include "platform/dos/io.h"
#include "platform/interrupt_handlers.h"
#include "platform/pc_layout.h"

// The stack of the code a handler interrupts is unknown (DOS's own, inside a DOS call), so each
// handler runs on its own. The C++ entry gets the interrupted DI and AX as its arguments.
asm(R"(
    .macro own_stack_stub name, entry, stack_bytes
    .section .bss.\name,"aw",@nobits
    .balign 4
\name\()_stack:
    .skip \stack_bytes
\name\()_stack_top:
\name\()_saved_stack:
    .skip 8
    .section .text.\name,"ax",@progbits
    .globl \name
\name:
    pushw %ds
    pushw %es
    pushal
    movl %eax, %ebp
    movw %cs, %ax
    movw %ax, %ds
    movw %ax, %es
    movl %esp, \name\()_saved_stack
    movw %ss, \name\()_saved_stack+4
    movw %ax, %ss
    movl $\name\()_stack_top, %esp
    cld
    movzwl %bp, %eax
    pushl %eax
    movzwl %di, %eax
    pushl %eax
    calll \entry
    lssl %cs:\name\()_saved_stack, %esp
    popal
    popw %es
    popw %ds
    .endm

    own_stack_stub ctrl_break_stub, ctrl_break_entry, 256
    iretw

    own_stack_stub ctrl_c_exit_stub, ctrl_c_exit_entry, 1024
    iretw

    own_stack_stub critical_error_stub, critical_error_entry, 256
    movb %cs:critical_error_answer, %al
    iretw
)");

extern "C" {

[[gnu::used]] void ctrl_break_entry(uint16_t, uint16_t)
{
    // The BIOS sets this flag before it raises 1Bh, and DOS would act on it at its next call
    // (BREAK ON) by ending the program at once: the break is this program's alone.
    constexpr uint16_t break_flag_offset = 0x71;
    constexpr uint8_t break_flag = 0x80;
    const uint8_t flags = io::far_read_byte(pc::bios_data_segment, break_flag_offset);
    io::far_write_byte(pc::bios_data_segment, break_flag_offset, static_cast<uint8_t>(flags & ~break_flag));
    handle_ctrl_break();
}

[[gnu::used]] void ctrl_c_exit_entry(uint16_t, uint16_t)
{
    handle_ctrl_c_exit();
}
}
