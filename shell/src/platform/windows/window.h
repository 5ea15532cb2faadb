#pragma once
// The program's window on Windows. The window is one small interface so that an embedded
// WebView2 layer can replace the Edge app window when its SDK is at hand (see shell/README.md).

#include "startup.h"

#include <filesystem>
#include <string>

namespace zelvar {

struct WindowOptions {
  std::string url;                  // the page address, with its save token inside the page
  std::filesystem::path webviewDir; // the browser's own profile folder
  LogFn log;
};

// Shows the page until the user closes the window and logs WINDOW-CLOSED; without a browser
// logs WEBVIEW2-MISSING and shows the message box. Returns the exit code.
int openWindow(const WindowOptions &options);

} // namespace zelvar
