// The hold on a file of the page's storage that the browser's tabs share (WebFileHold.cpp).
#pragma once

#include <memory>
#include <string>

#include "platform/host/FileHold.h"

namespace pentoro {

// Waits for the browser-wide lock on `path` (shared by every tab of this origin), then loads
// the stored files afresh, so that the read that follows sees what other tabs saved. Written()
// saves the storage before the release, so that the next tab to hold the file reads it.
std::unique_ptr<FileHold> HoldStoredFile(const std::string& path);

}  // namespace pentoro
