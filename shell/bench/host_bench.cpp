// Host micro-benchmarks: the state-file save against a bare write + fsync of the same bytes,
// the bootstrap script of a large document, and GET / of the page that carries it.

#include "embedded.h"
#include "page.h"
#include "server.h"
#include "state.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMB = std::size_t{1} << 20;

// A document of at least `bytes` bytes shaped like the factory's: customers and invoices with
// Arabic names and measured lines, as compact JSON.
std::string documentOf(std::size_t bytes) {
  static const char *const names[] = {"محمد أحمد عبد الحميد", "معرض النجار للموبيليا", "مفروشات الشافعي - طنطا",
                                      "هاني سامي منصور"};
  std::string doc = R"({"customers":[)";
  for (int i = 0; i < 500; ++i) {
    doc += (i ? "," : "") + std::string(R"({"id":)") + std::to_string(i + 1) + R"(,"name":")" + names[i % 4] +
           R"(","phone":"01012345678","code":)" + std::to_string(i + 1) + R"(,"tier":4})";
  }
  doc += R"(],"invoices":[)";
  int id = 1000;
  while (doc.size() < bytes) {
    if (id > 1000) {
      doc += ',';
    }
    doc += R"({"id":)" + std::to_string(id) + R"(,"no":)" + std::to_string(id + 1000) + R"(,"custId":)" +
           std::to_string(id % 500 + 1) +
           R"(,"date":"2026-03-14","lines":[{"code":"101","dens":"فوم كثافة 20 أبيض","qty":3,"w":120,"l":195,)"
           R"("h":10,"price":4500,"disc":0},{"dens":"شاسيه فوم سمك 8 سم","qty":12,"w":160,"l":195,"h":5,"price":175,)"
           R"("disc":0,"m":2}],"prev":12345,"op":0,"down":0,"note":"تسليم للعميل"})";
    ++id;
  }
  doc += R"(],"next":)" + std::to_string(id) + "}";
  return doc;
}

const std::string &document(std::size_t mb) {
  static std::string docs[21];
  if (docs[mb].empty()) {
    docs[mb] = documentOf(mb * kMB);
  }
  return docs[mb];
}

// A folder under the system's temporary folder, removed at the end of the benchmark.
struct TempDir {
  fs::path path;
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "zelvar-bench-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) {
      std::abort();
    }
    path = tmpl;
    fs::create_directories(path / "backups");
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
};

void BM_SaveState(benchmark::State &state) {
  const std::string &doc = document(static_cast<std::size_t>(state.range(0)));
  TempDir dir;
  const fs::path stateFile = dir.path / "state.json";
  const std::time_t now = std::time(nullptr);
  // The day's snapshot is written by the first save only; keep it out of the timing.
  if (!zelvar::saveState(stateFile, dir.path / "backups", doc, now).stateWritten) {
    state.SkipWithError("saveState wrote nothing");
    return;
  }
  for (auto _ : state) {
    const zelvar::SaveOutcome out = zelvar::saveState(stateFile, dir.path / "backups", doc, now);
    if (!out.stateWritten) {
      state.SkipWithError("saveState wrote nothing");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}

void BM_WriteFsync(benchmark::State &state) {
  const std::string &doc = document(static_cast<std::size_t>(state.range(0)));
  TempDir dir;
  const fs::path file = dir.path / "plain.json";
  for (auto _ : state) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::size_t done = 0;
    while (fd >= 0 && done < doc.size()) {
      const ssize_t n = ::write(fd, doc.data() + done, doc.size() - done);
      if (n <= 0) {
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    const bool ok = fd >= 0 && done == doc.size() && ::fsync(fd) == 0;
    if (fd >= 0) {
      ::close(fd);
    }
    if (!ok) {
      state.SkipWithError("plain write failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}

void BM_BuildInit(benchmark::State &state) {
  const std::string &doc = document(static_cast<std::size_t>(state.range(0)));
  const std::string token = zelvar::randomToken();
  for (auto _ : state) {
    std::string script = zelvar::buildInit(doc, token);
    benchmark::DoNotOptimize(script.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}

void BM_ServeIndex(benchmark::State &state) {
  const std::string &doc = document(static_cast<std::size_t>(state.range(0)));
  const zelvar::FileTree &tree = zelvar::appTree();
  const auto index = tree.find("index.html");
  const std::string html = index != tree.end() ? std::string(index->second) : "<!doctype html><head></head>";
  zelvar::ServerOptions options;
  options.page = zelvar::patchIndex(html, zelvar::buildInit(doc, zelvar::randomToken()));
  options.tree = &tree;
  const std::size_t pageSize = options.page.size();
  zelvar::WebServer server(std::move(options));
  // Away from the program's own ports, so that a running host is not disturbed.
  const zelvar::ListenResult listened = server.listen(49231, 40);
  if (listened.port == 0) {
    state.SkipWithError(("no port: " + listened.error).c_str());
    return;
  }
  server.start();
  httplib::Client client("127.0.0.1", listened.port);
  client.set_keep_alive(true);
  for (auto _ : state) {
    const httplib::Result res = client.Get("/");
    if (!res || res->status != 200 || res->body.size() != pageSize) {
      state.SkipWithError("GET / failed");
      break;
    }
  }
  server.stop();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pageSize));
}

} // namespace

BENCHMARK(BM_SaveState)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteFsync)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BuildInit)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ServeIndex)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
