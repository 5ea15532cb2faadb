#pragma once
// The state-file bridge: what quillSave hands over, and how it reaches the disk.

#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace zelvar {

// The document text inside a quillSave argument: the first element of a non-empty
// JSON array of strings, otherwise the argument itself.
std::string documentFromArgument(std::string_view argument);

struct SaveOutcome {
  bool valid = false;           // the text is one JSON object as a whole
  bool stateWritten = false;    // state.json now holds the text
  bool snapshotWritten = false; // the day's snapshot was made by this save
  // Why state.json does not hold the text: "" (it does), "not-json", "not-object", or the
  // failed step ("write", "flush", "rename") with its errno, or "damaged" (a damaged state
  // file that could not be moved aside is never written over).
  std::string fault;
  int err = 0;
};

// The temporary file beside `target` that this process writes before the rename.
std::filesystem::path temporaryFor(const std::filesystem::path &target);

// Validates the text and replaces stateFile durably (temp file, flush, rename, flush the
// folder), then writes backups/state-<local date>.json when that day has none yet.
// A text that is not a JSON object changes no file.
SaveOutcome saveState(const std::filesystem::path &stateFile, const std::filesystem::path &backups,
                      std::string_view text, std::time_t now);

// The word the page shows a failure by: "no-space", "read-only", "no-access", or the fault.
std::string faultWord(const SaveOutcome &out);
// The fault for the log: "write: No space left on device".
std::string faultText(const SaveOutcome &out);

// The host's copy of the document: what the state file holds, kept in memory so that every
// page opened later gets the newest text, and the one road by which it is written. Saves
// come one at a time; the text may be read from any thread.
class StateStore {
public:
  using Log = std::function<void(std::string_view)>;
  StateStore(std::filesystem::path stateFile, std::filesystem::path backups, std::string saved, Log log,
             std::function<std::time_t()> clock, bool blocked = false);

  // Unwraps the quillSave argument, then saves; logs SAVE-ERR once per failure streak and
  // SAVE-OK when a save lands after one.
  SaveOutcome save(std::string_view argument);

  // The newest document text ("" when there is none).
  std::shared_ptr<const std::string> text() const;

  // Waits for a save in progress and lets no other begin: the process is about to end.
  void finish() { saving_.lock(); }

  // Writes a small side file (device.json) through the same durable replace.
  SaveOutcome saveSide(const std::filesystem::path &file, std::string_view text);

private:
  std::filesystem::path stateFile_;
  std::filesystem::path backups_;
  Log log_;
  std::function<std::time_t()> clock_;
  bool blocked_;
  mutable std::mutex mutex_; // guards text_
  std::mutex saving_;        // one save at a time
  std::shared_ptr<const std::string> text_;
  std::string failing_; // the fault of the current failure streak, "" when none
};

} // namespace zelvar
