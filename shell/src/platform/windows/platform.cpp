// The core's system calls on Windows: wide paths throughout, Win32 files and Winsock.

#include "platform.h"
#include "wide.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <bcrypt.h>
#include <knownfolders.h>
#include <shlobj.h>
// clang-format on

#include <cstdio>
#include <ctime>

namespace zelvar::platform {

namespace {

// How often, and how long apart, a move onto a file another program holds is tried again:
// about 1.3 s in all before the save is reported as failed.
constexpr int kReplaceAttempts = 8;
constexpr DWORD kReplaceFirstWaitMs = 20;
constexpr DWORD kReplaceMaxWaitMs = 250;

HANDLE stopEvent = nullptr;

BOOL WINAPI onConsoleControl(DWORD type) {
  if (stopEvent != nullptr) {
    SetEvent(stopEvent);
  }
  if (type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT) {
    // Windows ends the process when this returns: let main finish the saves in progress first.
    Sleep(INFINITE);
  }
  return TRUE;
}

class WinLock : public FileLock {
public:
  explicit WinLock(HANDLE h) : h_(h) {}
  ~WinLock() override { CloseHandle(h_); }
  WinLock(const WinLock &) = delete;
  WinLock &operator=(const WinLock &) = delete;

private:
  HANDLE h_;
};

bool transientHold(DWORD err) {
  return err == ERROR_SHARING_VIOLATION || err == ERROR_LOCK_VIOLATION || err == ERROR_ACCESS_DENIED;
}

void startWinsock() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  (void)started;
}

} // namespace

std::wstring wide(std::string_view utf8) {
  if (utf8.empty()) {
    return {};
  }
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string narrow(std::wstring_view utf16) {
  if (utf16.empty()) {
    return {};
  }
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::string envVar(const char *name) {
  const std::wstring key = wide(name);
  const DWORD n = GetEnvironmentVariableW(key.c_str(), nullptr, 0);
  if (n == 0) {
    return {};
  }
  std::wstring value(n, L'\0');
  const DWORD got = GetEnvironmentVariableW(key.c_str(), value.data(), n);
  value.resize(got);
  return narrow(value);
}

fs::path userConfigDir() {
  PWSTR folder = nullptr;
  fs::path out;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &folder)) &&
      folder != nullptr) {
    out = fs::path(std::wstring(folder));
  }
  CoTaskMemFree(folder);
  return out;
}

std::string errorText(int code) {
  wchar_t *buf = nullptr;
  const DWORD n =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<LPWSTR>(&buf), 0, nullptr);
  std::wstring text = n > 0 && buf != nullptr ? std::wstring(buf, n) : std::wstring();
  LocalFree(buf);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
    text.pop_back();
  }
  if (text.empty()) {
    return "error " + std::to_string(code);
  }
  return narrow(text);
}

std::string makeOneDir(const fs::path &dir) {
  if (CreateDirectoryW(dir.c_str(), nullptr) != FALSE) {
    return {};
  }
  const DWORD err = GetLastError();
  const DWORD attrs = GetFileAttributesW(dir.c_str());
  if (err == ERROR_ALREADY_EXISTS && attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return {};
  }
  return errorText(static_cast<int>(err));
}

bool readFile(const fs::path &file, std::string &out) {
  HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    return false;
  }
  std::string text;
  char buf[1 << 16];
  bool ok = true;
  for (;;) {
    DWORD n = 0;
    if (ReadFile(h, buf, sizeof buf, &n, nullptr) == FALSE) {
      ok = false;
      break;
    }
    if (n == 0) {
      break;
    }
    text.append(buf, n);
  }
  CloseHandle(h);
  if (ok) {
    out = std::move(text);
  }
  return ok;
}

std::string writeFileSynced(const fs::path &file, std::string_view text) {
  HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    return errorText(static_cast<int>(GetLastError()));
  }
  const char *p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    DWORD n = 0;
    if (WriteFile(h, p, chunk, &n, nullptr) == FALSE || n == 0) {
      const DWORD err = GetLastError();
      CloseHandle(h);
      return errorText(static_cast<int>(err != 0 ? err : ERROR_WRITE_FAULT));
    }
    p += n;
    left -= n;
  }
  if (FlushFileBuffers(h) == FALSE) {
    const DWORD err = GetLastError();
    CloseHandle(h);
    return errorText(static_cast<int>(err));
  }
  CloseHandle(h);
  return {};
}

std::string syncDir(const fs::path & /*dir*/) {
  return {};
}

std::string replaceFile(const fs::path &from, const fs::path &to) {
  DWORD wait = kReplaceFirstWaitMs;
  DWORD err = 0;
  for (int attempt = 0; attempt < kReplaceAttempts; ++attempt) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE) {
      return {};
    }
    err = GetLastError();
    if (!transientHold(err)) {
      break;
    }
    // A scanner that opened the file without FILE_SHARE_DELETE lets go within moments.
    if (attempt + 1 < kReplaceAttempts) {
      Sleep(wait);
      wait = wait * 2 > kReplaceMaxWaitMs ? kReplaceMaxWaitMs : wait * 2;
    }
  }
  return errorText(static_cast<int>(err));
}

void appendLine(const fs::path &file, std::string_view line) {
  HANDLE h = CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    return;
  }
  // One write on an append handle: concurrent writers append whole lines.
  DWORD n = 0;
  WriteFile(h, line.data(), static_cast<DWORD>(line.size()), &n, nullptr);
  CloseHandle(h);
}

std::tm localTime(std::time_t t, long *offsetSeconds) {
  std::tm tm{};
  localtime_s(&tm, &t);
  if (offsetSeconds != nullptr) {
    // The local wall time read as if it were UTC, minus the moment itself.
    std::tm copy = tm;
    *offsetSeconds = static_cast<long>(_mkgmtime(&copy) - t);
  }
  return tm;
}

bool randomBytes(unsigned char *out, std::size_t size) {
  return BCryptGenRandom(nullptr, out, static_cast<ULONG>(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
}

std::unique_ptr<FileLock> lockFile(const fs::path &file, std::string &error) {
  HANDLE h = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    error = errorText(static_cast<int>(GetLastError()));
    return nullptr;
  }
  OVERLAPPED at{};
  if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) == FALSE) {
    error = errorText(static_cast<int>(GetLastError()));
    CloseHandle(h);
    return nullptr;
  }
  return std::make_unique<WinLock>(h);
}

void listenSocketOptions(std::uintptr_t sock) {
  // SO_REUSEADDR on Windows would let another program bind our port too; exclusive use refuses it.
  int yes = 1;
  setsockopt(static_cast<SOCKET>(sock), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char *>(&yes),
             sizeof yes);
}

std::string bindErrorText(int port) {
  startWinsock();
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) {
    return errorText(WSAGetLastError());
  }
  listenSocketOptions(static_cast<std::uintptr_t>(s));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<u_short>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string err = "cannot listen on 127.0.0.1:" + std::to_string(port);
  if (bind(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || listen(s, 1) != 0) {
    err = errorText(WSAGetLastError());
  }
  closesocket(s);
  return err;
}

void blockStopSignals() {
  stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(onConsoleControl, TRUE);
}

void waitForStop() {
  if (stopEvent != nullptr) {
    WaitForSingleObject(stopEvent, INFINITE);
  }
}

} // namespace zelvar::platform
