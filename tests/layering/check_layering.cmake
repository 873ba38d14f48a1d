# The game's code (src/game, src/rules, src/computer, src/screen) reaches the machine only
# through the platform: it includes C++ standard headers that do no input or output, its own
# headers and the machine's interface (Machine.h and the types its calls take), never SDL,
# POSIX, C I/O, a back end's headers or the back ends' side of the platform (Platform.h,
# Console.h, Backend.h).
#   cmake -DSOURCE_DIR=<root> -P check_layering.cmake     (fails listing each offending line)
cmake_minimum_required(VERSION 3.20)

# Standard headers the game may use: containers, algorithms, numbers and text in memory.
set(allowed_system
  algorithm array bitset cassert charconv cmath compare concepts cstddef cstdint cstring
  functional initializer_list iterator limits map memory numeric optional set span
  stdexcept string string_view tuple type_traits unordered_map utility variant vector)

set(faults "")
foreach(folder game rules computer screen)
  file(GLOB_RECURSE sources "${SOURCE_DIR}/src/${folder}/*.cpp" "${SOURCE_DIR}/src/${folder}/*.h")
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
      if(line MATCHES "<([^>]+)>")
        list(FIND allowed_system "${CMAKE_MATCH_1}" found)
        if(found EQUAL -1)
          list(APPEND faults "${name}: ${line}")
        endif()
      elseif(line MATCHES "\"([^\"]+)\"")
        set(header "${CMAKE_MATCH_1}")
        # Own folders, the pure advisor library, and the machine's interface.
        if(NOT header MATCHES "^(game|rules|computer|screen|advisor)/[^/]+\\.h$"
           AND NOT header MATCHES "^platform/(machine/Machine|devices/Keys|devices/Framebuffer|record/RecordFile|machine/RunEnd|machine/ExitStatus)\\.h$")
          list(APPEND faults "${name}: ${line}")
        endif()
      else()
        list(APPEND faults "${name}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Game code reaches past the platform:\n  ${text}")
endif()
message(STATUS "layering: the game's code includes only the platform and the standard library")
