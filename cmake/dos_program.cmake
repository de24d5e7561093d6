# The DOS program built beside the Linux one, so that installing and packaging this tree include
# ZELMOR.COM; by default only where g++ makes 16-bit code.
include("${CMAKE_CURRENT_LIST_DIR}/dos_compiler.cmake")
option(ZELMOR_WITH_DOS "Build ZELMOR.COM with this tree and install it" ${ZELMOR_GXX_TAKES_M16})
if(ZELMOR_WITH_DOS)
  include(cmake/target_program.cmake)
  add_target_program(zelmor_dos dos-toolchain.cmake dos zelmor_com ZELMOR.COM ZELMOR_DOS_PROGRAM)
endif()
