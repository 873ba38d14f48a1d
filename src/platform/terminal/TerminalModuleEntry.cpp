// The terminal module's entry point: the calls the program makes into it.
#include "platform/terminal/TerminalBackend.h"
#include "platform/terminal/TerminalModule.h"

extern "C" __attribute__((visibility("default"))) const pentoro::TerminalModuleCalls*
pentoro_terminal_module() {
  static const pentoro::TerminalModuleCalls calls = {
      pentoro::kTerminalModuleInterface, PENTORO_VERSION, &pentoro::CreateTerminalBackend};
  return &calls;
}
