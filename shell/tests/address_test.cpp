#include "address.h"

#include <gtest/gtest.h>

namespace zelvar {
namespace {

TEST(ClassifyAddress, OwnPageStaysExternalWebGoesOutEverythingElseNowhere) {
  constexpr const char *kPage = "http://127.0.0.1:47831/";
  struct Case {
    const char *uri;
    AddressKind expected;
  };
  const Case cases[] = {
      {"http://127.0.0.1:47831/", AddressKind::Own},
      {"http://127.0.0.1:47831/app/index.html?x=1#top", AddressKind::Own},
      {"http://localhost:47831/", AddressKind::Own},
      {"HTTP://LocalHost:47831", AddressKind::Own},
      {"blob:http://127.0.0.1:47831/6f1c2f9e-0000-4000-8000-000000000000", AddressKind::Own},
      {"data:application/pdf;base64,JVBERi0=", AddressKind::Own},
      {"about:blank", AddressKind::Own},
      {"https://wa.me/201012345678?text=%D9%81%D8%A7%D8%AA%D9%88%D8%B1%D8%A9", AddressKind::External},
      {"http://example.com/", AddressKind::External},
      // another port or scheme on this machine is not this page
      {"http://127.0.0.1:47832/", AddressKind::External},
      {"https://127.0.0.1:47831/", AddressKind::External},
      {"http://127.0.0.1/", AddressKind::External},
      // the host is what follows the user part
      {"http://127.0.0.1:47831@evil.example/", AddressKind::External},
      {"http://127.0.0.1.evil.example:47831/", AddressKind::External},
      {"file:///etc/passwd", AddressKind::Refused},
      {"javascript:alert(1)", AddressKind::Refused},
      {"whatsapp://send?phone=201012345678", AddressKind::Refused},
      {"mailto:a@b.c", AddressKind::Refused},
      {"http:///nohost", AddressKind::Refused},
      {"", AddressKind::Refused},
      {"wa.me/201012345678", AddressKind::Refused},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(classifyAddress(c.uri, kPage), c.expected) << c.uri;
  }
}

} // namespace
} // namespace zelvar
