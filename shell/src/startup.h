#pragma once
// The start-up sequence: data root, folders, log, first-start move-aside, saved document.

#include "log.h"
#include "paths.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zelvar {

inline constexpr const char *kVersion = "99.0.4";
inline constexpr const char *kVersionMarker = ".zero-start-99.0.4";

using LogFn = std::function<void(std::string_view)>;

// On the first start of this version sets the previous `data` and `webview` aside
// (renamed to <name>-backup-<stamp>) and then writes the marker.
void moveAsidePrevious(const fs::path &root, const LogFn &log, const Clock &clock);

// What the state file holds. A leading UTF-8 byte-order mark is dropped; an empty or missing
// file is no document; anything else that is not one JSON object is damaged.
struct SavedRead {
  std::string text; // the document text when good, else ""
  bool damaged = false;
  std::string reason; // why it is damaged: "unreadable: <error>", "not a file", "not JSON", "not an object"
};
SavedRead readStateFile(const fs::path &stateFile);

// The state file's text when it is a good document, else "".
std::string readSavedDocument(const fs::path &stateFile);

struct DamagedState {
  std::string reason;
  std::string setAside; // the name it now has in `data` ("" when it could not be moved)
  std::string error;    // why it could not be moved
};

struct Startup {
  DataPaths paths;
  Log log;
  std::string saved; // the saved document text, "" when there is none
  bool alreadyRunning = false;
  std::optional<DamagedState> damaged;
};

struct StartOptions {
  // Take the data root's lock first (the programs do; tests that start twice in one process do not).
  bool lockRoot = false;
};

// Runs the sequence in its fixed order on the given data root. A damaged state file is moved
// aside as data/state-damaged-<stamp>.json before anything could write over it.
Startup startUp(const fs::path &root, const Clock &clock, StartOptions options = {});

// The newest snapshot in `backups` (by its date) that is a good document: its file name, or "".
std::string newestGoodSnapshot(const fs::path &backups);

} // namespace zelvar
