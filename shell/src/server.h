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
inline constexpr std::size_t kMaxDeviceBytes = std::size_t{8} << 20;
inline constexpr const char *kSaveRoute = "/__quill/save";
inline constexpr const char *kDeviceRoute = "/__quill/device";
inline constexpr const char *kStateRoute = "/__quill/state";
inline constexpr const char *kBootRoute = "/__quill/boot";
inline constexpr const char *kSnapshotRoute = "/__quill/snapshot";
inline constexpr const char *kTokenHeader = "X-Quill-Token";
// Connections served at once; more wait for a free one.
inline constexpr std::size_t kMaxConnections = 256;

// A route's verdict on a body: ok, or the word the page shows the failure by.
struct Accepted {
  bool ok = true;
  std::string fault;
};
using Text = std::shared_ptr<const std::string>;

struct ServerOptions {
  std::string page;               // the patched index.html
  const FileTree *tree = nullptr; // the page's file tree
  std::string token;              // the page's secret for every /__quill/ route but the probe
  // Browser mode: POST /__quill/save gets the quillSave argument (null: no such route).
  std::function<Accepted(std::string_view)> save;
  std::function<Accepted(std::string_view)> saveDevice; // POST /__quill/device
  std::function<Text()> state;                          // GET /__quill/state: the newest document
  std::function<Text()> boot;                           // GET /__quill/boot: JSON for the bootstrap
  std::function<Text()> snapshot;                       // GET /__quill/snapshot: newest good snapshot
  std::function<void(std::string_view)> log;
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
