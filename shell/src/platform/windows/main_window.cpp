// zelvar.exe: the desktop program on Windows. Start-up, the loopback server, then the window.

#include "host.h"
#include "window.h"

#include <cstdio>
#include <cstdlib>
#include <windows.h>

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*commandLine*/, int /*show*/) {
  const zelvar::Clock clock = zelvar::systemClock();
  const zelvar::Startup start = zelvar::startUp(zelvar::dataRoot(), clock);
  // The window is a browser: it saves through the token-guarded route, and the page pushes
  // every change at once, since closing the window ends the page without notice to us.
  zelvar::Served served =
      zelvar::servePage(start, zelvar::appTree(), zelvar::randomToken(), zelvar::stateSaver(start.paths, clock), true);
  if (!served.server) {
    return 1;
  }

  zelvar::WindowOptions window;
  window.url = served.url;
  window.webviewDir = start.paths.webview;
  window.log = start.log;
  const int code = zelvar::openWindow(window);
  // Finishes the saves in progress; then end at once, without waiting for idle connections.
  served.server->stop();
  std::fflush(nullptr);
  std::_Exit(code);
}
