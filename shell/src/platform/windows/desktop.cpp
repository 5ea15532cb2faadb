// The window program's desktop calls on Windows: known folders, the message box, the shell.

#include "platform.h"
#include "wide.h"

// clang-format off
#include <windows.h>
#include <knownfolders.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
// clang-format on

#include <cstdio>
#include <string>

namespace zelvar::platform {

fs::path downloadsDir() {
  PWSTR folder = nullptr;
  fs::path out;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Downloads, KF_FLAG_DEFAULT, nullptr, &folder)) && folder != nullptr) {
    out = fs::path(std::wstring(folder));
  }
  CoTaskMemFree(folder);
  if (out.empty()) {
    out = fs::path(wide(envVar("USERPROFILE"))) / L"Downloads";
  }
  return out;
}

// A service or a scheduled task without a logged-on user has an invisible window station.
bool haveDesktop() {
  USEROBJECTFLAGS flags{};
  HWINSTA station = GetProcessWindowStation();
  if (station == nullptr || GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr) == FALSE) {
    return false;
  }
  return (flags.dwFlags & WSF_VISIBLE) != 0;
}

void messageBox(std::string_view caption, std::string_view text) {
  if (haveDesktop()) {
    const std::wstring c = wide(caption);
    const std::wstring t = wide(text);
    // 0 (and, under Wine without a display, -1) means the box could not be shown.
    if (MessageBoxW(nullptr, t.c_str(), c.c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST) > 0) {
      return;
    }
  }
  // No desktop, or a box that could not be shown on it.
  const std::string out = std::string(caption) + "\n\n" + std::string(text) + "\n";
  std::fwrite(out.data(), 1, out.size(), stderr);
  std::fflush(stderr);
}

std::string openExternal(std::string_view url) {
  std::string lower(url.substr(0, 8));
  for (char &ch : lower) {
    ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
  }
  if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0) {
    return "not an http(s) address: " + std::string(url);
  }
  // ShellExecute may hand the address to a shell extension that needs COM on this thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const std::wstring target = wide(url);
  const auto result =
      reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (SUCCEEDED(com)) {
    CoUninitialize();
  }
  if (result <= 32) {
    return systemErrorText(static_cast<int>(GetLastError() != 0 ? GetLastError() : ERROR_NO_ASSOCIATION));
  }
  return {};
}

} // namespace zelvar::platform
