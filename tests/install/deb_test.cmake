# Builds the Debian package of a build directory with CPack, unpacks it into a scratch root
# with dpkg -x and checks it: the control fields (name, version, section, maintainer, the
# dependencies on vgabios and the shared libraries), every file and nothing else, the
# desktop entry's launcher, the AppStream metainfo under appstreamcli, that dpkg installs and
# removes it cleanly in a scratch root, and that the unpacked launcher starts the unpacked
# game.
# Debian's checker, lintian, must find nothing to warn of.
#   cmake -DBUILD_DIR=<build> -DSOURCE_DIR=<source> -DVERSION=<x.y.z> -DICON_SIZES=32;64;...
#         -DMETAINFO=<file name> -DMAINTAINER=<field> -DCPACK=<cpack> -DLINTIAN=<lintian>
#         -P deb_test.cmake
cmake_minimum_required(VERSION 3.20)

set(root "${BUILD_DIR}/deb-test")
file(REMOVE_RECURSE "${root}")
file(MAKE_DIRECTORY "${root}")

include(${CMAKE_CURRENT_LIST_DIR}/Checks.cmake)

# --- Build it ------------------------------------------------------------------------------
run(cpack "${CPACK}" -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" -B "${root}/out")
if(NOT cpack_rc EQUAL 0)
  message(FATAL_ERROR "cpack -G DEB failed:\n${cpack_out}${cpack_err}")
endif()
file(GLOB debs "${root}/out/*.deb")
list(LENGTH debs deb_count)
if(NOT deb_count EQUAL 1)
  message(FATAL_ERROR "cpack made ${deb_count} packages: ${debs}")
endif()
run(arch dpkg --print-architecture)
string(STRIP "${arch_out}" arch)
check("the package is called ${debs}, not pentoro_${VERSION}_${arch}.deb"
      debs STREQUAL "${root}/out/pentoro_${VERSION}_${arch}.deb")

# --- Control fields ------------------------------------------------------------------------
function(field name result)
  run(f dpkg-deb -f "${debs}" "${name}")
  string(STRIP "${f_out}" value)
  check("dpkg-deb -f ${name}: status ${f_rc} ${f_err}" f_rc EQUAL 0)
  set(${result} "${value}" PARENT_SCOPE)
endfunction()
field(Package package)
field(Version version)
field(Architecture architecture)
field(Section section)
field(Priority priority)
field(Maintainer maintainer)
field(Depends depends)
field(Description description)
check("Package: ${package}" package STREQUAL "pentoro")
check("Version: ${version}" version STREQUAL "${VERSION}")
check("Architecture: ${architecture}" architecture STREQUAL "${arch}")
check("Section: ${section}" section STREQUAL "games")
check("Priority: ${priority}" priority STREQUAL "optional")
check("Maintainer: '${maintainer}', not the setting '${MAINTAINER}'"
      maintainer STREQUAL "${MAINTAINER}")
check("Description: ${description}"
      description MATCHES "^faithful re-creation of a DOS dice game\n .+\n \\.\n .+")

# Depends: the font ROM's package and the libraries the binary links, each of them a package
# this machine has installed (so the names are real ones).
string(REPLACE "," ";" dependencies "${depends}")
set(names)
foreach(dependency IN LISTS dependencies)
  string(STRIP "${dependency}" dependency)
  string(REGEX REPLACE " .*" "" name "${dependency}")
  list(APPEND names "${name}")
  run(q dpkg-query -W "-f=\${Status}" "${name}")
  check("Depends names ${name}, which is not an installed package here"
        q_out STREQUAL "install ok installed")
endforeach()
foreach(needed vgabios "libsdl2-2\\.0-0" "libvterm[0-9]" "libpng16-16" "libstdc\\+\\+6" "libc6")
  set(found FALSE)
  foreach(name IN LISTS names)
    if(name MATCHES "^${needed}$")
      set(found TRUE)
    endif()
  endforeach()
  check("Depends: ${depends}\nhas no ${needed}" found)
endforeach()

# --- Files ---------------------------------------------------------------------------------
set(tree "${root}/root")
run(x dpkg -x "${debs}" "${tree}")
check("dpkg -x: status ${x_rc} ${x_err}" x_rc EQUAL 0)
set(expected_files
    usr/games/pentoro
    usr/games/pentoro-launch
    usr/lib/games/pentoro/pentoro-terminal.so
    usr/share/doc/pentoro/changelog.gz
    usr/share/doc/pentoro/copyright
    usr/share/man/man6/pentoro.6.gz
    usr/share/man/man6/pentoro-launch.6.gz
    usr/share/applications/pentoro.desktop
    usr/share/metainfo/${METAINFO})
foreach(size IN LISTS ICON_SIZES)
  list(APPEND expected_files usr/share/icons/hicolor/${size}x${size}/apps/pentoro.png)
endforeach()
list(SORT expected_files)
file(GLOB_RECURSE unpacked LIST_DIRECTORIES false RELATIVE "${tree}" "${tree}/*")
list(SORT unpacked)
check("the package holds:\n  ${unpacked}\nexpected:\n  ${expected_files}"
      unpacked STREQUAL expected_files)

# Every entry belongs to root; the two programs are executable, the other files are not.
run(listing dpkg-deb -c "${debs}")
string(REPLACE "\n" ";" entries "${listing_out}")
foreach(entry IN LISTS entries)
  if(entry STREQUAL "")
    continue()
  endif()
  check("not owned by root: ${entry}" entry MATCHES "^[-dl][-rwx]+ root/root ")
  if(entry MATCHES " \\./usr/games/[^/]+$")
    check("not an executable file: ${entry}" entry MATCHES "^-rwxr-xr-x ")
  elseif(entry MATCHES "^-")
    check("not a plain file: ${entry}" entry MATCHES "^-rw-r--r-- ")
  endif()
endforeach()

foreach(binary usr/games/pentoro usr/lib/games/pentoro/pentoro-terminal.so)
  run(elf file -b "${tree}/${binary}")
  check("${binary} is ${elf_out}" elf_out MATCHES "^ELF .*, stripped")
endforeach()
run(changelog gzip -t "${tree}/usr/share/doc/pentoro/changelog.gz")
check("the changelog is not gzip-compressed: ${changelog_err}" changelog_rc EQUAL 0)
run(gz gzip -t "${tree}/usr/share/man/man6/pentoro.6.gz")
check("the manual page is not gzip-compressed: ${gz_err}" gz_rc EQUAL 0)
run(man ${CMAKE_COMMAND} -E env LC_ALL=C MANWIDTH=120 man -l "${tree}/usr/share/man/man6/pentoro.6.gz")
check("man -l on the packaged page: status ${man_rc}\n${man_out}${man_err}"
      man_rc EQUAL 0 AND man_out MATCHES "PENTORO\\(6\\)")
file(READ_SYMLINK "${tree}/usr/share/man/man6/pentoro-launch.6.gz" launch_page)
check("man6/pentoro-launch.6.gz links to '${launch_page}', not to pentoro.6.gz"
      launch_page STREQUAL "pentoro.6.gz")

# The desktop entry starts the packaged launcher.
file(STRINGS "${tree}/usr/share/applications/pentoro.desktop" exec REGEX "^Exec=")
check("the desktop entry's ${exec} does not start /usr/games/pentoro-launch"
      exec STREQUAL "Exec=\"/usr/games/pentoro-launch\"")
find_program(VALIDATE desktop-file-validate)
if(VALIDATE)
  run(valid "${VALIDATE}" "${tree}/usr/share/applications/pentoro.desktop")
  check("desktop-file-validate:\n${valid_out}${valid_err}" valid_rc EQUAL 0)
endif()

# --- AppStream -----------------------------------------------------------------------------
set(metainfo "${tree}/usr/share/metainfo/${METAINFO}")
run(as appstreamcli validate --no-net --pedantic "${metainfo}")
check("appstreamcli validate --no-net ${METAINFO}:\n${as_out}${as_err}" as_rc EQUAL 0)
run(tree_check appstreamcli validate-tree --no-net "${tree}")
check("appstreamcli validate-tree --no-net on the unpacked package:\n${tree_check_out}"
      "${tree_check_err}" tree_check_rc EQUAL 0)
file(READ "${metainfo}" metainfo_text)
string(REGEX MATCH "<release version=\"([^\"]*)\"" newest "${metainfo_text}")
check("the metainfo's newest release is ${CMAKE_MATCH_1}, the project's version ${VERSION}"
      CMAKE_MATCH_1 STREQUAL VERSION)
string(REGEX MATCH "<id>([^<]*)</id>" id "${metainfo_text}")
check("the metainfo file ${METAINFO} is not named for its id ${CMAKE_MATCH_1}"
      METAINFO STREQUAL "${CMAKE_MATCH_1}.metainfo.xml")
file(READ "${SOURCE_DIR}/data/${METAINFO}" source_text)
check("the packaged metainfo is not data/${METAINFO}" metainfo_text STREQUAL source_text)

# --- lintian -------------------------------------------------------------------------------
# Errors and warnings fail (--fail-on); the informational tags are shown but do not.
run(lint "${LINTIAN}" --fail-on error,warning --no-tag-display-limit "${debs}")
check("lintian found errors or warnings (status ${lint_rc}):\n${lint_out}${lint_err}"
      lint_rc EQUAL 0)

# --- dpkg installs and removes it ----------------------------------------------------------
# Into a root of its own with an empty package database, so the dependencies (real packages
# of this machine, checked above) are not there: dpkg is told to go on without them.
set(system "${root}/system")
file(MAKE_DIRECTORY "${system}/var/lib/dpkg/info" "${system}/var/lib/dpkg/updates")
file(TOUCH "${system}/var/lib/dpkg/status" "${system}/var/lib/dpkg/available")
set(dpkg dpkg "--root=${system}" "--log=${root}/dpkg.log" --force-not-root)
run(install ${dpkg} --force-depends -i "${debs}")
check("dpkg -i: status ${install_rc}\n${install_out}${install_err}" install_rc EQUAL 0)
run(status dpkg-query "--admindir=${system}/var/lib/dpkg" -W "-f=\${Status} \${Version}" pentoro)
check("after dpkg -i: ${status_out}${status_err}"
      status_out STREQUAL "install ok installed ${VERSION}")
run(verify ${dpkg} --verify pentoro)
string(LENGTH "${verify_out}" complaints)
check("dpkg --verify: the installed files do not match the package's md5sums:\n${verify_out}"
      verify_rc EQUAL 0 AND complaints EQUAL 0)
foreach(f IN LISTS expected_files)
  check("dpkg -i: ${f} was not installed" EXISTS "${system}/${f}")
endforeach()
run(remove ${dpkg} -r pentoro)
check("dpkg -r: status ${remove_rc}\n${remove_out}${remove_err}" remove_rc EQUAL 0)
file(GLOB_RECURSE left LIST_DIRECTORIES false RELATIVE "${system}" "${system}/usr/*")
list(LENGTH left left_count)
check("dpkg -r left files behind: ${left}" left_count EQUAL 0)

# --- It runs -------------------------------------------------------------------------------
# The unpacked launcher finds the unpacked game beside it and starts it in the player's data
# directory.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=XDG_DATA_HOME "HOME=${root}/home"
          "${tree}/usr/games/pentoro-launch" --headless --keys "1Ann<Enter>n"
  WORKING_DIRECTORY "${root}" RESULT_VARIABLE rc ERROR_VARIABLE err)
check("the packaged pentoro-launch --headless: status ${rc} ${err}" rc EQUAL 0)
check("the packaged game wrote no pentoro.cnf in ~/.local/share/pentoro"
      EXISTS "${root}/home/.local/share/pentoro/pentoro.cnf")
run(version "${tree}/usr/games/pentoro" --version)
check("the packaged pentoro --version printed '${version_out}'"
      version_out STREQUAL "pentoro ${VERSION}\n")
# It finds the packaged terminal module: without a terminal, --terminal says so (the module's
# own message), not that the module is missing.
run(terminal "${tree}/usr/games/pentoro" --terminal)
check("the packaged pentoro --terminal without a terminal: status ${terminal_rc} ${terminal_err}"
      terminal_rc EQUAL 2 AND terminal_err STREQUAL
      "pentoro: --terminal needs a terminal on standard input and output\n")
