// A web page has no libvterm: these stand in for platform/interpreter/InterpreterScreen.cpp.
// Only a running command interpreter would fill the screen, and on a page none ever starts.
#include "platform/interpreter/InterpreterScreen.h"

namespace pentoro {

InterpreterScreen::~InterpreterScreen() = default;
void InterpreterScreen::Seed(std::string_view, int, int) {}
void InterpreterScreen::Draw(Framebuffer&) {}

}  // namespace pentoro
