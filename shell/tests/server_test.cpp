#include "host.h"
#include "server.h"
#include "temp_dir.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <regex>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zelvar {
namespace {

using test::readText;
using test::TempDir;
using test::writeText;

// A listening socket on 127.0.0.1:port, or -1 when the port is taken.
int holdPort(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

struct HeldPorts {
  std::vector<int> fds;
  ~HeldPorts() {
    for (int fd : fds) {
      ::close(fd);
    }
  }
  void hold(int port) {
    if (int fd = holdPort(port); fd >= 0) {
      fds.push_back(fd);
    }
  }
};

// Other programs on this machine may hold ports of the range too.
int firstFreePort(int from) {
  for (int port = from; port < kFirstPort + kPortCount; ++port) {
    if (int fd = holdPort(port); fd >= 0) {
      ::close(fd);
      return port;
    }
  }
  return 0;
}

// The real zelvar-serve on a temporary home.
class Serve {
public:
  explicit Serve(const fs::path &home) : root_(home / "cfg" / "Zelvar") {
    int out[2];
    EXPECT_EQ(::pipe(out), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::setenv("HOME", home.c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", (home / "cfg").c_str(), 1);
      ::setenv("TZ", "Africa/Cairo", 1);
      ::unsetenv("APPDATA");
      ::execl(ZELVAR_SERVE_BIN, ZELVAR_SERVE_BIN, static_cast<char *>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    out_ = out[0];
  }
  ~Serve() {
    stop();
    ::close(out_);
  }
  Serve(const Serve &) = delete;
  Serve &operator=(const Serve &) = delete;

  // The first stdout line, "" when the program ended or 10 s passed.
  std::string addressLine() {
    std::string text;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, 100) > 0) {
        char buf[256];
        const ssize_t n = ::read(out_, buf, sizeof buf);
        if (n <= 0) {
          break;
        }
        text.append(buf, static_cast<std::size_t>(n));
      }
    }
    const auto nl = text.find('\n');
    return nl == std::string::npos ? "" : text.substr(0, nl);
  }
  // Exit code after SIGTERM (or of a program that already ended).
  int stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
      pid_ = 0;
      code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return code_;
  }
  int waitExit() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
    code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return code_;
  }
  const fs::path &root() const { return root_; }
  std::string log() const { return readText(root_ / "logs" / "app.log"); }

private:
  fs::path root_;
  pid_t pid_ = 0;
  int out_ = -1;
  int code_ = -1;
};

std::string withoutTimes(const std::string &log) {
  return std::regex_replace(log, std::regex(R"(^\S+ )", std::regex::multiline), "");
}

TEST(ServeProgram, TakesTheNextPortWhenTheFirstIsTaken) {
  TempDir home;
  HeldPorts held;
  held.hold(kFirstPort);
  const int expected = firstFreePort(kFirstPort + 1);
  ASSERT_NE(expected, 0);
  Serve serve(home.path());
  const std::string url = "http://127.0.0.1:" + std::to_string(expected) + "/";
  EXPECT_EQ(serve.addressLine(), url);
  EXPECT_EQ(withoutTimes(serve.log()), "START v99.0.4-lite data=" + serve.root().string() + " url=" + url + "\n");
  EXPECT_EQ(serve.stop(), 0);
}

TEST(ServeProgram, SecondStartServesOnAnotherPort) {
  TempDir first;
  TempDir second;
  Serve a(first.path());
  const std::string urlA = a.addressLine();
  ASSERT_FALSE(urlA.empty()) << a.log();
  Serve b(second.path());
  const std::string urlB = b.addressLine();
  ASSERT_FALSE(urlB.empty()) << b.log();
  EXPECT_NE(urlA, urlB);
}

TEST(ServeProgram, EndsWithListenErrWhenEveryPortIsTaken) {
  TempDir home;
  HeldPorts held;
  for (int port = kFirstPort; port < kFirstPort + kPortCount; ++port) {
    held.hold(port);
  }
  Serve serve(home.path());
  EXPECT_EQ(serve.addressLine(), "");
  EXPECT_EQ(serve.waitExit(), 1);
  EXPECT_EQ(withoutTimes(serve.log()), "LISTEN-ERR Address already in use\n");
}

TEST(ServeProgram, SecondStartOnTheSameDataRootRefusesAndEnds) {
  TempDir home;
  Serve first(home.path());
  ASSERT_FALSE(first.addressLine().empty()) << first.log();
  Serve second(home.path());
  EXPECT_EQ(second.addressLine(), "");
  EXPECT_EQ(second.waitExit(), 3);
  EXPECT_EQ(withoutTimes(first.log()).substr(withoutTimes(first.log()).find('\n') + 1), "ALREADY-RUNNING\n");
  EXPECT_EQ(first.stop(), 0);
}

// The page is small and carries only the token; the document, the verdicts and the refusals
// travel over the token-guarded routes.
TEST(ServeProgram, RoutesCarryTheNewestDocumentAndSavesAnswerTheTruth) {
  TempDir home;
  const fs::path root = home.path() / "cfg" / "Zelvar";
  writeText(root / ".zero-start-99.0.4", "20260101-000000");
  writeText(root / "data" / "state.json", R"({"note":"</script>"})");
  Serve serve(home.path());
  const std::string url = serve.addressLine();
  ASSERT_FALSE(url.empty()) << serve.log();
  const int port = std::stoi(url.substr(17));
  httplib::Client client("127.0.0.1", port);

  const auto page = client.Get("/");
  ASSERT_TRUE(page);
  EXPECT_NE(page->body.find("<head>\n<script id=\"qv-desk-init\">(function(){var token=\""), std::string::npos);
  EXPECT_EQ(page->body.find("note"), std::string::npos);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(page->body, m, std::regex(R"re(token="([0-9a-f]{32})")re")));
  const std::string token = m[1];
  const httplib::Headers withToken{{kTokenHeader, token}};
  const auto state = [&] { return client.Get(kStateRoute, withToken)->body; };
  EXPECT_EQ(state(), R"({"note":"</script>"})");
  EXPECT_EQ(client.Get(kStateRoute)->status, 403);

  struct Case {
    std::string token;
    std::string origin;
    std::string body;
    int status;
    std::string answer;
    std::string state; // state.json afterwards, and what the state route answers
  };
  const std::string own = "http://127.0.0.1:" + std::to_string(port);
  const Case cases[] = {
      {"", "", R"({"v":1})", 403, "", R"({"note":"</script>"})"},
      {std::string(32, '0'), "", R"({"v":1})", 403, "", R"({"note":"</script>"})"},
      {token.substr(0, 31), "", R"({"v":1})", 403, "", R"({"note":"</script>"})"},
      {token, "http://evil.example", R"({"v":1})", 403, "", R"({"note":"</script>"})"},
      {token, "", R"({"v":2})", 200, "ok", R"({"v":2})"},
      {token, own, R"(["{\"v\":3}"])", 200, "ok", R"({"v":3})"},
      {token, "", R"({"v":)", 422, "error not-json", R"({"v":3})"},
      {token, "", "null", 422, "error not-object", R"({"v":3})"},
      {token, "", "[]", 422, "error not-object", R"({"v":3})"},
      {token, "", R"("x")", 422, "error not-object", R"({"v":3})"},
      {token, "", "5", 422, "error not-object", R"({"v":3})"},
      {token, "", "true", 422, "error not-object", R"({"v":3})"},
      {token, "", R"({"v":4})", 200, "ok", R"({"v":4})"},
  };
  for (const auto &c : cases) {
    httplib::Headers headers;
    if (!c.token.empty()) {
      headers.emplace(kTokenHeader, c.token);
    }
    if (!c.origin.empty()) {
      headers.emplace("Origin", c.origin);
    }
    const auto res = client.Post(kSaveRoute, headers, c.body, "text/plain");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status) << c.body;
    EXPECT_EQ(res->body, c.answer) << c.body;
    EXPECT_EQ(readText(root / "data" / "state.json"), c.state) << c.body;
    EXPECT_EQ(state(), c.state) << c.body;
  }
  EXPECT_EQ(test::listDir(root / "backups").size(), std::string("state-2026-01-01.json").size());
  EXPECT_EQ(test::listDir(root / "data"), "state.json");
  // One line per streak, never the token.
  EXPECT_EQ(withoutTimes(serve.log()).substr(withoutTimes(serve.log()).find('\n') + 1),
            "SAVE-REFUSED token\nSAVE-REFUSED origin\nSAVE-ERR not-json\nSAVE-OK\n");
  EXPECT_EQ(serve.log().find(token), std::string::npos);
  EXPECT_EQ(serve.stop(), 0);
}

TEST(ServeProgram, DamagedStateFileIsSetAsideAndTheSnapshotOffered) {
  TempDir home;
  const fs::path root = home.path() / "cfg" / "Zelvar";
  writeText(root / ".zero-start-99.0.4", "20260101-000000");
  writeText(root / "data" / "state.json", R"({"customers":[{"id":1,)");
  writeText(root / "backups" / "state-2026-01-02.json", R"({"good":2})");
  writeText(root / "backups" / "state-2026-01-03.json", R"({"torn":)");
  Serve serve(home.path());
  const std::string url = serve.addressLine();
  ASSERT_FALSE(url.empty()) << serve.log();
  httplib::Client client("127.0.0.1", std::stoi(url.substr(17)));
  std::smatch m;
  const std::string page = client.Get("/")->body;
  ASSERT_TRUE(std::regex_search(page, m, std::regex(R"re(token="([0-9a-f]{32})")re")));
  const httplib::Headers withToken{{kTokenHeader, m[1]}};

  const std::string names = test::listDir(root / "data");
  ASSERT_TRUE(std::regex_match(names, std::regex(R"(state-damaged-\d{8}-\d{6}\.json)"))) << names;
  EXPECT_EQ(readText(root / "data" / names), R"({"customers":[{"id":1,)");
  EXPECT_EQ(client.Get(kStateRoute, withToken)->status, 204);
  EXPECT_EQ(client.Get(kBootRoute, withToken)->body,
            R"({"damaged":{"file":")" + names +
                R"(","reason":"not JSON","snapshot":"state-2026-01-02.json"},"device":null})");
  EXPECT_EQ(client.Get(kSnapshotRoute, withToken)->body, R"({"good":2})");
  EXPECT_NE(serve.log().find("STATE-DAMAGED not JSON -> " + names), std::string::npos);

  // Device keys go to device.json and come back in the boot answer.
  const auto device = client.Post(kDeviceRoute, withToken, R"({"qv-theme":"dark"})", "text/plain");
  ASSERT_TRUE(device);
  EXPECT_EQ(device->status, 200);
  EXPECT_EQ(readText(root / "data" / "device.json"), R"({"qv-theme":"dark"})");
  EXPECT_NE(client.Get(kBootRoute, withToken)->body.find(R"("device":{"qv-theme":"dark"})"), std::string::npos);
  EXPECT_EQ(serve.stop(), 0);
}

class Routes : public ::testing::Test {
protected:
  FileTree tree{{"index.html", "<head></head>"}, {"assets/app.js", "let a=1;"}, {"icons/icon-16.png", "PNG"}};
  std::vector<std::string> saved;
  std::unique_ptr<WebServer> server;
  int port = 0;

  void SetUp() override {
    ServerOptions options;
    options.page = "PATCHED";
    options.tree = &tree;
    options.token = "secret-token-0123456789abcdef012";
    options.save = [this](std::string_view text) {
      saved.emplace_back(text);
      return Accepted{};
    };
    server = std::make_unique<WebServer>(std::move(options));
    port = server->listen().port;
    ASSERT_NE(port, 0);
    server->start();
  }
  httplib::Result get(const std::string &path, const std::string &host = "") {
    httplib::Client client("127.0.0.1", port);
    httplib::Headers headers;
    if (!host.empty()) {
      headers.emplace("Host", host);
    }
    return client.Get(path.c_str(), headers);
  }
};

TEST_F(Routes, PageFilesProbeAndMissing) {
  struct Case {
    const char *path;
    int status;
    const char *type;
    const char *body;
    bool noStore;
  };
  const Case cases[] = {
      {"/", 200, "text/html; charset=utf-8", "PATCHED", true},
      {"/index.html", 200, "text/html; charset=utf-8", "PATCHED", true},
      {"/assets/app.js", 200, "text/javascript; charset=utf-8", "let a=1;", true},
      {"/icons/icon-16.png?v=2", 200, "image/png", "PNG", true},
      {"/assets/missing.css", 404, nullptr, "", true},
      {"/index.htm", 404, nullptr, "", true},
      {"/__quill/save", 403, nullptr, "", false},
      {"/__quill", 200, "text/plain; charset=utf-8", "quill-local", false},
  };
  for (const auto &c : cases) {
    const auto res = get(c.path);
    ASSERT_TRUE(res) << c.path;
    EXPECT_EQ(res->status, c.status) << c.path;
    if (c.type != nullptr) {
      EXPECT_EQ(res->get_header_value("Content-Type"), c.type) << c.path;
    }
    EXPECT_EQ(res->body, c.body) << c.path;
    EXPECT_EQ(res->get_header_value("Cache-Control"), c.noStore ? "no-store" : "") << c.path;
  }
}

TEST_F(Routes, AnswersAreNeverCompressed) {
  // A browser always offers compression; the page carrying a large document must not wait for it.
  httplib::Client client("127.0.0.1", port);
  client.set_decompress(false);
  for (const char *path : {"/", "/assets/app.js"}) {
    const auto res = client.Get(path, {{"Accept-Encoding", "gzip, deflate, br"}});
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->get_header_value("Content-Encoding"), "") << path;
    EXPECT_FALSE(res->body.empty()) << path;
  }
}

TEST_F(Routes, ForeignHostIsRefusedOnEveryRoute) {
  const std::string own = ":" + std::to_string(port);
  const std::vector<std::string> foreign{"evil.example" + own, "127.0.0.1:1", "attacker.localhost" + own, "x"};
  for (const std::string &host : foreign) {
    for (const char *path : {"/", "/__quill", "/assets/app.js", "/nope"}) {
      const auto res = get(path, host);
      ASSERT_TRUE(res);
      EXPECT_EQ(res->status, 403) << host << path;
      EXPECT_EQ(res->body, "") << host << path;
    }
  }
  httplib::Client client("127.0.0.1", port);
  const auto post =
      client.Post(kSaveRoute, {{"Host", "evil.example" + own}, {kTokenHeader, "secret-token-0123456789abcdef012"}},
                  R"({"v":1})", "text/plain");
  ASSERT_TRUE(post);
  EXPECT_EQ(post->status, 403);
  EXPECT_TRUE(saved.empty());
  for (const std::string &host : std::vector<std::string>{"localhost" + own, "127.0.0.1" + own}) {
    EXPECT_EQ(get("/", host)->status, 200) << host;
  }
}

TEST_F(Routes, OversizedSaveIsRefused) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
  const std::string request =
      "POST /__quill/save HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
      "\r\nX-Quill-Token: secret-token-0123456789abcdef012\r\nContent-Length: " + std::to_string(kMaxSaveBytes + 1) +
      "\r\n\r\n{}";
  ASSERT_EQ(::write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
  char buf[512] = {};
  const ssize_t n = ::read(fd, buf, sizeof buf - 1);
  ::close(fd);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(buf).substr(0, 12), "HTTP/1.1 413");
  EXPECT_TRUE(saved.empty());
}

TEST(ServePage, MissingTreeOrIndexEndsBeforeListening) {
  TempDir home;
  const Startup start = startUp(home.path() / "Zelvar", systemClock());
  const FileTree empty;
  const FileTree noIndex{{"assets/app.js", "x"}};
  EXPECT_EQ(servePage(start, empty, "", nullptr, false).server, nullptr);
  EXPECT_EQ(servePage(start, noIndex, "", nullptr, false).server, nullptr);
  EXPECT_EQ(withoutTimes(readText(start.log.file())),
            "FS-ERR app: No such file or directory\nINDEX-ERR index.html: No such file or directory\n");
}

} // namespace
} // namespace zelvar
