#include "json_check.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

using zelvar::isJsonText;

namespace {

// nlohmann's verdict is the reference: the state file has always been judged by it.
void expectSameVerdict(const std::string &text) {
  EXPECT_EQ(isJsonText(text), nlohmann::json::accept(text)) << '[' << text << ']';
}

} // namespace

TEST(JsonCheck, AgreesWithTheReferenceOnHandPickedTexts) {
  const char *texts[] = {// valid
                         R"({"a":[1,-2.5e+3,0,true,false,null,"x"],"b":{}})", "[]", "{}", " [ ] ", "0", "-0", "1E5",
                         "\"\"", R"("\u0041\n\t\\\/\"")", R"("\ud83d\ude00")", "\xEF\xBB\xBF{}",
                         "\"\xD8\xB9\xD9\x85\xD9\x8A\xD9\x84\"", "\"\xF0\x9F\x98\x80\"", R"([[[[[[]]]]]])",
                         // invalid
                         "", " ", "{", "}", "[1,]", "[,1]", R"({"a":1,})", R"({"a" 1})", R"({a:1})", "01", "1.", ".5",
                         "-", "1e", "+1", "tru", "nul", "[1 2]", R"({"a":1} x)", "\"\x01\"", "\"\xC3\x28\"",
                         "\"\xED\xA0\x80\"", "\"\xC0\xAF\"", "\"\xF5\x80\x80\x80\"", R"("\ud83d")", R"("\ude00")",
                         R"("\x")", R"("\u12")", "\"abc", "[\"a\"", "{\"a\":[}]", "NaN", "[1]]", "\xEF\xBB{}"};
  for (const char *t : texts) {
    expectSameVerdict(t);
  }
}

TEST(JsonCheck, AgreesWithTheReferenceOnDamagedDocuments) {
  const std::string doc =
      R"({"next":7,"customers":[{"id":1,"name":"مخزن الشرق","phone":"01012345678","code":1}],)"
      R"("invoices":[{"id":2,"no":2001,"lines":[{"q":3,"l":200,"w":160,"t":20,"p":1250.5}],"note":"تسليم \"السبت\""}]})";
  ASSERT_TRUE(isJsonText(doc));
  std::mt19937 rng(20261218);
  const std::string alphabet = "{}[]\",:\\ 0-.eE+tfnu\x01\xC3\xD8\xA9\xFF";
  for (int i = 0; i < 20000; ++i) {
    std::string t = doc;
    const int edits = 1 + static_cast<int>(rng() % 3);
    for (int e = 0; e < edits; ++e) {
      const std::size_t at = rng() % t.size();
      switch (rng() % 3) {
      case 0:
        t.erase(at, 1);
        break;
      case 1:
        t.insert(at, 1, alphabet[rng() % alphabet.size()]);
        break;
      default:
        t[at] = alphabet[rng() % alphabet.size()];
      }
    }
    expectSameVerdict(t);
    if (HasFailure()) {
      return;
    }
  }
}
