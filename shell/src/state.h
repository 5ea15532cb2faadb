#pragma once
// The state-file bridge: what quillSave hands over, and how it reaches the disk.

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

namespace zelvar {

// The document text inside a quillSave argument: the first element of a non-empty
// JSON array of strings, otherwise the argument itself.
std::string documentFromArgument(std::string_view argument);

struct SaveOutcome {
  bool valid = false;           // the text is JSON as a whole
  bool stateWritten = false;    // state.json now holds the text
  bool snapshotWritten = false; // the day's snapshot was made by this save
};

// Validates the text and replaces stateFile durably (temp file, flush, rename, flush the
// folder), then writes backups/state-<local date>.json when that day has none yet.
// Invalid JSON changes no file.
SaveOutcome saveState(const std::filesystem::path &stateFile, const std::filesystem::path &backups,
                      std::string_view text, std::time_t now);

} // namespace zelvar
