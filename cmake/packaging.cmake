# What `cmake --install` puts in place, laid out as Debian lays out a package (debian/ makes the
# packages from these rules): the Linux program, its manual page, copyright file and changelog, its
# bash completion, and, when built ones are named, the DOS and Windows programs in share/zelmor/,
# the folder of the programs for other systems.
include(GNUInstallDirs)

set(ZELMOR_DOS_PROGRAM "" CACHE FILEPATH "A built ZELMOR.COM to install beside the Linux program (none when empty)")
set(ZELMOR_WINDOWS_PROGRAM "" CACHE FILEPATH "A built zelmor.exe to install beside ZELMOR.COM (none when empty)")

find_program(ZELMOR_GZIP NAMES gzip REQUIRED)

install(TARGETS zelmor RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
# `cmake --install --strip` also takes the compilers' notes (.comment) out of the program, as Debian
# ships it; without --strip the program is installed as built, for a packager's own stripping.
if(CMAKE_STRIP)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      set(program \"${CMAKE_INSTALL_BINDIR}/zelmor\")
      if(NOT IS_ABSOLUTE \"\${program}\")
        set(program \"\${CMAKE_INSTALL_PREFIX}/\${program}\")
      endif()
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${program}\" COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endif()

# The manual page and the changelog, made when the prefix is known; the copyright file as it stands.
set(staging "${CMAKE_CURRENT_BINARY_DIR}/installed-documents")
install(CODE "
  set(ZELMOR_SOURCE_DIR \"${PROJECT_SOURCE_DIR}\")
  set(ZELMOR_STAGING \"${staging}\")
  set(ZELMOR_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  set(ZELMOR_GZIP \"${ZELMOR_GZIP}\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/install_documents.cmake\")")
install(FILES "${staging}/zelmor.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${PROJECT_SOURCE_DIR}/debian/copyright" "${staging}/changelog.gz" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
# Bash completion, where bash-completion looks for it under the prefix (loaded when zelmor is
# first completed).
install(FILES "${PROJECT_SOURCE_DIR}/completions/zelmor.bash" DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions"
        RENAME zelmor)
# Looked for at install time, so the DOS and Windows builds may come after this one is configured.
if(ZELMOR_DOS_PROGRAM)
  install(FILES "${ZELMOR_DOS_PROGRAM}" DESTINATION "${CMAKE_INSTALL_DATADIR}/zelmor" RENAME ZELMOR.COM OPTIONAL)
endif()
if(ZELMOR_WINDOWS_PROGRAM)
  install(FILES "${ZELMOR_WINDOWS_PROGRAM}" DESTINATION "${CMAKE_INSTALL_DATADIR}/zelmor" RENAME zelmor.exe OPTIONAL)
endif()
