#pragma once
// What the portable core asks of the operating system. Each system implements these in
// src/platform/<system>/platform.cpp; the core includes no system header.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace zelvar::platform {

namespace fs = std::filesystem;

// The per-user configuration folder: Windows' roaming application-data folder, on Linux
// $XDG_CONFIG_HOME or ~/.config. Empty when the system does not know it.
fs::path userConfigDir();

// An environment variable as UTF-8 text, "" when unset.
std::string envVar(const char *name);

// File calls answer 0 or an errno value (the Windows implementation maps its own error
// codes onto them), so that the core reads every failure the same way on both systems.

// One folder (mode 0755); an existing folder is no error.
int makeOneDir(const fs::path &dir);

// Whole-file read.
int readFile(const fs::path &file, std::string &out);

// Writes text to a file (mode 0644, replacing it) and flushes it to disk. atFlush tells
// whether the write went through and only the flush failed.
int writeFileSynced(const fs::path &file, std::string_view text, bool &atFlush);

// Flushes a folder's entries (a rename inside it) to disk where the system needs that; on
// Windows the write-through move does it.
int syncDir(const fs::path &dir);

// Moves `from` onto `to`, replacing it. A target that another program holds open for a
// moment (an antivirus or backup scan) is tried again a few times; then the error is returned
// and `to` is left as it was.
int replaceFile(const fs::path &from, const fs::path &to);

// Moves without ever replacing an existing entry (EEXIST when taken).
int renameNoReplace(const fs::path &from, const fs::path &to);

// An exclusive lock on a folder for the rest of the process's life, not inherited by child
// processes: 0, EWOULDBLOCK while another process holds it, or the error.
int lockFolderForLife(const fs::path &dir);

// This process's id, for names no other process uses.
unsigned long processId();

// Appends one line with a single write call. Never fails towards the caller.
void appendLine(const fs::path &file, std::string_view line);

// The local broken-down time of t and its offset from UTC in seconds (east positive).
std::tm localTime(std::time_t t, long *offsetSeconds = nullptr);

// The text of one of the system's own error codes (errno on Linux, GetLastError or
// WSAGetLastError on Windows).
std::string systemErrorText(int code);

// Fills the buffer from the system's random source; false when that source failed.
bool randomBytes(unsigned char *out, std::size_t size);

// --- the window program's desktop calls (on Linux they need GTK, linked into zelvar only) ---

// The user's Downloads folder (created by the caller when missing).
fs::path downloadsDir();

// Whether a desktop (a display the user sees) is at hand for the message box.
bool haveDesktop();

// A modal message box with no owner, an OK button and the error icon; without a desktop the
// caption and text go to stderr.
void messageBox(std::string_view caption, std::string_view text);

// Hands an http(s) address to the system's browser. Any other scheme is refused. Returns the
// error text or "".
std::string openExternal(std::string_view url);

// Options for the listening socket: the port is never shared with a second program.
void listenSocketOptions(std::uintptr_t sock);

// The error text a bind of 127.0.0.1:port gives right now.
std::string bindErrorText(int port);

// zelvar-serve's end: blockStopSignals() before any thread starts, then waitForStop() returns
// at the first stop request (SIGTERM/SIGINT; on Windows Ctrl+C, Ctrl+Break or the console closing).
void blockStopSignals();
void waitForStop();

} // namespace zelvar::platform
