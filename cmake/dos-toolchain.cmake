# The machine's own g++ producing 16-bit code for DOS: no operating system, no C++ library, only
# the compiler's own <stdint.h> and <stddef.h>. Programs are linked to an ELF by a linker script
# and then copied out as a .COM image.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_CXX_COMPILER g++)
# Nothing links without our own start-up, so the compiler checks only compile.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# The flags of the environment (a packager's CXXFLAGS and LDFLAGS, from dpkg-buildflags) are the
# Linux program's: the DOS program is built from its own alone.
foreach(variable CXXFLAGS CPPFLAGS LDFLAGS)
  unset(ENV{${variable}})
endforeach()
include("${CMAKE_CURRENT_LIST_DIR}/dos_flags.cmake")
execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=include
  OUTPUT_VARIABLE gcc_include OUTPUT_STRIP_TRAILING_WHITESPACE)
list(JOIN ZELMOR_DOS_FLAGS " " dos_flags)
set(CMAKE_CXX_FLAGS_INIT "${dos_flags} -nostdinc -isystem ${gcc_include}")
set(CMAKE_CXX_FLAGS_MINSIZEREL_INIT "-Os")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-nostdlib -static -no-pie -Wl,--gc-sections -Wl,--build-id=none -Wl,--no-warn-rwx-segments")
# A group of libraries the linker reads again until nothing more is found in them.
set(CMAKE_CXX_LINK_GROUP_USING_RESCAN "LINKER:--start-group" "LINKER:--end-group")
set(CMAKE_CXX_LINK_GROUP_USING_RESCAN_SUPPORTED TRUE)
