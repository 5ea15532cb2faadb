// zelvar.exe: the desktop program on Windows. Start-up, the loopback server, then the window.

#include "host.h"
#include "platform.h"
#include "window.h"

#include <cstdio>
#include <cstdlib>
#include <windows.h>

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*commandLine*/, int /*show*/) {
  const zelvar::Clock clock = zelvar::systemClock();
  const zelvar::Startup start = zelvar::startUp(zelvar::dataRoot(), clock, {.lockRoot = true});
  if (start.alreadyRunning) {
    zelvar::platform::messageBox("الزلفار - نظام المصنع", zelvar::kAlreadyRunning);
    return 3;
  }
  zelvar::HostData data(start, clock);
  // The window is a browser: it saves through the token-guarded route, and the page pushes
  // every change at once, since closing the window ends the page without notice to us.
  zelvar::Served served = zelvar::servePage(start, zelvar::appTree(), zelvar::randomToken(), &data, true, true);
  if (!served.server) {
    return 1;
  }

  zelvar::WindowOptions window;
  window.url = served.url;
  window.webviewDir = start.paths.webview;
  window.log = start.log;
  const int code = zelvar::openWindow(window);
  // A save in progress finishes and no new one begins; then end at once, without waiting for
  // idle connections.
  data.state().finish();
  std::fflush(nullptr);
  std::_Exit(code);
}
