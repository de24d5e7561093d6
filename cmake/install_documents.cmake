# Run at install time, once the prefix is known: makes the manual page, whose FILES name where this
# installation puts ZELMOR.COM, and the changelog (Debian's, the one the project keeps) in
# ZELMOR_STAGING, each compressed. The gzip files are made with -9n, so they hold no name or time and
# the same tree gives the same bytes.
# Expects ZELMOR_SOURCE_DIR, ZELMOR_STAGING, ZELMOR_DATADIR and ZELMOR_GZIP.

if(IS_ABSOLUTE "${ZELMOR_DATADIR}")
  set(datadir "${ZELMOR_DATADIR}")
else()
  set(datadir "${CMAKE_INSTALL_PREFIX}/${ZELMOR_DATADIR}")
endif()
file(MAKE_DIRECTORY "${ZELMOR_STAGING}")
configure_file("${ZELMOR_SOURCE_DIR}/docs/zelmor.1" "${ZELMOR_STAGING}/zelmor.1" @ONLY)
file(COPY_FILE "${ZELMOR_SOURCE_DIR}/debian/changelog" "${ZELMOR_STAGING}/changelog")

foreach(document zelmor.1 changelog)
  execute_process(COMMAND "${ZELMOR_GZIP}" -9n -c "${document}"
                  WORKING_DIRECTORY "${ZELMOR_STAGING}"
                  OUTPUT_FILE "${ZELMOR_STAGING}/${document}.gz"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${document}")
  endif()
endforeach()
