#pragma once
// The loopback web server: the patched page, the carried file tree, the probe and,
// in browser mode, the guarded save route.

#include "embedded.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zelvar {

inline constexpr int kFirstPort = 47831;
inline constexpr int kPortCount = 8;
inline constexpr std::size_t kMaxSaveBytes = std::size_t{256} << 20;
inline constexpr const char *kSaveRoute = "/__quill/save";
inline constexpr const char *kTokenHeader = "X-Quill-Token";

struct ServerOptions {
  std::string page;                           // the patched index.html
  const FileTree *tree = nullptr;             // the page's file tree
  std::string token;                          // browser mode: the save route's secret; "" = no save route
  std::function<void(std::string_view)> save; // gets the quillSave argument, one call at a time
};

struct ListenResult {
  int port = 0;      // 0 when no port could be opened
  std::string error; // the error of the last attempt
};

// Requests are answered only for our own origin: Host 127.0.0.1:<port> or localhost:<port>.
bool hostAllowed(std::string_view host, int port);

// Equal-length compare whose time does not depend on where the texts differ.
bool sameSecret(std::string_view a, std::string_view b);

// 32 hex digits from the system's random source.
std::string randomToken();

class WebServer {
public:
  explicit WebServer(ServerOptions options);
  ~WebServer();
  WebServer(const WebServer &) = delete;
  WebServer &operator=(const WebServer &) = delete;

  // Opens the first free port of first .. first+count-1 on 127.0.0.1.
  ListenResult listen(int first = kFirstPort, int count = kPortCount);
  // Serves on a thread of its own until stop() or the end of the process.
  void start();
  void stop();

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace zelvar
