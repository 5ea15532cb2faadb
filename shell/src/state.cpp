/*
 * Checks document texts and puts them on disk so that a reader finds either the old file or the
 * new one. StateStore::save() unwraps the argument, hands it to saveState() and, once the file is
 * in place, publishes the text to readers. saveState() and replaceDurably() share one pattern:
 * write a temporary file, flush it, rename it, flush the folder. Two mutexes divide the work:
 * saving_ spans a whole save, mutex_ only the swap of the shared text.
 */
#include "state.h"

#include "json_check.h"

#include "log.h"
#include "paths.h"

#include "platform.h"

#include <cerrno>
#include <future>
#include <nlohmann/json.hpp>
#include <system_error>

namespace zelvar {

namespace {

bool startsWithBracket(std::string_view s) {
  for (char c : s) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      continue;
    }
    return c == '[';
  }
  return false;
}

bool startsWithBrace(std::string_view s) {
  for (char c : s) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      continue;
    }
    return c == '{';
  }
  return false;
}

// The name earlier versions wrote; no host writes it now, so a copy of it is a leftover.
void removeLegacyTemporary(const std::filesystem::path &target) {
  std::filesystem::path legacy = target;
  legacy += ".tmp";
  std::error_code ec;
  // symlink_status does not follow links, so a link of that name is left alone, as is a folder.
  if (std::filesystem::symlink_status(legacy, ec).type() == std::filesystem::file_type::regular) {
    removeFile(legacy);
  }
}

// Writes the text beside `target`, flushes it and renames it over `target`.
SaveOutcome replaceDurably(const std::filesystem::path &target, std::string_view text) {
  SaveOutcome out;
  // Callers have checked the text already; this function only moves bytes.
  out.valid = true;
  removeLegacyTemporary(target);
  const std::filesystem::path tmp = temporaryFor(target);
  const WriteFailure failed = writeFileDurably(tmp, text);
  if (!failed.stage.empty()) {
    removeFile(tmp);
    out.fault = failed.stage;
    out.err = failed.err;
    return out;
  }
  if (const int err = replaceFile(tmp, target); err != 0) {
    out.err = err;
    out.fault = "rename";
    removeFile(tmp);
    return out;
  }
  // The rename itself lives in the folder, so the folder has to be flushed as well before the text
  // counts as written.
  if (const int err = platform::syncDir(target.parent_path()); err != 0) {
    out.fault = "flush";
    out.err = err;
    return out;
  }
  out.stateWritten = true;
  return out;
}

} // namespace

// The process id keeps two processes from writing the same temporary file. The ".tmp" in the name
// is what the start-up clean-up looks for.
std::filesystem::path temporaryFor(const std::filesystem::path &target) {
  std::filesystem::path tmp = target;
  tmp += ".tmp-" + std::to_string(platform::processId());
  return tmp;
}

std::string documentFromArgument(std::string_view argument) {
  // A document is an object; only an array text is worth parsing here.
  if (!startsWithBracket(argument)) {
    return std::string(argument);
  }
  // With exceptions off, a broken text gives a discarded value, which is not an array, so the
  // argument comes back unchanged.
  nlohmann::json parsed = nlohmann::json::parse(argument, nullptr, false);
  if (!parsed.is_array() || parsed.empty()) {
    return std::string(argument);
  }
  // One element that is not a string means this is no argument list. Thus ["{}","x"] gives {},
  // while ["{}",1] is returned whole and later refused as "not-object".
  for (const auto &item : parsed) {
    if (!item.is_string()) {
      return std::string(argument);
    }
  }
  return parsed.front().get<std::string>();
}

SaveOutcome saveState(const std::filesystem::path &stateFile, const std::filesystem::path &backups,
                      std::string_view text, std::time_t now) {
  SaveOutcome out;
  // Looks at the first character before any file is touched; the full parse here only picks the
  // right fault word.
  if (!startsWithBrace(text)) {
    out.fault = isJsonText(text) ? "not-object" : "not-json";
    return out;
  }
  removeLegacyTemporary(stateFile);
  // Checking a large document costs as much as writing it: do both at once, and let the
  // rename (the only step anyone can see) wait for the verdict.
  const std::filesystem::path tmp = temporaryFor(stateFile);
  // The task reads the caller's text through a view, so check.get() must be reached before this
  // function returns.
  auto check = std::async(std::launch::async, [text] { return isJsonText(text); });
  const WriteFailure failed = writeFileDurably(tmp, text);
  out.valid = check.get();
  // The temporary file goes in either case. When both checks failed, "not-json" is reported, since
  // a retry of the write could not help.
  if (!out.valid || !failed.stage.empty()) {
    removeFile(tmp);
  }
  if (!out.valid) {
    out.fault = "not-json";
    return out;
  }
  if (!failed.stage.empty()) {
    out.fault = failed.stage;
    out.err = failed.err;
  } else if (const int err = replaceFile(tmp, stateFile); err != 0) {
    out.fault = "rename";
    out.err = err;
    removeFile(tmp);
  } else if (const int err = platform::syncDir(stateFile.parent_path()); err != 0) {
    // Renamed, but the folder entry may not survive a power cut.
    out.fault = "flush";
    out.err = err;
  } else {
    out.stateWritten = true;
  }

  // Reached even when replacing the state file failed, so a valid text can still land in the day's
  // snapshot. The result of that step leaves fault and err as they are.
  const std::filesystem::path snapshot = backups / ("state-" + formatDate(now) + ".json");
  // Only a clear "does not exist" makes the snapshot; any other answer skips it.
  fs::file_type type = fs::file_type::none;
  if (statusErrno(snapshot, type) == ENOENT) {
    out.snapshotWritten = replaceDurably(snapshot, text).stateWritten;
  }
  return out;
}

// The errno outranks the failed step: "write" with ENOSPC becomes "no-space". Faults without an
// errno, such as "damaged", come back unchanged.
std::string faultWord(const SaveOutcome &out) {
#ifdef EDQUOT
  // EDQUOT is not defined on every platform; a used-up quota is shown like a full disk.
  if (out.err == EDQUOT) {
    return "no-space";
  }
#endif
  if (out.err == ENOSPC) {
    return "no-space";
  }
  if (out.err == EROFS) {
    return "read-only";
  }
  if (out.err == EACCES || out.err == EPERM) {
    return "no-access";
  }
  return out.fault;
}

std::string faultText(const SaveOutcome &out) {
  return out.err != 0 ? out.fault + ": " + errnoText(out.err) : out.fault;
}

StateStore::StateStore(std::filesystem::path stateFile, std::filesystem::path backups, std::string saved, Log log,
                       std::function<std::time_t()> clock, bool blocked)
    : stateFile_(std::move(stateFile)), backups_(std::move(backups)), log_(std::move(log)), clock_(std::move(clock)),
      blocked_(blocked), text_(std::make_shared<const std::string>(std::move(saved))) {}

// The lock covers only the copy of the pointer. The caller's copy keeps its text alive after a
// later save installs another.
std::shared_ptr<const std::string> StateStore::text() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return text_;
}

SaveOutcome StateStore::save(std::string_view argument) {
  // Held for the whole save, disk work included. finish() takes this mutex and keeps it, so a save
  // that comes later waits here until the process ends.
  std::lock_guard<std::mutex> one(saving_);
  std::string doc = documentFromArgument(argument);
  SaveOutcome out;
  if (blocked_) {
    out.fault = "damaged";
  } else {
    out = saveState(stateFile_, backups_, doc, clock_());
  }
  // Memory follows the disk: readers get the new text only after the file holds it, and mutex_ is
  // taken just for the swap, so they do not wait for the write.
  if (out.stateWritten) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      text_ = std::make_shared<const std::string>(std::move(doc));
    }
    if (!failing_.empty() && log_) {
      log_("SAVE-OK");
    }
    failing_.clear();
    return out;
  }
  // Only the first failure of a streak is logged, even if the fault changes: write, rename,
  // success gives one SAVE-ERR and one SAVE-OK.
  if (failing_.empty() && log_) {
    log_("SAVE-ERR " + faultText(out));
  }
  // An empty string here means no streak, so each failing path must set a fault.
  failing_ = out.fault;
  return out;
}

// Shares saving_ with save(), so the two never write at once, but it ignores blocked_ and leaves
// the failure streak alone. Any text that is not a JSON object gives "not-json", even a valid
// array.
SaveOutcome StateStore::saveSide(const std::filesystem::path &file, std::string_view text) {
  std::lock_guard<std::mutex> one(saving_);
  if (!startsWithBrace(text) || !isJsonText(text)) {
    SaveOutcome out;
    out.fault = "not-json";
    return out;
  }
  return replaceDurably(file, text);
}

} // namespace zelvar
