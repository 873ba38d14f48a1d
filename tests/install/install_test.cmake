# Installs the build into a temporary prefix (with a blank and a dollar sign in its path, so
# that the desktop entry's quoting is put to work) and into a DESTDIR staging tree, and checks
# what lands there: every file and nothing else, the binary, the manual page, the desktop entry
# and the launcher it starts, the icons, the AppStream metainfo.
#   cmake -DBUILD_DIR=<build> -DVERSION=<x.y.z> -DICON_SIZES=32;64;... -DMETAINFO=<file name>
#         -P install_test.cmake
cmake_minimum_required(VERSION 3.20)

set(root "${BUILD_DIR}/install-test")
file(REMOVE_RECURSE "${root}")
file(MAKE_DIRECTORY "${root}")

include(${CMAKE_CURRENT_LIST_DIR}/Checks.cmake)

function(install_into prefix)
  run(install ${CMAKE_COMMAND} -E env ${ARGN} ${CMAKE_COMMAND} --install "${BUILD_DIR}"
      --prefix "${prefix}")
  if(NOT install_rc EQUAL 0)
    message(FATAL_ERROR "cmake --install --prefix ${prefix} failed:\n${install_out}${install_err}")
  endif()
endfunction()

# The Exec value of a desktop entry as the program path a launcher would run: the file's string
# escapes undone first (\\ is a backslash), then the quoting (\" \` \$ \\ inside "..."), then %%.
function(desktop_exec_program file result)
  file(STRINGS "${file}" lines REGEX "^Exec=")
  list(LENGTH lines count)
  if(NOT count EQUAL 1 OR NOT lines MATCHES "^Exec=\"(.*)\"$")
    message(SEND_ERROR "${file}: expected one Exec line quoted whole, found: ${lines}")
    set(${result} "" PARENT_SCOPE)
    return()
  endif()
  set(value "${CMAKE_MATCH_1}")
  string(REPLACE "\\\\" "\\" value "${value}")
  string(REGEX REPLACE "\\\\(.)" "\\1" value "${value}")
  string(REPLACE "%%" "%" value "${value}")
  set(${result} "${value}" PARENT_SCOPE)
endfunction()

set(expected_files
    games/pentoro
    games/pentoro-launch
    lib/games/pentoro/pentoro-terminal.so
    share/doc/pentoro/changelog
    share/doc/pentoro/copyright
    share/man/man6/pentoro.6
    share/man/man6/pentoro-launch.6
    share/applications/pentoro.desktop
    share/metainfo/${METAINFO})
foreach(size IN LISTS ICON_SIZES)
  list(APPEND expected_files share/icons/hicolor/${size}x${size}/apps/pentoro.png)
endforeach()
list(SORT expected_files)

# --- Into a prefix -------------------------------------------------------------------------
set(prefix "${root}/pre fix $HOME")
install_into("${prefix}")

file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${prefix}" "${prefix}/*")
list(SORT installed)
check("installed files:\n  ${installed}\nexpected:\n  ${expected_files}"
      installed STREQUAL expected_files)

# The manifest is what an uninstall removes: it must name the desktop entry too.
file(STRINGS "${BUILD_DIR}/install_manifest.txt" manifest)
list(TRANSFORM expected_files PREPEND "${prefix}/" OUTPUT_VARIABLE expected_manifest)
list(SORT manifest)
check("install_manifest.txt lists:\n  ${manifest}" manifest STREQUAL expected_manifest)

foreach(program games/pentoro games/pentoro-launch)
  run(x test -x "${prefix}/${program}")
  check("${program} is not executable" x_rc EQUAL 0)
endforeach()

run(version "${prefix}/games/pentoro" --version)
check("pentoro --version: status ${version_rc} ${version_err}" version_rc EQUAL 0)
check("pentoro --version printed '${version_out}'" version_out STREQUAL "pentoro ${VERSION}\n")

# The installed program finds its terminal module in lib/games/pentoro: with no terminal to play
# in, --terminal reports that (a message of the module's), not a module that is missing.
run(terminal "${prefix}/games/pentoro" --terminal)
check("the installed pentoro --terminal without a terminal: status ${terminal_rc} ${terminal_err}"
      terminal_rc EQUAL 2 AND terminal_err STREQUAL
      "pentoro: --terminal needs a terminal on standard input and output\n")

# The manual page renders without a warning and names every flag of --help.
set(page "${prefix}/share/man/man6/pentoro.6")
run(man ${CMAKE_COMMAND} -E env LC_ALL=C MANWIDTH=200 man --warnings -l "${page}")
string(LENGTH "${man_err}" warnings)
string(FIND "${man_out}" "PENTORO(6)" title)
check("man -l ${page}: status ${man_rc}" man_rc EQUAL 0)
check("man -l ${page} warns:\n${man_err}" warnings EQUAL 0)
check("man -l ${page} gave:\n${man_out}" title EQUAL 0)
foreach(section NAME SYNOPSIS DESCRIPTION KEYS OPTIONS FILES ENVIRONMENT "EXIT STATUS")
  string(FIND "${man_out}" "\n${section}\n" at)
  check("the manual page has no section ${section}" NOT at EQUAL -1)
endforeach()
# The launcher's name leads to the same page.
file(READ_SYMLINK "${prefix}/share/man/man6/pentoro-launch.6" launch_page)
check("man6/pentoro-launch.6 links to '${launch_page}', not to pentoro.6"
      launch_page STREQUAL "pentoro.6")
run(help "${prefix}/games/pentoro" --help)
string(REGEX MATCHALL "--[a-z][a-z-]*" flags "${help_out}")
list(LENGTH flags flag_count)
check("pentoro --help names only these flags: ${flags}" flag_count GREATER 10)
foreach(flag IN LISTS flags)
  string(FIND "${man_out}" "\n       ${flag}" at)
  check("the manual page does not describe ${flag} of pentoro --help" NOT at EQUAL -1)
endforeach()

# The desktop entry validates and starts the installed launcher.
set(entry "${prefix}/share/applications/pentoro.desktop")
find_program(VALIDATE desktop-file-validate)
if(NOT VALIDATE)
  message(SEND_ERROR "desktop-file-validate is missing: install desktop-file-utils "
                     "(scripts/bootstrap does)")
else()
  run(valid "${VALIDATE}" "${entry}")
  string(LENGTH "${valid_out}${valid_err}" complaints)
  check("desktop-file-validate ${entry}:\n${valid_out}${valid_err}"
        valid_rc EQUAL 0 AND complaints EQUAL 0)
endif()
file(STRINGS "${entry}" icon_line REGEX "^Icon=")
check("the desktop entry's icon: ${icon_line}" icon_line STREQUAL "Icon=pentoro")
desktop_exec_program("${entry}" launcher)
check("the desktop entry runs '${launcher}', not the installed launcher"
      launcher STREQUAL "${prefix}/games/pentoro-launch")

# The launcher starts the game in the player's data directory, wherever it is started from.
set(elsewhere "${root}/elsewhere")
file(MAKE_DIRECTORY "${elsewhere}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=XDG_DATA_HOME "HOME=${root}/home"
          "${launcher}" --headless --keys "1Ann<Enter>n"
  WORKING_DIRECTORY "${elsewhere}" RESULT_VARIABLE rc ERROR_VARIABLE err)
check("pentoro-launch --headless: status ${rc} ${err}" rc EQUAL 0)
check("pentoro-launch without XDG_DATA_HOME: no pentoro.cnf in ~/.local/share/pentoro"
      EXISTS "${root}/home/.local/share/pentoro/pentoro.cnf")
check("pentoro-launch left pentoro.cnf where it was started"
      NOT EXISTS "${elsewhere}/pentoro.cnf")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env "XDG_DATA_HOME=${root}/data home" "HOME=${root}/home2"
          "${launcher}" --headless
  WORKING_DIRECTORY "${elsewhere}" RESULT_VARIABLE rc ERROR_VARIABLE err)
check("pentoro-launch --headless: status ${rc} ${err}" rc EQUAL 0)
check("pentoro-launch with XDG_DATA_HOME: no pentoro.cnf in \$XDG_DATA_HOME/pentoro"
      EXISTS "${root}/data home/pentoro/pentoro.cnf")
check("pentoro-launch used HOME although XDG_DATA_HOME was set" NOT EXISTS "${root}/home2")
# Arguments and the exit status pass through.
run(bad ${CMAKE_COMMAND} -E env "HOME=${root}/home" "${launcher}" --no-such-flag)
check("pentoro-launch --no-such-flag: status ${bad_rc}, not the game's 2" bad_rc EQUAL 2)

# Icons: RGBA PNGs of their size that show the die: a transparent corner, the white face
# between the two upper pips, and the dark centre pip.
find_program(CONVERT convert)
foreach(size IN LISTS ICON_SIZES)
  set(icon "${prefix}/share/icons/hicolor/${size}x${size}/apps/pentoro.png")
  if(NOT EXISTS "${icon}")
    continue()
  endif()
  file(READ "${icon}" header LIMIT 26 HEX)
  string(SUBSTRING "${header}" 0 16 signature)
  string(SUBSTRING "${header}" 32 8 width)
  string(SUBSTRING "${header}" 40 8 height)
  string(SUBSTRING "${header}" 50 2 color_type)
  math(EXPR width "0x${width}")
  math(EXPR height "0x${height}")
  check("${icon}: not an RGBA PNG of ${size}x${size} (header ${header})"
        signature STREQUAL "89504e470d0a1a0a" AND width EQUAL ${size} AND height EQUAL ${size}
        AND color_type STREQUAL "06")
  if(CONVERT)
    math(EXPR x "${size} * 132 / 300")
    math(EXPR pip_y "${size} * 134 / 300")
    math(EXPR face_y "${size} * 79 / 300")
    run(probe "${CONVERT}" "${icon}" -format
        "%[fx:int(255*p{0,0}.a+.5)] %[fx:int(255*p{${x},${face_y}}.r+.5)] %[fx:int(255*p{${x},${pip_y}}.r+.5)]"
        info:)
    separate_arguments(probe UNIX_COMMAND "${probe_out}")
    list(LENGTH probe probe_count)
    if(NOT probe_count EQUAL 3)
      message(SEND_ERROR "${icon}: cannot read its pixels: ${probe_out}${probe_err}")
      continue()
    endif()
    list(GET probe 0 corner_alpha)
    list(GET probe 1 face)
    list(GET probe 2 pip)
    check("${icon} does not show the die: corner alpha ${corner_alpha}, face ${face}, pip ${pip}"
          corner_alpha EQUAL 0 AND face GREATER 200 AND pip LESS 128)
  endif()
endforeach()

# --- Staged with DESTDIR, as a package build does --------------------------------------------
set(stage "${root}/stage")
install_into(/usr "DESTDIR=${stage}")
foreach(f IN LISTS expected_files)
  check("DESTDIR install: ${stage}/usr/${f} is missing" EXISTS "${stage}/usr/${f}")
endforeach()
desktop_exec_program("${stage}/usr/share/applications/pentoro.desktop" staged_launcher)
check("DESTDIR install: the desktop entry runs '${staged_launcher}'"
      staged_launcher STREQUAL "/usr/games/pentoro-launch")
