# What `cmake --install` puts in place, and the Debian package `cpack -G DEB` makes of it: the
# Linux program stripped, its manual page, copyright file and changelog as Debian lays them out,
# its bash completion, and, when a built one is named, the DOS program.
include(GNUInstallDirs)

set(ZELMOR_DOS_PROGRAM "" CACHE FILEPATH "A built ZELMOR.COM to install beside the Linux program (none when empty)")
set(ZELMOR_WINDOWS_PROGRAM "" CACHE FILEPATH "A built zelmor.exe to install beside ZELMOR.COM (none when empty)")
set(ZELMOR_PACKAGE_MAINTAINER "zelmor maintainers <maintainers@zelmor.invalid>"
    CACHE STRING "The Maintainer field of the Debian package")

find_program(ZELMOR_GZIP NAMES gzip REQUIRED)

install(TARGETS zelmor RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
# The installed program keeps no symbols and no compiler notes (.comment), as Debian ships it.
if(CMAKE_STRIP)
  install(CODE "
    set(program \"${CMAKE_INSTALL_BINDIR}/zelmor\")
    if(NOT IS_ABSOLUTE \"\${program}\")
      set(program \"\${CMAKE_INSTALL_PREFIX}/\${program}\")
    endif()
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                            \"\$ENV{DESTDIR}\${program}\" COMMAND_ERROR_IS_FATAL ANY)")
endif()

# The manual page, the changelog and the copyright file, made when the prefix is known.
set(staging "${CMAKE_CURRENT_BINARY_DIR}/installed-documents")
install(CODE "
  set(ZELMOR_SOURCE_DIR \"${PROJECT_SOURCE_DIR}\")
  set(ZELMOR_STAGING \"${staging}\")
  set(ZELMOR_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  set(ZELMOR_GZIP \"${ZELMOR_GZIP}\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/install_documents.cmake\")")
install(FILES "${staging}/zelmor.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${staging}/copyright" "${staging}/changelog.gz" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
# Bash completion, where bash-completion looks for it under the prefix (loaded when zelmor is
# first completed).
install(FILES "${PROJECT_SOURCE_DIR}/completions/zelmor.bash" DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions"
        RENAME zelmor)
# Looked for at install time, so the DOS build may come after this one is configured.
if(ZELMOR_DOS_PROGRAM)
  install(FILES "${ZELMOR_DOS_PROGRAM}" DESTINATION "${CMAKE_INSTALL_DATADIR}/zelmor" RENAME ZELMOR.COM OPTIONAL)
endif()
if(ZELMOR_WINDOWS_PROGRAM)
  install(FILES "${ZELMOR_WINDOWS_PROGRAM}" DESTINATION "${CMAKE_INSTALL_DATADIR}/zelmor" RENAME zelmor.exe OPTIONAL)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelmor)
set(CPACK_PACKAGE_VENDOR "zelmor")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "normalise a line-oriented text file in place")
set(CPACK_PACKAGE_DESCRIPTION "zelmor drops comment lines, strips trailing blanks, reports and drops
lines longer than 65 characters, rewrites section markers into one plain
form and ends every line with CR LF. The result is written beside the
file and put in its place only once it is complete.
It is released under the MIT licence.")
if(ZELMOR_DOS_PROGRAM)
  string(APPEND CPACK_PACKAGE_DESCRIPTION "
The package also holds ZELMOR.COM, the same program for DOS.")
endif()
if(ZELMOR_WINDOWS_PROGRAM)
  string(APPEND CPACK_PACKAGE_DESCRIPTION "
The package also holds zelmor.exe, the same program for Windows.")
endif()
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZELMOR_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
