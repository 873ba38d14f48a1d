// The terminal front end lives in a module of its own (pentoro-terminal.so), which the program
// loads only for --terminal, so that no other run loads libchafa, glib, libtermkey and
// unibilium. The module is linked against nothing of the program's own: its references to the
// platform, the window's speaker and the game's stop signals are bound to the program's one
// copy of each (the program exports its symbols). Its one entry point hands back this table.
#pragma once

#include <memory>
#include <string>

#include "platform/machine/Backend.h"
#include "platform/terminal/Terminal.h"

namespace pentoro {

// Raised whenever the table or the C++ types it passes change shape.
constexpr int kTerminalModuleInterface = 2;

struct TerminalModuleCalls {
  int interface;        // kTerminalModuleInterface as the module was built
  const char* version;  // the program's version the module was built with
  std::unique_ptr<Backend> (*open)(const TerminalOptions& options, std::string& reason);
};

}  // namespace pentoro

// The entry point's name, looked up with dlsym.
#define PENTORO_TERMINAL_MODULE_ENTRY "pentoro_terminal_module"
// The module's file name, beside the program or in the installed module directory.
#define PENTORO_TERMINAL_MODULE_FILE "pentoro-terminal.so"

extern "C" const pentoro::TerminalModuleCalls* pentoro_terminal_module();
