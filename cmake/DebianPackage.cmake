# The Debian package: `make deb`, or `cpack -G DEB` in a configured build directory. It holds
# what `cmake --install` puts under /usr (the binary, the launcher, the manual page, the
# desktop entry, the icons and the AppStream metainfo), with the run-time dependencies
# declared: the font ROM's package, and the shared libraries the binary links as
# dpkg-shlibdeps finds them.

set(PENTORO_DEB_MAINTAINER "PC-Pentoro developers <pentoro@example.org>"
    CACHE STRING "The Maintainer field of the Debian package: a name and an address")

# The copyright file (machine-readable, the project's licence) and the changelog, in
# /usr/share/doc/pentoro as Debian has them; `cmake --install` puts them there too.
configure_file(${PROJECT_SOURCE_DIR}/data/changelog.in changelog @ONLY)
install(FILES ${PROJECT_SOURCE_DIR}/data/copyright ${PROJECT_BINARY_DIR}/changelog
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pentoro)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "faithful re-creation of a DOS dice game")
# The long description as Debian shows it: lines of at most 80 characters.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "One to six players, one of them perhaps the computer, share the keyboard and\n"
  "the mouse: five dice, three throws a turn and a score card of thirteen boxes.\n"
  "A computer opponent comments on its turns; high-score lists are kept from one\n"
  "game to the next; there are help pages, PC-speaker sounds and a shell-out.\n"
  "\n"
  "The game runs on an emulated PC with an EGA or a two-colour adapter, shown\n"
  "crisp and at 4:3 in a window of any size.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PENTORO_DEB_MAINTAINER}")
# The character tables are read from vgabios's ROM image at run time.
set(CPACK_DEBIAN_PACKAGE_DEPENDS vgabios)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# Debian keeps manual pages and the changelog compressed: once CPack has staged the files,
# gzip them there.
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/CompressManPages.cmake")

include(CPack)
