/*
 * Serves the page and a few JSON routes over loopback HTTP, and turns away unwanted requests
 * before their bodies are read. The constructor wires the path: a pre-routing handler checks Host,
 * then for paths under /__quill/ also Origin, token and declared size, and what passes reaches the
 * route handlers, which call the functions in ServerOptions. POST bodies go through bodyRoute,
 * which counts bytes and turns the callback's verdict into a status. Handlers run on
 * ConnectionPool threads and share one Impl. listen() must come before start(), since the Host and
 * Origin checks compare against the port it stores.
 */
#include "server.h"

#include "content_type.h"
#include "paths.h"

#include "platform.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <httplib.h>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace zelvar {

namespace {

using Handler = httplib::Server::Handler;

// Folds only ASCII A to Z, so the result does not depend on the locale; other bytes pass
// unchanged.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char &c : out) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

// Sets the header before the wrapped handler runs, so a 404 from it carries no-store as well.
Handler noStore(Handler next) {
  return [next = std::move(next)](const httplib::Request &req, httplib::Response &res) {
    res.set_header("Cache-Control", "no-store");
    next(req, res);
  };
}

// The `/` tree: the patched page, else the file of that path, else 404.
Handler serveIndex(const std::string &page, const FileTree &tree) {
  // Page and tree are captured by reference and not copied, so both must outlive the server. The
  // page lives in Impl; the tree belongs to the caller.
  return [&page, &tree](const httplib::Request &req, httplib::Response &res) {
    if (req.path == "/" || req.path == "/index.html") {
      res.set_content(page, "text/html; charset=utf-8");
      return;
    }
    // Tree keys have no leading slash: a request for /js/app.js looks up js/app.js.
    const auto file = tree.find(std::string_view(req.path).substr(1));
    if (file == tree.end()) {
      res.status = 404;
      return;
    }
    res.set_content(file->second.data(), file->second.size(), std::string(contentType(file->first)));
  };
}

// Answers GET /__quill with a fixed word. That path has no trailing slash, so isOwnRoute() does
// not match it and no token is asked for, though the Host check still applies.
void serveProbe(const httplib::Request & /*req*/, httplib::Response &res) {
  res.set_content("quill-local", "text/plain; charset=utf-8");
}

// Each connection gets a thread of its own, made when needed and kept for the next one, up to
// kMaxConnections: slow or idle clients then wait on their own connection, never in front of
// the page's requests. Beyond the limit connections wait for a free thread.
class ConnectionPool : public httplib::TaskQueue {
public:
  explicit ConnectionPool(std::size_t max) : max_(max) {}
  ~ConnectionPool() override { shutdown(); }
  ConnectionPool(const ConnectionPool &) = delete;
  ConnectionPool &operator=(const ConnectionPool &) = delete;

  void enqueue(std::function<void()> fn) override {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(fn));
    if (idle_ == 0 && threads_.size() < max_) {
      threads_.emplace_back([this] { work(); });
    }
    ready_.notify_one();
  }

  // The flag is set under the mutex so that a worker about to sleep cannot miss it. Workers first
  // empty the queue and then end. threads_ is walked without the mutex, because the workers need
  // it to finish, so no enqueue may run at the same time. A second call, such as the destructor's,
  // finds no threads left and does nothing.
  void shutdown() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread &t : threads_) {
      if (t.joinable()) {
        t.join();
      }
    }
    threads_.clear();
  }

private:
  void work() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        ++idle_;
        ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        --idle_;
        // Waking with an empty queue can only mean stopping_. While jobs remain the worker goes
        // on, so work queued before shutdown is still done.
        if (jobs_.empty()) {
          return;
        }
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      // Runs with the mutex released; holding it here would let only one connection be served at a
      // time.
      job();
    }
  }

  std::size_t max_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  // Workers now inside the wait in work(); guarded by mutex_, like the queue and stopping_.
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

} // namespace

bool hostAllowed(std::string_view host, int port) {
  const std::string suffix = ":" + std::to_string(port);
  const std::string h = lower(host);
  return h == "127.0.0.1" + suffix || h == "localhost" + suffix;
}

// Differences are gathered with OR over the whole length instead of returning at the first one.
// Only unequal lengths end early, so the time can tell the length but not the matching prefix.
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
  // When the platform source fails, std::random_device fills all 16 bytes again, so a partly
  // filled array is not used.
  if (!platform::randomBytes(bytes.data(), bytes.size())) {
    std::random_device rd;
    for (auto &b : bytes) {
      b = static_cast<unsigned char>(rd());
    }
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    // High half first, so the byte 0xAF becomes "af" and 16 bytes give 32 digits.
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

struct WebServer::Impl {
  ServerOptions options;
  httplib::Server http;
  std::thread thread;
  // Stored by listen() before start() makes the serving thread, then only read by the handlers.
  int port = 0;
  std::mutex refusalMutex;
  std::string lastRefusal; // the refusal streak already logged

  // Logs only when the kind changes: host, host, token gives two lines. The connection is closed
  // because the body may still be unread, and on a kept-alive connection its bytes would be taken
  // for the next request.
  void refuse(httplib::Response &res, int status, const std::string &kind) {
    res.status = status;
    res.set_header("Connection", "close");
    std::lock_guard<std::mutex> lock(refusalMutex);
    if (lastRefusal != kind && options.log) {
      options.log("SAVE-REFUSED " + kind);
    }
    lastRefusal = kind;
  }
  // Ends the refusal streak after a body was taken, so the next refusal is logged even if its kind
  // is the same as before.
  void accepted() {
    std::lock_guard<std::mutex> lock(refusalMutex);
    lastRefusal.clear();
  }
  // A request without an Origin header passes, since browsers leave it out of many same-origin
  // GETs; the token check still follows. A header that is present must name this server exactly,
  // scheme and port included.
  bool originAllowed(const httplib::Request &req) const {
    if (!req.has_header("Origin")) {
      return true;
    }
    const std::string origin = lower(req.get_header_value("Origin"));
    const std::string suffix = ":" + std::to_string(port);
    return origin == "http://127.0.0.1" + suffix || origin == "http://localhost" + suffix;
  }
};

namespace {

bool isOwnRoute(const std::string &path) {
  return path.rfind("/__quill/", 0) == 0;
}

// Answers a shared text without copying it into the response.
void serveText(httplib::Response &res, const Text &text, const char *type) {
  res.set_header("Cache-Control", "no-store");
  res.set_header("X-Content-Type-Options", "nosniff");
  // A null pointer and an empty string both mean there is nothing to send, and the page gets 204
  // instead of a body that is not JSON.
  if (!text || text->empty()) {
    res.status = 204;
    return;
  }
  // The lambda holds its own shared_ptr, so the text stays alive until the transfer ends even if a
  // save puts a newer one in its place meanwhile.
  res.set_content_provider(text->size(), type, [text](std::size_t offset, std::size_t length, httplib::DataSink &sink) {
    sink.write(text->data() + offset, length);
    return true;
  });
}

// A POST route that reads its body itself, counting every transfer encoding against the cap.
httplib::Server::HandlerWithContentReader bodyRoute(std::size_t cap, std::function<Accepted(std::string_view)> take) {
  return [cap, take = std::move(take)](const httplib::Request & /*req*/, httplib::Response &res,
                                       const httplib::ContentReader &reader) {
    std::string body;
    bool tooBig = false;
    const bool read = reader([&](const char *data, std::size_t length) {
      // The check comes before the append, so the buffer never grows past the cap; a body of
      // exactly cap bytes is accepted.
      if (body.size() + length > cap) {
        tooBig = true;
        return false;
      }
      body.append(data, length);
      return true;
    });
    res.set_header("Cache-Control", "no-store");
    // Stopping the reader also makes read false, so this test must come first or an oversized body
    // would be answered with 400 instead of 413.
    if (tooBig) {
      res.status = 413;
      res.set_header("Connection", "close");
      return;
    }
    if (!read) {
      res.status = 400;
      return;
    }
    // The callback gets a view into the local body and must copy whatever it keeps.
    const Accepted verdict = take(body);
    if (verdict.ok) {
      res.set_content("ok", "text/plain; charset=utf-8");
      return;
    }
    // 422 says the text itself was refused; other faults, such as "no-space" or "damaged", are the
    // host's and give 500.
    const bool refusedText = verdict.fault == "not-json" || verdict.fault == "not-object";
    res.status = refusedText ? 422 : 500;
    res.set_content("error " + verdict.fault, "text/plain; charset=utf-8");
  };
}

} // namespace

WebServer::WebServer(ServerOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
  // The handlers capture this reference. Impl sits on the heap behind a unique_ptr, so its address
  // stays the same for the server's whole life.
  Impl &s = *impl_;
  // httplib's default would let a second start share our port.
  s.http.set_socket_options([](socket_t sock) { platform::listenSocketOptions(static_cast<std::uintptr_t>(sock)); });
  // Slow or idle clients each hold a connection, not the server: many at once, short waits.
  s.http.new_task_queue = [] { return new ConnectionPool(kMaxConnections); };
  s.http.set_keep_alive_timeout(2);
  s.http.set_read_timeout(5, 0);
  s.http.set_write_timeout(10, 0);
  // This is the larger of the two body caps; the smaller device cap is applied per route below and
  // in bodyRoute.
  s.http.set_payload_max_length(kMaxSaveBytes);
  // Runs once the headers are in and before any body is read.
  s.http.set_pre_routing_handler([&s](const httplib::Request &req, httplib::Response &res) {
    // True for each method other than GET and HEAD, so PUT, DELETE and OPTIONS are held to the
    // same rules as POST.
    const bool post = req.method != "GET" && req.method != "HEAD";
    if (!hostAllowed(req.get_header_value("Host"), s.port)) {
      if (post) {
        s.refuse(res, 403, "host");
      } else {
        res.status = 403;
      }
      return httplib::Server::HandlerResponse::Handled;
    }
    if (isOwnRoute(req.path)) {
      if (!s.originAllowed(req)) {
        s.refuse(res, 403, "origin");
        return httplib::Server::HandlerResponse::Handled;
      }
      // An empty configured token refuses all of these routes; without that test a request lacking
      // the header would match it.
      if (s.options.token.empty() || !sameSecret(req.get_header_value(kTokenHeader), s.options.token)) {
        s.refuse(res, 403, "token");
        return httplib::Server::HandlerResponse::Handled;
      }
      const std::size_t cap = req.path == kDeviceRoute ? kMaxDeviceBytes : kMaxSaveBytes;
      // Refuses by the declared length before any of the body is read. A chunked body declares
      // none and is caught by the count in bodyRoute.
      if (post && req.has_header("Content-Length") &&
          std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10) > cap) {
        s.refuse(res, 413, "size");
        return httplib::Server::HandlerResponse::Handled;
      }
    } else if (post) {
      res.status = 405;
      res.set_header("Connection", "close");
      return httplib::Server::HandlerResponse::Handled;
    }
    // Debian's httplib compresses text answers for clients that accept it; on loopback that
    // only costs time (brotli over a page carrying a 20 MB document takes tens of seconds).
    // The request object is httplib's own non-const local, so dropping the header is sound.
    const_cast<httplib::Request &>(req).headers.erase("Accept-Encoding");
    return httplib::Server::HandlerResponse::Unhandled;
  });
  s.http.Get("/__quill", serveProbe);
  // A route exists only when its callback is set; otherwise a GET falls through to the file tree
  // and normally ends in 404. Callbacks run on pool threads, possibly several at once, so they
  // must do their own locking.
  if (s.options.state) {
    s.http.Get(kStateRoute, [&s](const httplib::Request &, httplib::Response &res) {
      serveText(res, s.options.state(), "application/json; charset=utf-8");
    });
  }
  if (s.options.boot) {
    s.http.Get(kBootRoute, [&s](const httplib::Request &, httplib::Response &res) {
      serveText(res, s.options.boot(), "application/json; charset=utf-8");
    });
  }
  if (s.options.snapshot) {
    s.http.Get(kSnapshotRoute, [&s](const httplib::Request &, httplib::Response &res) {
      serveText(res, s.options.snapshot(), "application/json; charset=utf-8");
    });
  }
  // httplib tries GET patterns in the order they were added, so this catch-all must stay after the
  // routes above or it would hide them. options.tree must not be null here.
  s.http.Get(".*", noStore(serveIndex(s.options.page, *s.options.tree)));
  // Wraps a save callback so that a good verdict also resets the refusal log.
  const auto counted = [&s](std::function<Accepted(std::string_view)> take) {
    return [&s, take = std::move(take)](std::string_view body) {
      Accepted verdict = take(body);
      if (verdict.ok) {
        s.accepted();
      }
      return verdict;
    };
  };
  if (s.options.save) {
    s.http.Post(kSaveRoute, bodyRoute(kMaxSaveBytes, counted(s.options.save)));
  }
  if (s.options.saveDevice) {
    s.http.Post(kDeviceRoute, bodyRoute(kMaxDeviceBytes, counted(s.options.saveDevice)));
  }
}

// A std::thread destroyed while joinable ends the process, so the loop is stopped and joined
// before Impl goes.
WebServer::~WebServer() {
  stop();
}

// With the defaults it tries 47831 to 47838. The error of a failed attempt is cleared once a later
// port opens, so a non-zero port comes with an empty error.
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
  // A server that was never started, or is already stopped, has no joinable thread and is left
  // alone.
  if (impl_->thread.joinable()) {
    impl_->http.stop();
    impl_->thread.join();
  }
}

} // namespace zelvar
