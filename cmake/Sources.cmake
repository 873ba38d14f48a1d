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

# The emulated PC as every build has it, with the headless back end.
set(PENTORO_MACHINE_SOURCES
  platform/Cp437.cpp platform/Fonts.cpp platform/Framebuffer.cpp platform/LocalTime.cpp
  platform/OutputFile.cpp platform/Platform.cpp platform/Random.cpp platform/RecordFile.cpp
  platform/Recorder.cpp platform/SameFile.cpp platform/SignalHold.cpp platform/StopSignals.cpp
  platform/TextDump.cpp
  platform/headless/HeadlessBackend.cpp platform/headless/Script.cpp)

# What only a build for this computer has, and a web page stands in for (platform/web/): the
# command interpreter on a pseudo-terminal and its libvterm screen, PNG files, the ROM file.
set(PENTORO_HOST_SOURCES
  platform/CommandInterpreter.cpp platform/FontsInstalled.cpp platform/Png.cpp
  platform/ProcessSession.cpp platform/TerminalScreen.cpp)

# The speaker's synthesiser and the picture's letterbox: plain code, which the web page shares
# with the window.
set(PENTORO_SPEAKER_AND_LETTERBOX_SOURCES
  platform/window/Letterbox.cpp platform/window/SpeakerSynth.cpp)

# The window front end (SDL).
set(PENTORO_WINDOW_SOURCES
  ${PENTORO_SPEAKER_AND_LETTERBOX_SOURCES}
  platform/window/FrameView.cpp platform/window/KeyMap.cpp platform/window/SpeakerDevice.cpp
  platform/window/WindowBackend.cpp platform/window/WindowPlacement.cpp)

# The terminal front end; it plays the speaker through the window's synthesiser and device.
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

# The web page's back end and its stand-ins.
set(PENTORO_WEB_SOURCES
  platform/web/BuiltInFonts.cpp platform/web/Page.cpp platform/web/WebAdvisorCommands.cpp
  platform/web/WebBackend.cpp platform/web/WebCommandInterpreter.cpp platform/web/WebKeyMap.cpp
  platform/web/WebPng.cpp platform/web/WebSpeaker.cpp platform/web/WebTerminal.cpp
  platform/web/WebTerminalScreen.cpp platform/web/WebFileHold.cpp)

# The web page's advisor module, loaded when hints are first asked for: the advisor and its
# view of a game, with the calls the page makes.
set(PENTORO_WEB_ADVISOR_SOURCES
  ${PENTORO_ADVISOR_SOURCES} cli/AdvisorView.cpp cli/Coach.cpp platform/web/AdvisorModule.cpp)

# The program's start-up and its command line; the advisor's commands.
set(PENTORO_PROGRAM_SOURCES main.cpp cli/CommandLine.cpp)
set(PENTORO_ADVISOR_COMMAND_SOURCES cli/AdvisorCommands.cpp cli/AdvisorView.cpp cli/Analyse.cpp
  cli/AnalyseReport.cpp cli/Coach.cpp)

# `var` holds the list `list` with each source's path under `root`/src.
function(pentoro_sources var root list)
  set(paths ${${list}})
  list(TRANSFORM paths PREPEND ${root}/src/)
  set(${var} ${paths} PARENT_SCOPE)
endfunction()
