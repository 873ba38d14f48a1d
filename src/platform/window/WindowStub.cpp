// Placeholder so the program links before the SDL back end exists; the SDL back end replaces
// this file (delete it when WindowBackend.cpp defines OpenWindowBackend).
#include "platform/window/Window.h"

namespace pentoro {

std::unique_ptr<Backend> OpenWindowBackend(std::string& reason) {
  reason = "the window front end is not built yet";
  return nullptr;
}

}  // namespace pentoro
