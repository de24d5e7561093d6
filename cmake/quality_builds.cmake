# Builds that check the program as it runs, both with clang. ZELMOR_SANITIZE compiles and links the
# whole tree with AddressSanitizer and UndefinedBehaviorSanitizer, the first finding ending the
# process. ZELMOR_FUZZ adds the fuzzer's coverage to that and builds the fuzz targets.
option(ZELMOR_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(ZELMOR_FUZZ "Also build the libFuzzer targets of tests/fuzz, sanitized" OFF)
if(ZELMOR_SANITIZE OR ZELMOR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "the sanitized and fuzz builds need clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  set(zelmor_sanitizers address,undefined)
  if(ZELMOR_FUZZ)
    set(zelmor_sanitizers fuzzer-no-link,${zelmor_sanitizers})
  endif()
  add_compile_options(-fsanitize=${zelmor_sanitizers} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
