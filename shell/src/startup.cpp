/*
 * Prepares the data root and reads the saved document at program start. startUp() drives the rest:
 * it opens the log, takes the lock if asked, moves older folders aside, makes the new ones and
 * passes the state file through readStateFile(), whose verdict decides whether setAside() renames
 * it. The order matters, because nothing under the root but the log may be touched before the lock
 * is settled. newestGoodSnapshot() stands apart and applies the same reading rules to the backups.
 */
#include "startup.h"

#include <algorithm>
#include <cerrno>
#include <nlohmann/json.hpp>
#include <system_error>
#include <vector>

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
  // Written after the moves, because its presence makes later starts return at the top. Its
  // content is the stamp used in the backup names.
  std::string err = writeFileSynced(marker, stamp);
  if (!err.empty()) {
    log("ZERO-MARK-ERR " + err);
  }
}

namespace {

bool startsWithBrace(std::string_view text) {
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
      return c == '{';
    }
  }
  return false;
}

// Leftovers of saves that a kill or a power cut stopped between the write and the rename.
void removeTemporaryFiles(const fs::path &dir) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Matches both "state.json.tmp" and "state.json.tmp-4321"; folders with such a name are left
    // alone.
    if (name.find(".tmp") != std::string::npos && it->is_regular_file(ec)) {
      fs::remove(it->path(), ec);
    }
  }
}

// Moves the damaged file to data/state-damaged-<stamp>.json, never over an existing name.
DamagedState setAside(const DataPaths &paths, const std::string &reason, std::time_t now) {
  DamagedState out;
  out.reason = reason;
  const std::string base = "state-damaged-" + formatStamp(now);
  for (int n = 1; n < 100; ++n) {
    // The first try has no number, then come "-2" to "-99". Only EEXIST leads to another try; a
    // different error would hit the next name too.
    const std::string name = base + (n == 1 ? "" : "-" + std::to_string(n)) + ".json";
    const int err = renameNoReplace(paths.stateFile, paths.data / name);
    if (err == 0) {
      syncDir(paths.data);
      out.setAside = name;
      return out;
    }
    if (err != EEXIST) {
      out.error = errnoText(err);
      return out;
    }
  }
  out.error = errnoText(EEXIST);
  return out;
}

} // namespace

// A missing file is a normal first start, but one that exists and cannot be read counts as
// damaged, so that it is not mistaken for "no document" and written over.
SavedRead readStateFile(const fs::path &stateFile) {
  SavedRead out;
  fs::file_type type = fs::file_type::none;
  if (const int err = statusErrno(stateFile, type); err != 0) {
    if (err == ENOENT) {
      return out;
    }
    out.damaged = true;
    out.reason = "unreadable: " + errnoText(err);
    return out;
  }
  if (type != fs::file_type::regular) {
    out.damaged = true;
    out.reason = "not a file";
    return out;
  }
  std::string text;
  if (const int err = readFileErrno(stateFile, text); err != 0) {
    out.damaged = true;
    out.reason = "unreadable: " + errnoText(err);
    return out;
  }
  // Left in, the mark would be the first character startsWithBrace() sees, and a good document
  // would be called "not an object".
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) {
    text.erase(0, 3);
  }
  if (text.empty()) {
    return out; // nothing there to lose
  }
  // A file of nothing but spaces is not empty, so it ends here as "not JSON".
  if (!nlohmann::json::accept(text)) {
    out.damaged = true;
    out.reason = "not JSON";
    return out;
  }
  // The parser also accepts texts such as [1] or 3. As the whole text is known to be JSON by now,
  // its first character settles the type.
  if (!startsWithBrace(text)) {
    out.damaged = true;
    out.reason = "not an object";
    return out;
  }
  out.text = std::move(text);
  return out;
}

std::string readSavedDocument(const fs::path &stateFile) {
  return readStateFile(stateFile).text;
}

Startup startUp(const fs::path &root, const Clock &clock, StartOptions options) {
  DataPaths paths = dataPaths(root);
  makeDir(paths.root, true);
  makeDir(paths.logs, false);
  Log log(paths.logs, clock);
  if (options.lockRoot) {
    const int err = lockFolderForLife(paths.root);
    // Another process holds the lock, so this one returns before it moves, deletes or reads
    // anything of the other's.
    if (err == EWOULDBLOCK) {
      log("ALREADY-RUNNING");
      Startup busy{std::move(paths), std::move(log), {}, true, std::nullopt};
      return busy;
    }
    if (err != 0) {
      log("LOCK-ERR " + errnoText(err));
    }
  }
  // Must run before the folders are made, or a first start would move its own new, empty ones
  // aside.
  moveAsidePrevious(paths.root, log, clock);
  makeDir(paths.data, false);
  makeDir(paths.backups, false);
  makeDir(paths.webview, false);
  // Without the lock a temporary file could belong to a save still in progress elsewhere.
  if (options.lockRoot) {
    removeTemporaryFiles(paths.data);
    removeTemporaryFiles(paths.backups);
  }
  SavedRead read = readStateFile(paths.stateFile);
  Startup out{std::move(paths), std::move(log), std::move(read.text), false, std::nullopt};
  if (read.damaged) {
    // paths and log were moved into out above, so only out's members may be used from here on.
    DamagedState damaged = setAside(out.paths, read.reason, clock());
    out.log("STATE-DAMAGED " + read.reason +
            (damaged.setAside.empty() ? " (left in place: " + damaged.error + ")" : " -> " + damaged.setAside));
    out.damaged = std::move(damaged);
  }
  return out;
}

std::string newestGoodSnapshot(const fs::path &backups) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(backups, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // state-YYYY-MM-DD.json
    if (name.size() == 21 && name.rfind("state-", 0) == 0 && name.compare(16, 5, ".json") == 0) {
      names.push_back(name);
    }
  }
  // Reverse iterators sort in descending order. The date has fixed width with the year first, so
  // text order is date order and the newest name comes first.
  std::sort(names.rbegin(), names.rend());
  for (const std::string &name : names) {
    // Damaged and empty snapshots both give an empty text and are passed over for the next older
    // one.
    if (!readStateFile(backups / name).text.empty()) {
      return name;
    }
  }
  return {};
}

} // namespace zelvar
