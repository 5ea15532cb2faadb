#pragma once
// Where the host keeps its files, and small file-system helpers.

#include <filesystem>
#include <string>
#include <string_view>

namespace zelvar {

namespace fs = std::filesystem;

// The per-user configuration folder + "Zelvar"; relative "Zelvar" when nothing is known.
fs::path dataRoot();

struct DataPaths {
  fs::path root;
  fs::path data;
  fs::path backups;
  fs::path logs;
  fs::path webview;
  fs::path stateFile;
};
DataPaths dataPaths(const fs::path &root);

// mkdir with mode 0755; with parents also every missing parent. Returns the error text or "".
std::string makeDir(const fs::path &dir, bool parents);

// Whole-file read; false when the file cannot be opened or read.
bool readFile(const fs::path &file, std::string &out);
// The same, answering 0 or the errno of the failed open or read.
int readFileErrno(const fs::path &file, std::string &out);

// Where a durable write failed: "" (it did not), "write" (open or write) or "flush".
struct WriteFailure {
  std::string stage;
  int err = 0;
};
WriteFailure writeFileDurably(const fs::path &file, std::string_view text);

// Writes text to a file (mode 0644, replacing it) and flushes it to disk. Returns the error text or "".
std::string writeFileSynced(const fs::path &file, std::string_view text);

// Flushes a folder's entries (a rename inside it) to disk where the system needs that.
// Returns the error text or "".
std::string syncDir(const fs::path &dir);

// Renames without ever replacing an existing entry; 0 or the errno (EEXIST when taken).
int renameNoReplace(const fs::path &from, const fs::path &to);

// Takes an exclusive lock on a folder for the rest of the process's life (the descriptor is
// never closed and not inherited by child processes). 0, EWOULDBLOCK when another process
// holds it, or the errno of the failure.
int lockFolderForLife(const fs::path &dir);

// Moves a written file onto its target (see platform::replaceFile); 0 or the errno.
int replaceFile(const fs::path &from, const fs::path &to);

// Removes a file if it is there; failures are ignored.
void removeFile(const fs::path &file);

// What is at a path (following links): 0 with its type, ENOENT when nothing is there
// (a missing folder on the way included), or the errno of the failed query.
int statusErrno(const fs::path &path, fs::file_type &type);

// The text of an errno value, thread-safe.
std::string errnoText(int err);

// A path as UTF-8 text, for the log and the page: on Windows a path is UTF-16 inside.
std::string pathText(const fs::path &p);
fs::path pathFromText(std::string_view utf8);

} // namespace zelvar
