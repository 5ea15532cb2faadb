// What only the Windows build has: the known folders, the sharing rules of files, Edge.
#include "edge.h"
#include "paths.h"
#include "platform.h"
#include "temp_dir.h"

#include <cerrno>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>
// clang-format off
#include <windows.h>
#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>
// clang-format on

namespace zelvar {
namespace {

using test::readText;
using test::TempDir;
using test::writeText;

// An empty path means the folder could not be found. The system allocates the string, and it has
// to be freed after a failure too; freeing null does nothing.
fs::path knownFolder(REFKNOWNFOLDERID id) {
  PWSTR p = nullptr;
  fs::path out;
  if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &p))) {
    out = p;
  }
  CoTaskMemFree(p);
  return out;
}

// Opens a file the way a scanner does that forgets FILE_SHARE_DELETE: no move onto it meanwhile.
HANDLE holdFile(const fs::path &file) {
  // Sharing covers reading only, so the file cannot be replaced until the caller closes the
  // handle.
  return CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

TEST(WindowsDataRoot, RoamingAppDataBeforeTheVariable) {
  const fs::path roaming = knownFolder(FOLDERID_RoamingAppData);
  ASSERT_FALSE(roaming.empty());
  // A misleading value: the root must still come from the system's known folder.
  test::setEnv("APPDATA", "C:\\elsewhere");
  EXPECT_EQ(dataRoot(), roaming / L"Zelvar");
  EXPECT_TRUE(dataRoot().is_absolute());
  EXPECT_EQ(platform::downloadsDir(), knownFolder(FOLDERID_Downloads));
}

TEST(WindowsReplace, WaitsForAShortHoldAndGivesUpOnALongOne) {
  TempDir tmp;
  const fs::path target = tmp.path() / "state.json";
  const fs::path source = tmp.path() / "state.json.tmp";
  writeText(target, "old");
  writeText(source, "new");

  HANDLE held = holdFile(target);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // The handle stays open for the whole call, so replaceFile has to give up, return an errno value
  // and leave both files as they were.
  const int refused = platform::replaceFile(source, target);
  CloseHandle(held);
  // Windows words a move onto a held file as a sharing violation or as access denied.
  EXPECT_TRUE(refused == EBUSY || refused == EACCES) << refused;
  EXPECT_EQ(readText(target), "old");
  EXPECT_EQ(readText(source), "new");

  held = holdFile(target);
  // Lets go after about 60 ms while replaceFile is at work, so the call succeeds only if it tries
  // again for at least that long. The handle is captured by value because held belongs to the
  // other thread.
  std::thread release([held] {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    CloseHandle(held);
  });
  const int error = platform::replaceFile(source, target);
  release.join();
  EXPECT_EQ(error, 0);
  EXPECT_EQ(readText(target), "new");
  EXPECT_FALSE(fs::exists(source));
}

TEST(WindowsExternal, OnlyWebAddressesLeaveTheProgram) {
  for (const char *url : {"file:///C:/Windows/System32/calc.exe", "javascript:alert(1)", "ms-settings:", "",
                          "C:\\Windows\\notepad.exe"}) {
    // A non-empty answer means that the address was not opened.
    EXPECT_NE(platform::openExternal(url), "") << url;
  }
}

// Backslashes are doubled only in front of a quote, the closing one included. In the last case two
// backslashes before a quote become four, and a fifth escapes the quote itself. The folder ending
// in a backslash gets a second one, or it would escape the closing quote. An empty argument needs
// quotes to exist at all.
TEST(EdgeCommandLine, QuotedForTheCRuntime) {
  const struct {
    const wchar_t *arg;
    const wchar_t *quoted;
  } cases[] = {
      {L"plain", L"plain"},
      {L"", L"\"\""},
      {L"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe",
       L"\"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe\""},
      {L"C:\\Users\\أحمد علي\\AppData\\Roaming\\Zelvar\\", L"\"C:\\Users\\أحمد علي\\AppData\\Roaming\\Zelvar\\\\\""},
      {L"say \"hi\"", L"\"say \\\"hi\\\"\""},
      {L"a\\\\\"b c", L"\"a\\\\\\\\\\\"b c\""},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(quoteArgument(c.arg), c.quoted);
    // What Windows itself reads back.
    const std::wstring line = L"x.exe " + quoteArgument(c.arg);
    // The program name in front is read by other rules than the arguments, so the text under test
    // goes second, as argv[1].
    int argc = 0;
    LPWSTR *argv = CommandLineToArgvW(line.c_str(), &argc);
    ASSERT_EQ(argc, 2);
    EXPECT_EQ(std::wstring(argv[1]), c.arg);
    LocalFree(argv);
  }

  // A path with a blank is quoted together with its option name; the address has none and stays
  // bare.
  const std::wstring line =
      edgeCommandLine(L"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe", "http://127.0.0.1:47832/",
                      L"C:\\Users\\أحمد علي\\AppData\\Roaming\\Zelvar\\webview", WindowPlace{240, 50});
  EXPECT_EQ(line, L"\"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe\" "
                  L"--app=http://127.0.0.1:47832/ "
                  L"\"--user-data-dir=C:\\Users\\أحمد علي\\AppData\\Roaming\\Zelvar\\webview\" "
                  L"--window-size=1440,940 --window-position=240,50 --no-first-run --no-default-browser-check");
}

TEST(EdgeWindow, CentredInTheWorkArea) {
  const struct {
    // The window is 1440 by 940. On the first screen x is (1920 - 1440) / 2 = 240 and y is (1040 -
    // 940) / 2 = 50. The area's own corner is added: 40 + 230 = 270 in the second case, -1920 +
    // 240 = -1680 in the last. A negative margin counts as 0.
    int left, top, width, height, x, y;
  } cases[] = {
      {0, 0, 1920, 1040, 240, 50},       // full HD less the task bar
      {0, 40, 2560, 1400, 560, 270},     // task bar at the top
      {0, 0, 1366, 728, 0, 0},           // smaller than the window: its top-left corner stays on screen
      {-1920, 0, 1920, 1080, -1680, 70}, // a primary screen left of the origin
  };
  for (const auto &c : cases) {
    const WindowPlace p = centredIn(c.left, c.top, c.width, c.height);
    EXPECT_EQ(p.x, c.x) << c.width;
    EXPECT_EQ(p.y, c.y) << c.width;
  }
}

// A folder with a fitting name is passed over, and an empty path means that no candidate is a
// file.
TEST(EdgeSearch, FirstExistingCandidate) {
  TempDir tmp;
  const fs::path folder = tmp.path() / L"Edge";
  writeText(folder / "msedge.exe", "MZ");
  fs::create_directories(tmp.path() / L"dir.exe");
  EXPECT_EQ(findEdge({tmp.path() / L"missing.exe", tmp.path() / L"dir.exe", folder / "msedge.exe"}),
            folder / "msedge.exe");
  EXPECT_EQ(findEdge({tmp.path() / L"missing.exe"}), fs::path());
  EXPECT_EQ(findEdge({}), fs::path());
}

#pragma pack(push, 2)
// Laid out as in the resource, 14 bytes an entry. Default alignment would pad it to 16, and each
// entry after the first would be read from the wrong place.
struct IconDirEntry {
  BYTE width, height, colours, reserved;
  WORD planes, bits;
  DWORD bytes;
  WORD id;
};
struct IconDir {
  WORD reserved, type, count;
  // Stands for as many entries as count says; they follow directly in the resource's memory.
  IconDirEntry entries[1];
};
#pragma pack(pop)

TEST(ProgramFiles, IconGroupOneOfSixSizesAndTheVersion) {
  for (const wchar_t *exe : {ZELVAR_EXE, ZELVAR_SERVE_EXE}) {
    // Mapped as data only: the resources can be read, and no code of the program runs.
    HMODULE module = LoadLibraryExW(exe, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr) << GetLastError();
    HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(1), RT_GROUP_ICON);
    ASSERT_NE(group, nullptr);
    // Points into the loaded module, so the sizes are copied out before FreeLibrary.
    const auto *dir = static_cast<const IconDir *>(LockResource(LoadResource(module, group)));
    ASSERT_NE(dir, nullptr);
    ASSERT_EQ(dir->count, 6);
    std::vector<int> sizes;
    for (int i = 0; i < dir->count; ++i) {
      // The field is one byte wide, so 256 is stored as 0.
      sizes.push_back(dir->entries[i].width == 0 ? 256 : dir->entries[i].width);
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 256}));
    FreeLibrary(module);

    DWORD ignored = 0;
    std::vector<char> info(GetFileVersionInfoSizeW(exe, &ignored));
    ASSERT_FALSE(info.empty());
    ASSERT_TRUE(GetFileVersionInfoW(exe, 0, static_cast<DWORD>(info.size()), info.data()));
    wchar_t *product = nullptr;
    UINT length = 0;
    // product points into info and is not freed separately.
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\StringFileInfo\\040104B0\\ProductVersion",
                               reinterpret_cast<void **>(&product), &length));
    EXPECT_EQ(std::wstring(product), L"99.0.4-lite");
  }
}

} // namespace
} // namespace zelvar
