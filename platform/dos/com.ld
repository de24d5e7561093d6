/* A .COM image: loaded at offset 0100h of its segment, the start-up code first, .bss after the
   end of the file (DOS gives the program the rest of the 64 KiB segment; the stack grows down
   from its top). */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

program_segment_prefix = 0;
stack_room = 0x1000;

SECTIONS
{
    . = 0x100;
    .text : { KEEP(*(.text.start)) *(.text .text.*) }
    .rodata : { *(.rodata .rodata.*) }
    .init_array : {
        init_array_start = .;
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
        KEEP(*(.init_array .ctors))
        init_array_end = .;
    }
    .data : { *(.data .data.*) }
    .got : { *(.got .got.*) }
    image_end = .;
    .bss (NOLOAD) : {
        bss_start = .;
        *(.bss .bss.*) *(COMMON)
        bss_end = .;
    }
    /DISCARD/ : { *(.eh_frame*) *(.note*) *(.comment) *(.interp) *(.dynamic) }
}

ASSERT(SIZEOF(.got) == 0, "the program needs a global offset table: something was built as PIC")
ASSERT(bss_end <= 0x10000 - stack_room, "the program leaves too little of its segment for the stack")
