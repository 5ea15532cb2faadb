// zelvar-serve: the host without a window, for any browser on this machine. It prints the
// page address once listening and serves until SIGTERM or SIGINT.

#include "host.h"

#include "platform.h"

#include <cstdio>
#include <cstdlib>

int main() {
  zelvar::platform::blockStopSignals();

  const zelvar::Clock clock = zelvar::systemClock();
  const zelvar::Startup start = zelvar::startUp(zelvar::dataRoot(), clock, {.lockRoot = true});
  if (start.alreadyRunning) {
    std::fprintf(stderr, "%s\n", zelvar::kAlreadyRunning);
    return 3;
  }
  zelvar::HostData data(start, clock);
  zelvar::Served served = zelvar::servePage(start, zelvar::appTree(), zelvar::randomToken(), &data, true);
  if (!served.server) {
    return 1;
  }
  std::printf("%s\n", served.url.c_str());
  std::fflush(stdout);

  zelvar::platform::waitForStop();
  // A save in progress finishes and no new one begins; then end at once, without waiting for
  // idle or slow connections to go.
  data.state().finish();
  std::fflush(nullptr);
  std::_Exit(0);
}
