# What `cmake --install` puts in place, and the Debian package made of the
# same files with `cpack -G DEB`.
set(TARNWICK_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/tarnwick)

# The manual page compressed, as man-db and Debian expect it; -n keeps the
# time and name out of the file, so the same page gives the same bytes.
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/tarnwick.1.gz
  COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/docs/tarnwick.1 > ${CMAKE_BINARY_DIR}/tarnwick.1.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/docs/tarnwick.1
  VERBATIM)
add_custom_target(man_page ALL DEPENDS ${CMAKE_BINARY_DIR}/tarnwick.1.gz)

install(TARGETS tarnwick RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_BINARY_DIR}/tarnwick.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md DESTINATION ${TARNWICK_DOC_DIR})
install(FILES examples/TARNWICK.CFG examples/README.md DESTINATION ${TARNWICK_DOC_DIR}/examples)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnwick)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "run a list of daily tasks once per calendar day")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "TarnWick is started from a shell's start-up file. On the first start of a\nday it runs every task line of its configuration file through the shell\nand marks the day in the file's modification time; later starts that day\nonly say so. Every run is recorded with each task's exit status and time.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "TarnWick developers <tarnwick@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The program is linked statically, so nothing of its libraries is needed at
# run time; what it reads is the terminfo data. Where it could only be
# linked dynamically, dpkg-shlibdeps names the libraries as well.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ncurses-base")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
