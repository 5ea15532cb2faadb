#pragma once
// Test helpers: a temporary folder, file text, time zone.

#include <filesystem>
#include <string>

namespace zelvar::test {

namespace fs = std::filesystem;

class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  const fs::path &path() const { return path_; }

private:
  fs::path path_;
};

std::string readText(const fs::path &file);
void writeText(const fs::path &file, const std::string &text);
// Every entry name in a folder, sorted.
std::string listDir(const fs::path &dir);

// Sets (or, with null, removes) an environment variable of this process.
void setEnv(const char *name, const char *value);

// Sets TZ for this process (and tzset) until the guard goes. On Windows the zone names the
// tests use are given to the C runtime in its own spelling.
class TimeZone {
public:
  explicit TimeZone(const char *tz);
  ~TimeZone();
  TimeZone(const TimeZone &) = delete;
  TimeZone &operator=(const TimeZone &) = delete;

private:
  std::string old_;
  bool had_ = false;
};

} // namespace zelvar::test
