#pragma once
// The host's event log: one line per event in logs/app.log.

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace zelvar {

// The wall clock, injectable so tests can fix the moment.
using Clock = std::function<std::time_t()>;
Clock systemClock();

// Local time as RFC 3339 to the second: 2026-01-31T14:05:09+02:00, or ...Z at offset zero.
std::string formatLogTime(std::time_t t);
// Local time as YYYYMMDD-HHMMSS.
std::string formatStamp(std::time_t t);
// Local date as YYYY-MM-DD.
std::string formatDate(std::time_t t);

class Log {
public:
  Log(const std::filesystem::path &logsDir, Clock clock);
  // Appends "<time> <message>\n"; opens and closes the file for every line and never fails.
  void operator()(std::string_view message) const;
  const std::filesystem::path &file() const { return file_; }

private:
  std::filesystem::path file_;
  Clock clock_;
};

} // namespace zelvar
