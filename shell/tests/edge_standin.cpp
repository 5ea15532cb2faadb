// Plays msedge.exe for the end-to-end test of zelvar.exe under Wine: writes its command line
// to <its own path>.args (UTF-8) and runs until a file <its own path>.close appears.
#include <windows.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::wstring args = std::wstring(self) + L".args";
  const std::wstring close = std::wstring(self) + L".close";
  const wchar_t *line = GetCommandLineW();
  const int n = WideCharToMultiByte(CP_UTF8, 0, line, -1, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, line, -1, text.data(), n, nullptr, nullptr);
  const std::wstring part = args + L".part";
  HANDLE h = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(h);
  MoveFileExW(part.c_str(), args.c_str(), MOVEFILE_REPLACE_EXISTING);
  while (GetFileAttributesW(close.c_str()) == INVALID_FILE_ATTRIBUTES) {
    Sleep(50);
  }
  return 0;
}
