#include "content_type.h"
#include "page.h"
#include "server.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>

namespace zelvar {
namespace {

TEST(ScriptLiteral, EscapesWhatCouldEndTheScriptAndParsesBack) {
  struct Case {
    const char *name;
    std::string text;
    std::string parsedBack; // what JSON.parse of the literal gives
  };
  const Case cases[] = {
      {"script end tag", R"({"note":"</script><script>alert(1)</script>"})",
       R"({"note":"</script><script>alert(1)</script>"})"},
      {"comment opener and ampersand", R"({"n":"<!-- a && b -->"})", R"({"n":"<!-- a && b -->"})"},
      {"line and paragraph separators",
       "{\"n\":\"a\xE2\x80\xA8"
       "b\xE2\x80\xA9"
       "c\"}",
       "{\"n\":\"a\xE2\x80\xA8"
       "b\xE2\x80\xA9"
       "c\"}"},
      {"Arabic, quotes, backslash, newline", "{\"n\":\"\xd9\x85\xd8\xae\xd8\xb2\xd9\x86 \\\"x\\\" \\\\ \"}\n",
       "{\"n\":\"\xd9\x85\xd8\xae\xd8\xb2\xd9\x86 \\\"x\\\" \\\\ \"}\n"},
      {"invalid UTF-8",
       "{\"n\":\"a\xff"
       "b\xc3\"}",
       "{\"n\":\"a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD\"}"},
  };
  for (const auto &c : cases) {
    const std::string literal = scriptStringLiteral(c.text);
    EXPECT_EQ(literal.find_first_of("<>&"), std::string::npos) << c.name;
    EXPECT_EQ(literal.find("\xE2\x80\xA8"), std::string::npos) << c.name;
    EXPECT_EQ(literal.find("\xE2\x80\xA9"), std::string::npos) << c.name;
    const nlohmann::json parsed = nlohmann::json::parse(literal);
    ASSERT_TRUE(parsed.is_string()) << c.name;
    EXPECT_EQ(parsed.get<std::string>(), c.parsedBack) << c.name;
  }
  EXPECT_EQ(scriptStringLiteral("<>&\xE2\x80\xA8"), R"("\u003c\u003e\u0026\u2028")");
}

TEST(BuildInit, TokenAndNothingThatEndsTheScript) {
  const std::string empty = buildInit("");
  EXPECT_NE(empty.find("var token=null,app=false;"), std::string::npos);
  const std::string withDoc = buildInit("0123abcd</script>");
  EXPECT_NE(withDoc.find(R"(var token="0123abcd\u003c/script\u003e",app=false;)"), std::string::npos);
  EXPECT_NE(buildInit("0123abcd", true).find(R"(var token="0123abcd",app=true;)"), std::string::npos);
  // The carried script body is there, and nothing in it ends the script element early.
  EXPECT_NE(withDoc.find("qv-off-alhilmareg-data"), std::string::npos);
  for (const std::string &script : {empty, withDoc}) {
    std::string lowered = script;
    for (char &ch : lowered) {
      ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    EXPECT_EQ(lowered.find("</script"), std::string::npos);
    EXPECT_EQ(lowered.find("<!--"), std::string::npos);
  }
}

TEST(PatchIndex, ScriptFirstInTheFirstHeadOnly) {
  struct Case {
    std::string html;
    std::string patched;
  };
  const Case cases[] = {
      {"<html><head><title>x</title></head><body><head></body>",
       "<html><head>\n<script id=\"qv-desk-init\">S</script><title>x</title></head><body><head></body>"},
      {"<html><body>no head</body>", "<html><body>no head</body>"},
      {"<HEAD>upper</HEAD>", "<HEAD>upper</HEAD>"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(patchIndex(c.html, "S"), c.patched);
  }
}

TEST(ContentType, ByExtension) {
  const std::pair<const char *, const char *> cases[] = {
      {"index.html", "text/html; charset=utf-8"},
      {"assets/index-x.js", "text/javascript; charset=utf-8"},
      {"assets/x.CSS", "text/css; charset=utf-8"},
      {"version.json", "application/json; charset=utf-8"},
      {"manifest.webmanifest", "application/manifest+json; charset=utf-8"},
      {"icons/icon-32.png", "image/png"},
      {"assets/f.woff2", "font/woff2"},
      {"assets/f.woff", "font/woff"},
      {"logo.svg", "image/svg+xml"},
      {"vendor/jspdf.umd.min.js", "text/javascript; charset=utf-8"},
      {"a.dir/noext", "application/octet-stream"},
      {"README", "application/octet-stream"},
  };
  for (const auto &[path, type] : cases) {
    EXPECT_EQ(contentType(path), type) << path;
  }
}

TEST(HostCheck, OnlyOurOwnAddressAndPort) {
  const std::pair<const char *, bool> cases[] = {
      {"127.0.0.1:47832", true},
      {"localhost:47832", true},
      {"LocalHost:47832", true},
      {"127.0.0.1:47831", false},
      {"127.0.0.1", false},
      {"localhost", false},
      {"evil.example:47832", false},
      {"localhost.evil:47832", false},
      {"127.0.0.1:478320", false},
      {"[::1]:47832", false},
      {"", false},
  };
  for (const auto &[host, allowed] : cases) {
    EXPECT_EQ(hostAllowed(host, 47832), allowed) << host;
  }
}

TEST(Secrets, CompareAndToken) {
  EXPECT_TRUE(sameSecret("abc123", "abc123"));
  EXPECT_FALSE(sameSecret("abc123", "abc124"));
  EXPECT_FALSE(sameSecret("abc123", "abc12"));
  EXPECT_FALSE(sameSecret("", "abc"));
  std::set<std::string> seen;
  for (int i = 0; i < 8; ++i) {
    const std::string t = randomToken();
    EXPECT_EQ(t.size(), 32U);
    EXPECT_EQ(t.find_first_not_of("0123456789abcdef"), std::string::npos) << t;
    seen.insert(t);
  }
  EXPECT_EQ(seen.size(), 8U);
}

} // namespace
} // namespace zelvar
