# Fails the build when the .COM image FILE is larger than LIMIT bytes.
file(SIZE "${FILE}" size)
get_filename_component(name "${FILE}" NAME)
if(size GREATER LIMIT)
  message(FATAL_ERROR "${name} is ${size} bytes, more than its limit of ${LIMIT}")
endif()
message(STATUS "${name}: ${size} bytes (limit ${LIMIT})")
