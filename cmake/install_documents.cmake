# Run at install time, by `cmake --install` and by CPack alike, once the prefix is known: makes the
# manual page, whose FILES name where this installation puts ZELMOR.COM, the changelog and the
# Debian copyright file (the licence of LICENSE) in ZELMOR_STAGING. The gzip files are made with
# -9n, so they hold no name or time and the same tree gives the same bytes.
# Expects ZELMOR_SOURCE_DIR, ZELMOR_STAGING, ZELMOR_DATADIR and ZELMOR_GZIP.

if(IS_ABSOLUTE "${ZELMOR_DATADIR}")
  set(datadir "${ZELMOR_DATADIR}")
else()
  set(datadir "${CMAKE_INSTALL_PREFIX}/${ZELMOR_DATADIR}")
endif()
file(MAKE_DIRECTORY "${ZELMOR_STAGING}")
configure_file("${ZELMOR_SOURCE_DIR}/docs/zelmor.1" "${ZELMOR_STAGING}/zelmor.1" @ONLY)
file(COPY_FILE "${ZELMOR_SOURCE_DIR}/docs/changelog" "${ZELMOR_STAGING}/changelog")

foreach(document zelmor.1 changelog)
  execute_process(COMMAND "${ZELMOR_GZIP}" -9n -c "${document}"
                  WORKING_DIRECTORY "${ZELMOR_STAGING}"
                  OUTPUT_FILE "${ZELMOR_STAGING}/${document}.gz"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${document}")
  endif()
endforeach()

# The machine-readable copyright format: the licence's text indented by one blank, an empty line
# as a lone full stop.
file(READ "${ZELMOR_SOURCE_DIR}/LICENSE" licence)
string(FIND "${licence}" "Permission is hereby granted" terms_start)
string(SUBSTRING "${licence}" ${terms_start} -1 licence_text)
string(STRIP "${licence_text}" licence_text)
string(REPLACE "\n\n" "\n.\n" licence_text "${licence_text}
")
string(REPLACE "\n" "\n " licence_text " ${licence_text}
")
file(WRITE "${ZELMOR_STAGING}/copyright"
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: zelmor
Comment: zelmor is released under the MIT licence, given in full in its LICENSE
 file and below under the name Debian gives it, Expat.

Files: *
Copyright: 2026 The zelmor developers
License: Expat

License: Expat
${licence_text}
")
