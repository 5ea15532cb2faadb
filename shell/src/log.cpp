#include "log.h"

#include <array>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace zelvar {

namespace {

std::tm localTm(std::time_t t) {
  std::tm tm{};
  ::localtime_r(&t, &tm);
  return tm;
}

std::string format(std::time_t t, const char *pattern) {
  std::tm tm = localTm(t);
  std::array<char, 64> buf{};
  std::size_t n = std::strftime(buf.data(), buf.size(), pattern, &tm);
  return {buf.data(), n};
}

} // namespace

Clock systemClock() {
  return [] { return std::time(nullptr); };
}

std::string formatLogTime(std::time_t t) {
  std::tm tm = localTm(t);
  std::string text = format(t, "%Y-%m-%dT%H:%M:%S");
  long offset = tm.tm_gmtoff;
  if (offset == 0) {
    return text + "Z";
  }
  char sign = offset < 0 ? '-' : '+';
  if (offset < 0) {
    offset = -offset;
  }
  std::array<char, 32> buf{};
  std::snprintf(buf.data(), buf.size(), "%c%02ld:%02ld", sign, offset / 3600, (offset % 3600) / 60);
  return text + buf.data();
}

std::string formatStamp(std::time_t t) {
  return format(t, "%Y%m%d-%H%M%S");
}

std::string formatDate(std::time_t t) {
  return format(t, "%Y-%m-%d");
}

Log::Log(const std::filesystem::path &logsDir, Clock clock) : file_(logsDir / "app.log"), clock_(std::move(clock)) {}

void Log::operator()(std::string_view message) const {
  std::string line = formatLogTime(clock_());
  line += ' ';
  line += message;
  line += '\n';
  int fd = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    return;
  }
  // One write call: concurrent writers append whole lines.
  ssize_t ignored = ::write(fd, line.data(), line.size());
  (void)ignored;
  ::close(fd);
}

} // namespace zelvar
