# The compiler flags of the DOS program: 16-bit code for a 386, freestanding, with nothing that
# needs a run-time library (no exceptions, RTTI, unwind tables, floating point or stack guard).
set(ZELMOR_DOS_FLAGS
  -m16 -march=i386 -mtune=i386 -Os -ffreestanding -fno-exceptions -fno-rtti -fno-threadsafe-statics
  -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-pic -fno-pie -fno-stack-protector
  -fcf-protection=none -mpreferred-stack-boundary=2 -mgeneral-regs-only -ffunction-sections
  -fdata-sections -fno-tree-loop-distribute-patterns)
