#include "paths.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zelvar {

namespace {

std::string env(const char *name) {
  const char *v = std::getenv(name);
  return v != nullptr ? std::string(v) : std::string();
}

// Linux stands in for the roaming application-data folder with the XDG configuration folder.
fs::path userConfigDir() {
  std::string xdg = env("XDG_CONFIG_HOME");
  if (!xdg.empty()) {
    return xdg;
  }
  std::string home = env("HOME");
  if (!home.empty()) {
    return fs::path(home) / ".config";
  }
  return {};
}

} // namespace

fs::path dataRoot() {
  fs::path base = userConfigDir();
  if (base.empty()) {
    base = env("APPDATA");
  }
  return base.empty() ? fs::path("Zelvar") : base / "Zelvar";
}

DataPaths dataPaths(const fs::path &root) {
  DataPaths p;
  p.root = root;
  p.data = root / "data";
  p.backups = root / "backups";
  p.logs = root / "logs";
  p.webview = root / "webview";
  p.stateFile = p.data / "state.json";
  return p;
}

std::string errnoText(int err) {
  char buf[256];
  // GNU strerror_r may return a static text instead of filling buf.
  const char *text = strerror_r(err, buf, sizeof buf);
  return text;
}

std::string makeDir(const fs::path &dir, bool parents) {
  if (parents && dir.has_parent_path() && dir.parent_path() != dir) {
    std::error_code ec;
    if (!fs::is_directory(dir.parent_path(), ec)) {
      makeDir(dir.parent_path(), true);
    }
  }
  if (::mkdir(dir.c_str(), 0755) == 0) {
    return {};
  }
  int err = errno;
  struct stat st {};
  if (err == EEXIST && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    return {};
  }
  return errnoText(err);
}

int readFileErrno(const fs::path &file, std::string &out) {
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

bool readFile(const fs::path &file, std::string &out) {
  return readFileErrno(file, out) == 0;
}

WriteFailure writeFileDurably(const fs::path &file, std::string_view text) {
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    return {"write", errno};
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
      return {"write", err};
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    return {"flush", err};
  }
  if (::close(fd) != 0) {
    return {"flush", errno};
  }
  return {};
}

std::string writeFileSynced(const fs::path &file, std::string_view text) {
  const WriteFailure failed = writeFileDurably(file, text);
  return failed.stage.empty() ? std::string() : errnoText(failed.err);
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

std::string syncDir(const fs::path &dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return errnoText(errno);
  }
  std::string err;
  if (::fsync(fd) != 0) {
    err = errnoText(errno);
  }
  ::close(fd);
  return err;
}

} // namespace zelvar
