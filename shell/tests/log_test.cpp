#include "log.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace zelvar {
namespace {

using test::TempDir;
using test::TimeZone;

struct TimeCase {
  const char *tz;
  std::time_t t;
  const char *logTime;
  const char *stamp;
  const char *date;
  // Windows' C runtime has no zone database: a summer time row names its fixed offset there.
  const char *windowsTz = nullptr;
};

TEST(LogTime, LocalTimeWithOffsetStampAndDate) {
  const TimeCase cases[] = {
      {"UTC", 1767225600, "2026-01-01T00:00:00Z", "20260101-000000", "2026-01-01"},
      {"Africa/Cairo", 1767225600, "2026-01-01T02:00:00+02:00", "20260101-020000", "2026-01-01"},
      // summer time in Cairo
      {"Africa/Cairo", 1782907200, "2026-07-01T15:00:00+03:00", "20260701-150000", "2026-07-01", "EET-3"},
      // 22:30 UTC is already the next day in Cairo
      {"Africa/Cairo", 1773527405, "2026-03-15T00:30:05+02:00", "20260315-003005", "2026-03-15"},
      {"America/St_Johns", 1767225600, "2025-12-31T20:30:00-03:30", "20251231-203000", "2025-12-31"},
      {"Asia/Kolkata", 1767225600, "2026-01-01T05:30:00+05:30", "20260101-053000", "2026-01-01"},
  };
  for (const auto &c : cases) {
#ifdef _WIN32
    TimeZone zone(c.windowsTz != nullptr ? c.windowsTz : c.tz);
#else
    TimeZone zone(c.tz);
#endif
    EXPECT_EQ(formatLogTime(c.t), c.logTime) << c.tz;
    EXPECT_EQ(formatStamp(c.t), c.stamp) << c.tz;
    EXPECT_EQ(formatDate(c.t), c.date) << c.tz;
  }
}

TEST(LogLine, AppendsOneLinePerCallAndNeverFails) {
  TimeZone zone("Africa/Cairo");
  TempDir dir;
  std::time_t now = 1767225600;
  Log log(dir.path(), [&now] { return now; });
  log("START v99.0.4-lite data=/x url=http://127.0.0.1:47831/");
  now += 61;
  log("WINDOW-CLOSED");
  EXPECT_EQ(test::readText(dir.path() / "app.log"),
            "2026-01-01T02:00:00+02:00 START v99.0.4-lite data=/x url=http://127.0.0.1:47831/\n"
            "2026-01-01T02:01:01+02:00 WINDOW-CLOSED\n");

  // A missing logs folder drops the line silently.
  Log nowhere(dir.path() / "missing", [&now] { return now; });
  nowhere("LISTEN-ERR x");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
}

} // namespace
} // namespace zelvar
