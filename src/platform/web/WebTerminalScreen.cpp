// A web page has no libvterm: these stand in for platform/TerminalScreen.cpp.
// Only a running command interpreter would fill the screen, and on a page none ever starts.
#include "platform/TerminalScreen.h"

namespace pentoro {

TerminalScreen::~TerminalScreen() = default;
void TerminalScreen::Seed(std::string_view, int, int) {}
void TerminalScreen::Draw(Framebuffer&) {}

}  // namespace pentoro
