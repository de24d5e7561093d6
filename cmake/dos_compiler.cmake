# Whether the machine's g++ makes 16-bit code for DOS: it takes -m16 only where it targets x86.
# Elsewhere (arm64, s390x, ...) the DOS program and the core's DOS check are left out by default.
include_guard(GLOBAL)
include("${CMAKE_CURRENT_LIST_DIR}/dos_flags.cmake")
find_program(ZELMOR_GXX NAMES g++)
set(ZELMOR_GXX_TAKES_M16 OFF)
if(ZELMOR_GXX)
  set(probe "${CMAKE_BINARY_DIR}/CMakeFiles/dos_compiler_probe.cpp")
  file(WRITE "${probe}" "#include <stdint.h>\nuint32_t probe(uint32_t value) { return value + 1; }\n")
  execute_process(COMMAND "${ZELMOR_GXX}" ${ZELMOR_DOS_FLAGS} -c "${probe}" -o "${probe}.o"
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(status EQUAL 0)
    set(ZELMOR_GXX_TAKES_M16 ON)
  endif()
endif()
