# The Windows program built beside the Linux one when asked for, so that installing and packaging
# this tree include zelmor.exe. Off by default: the cross compiler is no need of the Linux build.
option(ZELMOR_WITH_WINDOWS "Build zelmor.exe with this tree and install it (needs mingw-w64)" OFF)
if(ZELMOR_WITH_WINDOWS)
  include(cmake/target_program.cmake)
  add_target_program(zelmor_windows windows-toolchain.cmake windows zelmor_exe zelmor.exe ZELMOR_WINDOWS_PROGRAM)
endif()
