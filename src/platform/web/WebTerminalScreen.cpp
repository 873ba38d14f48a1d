// A web page has no libvterm: these stand in for platform/TerminalScreen.cpp, whose screen only
// a running command interpreter would fill (and on a page none ever starts).
#include "platform/TerminalScreen.h"

namespace pentoro {

TerminalScreen::~TerminalScreen() = default;
void TerminalScreen::Seed(std::string_view, int, int) {}
void TerminalScreen::Draw(Framebuffer&) {}

}  // namespace pentoro
