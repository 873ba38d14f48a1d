# The layering of src/: which folder may include which, and which system headers each may
# use. Every folder of src/ has a row; an include that its row does not allow, or a folder
# with no row, fails the check, listing each offending line.
#   cmake -DSOURCE_DIR=<root> -P check_layering.cmake
cmake_minimum_required(VERSION 3.20)

# One row a folder (or one file, which then has its own row instead of its folder's): the
# folders and single headers it may include besides its own folder (separated by commas), then
# the system headers
# it may include besides the C++ standard library (as a regular expression; "game" for the
# short list of the game's standard headers below, which do no input or output).
#
# The game (game, rules, computer, screen) reaches the machine only through its interface:
# Machine.h and the types its calls take, never Platform.h, Console.h, Backend.h or a back end.
# The advisor knows nothing of the game or the platform; only its cache file reaches the
# operating system. The platform's parts build on each other from host services upward; each
# back end uses the parts below it and none uses another, except where the web page stands in
# for a native file and includes the header it defines.
set(game_interface "platform/machine/Machine.h,platform/machine/RunEnd.h,platform/machine/ExitStatus.h,platform/devices/Keys.h,\
platform/devices/Framebuffer.h,platform/record/RecordFile.h")
set(posix "(unistd|fcntl|poll|pthread|signal|spawn|dirent|termios|dlfcn|langinfo|locale)\\.h|sys/[a-z]+\\.h")
set(below_machine "platform/devices,platform/host")
set(machine_parts "${below_machine},platform/interpreter,platform/record,platform/machine")
set(back_end_base "${machine_parts},platform/realtime")

set(rows
  "."                       "cli,bridge,game,advisor,platform"   "${posix}"
  "cli"                     "bridge,game,advisor,platform"       "${posix}|nlohmann/json\\.hpp"
  "bridge"                  "game,rules,computer,screen,advisor,${machine_parts}" ""
  "game"                    "rules,computer,screen,advisor,${game_interface}" "game"
  "rules"                   "game,computer,screen,advisor,${game_interface}" "game"
  "computer"                "game,rules,screen,advisor,${game_interface}" "game"
  "screen"                  "game,rules,computer,advisor,${game_interface}" "game"
  "advisor"                 ""                                   ""
  "advisor/TableCache.cpp"  ""                                   "${posix}"
  "platform/host"           ""                                   "${posix}"
  "platform/devices"        "platform/host"                      "${posix}|png\\.h"
  "platform/interpreter"    "${below_machine}"                   "${posix}|vterm\\.h"
  "platform/record"         "${below_machine}"                   "${posix}"
  "platform/machine"        "${below_machine},platform/interpreter,platform/record" ""
  "platform/realtime"       "${machine_parts}"                   "${posix}|SDL\\.h"
  "platform/headless"       "${machine_parts}"                   "${posix}"
  "platform/window"         "${back_end_base}"                   "${posix}|SDL\\.h"
  "platform/terminal"       "${back_end_base}"                   "${posix}|(chafa|termkey|unibilium|png)\\.h"
  "platform/web"            "${back_end_base},bridge,advisor,platform/window/Window.h" "emscripten\\.h"
  "platform/web/standins"   "${back_end_base},platform/web,bridge,cli/AdvisorCommands.h,platform/terminal/Terminal.h" "emscripten\\.h")

# Standard headers the game may use: containers, algorithms, numbers and text in memory.
set(game_system
  algorithm array bitset cassert charconv cmath compare concepts cstddef cstdint cstring
  functional initializer_list iterator limits map memory numeric optional set span
  stdexcept string string_view tuple type_traits unordered_map utility variant vector)

# The rows as name -> (allowed, system) pairs.
list(LENGTH rows row_items)
math(EXPR last "${row_items} - 1")
set(row_names "")
foreach(index RANGE 0 ${last} 3)
  math(EXPR allowed_index "${index} + 1")
  math(EXPR system_index "${index} + 2")
  list(GET rows ${index} name)
  list(GET rows ${allowed_index} allowed)
  string(REPLACE "," ";" allowed "${allowed}")
  list(GET rows ${system_index} system)
  list(APPEND row_names "${name}")
  string(REPLACE "/" "_" key "${name}")
  set("allowed_${key}" "${allowed}")
  set("system_${key}" "${system}")
endforeach()

# True when `header` (a path from src/) lies in one of `entries` (folders, or single headers).
function(header_allowed header entries out)
  set(result FALSE)
  foreach(entry IN LISTS entries)
    if(header STREQUAL entry OR header MATCHES "^${entry}/")
      set(result TRUE)
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

set(faults "")
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}/src"
     "${SOURCE_DIR}/src/*.cpp" "${SOURCE_DIR}/src/*.h")
foreach(name IN LISTS sources)
  get_filename_component(folder "${name}" DIRECTORY)
  if(folder STREQUAL "")
    set(folder ".")
  endif()
  set(row "${folder}")
  list(FIND row_names "${name}" own_row)
  if(NOT own_row EQUAL -1)
    set(row "${name}")
  endif()
  list(FIND row_names "${row}" found)
  if(found EQUAL -1)
    list(APPEND faults "src/${name}: the folder ${folder} has no row in the layering table")
    continue()
  endif()
  string(REPLACE "/" "_" key "${row}")
  set(allowed "${allowed_${key}}")
  set(system "${system_${key}}")

  file(STRINGS "${SOURCE_DIR}/src/${name}" lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(line MATCHES "<([^>]+)>")
      set(header "${CMAKE_MATCH_1}")
      if(system STREQUAL "game")
        list(FIND game_system "${header}" ok)
        if(ok EQUAL -1)
          list(APPEND faults "src/${name}: ${line}")
        endif()
      elseif(NOT header MATCHES "^[a-z_]+$" AND (system STREQUAL "" OR NOT header MATCHES "^(${system})$"))
        list(APPEND faults "src/${name}: ${line}")
      endif()
    elseif(line MATCHES "\"([^\"]+)\"")
      set(header "${CMAKE_MATCH_1}")
      get_filename_component(header_folder "${header}" DIRECTORY)
      # A name without a folder is the file's own generated neighbour (FontTables.inc).
      if(NOT header_folder STREQUAL "" AND NOT header_folder STREQUAL folder)
        header_allowed("${header}" "${allowed}" ok)
        if(NOT ok)
          list(APPEND faults "src/${name}: ${line}")
        endif()
      endif()
    else()
      list(APPEND faults "src/${name}: ${line}")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes that cross the layering of src/:\n  ${text}")
endif()
list(LENGTH sources count)
message(STATUS "layering: ${count} sources keep to the layering table")
