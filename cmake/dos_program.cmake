# The DOS program built beside the Linux one, as a configuration of its own with the DOS toolchain,
# so that installing and packaging this tree include ZELMOR.COM; by default only where g++ makes
# 16-bit code.
include("${CMAKE_CURRENT_LIST_DIR}/dos_compiler.cmake")
option(ZELMOR_WITH_DOS "Build ZELMOR.COM with this tree and install it" ${ZELMOR_GXX_TAKES_M16})
if(ZELMOR_WITH_DOS)
  include(ExternalProject)
  set(dos_binary_dir "${CMAKE_BINARY_DIR}/dos")
  ExternalProject_Add(zelmor_dos
    SOURCE_DIR "${PROJECT_SOURCE_DIR}"
    BINARY_DIR "${dos_binary_dir}"
    CMAKE_ARGS "-DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/dos-toolchain.cmake"
               -DZELMOR_PLATFORM=dos -DCMAKE_BUILD_TYPE=MinSizeRel
    BUILD_COMMAND "${CMAKE_COMMAND}" --build "${dos_binary_dir}" --target zelmor_com
    BUILD_BYPRODUCTS "${dos_binary_dir}/ZELMOR.COM"
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)
  set(ZELMOR_DOS_PROGRAM "${dos_binary_dir}/ZELMOR.COM" CACHE FILEPATH "" FORCE)
endif()
