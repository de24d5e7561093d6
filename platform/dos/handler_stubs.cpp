#include "platform/dos/handler_stubs.h"

#include "console/interrupt_handlers.h"
#include "platform/dos/dos_call.h"

// The stack of the code a handler interrupts is unknown (DOS's own, inside a DOS call), so each
// handler runs on its own. The C++ entry gets the interrupted DI as its argument.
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
    movw %cs, %ax
    movw %ax, %ds
    movw %ax, %es
    movl %esp, \name\()_saved_stack
    movw %ss, \name\()_saved_stack+4
    movw %ax, %ss
    movl $\name\()_stack_top, %esp
    cld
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
    movb $3, %al
    iretw
)");

extern "C" {

[[gnu::used]] void ctrl_break_entry(uint16_t)
{
    handle_ctrl_break();
}

[[gnu::used]] void ctrl_c_exit_entry(uint16_t)
{
    handle_ctrl_c_exit();
}
}
