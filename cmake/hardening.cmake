# The Linux program built with the flags Debian builds its packages with: a position-independent
# executable, stack protector and stack-clash probes, fortified libc calls, control-flow protection
# where the compiler can mark it, and a read-only, immediately bound relocation table. Targets link
# zelmor_hardening to get them. The sanitized builds bring their own instrumentation and go without.
option(ZELMOR_HARDEN "Build the Linux program with Debian's hardening flags" ON)
add_library(zelmor_hardening INTERFACE)
if(NOT ZELMOR_HARDEN OR ZELMOR_SANITIZE OR ZELMOR_FUZZ)
  return()
endif()
include(CheckCXXCompilerFlag)
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

target_compile_options(zelmor_hardening INTERFACE -fstack-protector-strong -Wformat -Werror=format-security)
# The fortified calls need the optimiser; an unoptimised build would only warn about them.
target_compile_options(zelmor_hardening INTERFACE "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
foreach(flag -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "ZELMOR_HAS${flag}" supported)
  check_cxx_compiler_flag(${flag} ${supported})
  if(${supported})
    target_compile_options(zelmor_hardening INTERFACE ${flag})
  endif()
endforeach()
target_link_options(zelmor_hardening INTERFACE -Wl,-z,relro -Wl,-z,now)
