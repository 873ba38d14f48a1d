# The program's sources, relative to src/, by the library they go into. The program's build
# (CMakeLists.txt) and the web page's (web/CMakeLists.txt) both take them from here.

# The game: its routines, the score card's rules, the computer player, the screens.
set(PENTORO_GAME_SOURCES
  game/Dice.cpp game/EndOfGame.cpp game/GameLoop.cpp game/GameState.cpp game/Pause.cpp
  game/PlayerSetup.cpp game/Startup.cpp game/TurnCommands.cpp
  rules/HighScoreFile.cpp rules/HighScoreTables.cpp rules/ScoreCard.cpp rules/ScoreEntry.cpp
  rules/Scoring.cpp
  computer/CategoryChoice.cpp computer/ComputerTurn.cpp computer/KeepStrategy.cpp
  computer/PcMoves.cpp computer/Remarks.cpp
  screen/Banner.cpp screen/Board.cpp screen/CardValues.cpp screen/DiceGraphics.cpp
  screen/Drawing.cpp screen/Help.cpp screen/HighScoreList.cpp screen/RedrawBoard.cpp
  screen/SettingsKeys.cpp screen/Shell.cpp)

# Optimal play under the game's rules; knows nothing of the platform or the game's code.
set(PENTORO_ADVISOR_SOURCES
  advisor/Advice.cpp advisor/DiceSets.cpp advisor/Rules.cpp advisor/Solver.cpp
  advisor/TableCache.cpp)

# The emulated PC as every build has it, with the headless back end: its devices (adapter,
# fonts, keys, clock, random source), host services, record files and recording, and the
# machine over them.
set(PENTORO_MACHINE_SOURCES
  platform/devices/Cp437.cpp platform/devices/Fonts.cpp platform/devices/Framebuffer.cpp
  platform/devices/PcKeyboard.cpp platform/devices/Utf8.cpp
  platform/devices/LocalTime.cpp platform/devices/Random.cpp platform/devices/TextDump.cpp
  platform/host/OutputFile.cpp platform/host/SameFile.cpp platform/host/SignalHold.cpp
  platform/host/StopSignals.cpp
  platform/record/RecordFile.cpp platform/record/Recorder.cpp
  platform/machine/Platform.cpp
  platform/headless/HeadlessBackend.cpp platform/headless/Script.cpp)

# What only a build for this computer has, and a web page stands in for (platform/web/): the
# command interpreter on a pseudo-terminal and its libvterm screen, PNG files, the ROM file.
set(PENTORO_HOST_SOURCES
  platform/devices/FontsInstalled.cpp platform/devices/Png.cpp platform/host/ProcessSession.cpp
  platform/interpreter/CommandInterpreter.cpp platform/interpreter/InterpreterScreen.cpp)

# What the real-time back ends share, as plain code that the web page builds too: their loop
# (waits, input, presentation, hints), the speaker's synthesiser and the picture's letterbox.
set(PENTORO_REALTIME_SOURCES
  platform/realtime/Letterbox.cpp platform/realtime/RealTimeBackend.cpp
  platform/realtime/SpeakerSynth.cpp)

# The window front end (SDL), with the speaker's SDL audio device.
set(PENTORO_WINDOW_SOURCES
  ${PENTORO_REALTIME_SOURCES} platform/realtime/SpeakerDevice.cpp
  platform/window/FrameView.cpp platform/window/KeyMap.cpp platform/window/WindowBackend.cpp
  platform/window/WindowPlacement.cpp)

# The terminal front end; it plays the speaker through the same synthesiser and device.
set(PENTORO_TERMINAL_SOURCES
  platform/terminal/TerminalBackend.cpp platform/terminal/TerminalColours.cpp
  platform/terminal/TerminalKeys.cpp
  platform/terminal/TerminalLayout.cpp platform/terminal/TerminalPicture.cpp
  platform/terminal/TerminalGrid.cpp platform/terminal/TerminalImage.cpp
  platform/terminal/TerminalInputGuard.cpp platform/terminal/TerminalSession.cpp
  platform/terminal/TerminalInput.cpp)

# What the program itself has of the terminal front end: the names of the picture modes (for
# --terminal=MODE) and the loader of the terminal module, which is the terminal front end and
# its module's entry point.
set(PENTORO_TERMINAL_LOADER_SOURCES platform/terminal/PictureMode.cpp
  platform/terminal/TerminalLoader.cpp)
set(PENTORO_TERMINAL_MODULE_SOURCES platform/terminal/TerminalModuleEntry.cpp)

# What the web page links in place of a file that only a build for this computer has: one row
# a stand-in, "native files it replaces" (joined by "+"), then the stand-in (under
# platform/web/, the stand-ins of host services in standins/). The native build compiles the
# native files from the lists above; the web build compiles the stand-ins, and
# pentoro_check_stand_ins checks that the two sides of each row are in their builds.
set(PENTORO_STAND_IN_TABLE
  "platform/window/WindowBackend.cpp"
      platform/web/WebBackend.cpp
  "platform/devices/FontsInstalled.cpp"
      platform/web/standins/BuiltInFonts.cpp
  "platform/devices/Png.cpp"
      platform/web/standins/WebPng.cpp
  "platform/interpreter/CommandInterpreter.cpp+platform/host/ProcessSession.cpp"
      platform/web/standins/WebCommandInterpreter.cpp
  "platform/interpreter/InterpreterScreen.cpp"
      platform/web/standins/WebInterpreterScreen.cpp
  "platform/terminal/PictureMode.cpp+platform/terminal/TerminalLoader.cpp"
      platform/web/standins/WebTerminal.cpp
  "cli/AdvisorCommands.cpp+cli/Analyse.cpp"
      platform/web/standins/WebAdvisorCommands.cpp)

# The stand-ins of the table, and the native files they replace.
set(PENTORO_WEB_STAND_IN_SOURCES "")
set(PENTORO_STOOD_IN_FOR_SOURCES "")
list(LENGTH PENTORO_STAND_IN_TABLE pentoro_table_length)
math(EXPR pentoro_last_row "${pentoro_table_length} - 1")
foreach(index RANGE 0 ${pentoro_last_row} 2)
  math(EXPR stand_in_index "${index} + 1")
  list(GET PENTORO_STAND_IN_TABLE ${index} natives)
  list(GET PENTORO_STAND_IN_TABLE ${stand_in_index} stand_in)
  string(REPLACE "+" ";" natives "${natives}")
  list(APPEND PENTORO_STOOD_IN_FOR_SOURCES ${natives})
  list(APPEND PENTORO_WEB_STAND_IN_SOURCES ${stand_in})
endforeach()

# The web page's back end: its own parts, then the stand-ins.
set(PENTORO_WEB_SOURCES
  platform/web/Page.cpp platform/web/WebFileHold.cpp platform/web/WebKeyMap.cpp
  platform/web/WebSpeaker.cpp ${PENTORO_WEB_STAND_IN_SOURCES})

# Fails the configuration when a native file of the table is not among `sources` (the native
# build's, relative to src/), so that the table cannot name a file that is gone.
function(pentoro_check_stand_ins sources)
  foreach(native IN LISTS PENTORO_STOOD_IN_FOR_SOURCES)
    list(FIND ${sources} ${native} found)
    if(found EQUAL -1)
      message(FATAL_ERROR "cmake/Sources.cmake: ${native} has a web stand-in but is not built")
    endif()
  endforeach()
endfunction()

# The web page's advisor module, loaded when hints are first asked for: the advisor and its
# view of a game, with the calls the page makes.
set(PENTORO_WEB_ADVISOR_SOURCES
  ${PENTORO_ADVISOR_SOURCES} cli/AdvisorView.cpp cli/Coach.cpp platform/web/AdvisorModule.cpp)

# The program's start-up and its command line; the advisor's commands.
set(PENTORO_PROGRAM_SOURCES main.cpp RunSession.cpp cli/CommandLine.cpp)
set(PENTORO_ADVISOR_COMMAND_SOURCES cli/AdvisorCommands.cpp cli/AdvisorView.cpp cli/Analyse.cpp
  cli/AnalyseReport.cpp cli/Coach.cpp)

# `var` holds the list `list` with each source's path under `root`/src.
function(pentoro_sources var root list)
  set(paths ${${list}})
  list(TRANSFORM paths PREPEND ${root}/src/)
  set(${var} ${paths} PARENT_SCOPE)
endfunction()
