// Host micro-benchmarks: the state-file save against a bare write + fsync of the same bytes,
// the bootstrap script of a large document, and GET / of the page that carries it (plain, and
// with the Accept-Encoding a browser sends).

#include "embedded.h"
#include "page.h"
#include "server.h"
#include "state.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Times four operations on generated JSON: saving, plain writing, building the start script and
// serving the page. The first argument of each benchmark is the document size in MiB; document()
// builds that text once and keeps it, so generation stays out of the timed loops. Folders, tokens
// and the server are also set up before the loop. Throughput is counted from uncompressed sizes.
// The HTTP client and the server run in this same process.
constexpr std::size_t kMB = std::size_t{1} << 20;

// A document of at least `bytes` bytes shaped like the factory's: customers and invoices with
// Arabic names and measured lines, as compact JSON, varied like real data so that compression
// costs what it costs on a real document.
std::string documentOf(std::size_t bytes) {
  static const char *const first[] = {"محمد", "أحمد",    "محمود", "مصطفى", "علي",
                                      "حسن",  "إبراهيم", "خالد",  "عمرو",  "هاني"};
  static const char *const family[] = {"عبد الحميد", "النجار", "الشافعي", "منصور", "سليمان", "البنا", "عثمان", "حجازي"};
  static const char *const goods[] = {"فوم كثافة 20 أبيض",  "اسفنج ريبوند كثافة 28", "شاسيه فوم سمك 8 سم",
                                      "مرتبة طبية 120×200", "بولي أول مستورد",       "مخدة فايبر 50×70"};
  // A fixed seed gives each call the same number sequence, so runs are comparable. It must not be
  // zero: the three xor-shift steps below turn zero into zero, and next() would then return 0
  // forever.
  std::uint32_t x = 2463534242U;
  auto next = [&x](std::uint32_t n) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x % n;
  };
  auto num = [&next](std::uint32_t n) { return std::to_string(next(n)); };
  std::string doc = R"({"customers":[)";
  for (int i = 0; i < 1500; ++i) {
    doc += (i ? "," : "") + std::string(R"({"id":)") + std::to_string(i + 1) + R"(,"name":")" + first[next(10)] + " " +
           first[next(10)] + " " + family[next(8)] + R"(","phone":"01)" + num(3) + num(100000000) + R"(","code":)" +
           std::to_string(i + 1) + R"(,"tier":)" + num(5) + "}";
  }
  doc += R"(],"invoices":[)";
  int id = 2000;
  // The size is tested only between invoices, so the result passes `bytes` by less than one
  // invoice plus the closing text. When the customers alone reach the size, the invoice list stays
  // empty and "next" is 2000.
  while (doc.size() < bytes) {
    if (id > 2000) {
      doc += ',';
    }
    // Month is 10 to 12 and day 10 to 27, so both have two digits without padding and the date
    // exists in the calendar.
    doc += R"({"id":)" + std::to_string(id) + R"(,"no":)" + std::to_string(id + 1000) + R"(,"custId":)" + num(1500) +
           R"(,"date":"2026-)" + std::to_string(10 + next(3)) + "-" + std::to_string(10 + next(18)) + R"(","lines":[)";
    const std::uint32_t lines = 1 + next(4);
    for (std::uint32_t k = 0; k < lines; ++k) {
      doc += (k ? "," : "") + std::string(R"({"code":")") + num(900) + R"(","dens":")" + goods[next(6)] +
             R"(","qty":)" + num(40) + R"(,"w":)" + num(200) + R"(,"l":195,"h":)" + num(25) + R"(,"price":)" +
             num(9000) + R"(,"disc":0})";
    }
    doc += R"(],"prev":)" + num(900000) + R"(,"op":0,"down":)" + num(5000) + R"(,"note":""})";
    ++id;
  }
  doc += R"(],"next":)" + std::to_string(id) + "}";
  return doc;
}

const std::string &document(std::size_t mb) {
  // Indexed by size in MiB, so 20 is the largest argument it can take; a larger Arg below needs a
  // longer array. The returned reference stays good because a filled entry is not changed again.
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
    // mkdtemp replaces the six X's in this buffer, so the string must be writable and path is
    // taken from it only afterwards.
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
  // One fixed time for every save, so a run that passes midnight does not start another day's
  // snapshot inside the timing.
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
    // fsync runs only once the whole text is written, and its result counts, so a failed flush is
    // not timed as a success.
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
    std::string script = zelvar::buildInit(token) + doc;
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
  options.page = zelvar::patchIndex(html, zelvar::buildInit(zelvar::randomToken()) + zelvar::scriptStringLiteral(doc));
  options.tree = &tree;
  // Read before the move below, which leaves options.page unspecified.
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
  // The body stays as sent: no decompression time enters the measurement, and body.size() is the
  // compressed size when the server compresses.
  client.set_decompress(false);
  client.set_read_timeout(300, 0);
  // Second argument 1: the Accept-Encoding that Chromium sends, so the server may compress.
  httplib::Headers headers;
  if (state.range(1) == 1) {
    headers.emplace("Accept-Encoding", "gzip, deflate, br, zstd");
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    const httplib::Result res = client.Get("/", headers);
    // A missing response counts as plain, but the test below checks res first and so does not read
    // through it. The page size can be compared only when the body is not encoded.
    const bool plain = !res || !res->has_header("Content-Encoding");
    if (!res || res->status != 200 || (plain && res->body.size() != pageSize)) {
      state.SkipWithError("GET / failed");
      break;
    }
    bytes = res->body.size();
  }
  server.stop();
  // Throughput is based on the uncompressed page in both variants, while sent_bytes holds the size
  // of the last body as received.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pageSize));
  state.counters["sent_bytes"] = static_cast<double>(bytes);
}

} // namespace

// Real time is used because waiting for the disk, or for the server's own threads, does not show
// in this thread's CPU time.
BENCHMARK(BM_SaveState)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteFsync)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BuildInit)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ServeIndex)->Args({5, 0})->Args({5, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
