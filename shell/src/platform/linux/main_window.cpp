// zelvar: the desktop program. Start-up, the loopback server, then the window.

#include "host.h"
#include "window.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>

int main(int argc, char **argv) {
  std::signal(SIGPIPE, SIG_IGN);
  bool automation = false;
  for (int i = 1; i < argc; ++i) {
    // Only for WebKitWebDriver in tests: the program takes no other argument.
    automation = automation || std::string_view(argv[i]) == "--automation";
  }

  const zelvar::Clock clock = zelvar::systemClock();
  const zelvar::Startup start = zelvar::startUp(zelvar::dataRoot(), clock, {.lockRoot = true});
  if (start.alreadyRunning) {
    zelvar::showMessage(zelvar::kAlreadyRunning);
    return 3;
  }
  zelvar::HostData data(start, clock);
  zelvar::Served served = zelvar::servePage(start, zelvar::appTree(), zelvar::randomToken(), &data, false);
  if (!served.server) {
    return 1;
  }

  zelvar::WindowOptions window;
  window.url = served.url;
  window.webviewDir = start.paths.webview;
  window.save = [&data](std::string_view argument) {
    const zelvar::Accepted verdict = data.save(argument);
    return verdict.ok ? std::string() : verdict.fault;
  };
  window.log = start.log;
  window.tree = &zelvar::appTree();
  window.automation = automation;
  const int code = zelvar::openWindow(window);
  // The window is gone and every save is on disk: end now, and the server with us, instead
  // of waiting for the browser's idle keep-alive connections to time out.
  std::fflush(nullptr);
  std::_Exit(code);
}
