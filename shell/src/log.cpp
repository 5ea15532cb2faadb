/*
 * Formats local times and writes log lines. Each call of a Log reads the clock, builds the
 * complete line with its newline and hands it to appendLine in one piece.
 */
#include "log.h"

#include "platform.h"

#include <array>
#include <cstdio>

namespace zelvar {

namespace {

std::string format(const std::tm &tm, const char *pattern) {
  std::array<char, 64> buf{};
  // strftime returns 0 when the text does not fit, which gives an empty string.
  std::size_t n = std::strftime(buf.data(), buf.size(), pattern, &tm);
  return {buf.data(), n};
}

} // namespace

Clock systemClock() {
  return [] { return std::time(nullptr); };
}

std::string formatLogTime(std::time_t t) {
  long offset = 0;
  const std::tm tm = platform::localTime(t, &offset);
  std::string text = format(tm, "%Y-%m-%dT%H:%M:%S");
  if (offset == 0) {
    return text + "Z";
  }
  char sign = offset < 0 ? '-' : '+';
  // The sign is written separately, so -12600 seconds becomes "-03:30": 12600 / 3600 is 3 and the
  // remaining 1800 / 60 is 30.
  if (offset < 0) {
    offset = -offset;
  }
  std::array<char, 32> buf{};
  std::snprintf(buf.data(), buf.size(), "%c%02ld:%02ld", sign, offset / 3600, (offset % 3600) / 60);
  return text + buf.data();
}

std::string formatStamp(std::time_t t) {
  return format(platform::localTime(t), "%Y%m%d-%H%M%S");
}

std::string formatDate(std::time_t t) {
  return format(platform::localTime(t), "%Y-%m-%d");
}

Log::Log(const std::filesystem::path &logsDir, Clock clock) : file_(logsDir / "app.log"), clock_(std::move(clock)) {}

void Log::operator()(std::string_view message) const {
  std::string line = formatLogTime(clock_());
  line += ' ';
  line += message;
  line += '\n';
  platform::appendLine(file_, line);
}

} // namespace zelvar
