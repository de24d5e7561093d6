# The Windows program built beside the Linux one when asked for, as a configuration of its own with
# the mingw-w64 toolchain, so that installing and packaging this tree include zelmor.exe.
option(ZELMOR_WITH_WINDOWS "Build zelmor.exe with this tree and install it (needs mingw-w64)" OFF)
if(ZELMOR_WITH_WINDOWS)
  include(ExternalProject)
  set(windows_binary_dir "${CMAKE_BINARY_DIR}/windows")
  ExternalProject_Add(zelmor_windows
    SOURCE_DIR "${PROJECT_SOURCE_DIR}"
    BINARY_DIR "${windows_binary_dir}"
    CMAKE_ARGS "-DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/windows-toolchain.cmake"
               -DZELMOR_PLATFORM=windows -DCMAKE_BUILD_TYPE=MinSizeRel
    BUILD_COMMAND "${CMAKE_COMMAND}" --build "${windows_binary_dir}" --target zelmor_exe
    BUILD_BYPRODUCTS "${windows_binary_dir}/zelmor.exe"
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)
  set(ZELMOR_WINDOWS_PROGRAM "${windows_binary_dir}/zelmor.exe" CACHE FILEPATH "" FORCE)
endif()
