# Installation, the manual pages (their date, their gzip) and the Debian
# package (CPack); included by the top CMakeLists.txt after the programs.
option(DBFPEEK_COMPRESS_DOCS "Install the manual pages and the changelog gzip-compressed" OFF)
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(programs dbfpeek dbfpeek-open)
install(TARGETS ${programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped installation (cmake --install --strip, the package) also loses
# the compilers' version notes (.comment), as Debian's own packages do.
foreach(program ${programs})
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${program}>\"
    COMMAND_ERROR_IS_FATAL ANY)
endif()")
endforeach()

# The manual pages are made from docs/manual.md (dbfpeek.1) and
# docs/dbfpeek-open.md (dbfpeek-open.1), their one sources, with pandoc
# (tools/make-manpage); the programs never need them. DBFPEEK_MANPAGE: AUTO
# makes the pages when pandoc is found, ON requires it, OFF skips them.
set(DBFPEEK_MANPAGE AUTO CACHE STRING "Make and install the manual pages: AUTO, ON or OFF")
set_property(CACHE DBFPEEK_MANPAGE PROPERTY STRINGS AUTO ON OFF)
set(changelog ${PROJECT_SOURCE_DIR}/packaging/changelog)
if(NOT DBFPEEK_MANPAGE STREQUAL "OFF")
  find_program(PANDOC pandoc)
  if(NOT PANDOC AND DBFPEEK_MANPAGE STREQUAL "ON")
    message(FATAL_ERROR "The manual pages need pandoc (Debian: apt-get install pandoc); "
                        "-DDBFPEEK_MANPAGE=OFF builds without them.")
  elseif(NOT PANDOC)
    message(STATUS "pandoc not found: the manual pages are neither made nor installed")
  endif()
endif()
set(manpages)
if(PANDOC AND NOT DBFPEEK_MANPAGE STREQUAL "OFF")
  # The pages are dated by the newest entry of the changelog, so that the
  # same sources always give the same pages.
  file(STRINGS ${changelog} release_line REGEX "^ -- " LIMIT_COUNT 1)
  string(REGEX MATCH ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+)" _ "${release_line}")
  set(day ${CMAKE_MATCH_1})
  set(year ${CMAKE_MATCH_3})
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(FIND months "${CMAKE_MATCH_2}" month)
  math(EXPR month "${month} + 1")
  foreach(part day month)
    string(REGEX REPLACE "^([0-9])$" "0\\1" ${part} "${${part}}")
  endforeach()
  set(release_date "${year}-${month}-${day}")
  foreach(page dbfpeek:manual dbfpeek-open:dbfpeek-open)
    string(REPLACE ":" ";" page "${page}")
    list(GET page 0 name)
    list(GET page 1 source)
    set(output ${CMAKE_BINARY_DIR}/${name}.1)
    add_custom_command(OUTPUT ${output}
      COMMAND ${PROJECT_SOURCE_DIR}/tools/make-manpage ${PROJECT_SOURCE_DIR}/docs/${source}.md
              ${output} ${PROJECT_VERSION} ${release_date}
      DEPENDS ${PROJECT_SOURCE_DIR}/docs/${source}.md ${changelog} tools/make-manpage
              tools/manpage/manpage.lua tools/manpage/manpage.man
      VERBATIM)
    list(APPEND manpages ${output})
  endforeach()
endif()

# The package's pages and changelog are compressed with -9n: no time stamp.
set(installed_docs ${manpages} ${changelog})
if(DBFPEEK_COMPRESS_DOCS)
  set(compressed)
  foreach(doc ${installed_docs})
    get_filename_component(doc_name ${doc} NAME)
    set(gz ${CMAKE_BINARY_DIR}/${doc_name}.gz)
    add_custom_command(OUTPUT ${gz}
      COMMAND sh -c "gzip -9n -c '${doc}' > '${gz}'"
      DEPENDS ${doc} VERBATIM)
    list(APPEND compressed ${gz})
  endforeach()
  set(installed_docs ${compressed})
endif()
list(POP_BACK installed_docs changelog)
set(manpages ${installed_docs})
if(manpages)
  add_custom_target(docs ALL DEPENDS ${manpages} ${changelog})
  install(FILES ${manpages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
file(GLOB doc_pages ${PROJECT_SOURCE_DIR}/docs/*.md)
install(FILES README.md ${doc_pages} packaging/copyright ${changelog}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Bash completion, one script for both programs, where bash-completion loads
# it on a command's first completion; the desktop entry for dbfpeek-open.
foreach(program ${programs})
  install(FILES packaging/dbfpeek.bash-completion
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${program})
endforeach()
install(FILES packaging/dbfpeek.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The Debian package (make deb): cpack in a build configured for it.
set(DBFPEEK_MAINTAINER "dbfpeek maintainers <maintainers@dbfpeek.example>"
    CACHE STRING "The package's Maintainer field")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dbfpeek)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${DBFPEEK_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for the structure and records of dBASE tables")
set(CPACK_PACKAGE_DESCRIPTION
"dbfpeek shows one dBASE III or IV table (a .DBF file) on a terminal, one
screen at a time: a summary of the header, a paged list of the fields, then
one screen per record, with the values shown as they are stored. It only
reads the table and never writes to it.

With standard input or output redirected it reads the keys from the input
and writes the same text to the output, so it also serves in scripts.
dbfpeek-open opens a table by any path, whatever its file name, and a
desktop entry lets file managers open .dbf files with it.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
