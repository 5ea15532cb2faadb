#pragma once
// The program's window: the embedded browser on the page, and the native quillSave.

#include "embedded.h"
#include "startup.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace zelvar {

struct WindowOptions {
  std::string url;
  std::filesystem::path webviewDir;           // the browser's own profile folder
  std::function<void(std::string_view)> save; // gets the quillSave argument, on the main thread
  LogFn log;
  const FileTree *tree = nullptr; // for the window icon
  bool automation = false;        // let WebKitWebDriver drive the window (test hook)
};

// Runs the window until it closes. Returns the exit code.
int openWindow(const WindowOptions &options);

} // namespace zelvar
