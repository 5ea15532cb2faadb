/*
 * Passes file-system work to the platform layer and shapes the results: some functions hand on the
 * errno as a number, others turn it into text, where an empty string means success. dataRoot
 * chooses the base folder, and dataPaths derives the layout below it without touching the disk.
 */
#include "paths.h"

#include "platform.h"

#include <system_error>

namespace zelvar {

fs::path dataRoot() {
  fs::path base = platform::userConfigDir();
  if (base.empty()) {
    base = pathFromText(platform::envVar("APPDATA"));
  }
  // Without a base the path is relative, so it depends on the working directory.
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
  // The generic category fits because the platform layer reports errno values on both systems.
  return std::generic_category().message(err);
}

std::string makeDir(const fs::path &dir, bool parents) {
  // A root is its own parent, so the last test ends the recursion there. With only a present,
  // a/b/c first makes a/b, then a/b/c.
  if (parents && dir.has_parent_path() && dir.parent_path() != dir) {
    std::error_code ec;
    if (!fs::is_directory(dir.parent_path(), ec)) {
      // The result is dropped because a missing parent makes the call for dir itself fail, and
      // that error is returned.
      makeDir(dir.parent_path(), true);
    }
  }
  const int err = platform::makeOneDir(dir);
  return err == 0 ? std::string() : errnoText(err);
}

int readFileErrno(const fs::path &file, std::string &out) {
  return platform::readFile(file, out);
}

bool readFile(const fs::path &file, std::string &out) {
  return readFileErrno(file, out) == 0;
}

WriteFailure writeFileDurably(const fs::path &file, std::string_view text) {
  bool atFlush = false;
  const int err = platform::writeFileSynced(file, text, atFlush);
  if (err == 0) {
    return {};
  }
  // atFlush stays false when the open or a write failed, which gives the "write" stage.
  return {atFlush ? "flush" : "write", err};
}

std::string writeFileSynced(const fs::path &file, std::string_view text) {
  const WriteFailure failed = writeFileDurably(file, text);
  return failed.stage.empty() ? std::string() : errnoText(failed.err);
}

int renameNoReplace(const fs::path &from, const fs::path &to) {
  return platform::renameNoReplace(from, to);
}

int replaceFile(const fs::path &from, const fs::path &to) {
  return platform::replaceFile(from, to);
}

void removeFile(const fs::path &file) {
  // Passing an error_code selects the overload that reports failure there instead of throwing.
  std::error_code ec;
  fs::remove(file, ec);
}

int lockFolderForLife(const fs::path &dir) {
  return platform::lockFolderForLife(dir);
}

std::string syncDir(const fs::path &dir) {
  const int err = platform::syncDir(dir);
  return err == 0 ? std::string() : errnoText(err);
}

int statusErrno(const fs::path &path, fs::file_type &type) {
  std::error_code ec;
  type = fs::status(path, ec).type();
  // Tested before ec, since a missing path may set ec as well.
  if (type == fs::file_type::not_found) {
    return ENOENT;
  }
  // Maps a system-specific code to its portable condition, so that the value can be compared with
  // errno constants.
  return ec ? ec.default_error_condition().value() : 0;
}

std::string pathText(const fs::path &p) {
  const auto u8 = p.u8string();
  return {reinterpret_cast<const char *>(u8.data()), u8.size()};
}

fs::path pathFromText(std::string_view utf8) {
  // The u8string makes the path read the bytes as UTF-8 rather than in the system's narrow
  // encoding.
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

} // namespace zelvar
