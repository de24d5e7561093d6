# The DOS program built beside the Linux one, so that installing and packaging this tree include
# ZELMOR.COM.
option(ZELMOR_WITH_DOS "Build ZELMOR.COM with this tree and install it" ON)
if(ZELMOR_WITH_DOS)
  include(cmake/target_program.cmake)
  add_target_program(zelmor_dos dos-toolchain.cmake dos zelmor_com ZELMOR.COM ZELMOR_DOS_PROGRAM)
endif()
