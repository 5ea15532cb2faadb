// zelvar-serve: the host without a window, for any browser on this machine. It prints the
// page address once listening and serves until SIGTERM or SIGINT.

#include "host.h"

#include <csignal>
#include <cstdio>
#include <pthread.h>

int main() {
  // Block the stop signals before any thread exists, so that only sigwait below sees them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  const zelvar::Clock clock = zelvar::systemClock();
  const zelvar::Startup start = zelvar::startUp(zelvar::dataRoot(), clock);
  zelvar::Served served =
      zelvar::servePage(start, zelvar::appTree(), zelvar::randomToken(), zelvar::stateSaver(start.paths, clock));
  if (!served.server) {
    return 1;
  }
  std::printf("%s\n", served.url.c_str());
  std::fflush(stdout);

  int signal = 0;
  sigwait(&stopSignals, &signal);
  // Finishes the requests in progress, a save among them, before the process ends.
  served.server->stop();
  return 0;
}
