#include "startup.h"

#include <nlohmann/json.hpp>
#include <system_error>

namespace zelvar {

void moveAsidePrevious(const fs::path &root, const LogFn &log, const Clock &clock) {
  const fs::path marker = root / kVersionMarker;
  std::error_code ec;
  if (fs::exists(fs::status(marker, ec))) {
    return;
  }
  const std::string stamp = formatStamp(clock());
  for (const char *name : {"data", "webview"}) {
    const fs::path from = root / name;
    if (!fs::is_directory(fs::status(from, ec))) {
      continue;
    }
    const fs::path to = root / (std::string(name) + "-backup-" + stamp);
    fs::rename(from, to, ec);
    if (ec) {
      log(std::string("ZERO-MOVE-ERR ") + name + ": " + ec.message());
      return;
    }
    log("ZERO-MOVED " + pathText(from) + " -> " + pathText(to));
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
