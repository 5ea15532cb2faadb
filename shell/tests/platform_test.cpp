#include "paths.h"
#include "platform.h"
#include "startup.h"
#include "state.h"
#include "temp_dir.h"

#include <cerrno>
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
  EXPECT_EQ(platform::replaceFile(source, target), 0);
  EXPECT_EQ(readText(target), "new");
  EXPECT_FALSE(fs::exists(source));

  // A source that is not there: an error, and the target as it was.
  EXPECT_EQ(platform::replaceFile(source, target), ENOENT);
  EXPECT_EQ(readText(target), "new");

  // Never over an existing name.
  writeText(source, "newer");
  EXPECT_EQ(platform::renameNoReplace(source, target), EEXIST);
  EXPECT_EQ(readText(target), "new");
  EXPECT_EQ(platform::renameNoReplace(source, tmp.path() / "state-damaged.json"), 0);
  EXPECT_EQ(readText(tmp.path() / "state-damaged.json"), "newer");
}

TEST(FolderLock, OneHolderAtATime) {
  TempDir tmp;
  // Held for the rest of this process: a folder of its own that no other test uses.
  const fs::path root = tmp.path() / "root";
  fs::create_directories(root);
  EXPECT_EQ(platform::lockFolderForLife(root), 0);
  EXPECT_EQ(platform::lockFolderForLife(root), EWOULDBLOCK);
  EXPECT_EQ(platform::lockFolderForLife(tmp.path() / "missing"), ENOENT);
}

TEST(FileErrors, ReadAndWriteAnswerErrnoValues) {
  TempDir tmp;
  std::string text;
  EXPECT_EQ(platform::readFile(tmp.path() / "missing.json", text), ENOENT);
  bool atFlush = true;
  EXPECT_EQ(platform::writeFileSynced(tmp.path() / "no-folder" / "x.json", "{}", atFlush), ENOENT);
  EXPECT_FALSE(atFlush);
  EXPECT_EQ(platform::writeFileSynced(tmp.path() / "x.json", "{\"a\":1}", atFlush), 0);
  EXPECT_EQ(platform::readFile(tmp.path() / "x.json", text), 0);
  EXPECT_EQ(text, "{\"a\":1}");
  EXPECT_EQ(platform::makeOneDir(tmp.path() / "d"), 0);
  EXPECT_EQ(platform::makeOneDir(tmp.path() / "d"), 0);
  EXPECT_EQ(platform::makeOneDir(tmp.path() / "x.json"), EEXIST);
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
