// zelvar-serve: the host without a window, for any browser on this machine. It prints the
// page address once listening and serves until SIGTERM or SIGINT.

#include "host.h"

#include "platform.h"

#include <cstdio>

int main() {
  zelvar::platform::blockStopSignals();

  const zelvar::Clock clock = zelvar::systemClock();
  const zelvar::Startup start = zelvar::startUp(zelvar::dataRoot(), clock);
  zelvar::Served served =
      zelvar::servePage(start, zelvar::appTree(), zelvar::randomToken(), zelvar::stateSaver(start.paths, clock));
  if (!served.server) {
    return 1;
  }
  std::printf("%s\n", served.url.c_str());
  std::fflush(stdout);

  zelvar::platform::waitForStop();
  // Finishes the requests in progress, a save among them, before the process ends.
  served.server->stop();
  return 0;
}
