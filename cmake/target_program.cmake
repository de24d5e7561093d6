# A program of another target built beside the Linux one, as a configuration of its own with that
# target's toolchain, so that installing and packaging this tree include it. Sets the cache
# variable named by result to the built program's path.
function(add_target_program name toolchain platform target file_name result)
  include(ExternalProject)
  set(binary_dir "${CMAKE_BINARY_DIR}/${platform}")
  ExternalProject_Add(${name}
    SOURCE_DIR "${PROJECT_SOURCE_DIR}"
    BINARY_DIR "${binary_dir}"
    CMAKE_ARGS "-DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/${toolchain}"
               -DZELMOR_PLATFORM=${platform} -DCMAKE_BUILD_TYPE=MinSizeRel
    BUILD_COMMAND "${CMAKE_COMMAND}" --build "${binary_dir}" --target ${target}
    BUILD_BYPRODUCTS "${binary_dir}/${file_name}"
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)
  set(${result} "${binary_dir}/${file_name}" CACHE FILEPATH "" FORCE)
endfunction()
