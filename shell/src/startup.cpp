#include "startup.h"

#include <cerrno>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace zelvar {

void moveAsidePrevious(const fs::path &root, const LogFn &log, const Clock &clock) {
  const fs::path marker = root / kVersionMarker;
  struct stat st {};
  if (::stat(marker.c_str(), &st) == 0) {
    return;
  }
  const std::string stamp = formatStamp(clock());
  for (const char *name : {"data", "webview"}) {
    const fs::path from = root / name;
    if (::stat(from.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      continue;
    }
    const fs::path to = root / (std::string(name) + "-backup-" + stamp);
    if (std::rename(from.c_str(), to.c_str()) != 0) {
      log(std::string("ZERO-MOVE-ERR ") + name + ": " + errnoText(errno));
      return;
    }
    log("ZERO-MOVED " + from.string() + " -> " + to.string());
  }
  std::string err = writeFileSynced(marker, stamp);
  if (!err.empty()) {
    log("ZERO-MARK-ERR " + err);
  }
}

std::string readSavedDocument(const fs::path &stateFile) {
  std::string text;
  if (!readFile(stateFile, text) || !nlohmann::json::accept(text)) {
    return {};
  }
  return text;
}

Startup startUp(const fs::path &root, const Clock &clock) {
  DataPaths paths = dataPaths(root);
  makeDir(paths.root, true);
  makeDir(paths.logs, false);
  Log log(paths.logs, clock);
  moveAsidePrevious(paths.root, log, clock);
  makeDir(paths.data, false);
  makeDir(paths.backups, false);
  makeDir(paths.webview, false);
  std::string saved = readSavedDocument(paths.stateFile);
  return Startup{std::move(paths), std::move(log), std::move(saved)};
}

} // namespace zelvar
