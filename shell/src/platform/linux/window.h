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
  std::filesystem::path webviewDir; // the browser's own profile folder
  // Gets the quillSave argument, on the main thread; "" when saved, else the failure's word,
  // with which the page's promise is rejected.
  std::function<std::string(std::string_view)> save;
  LogFn log;
  const FileTree *tree = nullptr; // for the window icon
  bool automation = false;        // let WebKitWebDriver drive the window (test hook)
};

// Runs the window until it closes. Returns the exit code.
int openWindow(const WindowOptions &options);

// A message box with the program's title (on stderr when there is no display).
void showMessage(const char *text);

} // namespace zelvar
