#include "server.h"

#include "content_type.h"
#include "paths.h"

#include "platform.h"

#include <array>
#include <chrono>
#include <httplib.h>
#include <mutex>
#include <random>
#include <thread>

namespace zelvar {

namespace {

using Handler = httplib::Server::Handler;

std::string lower(std::string_view s) {
  std::string out(s);
  for (char &c : out) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

Handler noStore(Handler next) {
  return [next = std::move(next)](const httplib::Request &req, httplib::Response &res) {
    res.set_header("Cache-Control", "no-store");
    next(req, res);
  };
}

// The `/` tree: the patched page, else the file of that path, else 404.
Handler serveIndex(const std::string &page, const FileTree &tree) {
  return [&page, &tree](const httplib::Request &req, httplib::Response &res) {
    if (req.path == "/" || req.path == "/index.html") {
      res.set_content(page, "text/html; charset=utf-8");
      return;
    }
    const auto file = tree.find(std::string_view(req.path).substr(1));
    if (file == tree.end()) {
      res.status = 404;
      return;
    }
    res.set_content(file->second.data(), file->second.size(), std::string(contentType(file->first)));
  };
}

void serveProbe(const httplib::Request & /*req*/, httplib::Response &res) {
  res.set_content("quill-local", "text/plain; charset=utf-8");
}

} // namespace

bool hostAllowed(std::string_view host, int port) {
  const std::string suffix = ":" + std::to_string(port);
  const std::string h = lower(host);
  return h == "127.0.0.1" + suffix || h == "localhost" + suffix;
}

bool sameSecret(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return diff == 0;
}

std::string randomToken() {
  std::array<unsigned char, 16> bytes{};
  if (!platform::randomBytes(bytes.data(), bytes.size())) {
    std::random_device rd;
    for (auto &b : bytes) {
      b = static_cast<unsigned char>(rd());
    }
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

struct WebServer::Impl {
  ServerOptions options;
  httplib::Server http;
  std::thread thread;
  std::mutex saveMutex;
  int port = 0;
};

WebServer::WebServer(ServerOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
  Impl &s = *impl_;
  // httplib's default would let a second start share our port.
  s.http.set_socket_options([](socket_t sock) { platform::listenSocketOptions(static_cast<std::uintptr_t>(sock)); });
  s.http.set_payload_max_length(kMaxSaveBytes);
  s.http.set_pre_routing_handler([&s](const httplib::Request &req, httplib::Response &res) {
    if (hostAllowed(req.get_header_value("Host"), s.port)) {
      // Debian's httplib compresses text answers for clients that accept it; on loopback that
      // only costs time (brotli over a page carrying a 20 MB document takes tens of seconds).
      // The request object is httplib's own non-const local, so dropping the header is sound.
      const_cast<httplib::Request &>(req).headers.erase("Accept-Encoding");
      return httplib::Server::HandlerResponse::Unhandled;
    }
    res.status = 403;
    return httplib::Server::HandlerResponse::Handled;
  });
  s.http.Get("/__quill", serveProbe);
  s.http.Get(".*", noStore(serveIndex(s.options.page, *s.options.tree)));
  if (!s.options.token.empty()) {
    s.http.Post(kSaveRoute, [&s](const httplib::Request &req, httplib::Response &res) {
      if (!sameSecret(req.get_header_value(kTokenHeader), s.options.token)) {
        res.status = 403;
        return;
      }
      {
        std::lock_guard<std::mutex> lock(s.saveMutex);
        if (s.options.save) {
          s.options.save(req.body);
        }
      }
      res.set_header("Cache-Control", "no-store");
      res.set_content("ok", "text/plain; charset=utf-8");
    });
  }
}

WebServer::~WebServer() {
  stop();
}

ListenResult WebServer::listen(int first, int count) {
  ListenResult result;
  for (int port = first; port < first + count; ++port) {
    if (impl_->http.bind_to_port("127.0.0.1", port)) {
      impl_->port = port;
      result.port = port;
      result.error.clear();
      return result;
    }
    result.error = platform::bindErrorText(port);
  }
  return result;
}

void WebServer::start() {
  impl_->thread = std::thread([this] { impl_->http.listen_after_bind(); });
  // httplib's stop() does nothing before its loop has begun: a stop right after the start
  // would leave the loop running and the join waiting for ever.
  for (int i = 0; i < 2000 && !impl_->http.is_running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void WebServer::stop() {
  if (impl_->thread.joinable()) {
    impl_->http.stop();
    impl_->thread.join();
  }
}

} // namespace zelvar
