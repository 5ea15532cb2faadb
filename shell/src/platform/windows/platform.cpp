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

#include <cerrno>
#include <cstdio>
#include <ctime>

namespace zelvar::platform {

namespace {

// How often, and how long apart, a move onto a file another program holds is tried again:
// about 1.3 s in all before the save is reported as failed.
constexpr int kReplaceAttempts = 8;
// The wait doubles up to the maximum: 20, 40, 80, 160, then 250 ms.
constexpr DWORD kReplaceFirstWaitMs = 20;
constexpr DWORD kReplaceMaxWaitMs = 250;

// Null until blockStopSignals creates it; the console handler sets it and waitForStop waits on it.
HANDLE stopEvent = nullptr;

// Windows calls this on a thread of its own, so it only signals the event. Returning TRUE marks
// Ctrl+C as handled, which keeps the default handler from ending the process.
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

// Access denied can also be a lasting refusal; replaceFile then goes through all its attempts
// before reporting it.
bool transientHold(DWORD err) {
  return err == ERROR_SHARING_VIOLATION || err == ERROR_LOCK_VIOLATION || err == ERROR_ACCESS_DENIED;
}

// The errno value the core reads for a Windows error code.
int errnoOf(DWORD err) {
  switch (err) {
  case ERROR_SUCCESS:
    return 0;
  case ERROR_FILE_NOT_FOUND:
  case ERROR_PATH_NOT_FOUND:
  case ERROR_INVALID_NAME:
  case ERROR_BAD_NETPATH:
  case ERROR_INVALID_DRIVE:
    return ENOENT;
  case ERROR_ACCESS_DENIED:
  case ERROR_INVALID_ACCESS:
    return EACCES;
  case ERROR_SHARING_VIOLATION:
  case ERROR_LOCK_VIOLATION:
    return EBUSY;
  case ERROR_ALREADY_EXISTS:
  case ERROR_FILE_EXISTS:
    return EEXIST;
  case ERROR_DISK_FULL:
  case ERROR_HANDLE_DISK_FULL:
    return ENOSPC;
  case ERROR_WRITE_PROTECT:
    return EROFS;
  case ERROR_DIRECTORY:
    return ENOTDIR;
  case ERROR_DIR_NOT_EMPTY:
    return ENOTEMPTY;
  case ERROR_NOT_ENOUGH_MEMORY:
  case ERROR_OUTOFMEMORY:
    return ENOMEM;
  // An unlisted code still becomes an error, never 0.
  default:
    return EIO;
  }
}

// Call it straight after the failed call: another Windows call, even CloseHandle, may overwrite
// the last error.
int lastErrno() {
  return errnoOf(GetLastError());
}

// The static initialiser runs once per process, even with several threads calling. Its result is
// not checked here; without Winsock the later socket call fails and reports it.
void startWinsock() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  (void)started;
}

} // namespace

// The first conversion measures and the second fills. The length is passed explicitly, so the view
// needs no terminator and none is counted. Empty input returns early because the call rejects a
// length of 0.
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
  // The measuring call counts the terminator and the second does not: for a value of 4 characters
  // n is 5 and got is 4, so the resize drops the null. An unset variable and an empty one both
  // give "".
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
  // The buffer is released whether or not the lookup succeeded; a null pointer is accepted.
  CoTaskMemFree(folder);
  return out;
}

// Also serves Winsock codes, as bindErrorText uses it. Inserts are ignored because a message with
// placeholders would otherwise look for arguments that are not passed.
std::string systemErrorText(int code) {
  wchar_t *buf = nullptr;
  const DWORD n =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<LPWSTR>(&buf), 0, nullptr);
  std::wstring text = n > 0 && buf != nullptr ? std::wstring(buf, n) : std::wstring();
  LocalFree(buf);
  // System messages usually end in a line break, which would spoil a log line or a joined text.
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
    text.pop_back();
  }
  if (text.empty()) {
    return "error " + std::to_string(code);
  }
  return narrow(text);
}

// A folder that already exists is success, while a file of that name gives EEXIST. Parents are not
// created: a missing one gives ENOENT.
int makeOneDir(const fs::path &dir) {
  if (CreateDirectoryW(dir.c_str(), nullptr) != FALSE) {
    return 0;
  }
  // Saved before the attribute query, which may replace the last error.
  const DWORD err = GetLastError();
  const DWORD attrs = GetFileAttributesW(dir.c_str());
  if (err == ERROR_ALREADY_EXISTS && attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return 0;
  }
  return errnoOf(err);
}

// out changes only when the whole file was read. Sharing every mode, delete included, lets others
// write or replace the file during the read.
int readFile(const fs::path &file, std::string &out) {
  HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    return lastErrno();
  }
  std::string text;
  LARGE_INTEGER size{};
  // The size only reserves memory; the loop reads until it gets 0 bytes, so a file that grows or
  // reports no size is still read to its end.
  if (GetFileSizeEx(h, &size) != FALSE && size.QuadPart > 0) {
    text.reserve(static_cast<std::size_t>(size.QuadPart));
  }
  char buf[1 << 16];
  int err = 0;
  for (;;) {
    DWORD n = 0;
    if (ReadFile(h, buf, sizeof buf, &n, nullptr) == FALSE) {
      err = lastErrno();
      break;
    }
    if (n == 0) {
      break;
    }
    text.append(buf, n);
  }
  CloseHandle(h);
  if (err == 0) {
    out = std::move(text);
  }
  return err;
}

// atFlush is true on return only when the flush failed, which lets the caller tell that from a
// failed open or write. An existing file is emptied at once, and a failure can leave a partial one
// behind.
int writeFileSynced(const fs::path &file, std::string_view text, bool &atFlush) {
  atFlush = false;
  HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    const DWORD attrs = GetFileAttributesW(file.c_str());
    // Windows says "access denied" for a folder in the file's place.
    if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return EISDIR;
    }
    return errnoOf(err);
  }
  const char *p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    // WriteFile takes a 32-bit length, so large text goes in pieces of at most 1 GiB: 2.5 GiB is
    // offered as 1, 1 and 0.5.
    const DWORD chunk = left > (1U << 30) ? (1U << 30) : static_cast<DWORD>(left);
    DWORD n = 0;
    // A write that succeeds with 0 bytes is treated as an error, or the loop would never end.
    if (WriteFile(h, p, chunk, &n, nullptr) == FALSE || n == 0) {
      const DWORD err = GetLastError();
      CloseHandle(h);
      return err != 0 ? errnoOf(err) : EIO;
    }
    p += n;
    left -= n;
  }
  atFlush = true;
  if (FlushFileBuffers(h) == FALSE) {
    const int err = lastErrno();
    CloseHandle(h);
    return err;
  }
  CloseHandle(h);
  atFlush = false;
  return 0;
}

// Reports success without doing anything; the moves in replaceFile and renameNoReplace ask for
// write-through themselves.
int syncDir(const fs::path & /*dir*/) {
  return 0;
}

// Only errors accepted by transientHold are retried; another error ends the loop at once. There is
// no wait after the last attempt, and the last error is the one returned.
int replaceFile(const fs::path &from, const fs::path &to) {
  DWORD wait = kReplaceFirstWaitMs;
  DWORD err = 0;
  for (int attempt = 0; attempt < kReplaceAttempts; ++attempt) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE) {
      return 0;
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
  return errnoOf(err);
}

// An existing target gives EEXIST. Unlike replaceFile, this makes a single attempt.
int renameNoReplace(const fs::path &from, const fs::path &to) {
  // Without MOVEFILE_REPLACE_EXISTING the move refuses an existing target.
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != FALSE) {
    return 0;
  }
  return lastErrno();
}

// A folder cannot carry a byte-range lock: the lock is on a file inside it, held open for the
// process's life and never inherited; Windows drops it when the process ends, however it ends.
int lockFolderForLife(const fs::path &dir) {
  // Sharing read and write lets a second process open the file too, so the byte lock decides who
  // owns the folder, not the open.
  HANDLE h = CreateFileW((dir / L".lock").c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_HIDDEN, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    return lastErrno();
  }
  // The zeroed structure gives offset 0; with length 1 the lock covers just the first byte.
  OVERLAPPED at{};
  if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) == FALSE) {
    const DWORD err = GetLastError();
    CloseHandle(h);
    // EWOULDBLOCK sets "someone holds the lock" apart from real failures.
    return err == ERROR_LOCK_VIOLATION || err == ERROR_IO_PENDING ? EWOULDBLOCK : errnoOf(err);
  }
  // The handle is left open on purpose: closing it here would release the lock.
  return 0;
}

unsigned long processId() {
  return GetCurrentProcessId();
}

// The line is written as given, so the caller supplies the line break. Failures are silent.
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

// Where local time is three hours ahead of UTC, 12:00 UTC gives 15:00 in tm and an offset of
// 10800. The conversion uses a copy because _mkgmtime may alter its argument.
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

// The null algorithm handle is valid only together with the system-preferred flag.
bool randomBytes(unsigned char *out, std::size_t size) {
  return BCryptGenRandom(nullptr, out, static_cast<ULONG>(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
}

// Must run before bind to have effect.
void listenSocketOptions(std::uintptr_t sock) {
  // SO_REUSEADDR on Windows would let another program bind our port too; exclusive use refuses it.
  int yes = 1;
  setsockopt(static_cast<SOCKET>(sock), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char *>(&yes),
             sizeof yes);
}

// Repeats the bind and listen on a socket of its own to learn the reason for a failure. If both
// succeed this time, the general "cannot listen" text is returned.
std::string bindErrorText(int port) {
  startWinsock();
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) {
    return systemErrorText(WSAGetLastError());
  }
  listenSocketOptions(static_cast<std::uintptr_t>(s));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<u_short>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string err = "cannot listen on 127.0.0.1:" + std::to_string(port);
  if (bind(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || listen(s, 1) != 0) {
    // The error is read before closesocket can change it.
    err = systemErrorText(WSAGetLastError());
  }
  closesocket(s);
  return err;
}

// The event exists before the handler is registered. It is manual-reset and stays set, so a stop
// that arrives before waitForStop is not lost.
void blockStopSignals() {
  stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(onConsoleControl, TRUE);
}

// Without an event, because blockStopSignals was not called or could not create one, this returns
// at once.
void waitForStop() {
  if (stopEvent != nullptr) {
    WaitForSingleObject(stopEvent, INFINITE);
  }
}

} // namespace zelvar::platform
