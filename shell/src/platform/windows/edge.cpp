/*
 * Looks for an installed browser executable in the registry and in common folders, and builds the
 * command line that starts it. edgeCandidates only gathers possible paths; findEdge then checks
 * the disk and takes the first that is a file. edgeCommandLine passes the program path and every
 * switch through quoteArgument, so a space in a folder name cannot split an argument. Nothing is
 * kept between calls, and an empty path means "not found".
 */
#include "edge.h"

#include "platform.h"
#include "wide.h"

#include <windows.h>

namespace zelvar {

namespace fs = std::filesystem;

namespace {

constexpr const wchar_t *kAppPaths = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe";

// A missing key, or a value that is not a string, gives an empty path, which edgeCandidates skips.
fs::path registered(HKEY root, REGSAM view) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, kAppPaths, 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS) {
    return {};
  }
  wchar_t buf[MAX_PATH * 2] = {};
  // One character is held back from the size and buf starts zeroed, so a value stored without its
  // terminator still ends in a null.
  DWORD size = sizeof buf - sizeof(wchar_t);
  DWORD type = 0;
  fs::path out;
  if (RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE *>(buf), &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ)) {
    std::wstring value(buf);
    if (type == REG_EXPAND_SZ) {
      wchar_t expanded[MAX_PATH * 2] = {};
      if (ExpandEnvironmentStringsW(value.c_str(), expanded, MAX_PATH * 2) > 0) {
        value = expanded;
      }
    }
    // Some installers store the path in quotes.
    if (value.size() >= 2 && value.front() == L'"' && value.back() == L'"') {
      value = value.substr(1, value.size() - 2);
    }
    out = fs::path(value);
  }
  RegCloseKey(key);
  return out;
}

void addFolder(std::vector<fs::path> &out, const char *variable) {
  const std::string base = platform::envVar(variable);
  if (!base.empty()) {
    out.push_back(fs::path(platform::wide(base)) / L"Microsoft" / L"Edge" / L"Application" / L"msedge.exe");
  }
}

} // namespace

std::vector<fs::path> edgeCandidates() {
  std::vector<fs::path> out;
  for (const fs::path &p : {registered(HKEY_CURRENT_USER, 0), registered(HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY),
                            registered(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY)}) {
    if (!p.empty()) {
      out.push_back(p);
    }
  }
  addFolder(out, "ProgramFiles(x86)");
  addFolder(out, "ProgramFiles");
  addFolder(out, "LOCALAPPDATA");
  return out;
}

fs::path findEdge(const std::vector<fs::path> &candidates) {
  for (const fs::path &p : candidates) {
    // With an error_code, a path that cannot be examined counts as absent instead of throwing.
    std::error_code ec;
    if (fs::is_regular_file(p, ec)) {
      return p;
    }
  }
  return {};
}

std::wstring quoteArgument(std::wstring_view arg) {
  // An empty argument still needs its quotes, or it would vanish from the line.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
    return std::wstring(arg);
  }
  std::wstring out = L"\"";
  std::size_t slashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    // Backslashes count only before a quote: double them there, and escape the quote.
    out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
    slashes = 0;
    out += c;
  }
  out.append(slashes * 2, L'\\');
  out += L'"';
  return out;
}

WindowPlace centredIn(int left, int top, int width, int height) {
  WindowPlace p;
  // A 1920 x 1040 area at 0,0 gives x = 240 and y = 50; a smaller area keeps its own corner.
  p.x = left + (width > kWindowWidth ? (width - kWindowWidth) / 2 : 0);
  p.y = top + (height > kWindowHeight ? (height - kWindowHeight) / 2 : 0);
  return p;
}

std::wstring edgeCommandLine(const fs::path &edge, std::string_view url, const fs::path &webviewDir,
                             WindowPlace place) {
  std::wstring line = quoteArgument(edge.wstring());
  const std::wstring size = L"--window-size=" + std::to_wstring(kWindowWidth) + L"," + std::to_wstring(kWindowHeight);
  const std::wstring position = L"--window-position=" + std::to_wstring(place.x) + L"," + std::to_wstring(place.y);
  for (const std::wstring &arg :
       {L"--app=" + platform::wide(url), L"--user-data-dir=" + webviewDir.wstring(), size, position,
        std::wstring(L"--no-first-run"), std::wstring(L"--no-default-browser-check")}) {
    line += L' ';
    line += quoteArgument(arg);
  }
  return line;
}

} // namespace zelvar
