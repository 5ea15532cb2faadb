/*
 * Checks the way of a document from the page's argument to the disk. documentFromArgument unwraps
 * the text, saveState checks it and writes the state file plus one snapshot per local day, and
 * StateStore adds the newest good text, a log and a block on top. Times are passed in, so a test
 * can step over midnight at will. Write failures are provoked by a folder standing where the
 * temporary file has to go.
 */
#include "state.h"
#include "temp_dir.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace zelvar {
namespace {

namespace fs = std::filesystem;
using test::listDir;
using test::readText;
using test::TempDir;
using test::TimeZone;
using test::writeText;

// The first element is taken when the argument parses as an array of strings with at least one
// entry. Anything else passes through unchanged, broken text too: ["a",2] stays whole because of
// the 2. Judging the document is left to the save.
TEST(QuillSaveArgument, DocumentOrFirstOfAStringArray) {
  struct Case {
    std::string argument;
    std::string document;
  };
  const Case cases[] = {
      {R"({"next":1})", R"({"next":1})"},
      {R"(["{\"next\":2}"])", R"({"next":2})"},
      {R"( ["{\"a\":1}", "ignored"])", R"({"a":1})"},
      {R"([])", R"([])"},
      {R"([1,2])", R"([1,2])"},
      {R"(["a",2])", R"(["a",2])"},
      {R"(["unterminated)", R"(["unterminated)"},
      {"not json", "not json"},
      {"", ""},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(documentFromArgument(c.argument), c.document) << c.argument;
  }
}

class SaveState : public ::testing::Test {
protected:
  TimeZone zone{"Africa/Cairo"};
  TempDir tmp;
  fs::path data = tmp.path() / "data";
  fs::path backups = tmp.path() / "backups";
  fs::path state = data / "state.json";
  // 2026-03-14 21:59:59 UTC = 23:59:59 in Cairo; a second later the local date is the 15th.
  static constexpr std::time_t kBeforeMidnight = 1773525599;

  void SetUp() override {
    fs::create_directories(data);
    fs::create_directories(backups);
  }
};

TEST_F(SaveState, FirstSaveOfEachLocalDayMakesTheSnapshot) {
  const SaveOutcome first = saveState(state, backups, R"({"v":1})", kBeforeMidnight - 3600);
  EXPECT_TRUE(first.stateWritten);
  EXPECT_TRUE(first.snapshotWritten);
  // An hour after the first save but still the 14th: the state file moves on to v 2 while the
  // day's snapshot keeps v 1.
  const SaveOutcome later = saveState(state, backups, R"({"v":2})", kBeforeMidnight);
  EXPECT_TRUE(later.stateWritten);
  EXPECT_FALSE(later.snapshotWritten);
  EXPECT_EQ(readText(state), R"({"v":2})");
  EXPECT_EQ(readText(backups / "state-2026-03-14.json"), R"({"v":1})");

  saveState(state, backups, R"({"v":3})", kBeforeMidnight + 1);
  EXPECT_EQ(readText(backups / "state-2026-03-15.json"), R"({"v":3})");
  EXPECT_EQ(listDir(backups), "state-2026-03-14.json state-2026-03-15.json");
  EXPECT_EQ(listDir(data), "state.json");
}

TEST_F(SaveState, InvalidJsonChangesNoFile) {
  saveState(state, backups, R"({"v":1})", kBeforeMidnight);
  const char *bad[] = {"", "{", R"({"v":1} trailing)", "{\"s\":\"\xc3\x28\"}", "undefined", "[object Object]"};
  for (const char *text : bad) {
    // A day later a snapshot would be due, so the unchanged backups listing shows that bad text
    // does not make one either.
    const SaveOutcome out = saveState(state, backups, text, kBeforeMidnight + 86400);
    EXPECT_FALSE(out.valid) << text;
    EXPECT_EQ(readText(state), R"({"v":1})") << text;
    EXPECT_EQ(listDir(backups), "state-2026-03-14.json") << text;
    EXPECT_EQ(listDir(data), "state.json") << text;
  }
}

TEST_F(SaveState, FailedStateWriteKeepsTheOldFileAndStillMakesTheSnapshot) {
  writeText(state, R"({"old":1})");
  // A folder in the temporary file's place: the temporary write fails.
  fs::create_directories(temporaryFor(state) / "x");
  // The two writes are independent: the state file fails at its temporary file, yet the new text
  // still reaches the snapshot.
  const SaveOutcome out = saveState(state, backups, R"({"new":1})", kBeforeMidnight);
  EXPECT_FALSE(out.stateWritten);
  EXPECT_EQ(out.fault, "write");
  EXPECT_TRUE(out.snapshotWritten);
  EXPECT_EQ(readText(state), R"({"old":1})");
  EXPECT_EQ(readText(backups / "state-2026-03-14.json"), R"({"new":1})");
}

// The save does not fail for want of the folder; the outcome just reports that no snapshot was
// written.
TEST_F(SaveState, MissingBackupsFolderOnlySkipsTheSnapshot) {
  fs::remove_all(backups);
  const SaveOutcome out = saveState(state, backups, R"({"v":1})", kBeforeMidnight);
  EXPECT_TRUE(out.stateWritten);
  EXPECT_FALSE(out.snapshotWritten);
  EXPECT_EQ(readText(state), R"({"v":1})");
}

TEST_F(SaveState, LeftoverTemporaryFilesAreReplaced) {
  // What a power cut between write and rename leaves behind.
  writeText(data / "state.json.tmp", "{\"torn\":");
  writeText(backups / "state-2026-03-14.json.tmp", "{\"torn\":");
  saveState(state, backups, R"({"v":1})", kBeforeMidnight);
  EXPECT_EQ(readText(state), R"({"v":1})");
  EXPECT_EQ(readText(backups / "state-2026-03-14.json"), R"({"v":1})");
  EXPECT_EQ(listDir(data), "state.json");
  EXPECT_EQ(listDir(backups), "state-2026-03-14.json");
}

TEST_F(SaveState, OnlyAnObjectIsADocument) {
  saveState(state, backups, R"({"v":1})", kBeforeMidnight);
  // These all parse, so the fault is not-object; the cut-off text after the loop does not parse
  // and gives not-json.
  for (const char *text : {"null", "[]", "[{\"v\":2}]", "\"x\"", "5", "true", " false "}) {
    const SaveOutcome out = saveState(state, backups, text, kBeforeMidnight + 86400);
    EXPECT_FALSE(out.stateWritten) << text;
    EXPECT_EQ(out.fault, "not-object") << text;
    EXPECT_EQ(readText(state), R"({"v":1})") << text;
  }
  EXPECT_EQ(saveState(state, backups, R"({"v":)", kBeforeMidnight).fault, "not-json");
}

TEST_F(SaveState, TheStoreKeepsTheNewestTextAndLogsOneLinePerFailureStreak) {
  std::string log;
  StateStore store(
      state, backups, R"({"v":0})", [&log](std::string_view line) { log += std::string(line) + "\n"; },
      [] { return kBeforeMidnight; });
  EXPECT_EQ(*store.text(), R"({"v":0})");
  EXPECT_TRUE(store.save(R"({"v":1})").stateWritten);
  EXPECT_EQ(*store.text(), R"({"v":1})");

  fs::create_directories(temporaryFor(state) / "x");
  // One streak of three failures. The last has another cause, not an object instead of a failed
  // write, and still adds no line of its own. text() stays at v 1, the last text that reached the
  // disk.
  for (const char *text : {R"({"v":2})", R"({"v":3})", "[]"}) {
    EXPECT_FALSE(store.save(text).stateWritten) << text;
  }
  EXPECT_EQ(*store.text(), R"({"v":1})");
  EXPECT_EQ(readText(state), R"({"v":1})");
  fs::remove_all(temporaryFor(state));
  // The first success after the streak logs SAVE-OK; the earlier success with v 1 logged nothing.
  // The argument is in array form, so the store unwraps it itself.
  EXPECT_TRUE(store.save(R"(["{\"v\":4}"])").stateWritten);
  EXPECT_EQ(*store.text(), R"({"v":4})");
  EXPECT_EQ(log, "SAVE-ERR write: Is a directory\nSAVE-OK\n");
}

TEST_F(SaveState, ABlockedStoreNeverWritesOverTheFile) {
  writeText(state, "unread bytes");
  // The last argument blocks the store. The log function is null, so this also covers a failing
  // save with nowhere to log.
  StateStore store(
      state, backups, "", nullptr, [] { return kBeforeMidnight; }, true);
  const SaveOutcome out = store.save(R"({"v":1})");
  EXPECT_FALSE(out.stateWritten);
  EXPECT_EQ(faultWord(out), "damaged");
  EXPECT_EQ(readText(state), "unread bytes");
}

TEST(SaveFault, WordsThePageShows) {
  struct Case {
    const char *fault;
    int err;
    const char *word;
  };
  // The error code is looked at first: a full disk is no-space whichever step failed. EXDEV has no
  // word of its own, so the name of the step, rename, comes back.
  const Case cases[] = {{"write", ENOSPC, "no-space"},
#ifdef EDQUOT // no disk quotas on Windows
                        {"flush", EDQUOT, "no-space"},
#endif
                        {"write", EROFS, "read-only"}, {"rename", EACCES, "no-access"},
                        {"rename", EXDEV, "rename"},   {"not-json", 0, "not-json"}};
  for (const auto &c : cases) {
    SaveOutcome out;
    out.fault = c.fault;
    out.err = c.err;
    EXPECT_EQ(faultWord(out), c.word) << c.fault << c.err;
  }
}

} // namespace
} // namespace zelvar
