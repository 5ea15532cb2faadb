#include "download_name.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace zelvar {
namespace {

TEST(SafeFileName, KeepsTheNameAndDefusesWhatCouldLeaveTheFolder) {
  const std::string longArabic = [] {
    std::string s;
    for (int i = 0; i < 200; ++i) {
      s += "\xd9\x85"; // م, two bytes
    }
    return s;
  }();
  struct Case {
    std::string suggested;
    std::string expected;
  };
  const Case cases[] = {
      {"invoice-12.pdf", "invoice-12.pdf"},
      {"كشف حساب - مخزن الشرق.pdf", "كشف حساب - مخزن الشرق.pdf"},
      {"فاتورة-15-أحمد.png", "فاتورة-15-أحمد.png"},
      {"a/b\\c.pdf", "a_b_c.pdf"},
      {"../../etc/passwd", "_.._etc_passwd"},
      {"..", "download"},
      {".", "download"},
      {"", "download"},
      {"   ", "download"},
      {".hidden.pdf", "hidden.pdf"},
      {" . .x.pdf  ", "x.pdf"},
      {std::string("a\nb\tc\x7f") + std::string(1, '\0') + "d.pdf", "a_b_c__d.pdf"},
      // too long for a file name: cut on a character boundary (byte 236 is inside one), extension kept
      {"a" + longArabic + ".pdf", "a" + longArabic.substr(0, 234) + ".pdf"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(safeFileName(c.suggested), c.expected) << c.suggested;
  }
}

TEST(FreeFileName, CountsUpBeforeTheExtensionUntilFree) {
  struct Case {
    std::string name;
    std::set<std::string> existing;
    std::string expected;
  };
  const Case cases[] = {
      {"a.pdf", {}, "a.pdf"},
      {"a.pdf", {"a.pdf"}, "a (2).pdf"},
      {"a.pdf", {"a.pdf", "a (2).pdf", "a (3).pdf"}, "a (4).pdf"},
      {"a.pdf", {"a (2).pdf"}, "a.pdf"},
      {"كشف حساب - مخزن الشرق.pdf", {"كشف حساب - مخزن الشرق.pdf"}, "كشف حساب - مخزن الشرق (2).pdf"},
      {"download", {"download"}, "download (2)"},
      {"backup.2026-01-01.json", {"backup.2026-01-01.json"}, "backup.2026-01-01 (2).json"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(freeFileName(c.name, [&](const std::string &n) { return c.existing.count(n) > 0; }), c.expected)
        << c.name;
  }
}

} // namespace
} // namespace zelvar
