/*
 * Checks how a start prepares the data root, using real files in a temporary folder. A test lays
 * out what an earlier run could have left, calls startUp with a fixed clock, and compares the
 * returned Startup, the folder listings and the log text. The marker file decides the path:
 * without it the data and webview folders are set aside, with it the state file is read and
 * checked. Clock and time zone are both pinned, so stamps can be compared exactly.
 */
#include "startup.h"
#include "temp_dir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace zelvar {
namespace {

using test::listDir;
using test::readText;
using test::TempDir;
using test::TimeZone;
using test::writeText;

// 2026-03-14 22:30:05 UTC, 2026-03-15 00:30:05 in Cairo.
constexpr std::time_t kNow = 1773527405;
constexpr const char *kStamp = "20260315-003005";

Clock fixedClock() {
  return [] { return kNow; };
}

// Puts environment variables back when a test ends, also after a failed assertion. saved_[i]
// belongs to names_[i]; nullopt keeps an unset variable apart from an empty one. The names are
// held as pointers and must outlive the guard.
class EnvGuard {
public:
  explicit EnvGuard(std::vector<const char *> names) : names_(std::move(names)) {
    for (const char *n : names_) {
      const char *v = std::getenv(n);
      saved_.push_back(v != nullptr ? std::optional<std::string>(v) : std::nullopt);
    }
  }
  ~EnvGuard() {
    for (std::size_t i = 0; i < names_.size(); ++i) {
      test::setEnv(names_[i], saved_[i] ? saved_[i]->c_str() : nullptr);
    }
  }
  EnvGuard(const EnvGuard &) = delete;
  EnvGuard &operator=(const EnvGuard &) = delete;

private:
  std::vector<const char *> names_;
  std::vector<std::optional<std::string>> saved_;
};

#ifndef _WIN32
// Linux's stand-in for the roaming folder; Windows asks the system (platform tests).
TEST(DataRoot, ConfigFolderThenAppDataThenRelative) {
  struct Case {
    const char *xdg;
    const char *home;
    const char *appdata;
    const char *root;
  };
  // XDG_CONFIG_HOME wins and is used as it is; HOME comes next, with .config added; APPDATA counts
  // when both give nothing. With none of them the root is the relative path Zelvar.
  const Case cases[] = {
      {"/x/cfg", "/home/u", "/win/roaming", "/x/cfg/Zelvar"},
      {"", "/home/u", "/win/roaming", "/home/u/.config/Zelvar"},
      {nullptr, "/home/u", nullptr, "/home/u/.config/Zelvar"},
      {nullptr, nullptr, "/win/roaming", "/win/roaming/Zelvar"},
      {"", "", "", "Zelvar"},
      {nullptr, nullptr, nullptr, "Zelvar"},
  };
  EnvGuard guard({"XDG_CONFIG_HOME", "HOME", "APPDATA"});
  for (const auto &c : cases) {
    test::setEnv("XDG_CONFIG_HOME", c.xdg);
    test::setEnv("HOME", c.home);
    test::setEnv("APPDATA", c.appdata);
    EXPECT_EQ(dataRoot(), fs::path(c.root)) << c.root;
  }
}
#endif

// Members are built in the order written, and root needs tmp; at the end the folder goes before
// the zone is restored. Nothing here creates root, so a start on an untouched fixture has to make
// it, its parent cfg included.
class StartUp : public ::testing::Test {
protected:
  TimeZone zone{"Africa/Cairo"};
  TempDir tmp;
  fs::path root = tmp.path() / "cfg" / "Zelvar";
  // Also gives "" when there is no log file, so an expected empty log does not prove that the file
  // exists.
  std::string log() const { return readText(root / "logs" / "app.log"); }
};

TEST_F(StartUp, FirstStartOnAnEmptyMachine) {
  const Startup s = startUp(root, fixedClock());
  EXPECT_EQ(listDir(root), ".zero-start-99.0.4 backups data logs webview");
  EXPECT_EQ(readText(root / ".zero-start-99.0.4"), kStamp);
  EXPECT_EQ(s.saved, "");
  EXPECT_EQ(s.paths.stateFile, root / "data" / "state.json");
  EXPECT_EQ(log(), "");
}

TEST_F(StartUp, FirstStartOfThisVersionSetsEarlierDataAside) {
  writeText(root / "data" / "state.json", R"({"old":true})");
  writeText(root / "webview" / "localstorage" / "x", "profile");
  const Startup s = startUp(root, fixedClock());

  EXPECT_EQ(s.saved, "");
  EXPECT_EQ(readText(root / ("data-backup-" + std::string(kStamp)) / "state.json"), R"({"old":true})");
  EXPECT_EQ(readText(root / ("webview-backup-" + std::string(kStamp)) / "localstorage" / "x"), "profile");
  EXPECT_EQ(listDir(root / "data"), "");
  EXPECT_EQ(listDir(root / "webview"), "");
  EXPECT_EQ(log(), "2026-03-15T00:30:05+02:00 ZERO-MOVED " + pathText(root / "data") + " -> " +
                       pathText(root / "data-backup-20260315-003005") + "\n" + "2026-03-15T00:30:05+02:00 ZERO-MOVED " +
                       pathText(root / "webview") + " -> " + pathText(root / "webview-backup-20260315-003005") + "\n");
  EXPECT_EQ(readText(root / ".zero-start-99.0.4"), kStamp);

  // The second start finds the marker: nothing moves, the state file is read.
  writeText(root / "data" / "state.json", R"({"next":7})");
  // An hour later a new move would carry the stamp 20260315-013005; the listing below shows no
  // such folder.
  const Startup again = startUp(root, [] { return kNow + 3600; });
  EXPECT_EQ(again.saved, R"({"next":7})");
  EXPECT_EQ(listDir(root), ".zero-start-99.0.4 backups data data-backup-20260315-003005 logs webview "
                           "webview-backup-20260315-003005");
}

TEST_F(StartUp, DataThatCannotBeMovedStopsTheMoveAndTheMarker) {
  writeText(root / "data" / "state.json", R"({"keep":1})");
  writeText(root / "webview" / "x", "profile");
  // The backup name is taken by a folder with content: the rename fails.
  writeText(root / ("data-backup-" + std::string(kStamp)) / "other", "x");

  const Startup s = startUp(root, fixedClock());
#ifdef _WIN32
  // The system's own words for the refusal.
  EXPECT_EQ(log().rfind("2026-03-15T00:30:05+02:00 ZERO-MOVE-ERR data: ", 0), 0U) << log();
  // The only newline is the last character: a single line, so no move of webview was logged.
  EXPECT_EQ(log().find('\n'), log().size() - 1) << log();
#else
  EXPECT_EQ(log(), "2026-03-15T00:30:05+02:00 ZERO-MOVE-ERR data: Directory not empty\n");
#endif
  EXPECT_EQ(s.saved, R"({"keep":1})");
  EXPECT_EQ(readText(root / "webview" / "x"), "profile");
  // Without the marker the next start takes the first-start path again.
  EXPECT_FALSE(fs::exists(root / ".zero-start-99.0.4"));
}

#ifndef _WIN32
// Needs a symbolic link, which Windows gives only to administrators.
TEST_F(StartUp, MarkerThatCannotBeWritten) {
  writeText(root / "webview" / "x", "p");
  // The marker's name is a dangling link into a missing folder: not found, and not writable.
  fs::create_symlink(root / "missing" / "marker", root / ".zero-start-99.0.4");
  startUp(root, fixedClock());
  // There was no data folder, so only webview has a move line. The marker comes after the moves;
  // its failure is logged and does not undo them.
  EXPECT_EQ(log(), "2026-03-15T00:30:05+02:00 ZERO-MOVED " + pathText(root / "webview") + " -> " +
                       pathText(root / "webview-backup-20260315-003005") + "\n" +
                       "2026-03-15T00:30:05+02:00 ZERO-MARK-ERR No such file or directory\n");
}
#endif

// Accepted text comes back unchanged, trailing newline included; the refused cases and a missing
// file all give the same "".
TEST(SavedDocument, OnlyAWholeValidJsonTextCounts) {
  struct Case {
    const char *name;
    std::optional<std::string> content;
    std::string saved;
  };
  const Case cases[] = {
      {"object", std::string(R"({"next":3,"customers":[]})"), R"({"next":3,"customers":[]})"},
      {"trailing newline", std::string("{\"a\":1}\n"), "{\"a\":1}\n"},
      {"stray bytes after the object", std::string(R"({"a":1}xyz)"), ""},
      {"two objects", std::string(R"({"a":1}{"b":2})"), ""},
      {"cut short", std::string(R"({"a":[1,2)"), ""},
      {"empty", std::string(""), ""},
      {"invalid UTF-8 in a string", std::string("{\"a\":\"\xff\"}"), ""},
      {"missing", std::nullopt, ""},
  };
  TempDir tmp;
  for (const auto &c : cases) {
    const fs::path file = tmp.path() / "state.json";
    // Takes away the previous case's file; otherwise the missing case would read it.
    fs::remove(file);
    if (c.content) {
      writeText(file, *c.content);
    }
    EXPECT_EQ(readSavedDocument(file), c.saved) << c.name;
  }
}

TEST_F(StartUp, DamagedStateFilesAreSetAsideBeforeAnythingWritesOverThem) {
  struct Case {
    const char *name;
    std::string content; // "" with dir: a folder in its place
    bool dir;
    std::string reason; // "" when the file is good
    std::string saved;
  };
  // The random bytes contain a zero byte, so their length of 12 is given; a plain literal would
  // end after the first byte. With a byte-order mark the file is good, and the saved text lacks
  // those three bytes.
  const Case cases[] = {
      {"truncated", R"({"customers":[{"id":1,"name":"x"},{"id")", false, "not JSON", ""},
      {"one-comma typo", R"({"next":3,,"customers":[]})", false, "not JSON", ""},
      {"random bytes", std::string("\x89\x00\xff\x13garbage\x7f", 12), false, "not JSON", ""},
      {"an array", R"([{"id":1}])", false, "not an object", ""},
      {"a folder", "", true, "not a file", ""},
      {"byte-order mark", "\xEF\xBB\xBF{\"next\":2}", false, "", R"({"next":2})"},
      {"empty", "", false, "", ""},
  };
  // With the marker present the start reads the state file; without it the whole data folder would
  // be moved away first.
  writeText(root / ".zero-start-99.0.4", kStamp);
  for (const auto &c : cases) {
    fs::remove_all(root / "data");
    fs::remove_all(root / "logs");
    if (c.dir) {
      fs::create_directories(root / "data" / "state.json" / "inner");
    } else {
      writeText(root / "data" / "state.json", c.content);
    }
    const Startup s = startUp(root, fixedClock());
    EXPECT_EQ(s.saved, c.saved) << c.name;
    if (c.reason.empty()) {
      EXPECT_FALSE(s.damaged) << c.name;
      EXPECT_EQ(log(), "") << c.name;
      continue;
    }
    ASSERT_TRUE(s.damaged) << c.name;
    EXPECT_EQ(s.damaged->reason, c.reason) << c.name;
    EXPECT_EQ(s.damaged->setAside, "state-damaged-20260315-003005.json") << c.name;
    EXPECT_EQ(listDir(root / "data"), "state-damaged-20260315-003005.json") << c.name;
    if (!c.dir) {
      EXPECT_EQ(readText(root / "data" / s.damaged->setAside), c.content) << c.name;
    }
    EXPECT_EQ(log(), "2026-03-15T00:30:05+02:00 STATE-DAMAGED " + c.reason + " -> " + s.damaged->setAside + "\n")
        << c.name;
  }
}

// The clock stands still, so the first name is already taken: the new copy gets -2 before the
// extension, and both contents survive.
TEST_F(StartUp, ASetAsideCopyIsNeverOverwritten) {
  writeText(root / ".zero-start-99.0.4", kStamp);
  writeText(root / "data" / "state-damaged-20260315-003005.json", "first");
  writeText(root / "data" / "state.json", "second");
  const Startup s = startUp(root, fixedClock());
  ASSERT_TRUE(s.damaged);
  EXPECT_EQ(s.damaged->setAside, "state-damaged-20260315-003005-2.json");
  EXPECT_EQ(readText(root / "data" / "state-damaged-20260315-003005.json"), "first");
  EXPECT_EQ(readText(root / "data" / "state-damaged-20260315-003005-2.json"), "second");
}

TEST_F(StartUp, TheLockAllowsOneHostPerDataRootAndClearsLeftoverTemporaryFiles) {
  writeText(root / ".zero-start-99.0.4", kStamp);
  writeText(root / "data" / "state.json", R"({"v":1})");
  writeText(root / "data" / "state.json.tmp-4242", "{\"torn\":");
  writeText(root / "backups" / "state-2026-03-15.json.tmp", "{\"torn\":");
  // first stays in scope to the end of the test, so the second start meets a root still in use.
  const Startup first = startUp(root, fixedClock(), {.lockRoot = true});
  EXPECT_FALSE(first.alreadyRunning);
  EXPECT_EQ(listDir(root / "data"), "state.json");
  EXPECT_EQ(listDir(root / "backups"), "");

  // A start that got the lock would set this text aside as damaged. The second start must stop
  // before that check, so the file keeps its name.
  writeText(root / "data" / "state.json", "garbage that must stay where it is");
  const Startup second = startUp(root, fixedClock(), {.lockRoot = true});
  EXPECT_TRUE(second.alreadyRunning);
  EXPECT_EQ(second.saved, "");
  EXPECT_FALSE(second.damaged);
  EXPECT_EQ(listDir(root / "data"), "state.json");
  EXPECT_EQ(log(), "2026-03-15T00:30:05+02:00 ALREADY-RUNNING\n");
}

// The date in the name decides, among files that hold a JSON object. From the newest down: 01-14
// has another prefix, 01-13 a temporary name, 01-12 does not parse, 01-11 is an array, so 01-10
// wins over the older 01-02. The result is a bare file name, or "" for a missing folder.
TEST(Snapshots, TheNewestGoodOneByItsDate) {
  TempDir tmp;
  const fs::path backups = tmp.path();
  EXPECT_EQ(newestGoodSnapshot(backups / "missing"), "");
  writeText(backups / "state-2026-01-02.json", R"({"a":1})");
  writeText(backups / "state-2026-01-10.json", R"({"b":1})");
  writeText(backups / "state-2026-01-11.json", "[1]");
  writeText(backups / "state-2026-01-12.json", "{torn");
  writeText(backups / "state-2026-01-13.json.tmp-1", R"({"c":1})");
  writeText(backups / "other-2026-01-14.json", R"({"d":1})");
  EXPECT_EQ(newestGoodSnapshot(backups), "state-2026-01-10.json");
}

} // namespace
} // namespace zelvar
