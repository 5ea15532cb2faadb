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

// Writes text to a file (mode 0644, replacing it) and flushes it to disk. Returns the error text or "".
std::string writeFileSynced(const fs::path &file, std::string_view text);

// Flushes a folder's entries (a rename inside it) to disk. Returns the error text or "".
std::string syncDir(const fs::path &dir);

// Moves a written file onto its target durably (see platform::replaceFile). Returns the error text or "".
std::string replaceFile(const fs::path &from, const fs::path &to);

// The text of an errno value (the portable one), thread-safe.
std::string errnoText(int err);

// A path as UTF-8 text, for the log and the page: on Windows a path is UTF-16 inside.
std::string pathText(const fs::path &p);
fs::path pathFromText(std::string_view utf8);

} // namespace zelvar
