// A web page has no command interpreter to run: starting one always fails, so the game takes
// its own failure path ("Cannot load command.com, hit any key....") and goes on. This file
// stands in for the pseudo-terminal code of platform/interpreter/CommandInterpreter.cpp and
// platform/host/ProcessSession.cpp (WebInterpreterScreen.cpp for the screen).
#include "platform/host/ProcessSession.h"
#include "platform/interpreter/CommandInterpreter.h"

namespace pentoro {

std::string ChooseCommandInterpreter(const char* comspec, const char* shell) {
  (void)comspec, (void)shell;
  return "command.com";
}

std::string ChooseCommandInterpreter() { return ChooseCommandInterpreter(nullptr, nullptr); }

std::unique_ptr<CommandInterpreter> CommandInterpreter::Start(const std::string& program,
                                                              std::string& error) {
  error = "a web page cannot run " + program;
  return nullptr;
}

ProcessSession::~ProcessSession() = default;
CommandInterpreter::~CommandInterpreter() = default;
int CommandInterpreter::Session() const { return 0; }
bool CommandInterpreter::Service(double) { return false; }
void CommandInterpreter::TypeKey(const KeyEvent&) {}

}  // namespace pentoro
