// The core's system calls on Linux (POSIX); the window program's desktop calls are in desktop.cpp.

#include "platform.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zelvar::platform {

namespace {

sigset_t stopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

} // namespace

std::string envVar(const char *name) {
  const char *v = std::getenv(name);
  return v != nullptr ? std::string(v) : std::string();
}

// Linux stands in for the roaming application-data folder with the XDG configuration folder.
fs::path userConfigDir() {
  std::string xdg = envVar("XDG_CONFIG_HOME");
  if (!xdg.empty()) {
    return xdg;
  }
  std::string home = envVar("HOME");
  if (!home.empty()) {
    return fs::path(home) / ".config";
  }
  return {};
}

std::string systemErrorText(int code) {
  char buf[256];
  // GNU strerror_r may return a static text instead of filling buf.
  const char *text = strerror_r(code, buf, sizeof buf);
  return text;
}

int makeOneDir(const fs::path &dir) {
  if (::mkdir(dir.c_str(), 0755) == 0) {
    return 0;
  }
  int err = errno;
  struct stat st {};
  if (err == EEXIST && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    return 0;
  }
  return err;
}

int readFile(const fs::path &file, std::string &out) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return errno;
  }
  std::string text;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    text.reserve(static_cast<std::size_t>(st.st_size));
  }
  char buf[1 << 16];
  int err = 0;
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      err = errno;
      break;
    }
    if (n == 0) {
      break;
    }
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (err == 0) {
    out = std::move(text);
  }
  return err;
}

int writeFileSynced(const fs::path &file, std::string_view text, bool &atFlush) {
  atFlush = false;
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    return errno;
  }
  const char *p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      const int err = n < 0 ? errno : EIO;
      ::close(fd);
      return err;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  atFlush = true;
  if (::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    return err;
  }
  if (::close(fd) != 0) {
    return errno;
  }
  atFlush = false;
  return 0;
}

int syncDir(const fs::path &dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return errno;
  }
  int err = 0;
  if (::fsync(fd) != 0) {
    err = errno;
  }
  ::close(fd);
  return err;
}

// A rename does not wait for readers on Linux: nothing to retry.
int replaceFile(const fs::path &from, const fs::path &to) {
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int renameNoReplace(const fs::path &from, const fs::path &to) {
#ifdef SYS_renameat2
  constexpr unsigned kNoReplace = 1; // RENAME_NOREPLACE
  if (::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), kNoReplace) == 0) {
    return 0;
  }
  if (errno != ENOSYS && errno != EINVAL) {
    return errno;
  }
#endif
  // File systems without the flag: look first (only this host writes here, under its lock).
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) {
    return EEXIST;
  }
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int lockFolderForLife(const fs::path &dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return errno;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    return err == EAGAIN ? EWOULDBLOCK : err;
  }
  return 0; // fd stays open: the lock lasts until the process ends, however it ends
}

unsigned long processId() {
  return static_cast<unsigned long>(::getpid());
}

void appendLine(const fs::path &file, std::string_view line) {
  int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    return;
  }
  // One write call: concurrent writers append whole lines.
  ssize_t ignored = ::write(fd, line.data(), line.size());
  (void)ignored;
  ::close(fd);
}

std::tm localTime(std::time_t t, long *offsetSeconds) {
  std::tm tm{};
  ::localtime_r(&t, &tm);
  if (offsetSeconds != nullptr) {
    *offsetSeconds = tm.tm_gmtoff;
  }
  return tm;
}

bool randomBytes(unsigned char *out, std::size_t size) {
  int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  const bool filled = ::read(fd, out, size) == static_cast<ssize_t>(size);
  ::close(fd);
  return filled;
}

void listenSocketOptions(std::uintptr_t sock) {
  // Not SO_REUSEPORT (httplib's default), which would let a second start share our port.
  int yes = 1;
  ::setsockopt(static_cast<int>(sock), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

std::string bindErrorText(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return systemErrorText(errno);
  }
  listenSocketOptions(static_cast<std::uintptr_t>(fd));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string err = "cannot listen on 127.0.0.1:" + std::to_string(port);
  if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(fd, 1) != 0) {
    err = systemErrorText(errno);
  }
  ::close(fd);
  return err;
}

void blockStopSignals() {
  // Before any thread exists, so that only waitForStop sees them.
  const sigset_t set = stopSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
}

void waitForStop() {
  const sigset_t set = stopSignals();
  int signal = 0;
  sigwait(&set, &signal);
}

} // namespace zelvar::platform
