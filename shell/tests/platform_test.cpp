#include "paths.h"
#include "platform.h"
#include "startup.h"
#include "state.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace zelvar {
namespace {

using test::readText;
using test::TempDir;
using test::TimeZone;
using test::writeText;

TEST(ReplaceFile, MovesOntoTheTargetAndLeavesNoSource) {
  TempDir tmp;
  const fs::path target = tmp.path() / "state.json";
  const fs::path source = tmp.path() / "state.json.tmp";
  writeText(target, "old");
  writeText(source, "new");
  EXPECT_EQ(platform::replaceFile(source, target), "");
  EXPECT_EQ(readText(target), "new");
  EXPECT_FALSE(fs::exists(source));

  // A source that is not there: an error, and the target as it was.
  EXPECT_NE(platform::replaceFile(source, target), "");
  EXPECT_EQ(readText(target), "new");
}

TEST(FileLock, OneHolderAtATime) {
  TempDir tmp;
  const fs::path file = tmp.path() / "lock";
  std::string error;
  auto first = platform::lockFile(file, error);
  ASSERT_NE(first, nullptr) << error;
  std::string refused;
  EXPECT_EQ(platform::lockFile(file, refused), nullptr);
  EXPECT_NE(refused, "");
  first.reset();
  std::string again;
  EXPECT_NE(platform::lockFile(file, again), nullptr) << again;
  std::string missing;
  EXPECT_EQ(platform::lockFile(tmp.path() / "no-folder" / "lock", missing), nullptr);
  EXPECT_NE(missing, "");
}

TEST(LocalTime, OffsetAcrossZones) {
  const struct {
    const char *tz;
    long offset;
    int hour;
  } cases[] = {{"UTC", 0, 0}, {"Africa/Cairo", 7200, 2}, {"Asia/Kolkata", 19800, 5}, {"America/St_Johns", -12600, 20}};
  for (const auto &c : cases) {
    TimeZone zone(c.tz);
    long offset = 1;
    const std::tm tm = platform::localTime(1767225600, &offset); // 2026-01-01T00:00:00Z
    EXPECT_EQ(offset, c.offset) << c.tz;
    EXPECT_EQ(tm.tm_hour, c.hour) << c.tz;
  }
}

// A factory PC's user may well have an Arabic name: the data root then has one in its path.
TEST(ArabicPath, StartSaveAndLogUnderAnArabicUserFolder) {
  TimeZone zone("Africa/Cairo");
  TempDir tmp;
  const fs::path root = tmp.path() / pathFromText("مصنع الإسفنج") / "AppData" / "Roaming" / "Zelvar";
  const Startup start = startUp(root, [] { return std::time_t{1773527405}; });
  ASSERT_TRUE(fs::is_directory(root / "data"));
  const SaveOutcome out =
      saveState(start.paths.stateFile, start.paths.backups, R"({"name":"عميل"})", std::time_t{1773527405});
  EXPECT_TRUE(out.stateWritten);
  EXPECT_TRUE(out.snapshotWritten);
  EXPECT_EQ(readSavedDocument(start.paths.stateFile), R"({"name":"عميل"})");
  start.log("START v99.0.4-lite data=" + pathText(root) + " url=http://127.0.0.1:47831/");
  const std::string line = readText(root / "logs" / "app.log");
  EXPECT_NE(line.find("مصنع الإسفنج"), std::string::npos) << line;
  EXPECT_EQ(pathFromText(pathText(root)), root);
}

} // namespace
} // namespace zelvar
