// The window front end: an SDL2 window for the emulated screen, SDL2 audio for the speaker,
// SDL2 keyboard and mouse.
#pragma once

#include <memory>
#include <string>

#include "platform/machine/Backend.h"

namespace pentoro {

// Opens the window and the audio device (the game goes on silently without audio). When no
// window can be opened returns nullptr and puts a one-line reason into `reason`.
std::unique_ptr<Backend> OpenWindowBackend(std::string& reason);

}  // namespace pentoro
