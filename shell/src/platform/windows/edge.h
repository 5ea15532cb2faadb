#pragma once
// Microsoft Edge as the program's window: where it is and how it is started.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zelvar {

// Where msedge.exe may be, in the order they are tried: the App Paths registrations (the
// user's, then the machine's in both registry views), then Edge's usual install folders.
std::vector<std::filesystem::path> edgeCandidates();

// The first candidate that is an existing file, or empty.
std::filesystem::path findEdge(const std::vector<std::filesystem::path> &candidates);

// One argument quoted so that CommandLineToArgvW and the C runtime read it back unchanged.
std::wstring quoteArgument(std::wstring_view arg);

struct WindowPlace {
  int x = 0;
  int y = 0;
};
inline constexpr int kWindowWidth = 1440;
inline constexpr int kWindowHeight = 940;

// The top-left corner that centres the window in a work area (never off its top-left edge).
WindowPlace centredIn(int left, int top, int width, int height);

// The full command line: the page in an app window of its own at `place`, with the program's
// own browser profile in webviewDir.
std::wstring edgeCommandLine(const std::filesystem::path &edge, std::string_view url,
                             const std::filesystem::path &webviewDir, WindowPlace place);

} // namespace zelvar
