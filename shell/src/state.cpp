#include "state.h"

#include "json_check.h"

#include "log.h"
#include "paths.h"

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

// Writes the text beside `target`, flushes it and renames it over `target`.
bool replaceDurably(const std::filesystem::path &target, std::string_view text) {
  std::filesystem::path tmp = target;
  tmp += ".tmp";
  std::error_code ec;
  if (!writeFileSynced(tmp, text).empty()) {
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return replaceFile(tmp, target).empty();
}

} // namespace

std::string documentFromArgument(std::string_view argument) {
  // A document is an object; only an array text is worth parsing here.
  if (!startsWithBracket(argument)) {
    return std::string(argument);
  }
  nlohmann::json parsed = nlohmann::json::parse(argument, nullptr, false);
  if (!parsed.is_array() || parsed.empty()) {
    return std::string(argument);
  }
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
  // Checking a large document costs as much as writing it: do both at once, and let the
  // rename (the only step anyone can see) wait for the verdict.
  std::filesystem::path tmp = stateFile;
  tmp += ".tmp";
  auto check = std::async(std::launch::async, [text] { return isJsonText(text); });
  const bool written = writeFileSynced(tmp, text).empty();
  out.valid = check.get();
  std::error_code ec;
  if (!out.valid || !written) {
    std::filesystem::remove(tmp, ec);
  }
  if (!out.valid) {
    return out;
  }
  if (written && replaceFile(tmp, stateFile).empty()) {
    out.stateWritten = true;
  }

  const std::filesystem::path snapshot = backups / ("state-" + formatDate(now) + ".json");
  // Only a clear "does not exist" makes the snapshot; any other answer skips it.
  if (std::filesystem::status(snapshot, ec).type() == std::filesystem::file_type::not_found) {
    out.snapshotWritten = replaceDurably(snapshot, text);
  }
  return out;
}

} // namespace zelvar
