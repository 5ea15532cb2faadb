#pragma once
// The start-up sequence: data root, folders, log, first-start move-aside, saved document.

#include "log.h"
#include "paths.h"

#include <functional>
#include <string>
#include <string_view>

namespace zelvar {

inline constexpr const char *kVersion = "99.0.4";
inline constexpr const char *kVersionMarker = ".zero-start-99.0.4";

using LogFn = std::function<void(std::string_view)>;

// On the first start of this version sets the previous `data` and `webview` aside
// (renamed to <name>-backup-<stamp>) and then writes the marker.
void moveAsidePrevious(const fs::path &root, const LogFn &log, const Clock &clock);

// The state file's text when the whole file is valid JSON, else "".
std::string readSavedDocument(const fs::path &stateFile);

struct Startup {
  DataPaths paths;
  Log log;
  std::string saved; // the saved document text, "" when there is none
};

// Runs the sequence in its fixed order on the given data root.
Startup startUp(const fs::path &root, const Clock &clock);

} // namespace zelvar
