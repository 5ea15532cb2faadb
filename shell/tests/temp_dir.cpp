/*
 * Gives the tests scratch folders, exact file text, sorted listings and control of the
 * environment. TempDir and TimeZone undo their work in their destructors. TZ and the other
 * variables belong to the whole process, so tests that change them must not run in parallel
 * threads. Reading a missing file or listing a missing folder gives "" and no error.
 */
#include "temp_dir.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace zelvar::test {

namespace {

void putEnv(const char *name, const char *value) {
#ifdef _WIN32
  // An empty value removes the variable here, so on Windows empty and unset are the same.
  _putenv_s(name, value != nullptr ? value : "");
#else
  if (value != nullptr) {
    ::setenv(name, value, 1);
  } else {
    ::unsetenv(name);
  }
#endif
}

void resetZone() {
#ifdef _WIN32
  _tzset();
#else
  ::tzset();
#endif
}

#ifdef _WIN32
// The C runtime of Windows reads TZ in its own form, without a zone database: each zone the
// tests use, at the offsets of the moments they use.
const char *runtimeZone(const char *tz) {
  struct Spelling {
    const char *name;
    const char *windows;
  };
  // Offsets count westward, so Cairo, two hours ahead of UTC, is -2. They are fixed, without
  // daylight saving.
  static const Spelling spellings[] = {
      {"UTC", "UTC0"}, {"Africa/Cairo", "EET-2"}, {"Asia/Kolkata", "IST-5:30"}, {"America/St_Johns", "NST3:30"}};
  for (const auto &s : spellings) {
    if (std::string_view(tz) == s.name) {
      return s.windows;
    }
  }
  return tz;
}
#else
const char *runtimeZone(const char *tz) {
  return tz;
}
#endif

} // namespace

void setEnv(const char *name, const char *value) {
  putEnv(name, value);
}

TempDir::TempDir() {
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = fs::temp_directory_path() / ("zelvar-test-" + std::to_string(rd()));
    std::error_code ec;
    // False also when the name exists already, so a folder is used, and later deleted, only if
    // this object made it.
    if (fs::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("no temporary folder");
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string readText(const fs::path &file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeText(const fs::path &file, const std::string &text) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string listDir(const fs::path &dir) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto &entry : fs::directory_iterator(dir, ec)) {
    names.insert(entry.path().filename().string());
  }
  std::string out;
  for (const auto &n : names) {
    out += out.empty() ? n : " " + n;
  }
  return out;
}

TimeZone::TimeZone(const char *tz) {
  // Copied before TZ changes, since the change may invalidate the pointer.
  if (const char *old = std::getenv("TZ")) {
    had_ = true;
    old_ = old;
  }
  putEnv("TZ", runtimeZone(tz));
  resetZone();
}

TimeZone::~TimeZone() {
  putEnv("TZ", had_ ? old_.c_str() : nullptr);
  resetZone();
}

} // namespace zelvar::test
