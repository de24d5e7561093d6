# The Linux program built with the flags Debian builds its packages with: a position-independent
# executable, stack protector and stack-clash probes, fortified libc calls, control-flow protection
# where the compiler can mark it, and a read-only, immediately bound relocation table. Targets link
# zelmor_hardening to get them. The sanitized builds bring their own instrumentation and go without.
# Flags given to the build from outside (a packager's, from dpkg-buildflags) hold: a feature they
# already choose, on or off, is left as they chose it, and only the others are added.
option(ZELMOR_HARDEN "Build the Linux program with Debian's hardening flags" ON)
add_library(zelmor_hardening INTERFACE)
if(NOT ZELMOR_HARDEN OR ZELMOR_SANITIZE OR ZELMOR_FUZZ)
  return()
endif()
include(CheckCXXCompilerFlag)
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
set(given_flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${build_type}} ${CMAKE_EXE_LINKER_FLAGS}")
# harden(COMPILE|LINK PATTERN FLAG...): FLAG... for every target of zelmor_hardening, unless the
# given flags already match PATTERN.
function(harden kind pattern)
  if(given_flags MATCHES "${pattern}")
    return()
  endif()
  if(kind STREQUAL LINK)
    target_link_options(zelmor_hardening INTERFACE ${ARGN})
  else()
    target_compile_options(zelmor_hardening INTERFACE ${ARGN})
  endif()
endfunction()

harden(COMPILE "-f(no-)?stack-protector" -fstack-protector-strong)
harden(COMPILE "-W(no-)?format" -Wformat -Werror=format-security)
# The fortified calls need the optimiser; an unoptimised build would only warn about them.
harden(COMPILE "_FORTIFY_SOURCE" "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE>"
       "$<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>")
foreach(flag -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "ZELMOR_HAS${flag}" supported)
  check_cxx_compiler_flag(${flag} ${supported})
  if(${supported})
    string(REPLACE "-f" "-f(no-)?" pattern "${flag}")
    harden(COMPILE "${pattern}" ${flag})
  endif()
endforeach()
harden(LINK "-z,?(no)?relro" -Wl,-z,relro)
harden(LINK "-z,?(now|lazy)" -Wl,-z,now)
