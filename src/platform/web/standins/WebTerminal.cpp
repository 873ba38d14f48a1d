// A web page has no terminal to play in: these stand in for platform/terminal/, whose
// libchafa and libtermkey the page does not have (main.cpp names them for --terminal).
#include "platform/terminal/Terminal.h"

namespace pentoro {

bool ParsePictureMode(std::string_view name, PictureMode& mode) {
  (void)name, (void)mode;
  return false;
}

std::unique_ptr<Backend> OpenTerminalBackend(const TerminalOptions& options, std::string& reason) {
  (void)options;
  reason = "a web page has no terminal";
  return nullptr;
}

}  // namespace pentoro
