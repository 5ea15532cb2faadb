#include "download_name.h"

#include <cstddef>

namespace zelvar {

namespace {

// Linux allows 255 bytes; the rest is room for " (NNN)" added on collisions.
constexpr std::size_t kMaxBytes = 240;
// A longer tail after the last dot is not taken for an extension worth keeping.
constexpr std::size_t kMaxExtension = 16;

bool continuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0U) == 0x80U;
}

// Cuts to at most max bytes without splitting a UTF-8 sequence.
std::string cutUtf8(std::string text, std::size_t max) {
  if (text.size() <= max) {
    return text;
  }
  std::size_t end = max;
  while (end > 0 && continuationByte(text[end])) {
    --end;
  }
  text.resize(end);
  return text;
}

// Where the extension starts (its dot), or npos. A leading dot is no extension.
std::size_t extensionDot(const std::string &name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? std::string::npos : dot;
}

} // namespace

std::string safeFileName(std::string_view suggested) {
  std::string name;
  name.reserve(suggested.size());
  for (const char c : suggested) {
    const auto u = static_cast<unsigned char>(c);
    name += c == '/' || c == '\\' || u < 0x20U || u == 0x7FU ? '_' : c;
  }
  const std::size_t first = name.find_first_not_of(". ");
  name.erase(0, first == std::string::npos ? name.size() : first);
  name.erase(name.find_last_not_of(' ') + 1);
  if (name.size() > kMaxBytes) {
    const std::size_t dot = extensionDot(name);
    const std::string ext = dot != std::string::npos && name.size() - dot <= kMaxExtension ? name.substr(dot) : "";
    name = cutUtf8(name.substr(0, name.size() - ext.size()), kMaxBytes - ext.size()) + ext;
  }
  return name.empty() ? "download" : name;
}

std::string freeFileName(const std::string &name, const std::function<bool(const std::string &)> &taken) {
  if (!taken(name)) {
    return name;
  }
  const std::size_t dot = extensionDot(name);
  const std::string stem = name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
  for (int n = 2;; ++n) {
    std::string candidate = stem;
    candidate.append(" (").append(std::to_string(n)).append(")").append(ext);
    if (!taken(candidate)) {
      return candidate;
    }
  }
}

} // namespace zelvar
