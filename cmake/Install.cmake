# What `cmake --install` puts in place, and the Debian package made of the
# same files with `cpack -G DEB`.
set(TARNWICK_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/tarnwick)

# Who answers for the package: its Maintainer field and the changelog's
# trailer. The packager gives it; a package built for release must have it.
set(TARNWICK_MAINTAINER "" CACHE STRING "The package's maintainer, as \"Name <address>\"")
option(TARNWICK_RELEASE "A build to be released: the maintainer must be given" OFF)
if(TARNWICK_RELEASE AND NOT TARNWICK_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+\\.[^<>@ ]+>$")
  message(FATAL_ERROR "TARNWICK_RELEASE=ON needs the package's maintainer: "
    "-DTARNWICK_MAINTAINER=\"Name <address>\" (it is \"${TARNWICK_MAINTAINER}\")")
endif()
if(TARNWICK_MAINTAINER STREQUAL "")
  # Not for release: an address that says so and reaches no one.
  set(TARNWICK_MAINTAINER "TarnWick developers <unreleased@tarnwick.invalid>")
endif()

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
# What Debian asks of every package's documentation folder: the copyright in
# its machine-readable form and, for a package made here (a native one), the
# changelog as changelog.gz. The changelog's trailer names the maintainer.
configure_file(${CMAKE_SOURCE_DIR}/cmake/debian/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog.gz
  COMMAND gzip -9 -n -c ${CMAKE_BINARY_DIR}/debian/changelog > ${CMAKE_BINARY_DIR}/debian/changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog
  VERBATIM)
add_custom_target(changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.gz)
install(FILES cmake/debian/copyright ${CMAKE_BINARY_DIR}/debian/changelog.gz DESTINATION ${TARNWICK_DOC_DIR})
# Why the program is linked statically, for lintian (see the file).
install(FILES cmake/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        RENAME tarnwick)
install(FILES examples/TARNWICK.CFG examples/README.md DESTINATION ${TARNWICK_DOC_DIR}/examples)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnwick)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "run a list of daily tasks once per calendar day")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "TarnWick is started from a shell's start-up file. On the first start of a\nday it runs every task line of its configuration file through the shell\nand marks the day in the file's modification time; later starts that day\nonly say so. Every run is recorded with each task's exit status and time.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TARNWICK_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The program is linked statically, so nothing of its libraries is needed at
# run time; the terminfo data it reads is in ncurses-base, which every Debian
# system has (it is Essential, so it is not named). Where it could only be
# linked dynamically, dpkg-shlibdeps names the libraries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
