/*
 * Decides where an address may go by cutting both it and the page's address into scheme, host and
 * port. split leaves fields empty when the text is malformed, and classifyAddress takes an empty
 * scheme or host as a reason to refuse. Filling in the default port lets addresses with and
 * without a written port compare equal.
 */
#include "address.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace zelvar {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

struct Parts {
  std::string scheme; // lower case, without ':'
  std::string host;   // lower case
  std::string port;   // as written; the scheme's default when none
};

Parts split(std::string_view uri) {
  Parts parts;
  const std::size_t colon = uri.find(':');
  if (colon == std::string_view::npos || colon == 0) {
    return parts;
  }
  const std::string_view scheme = uri.substr(0, colon);
  const bool wellFormed = std::isalpha(static_cast<unsigned char>(scheme[0])) != 0 &&
                          std::all_of(scheme.begin(), scheme.end(), [](unsigned char c) {
                            return std::isalnum(c) != 0 || c == '+' || c == '-' || c == '.';
                          });
  if (!wellFormed) {
    return parts;
  }
  parts.scheme = lower(scheme);
  std::string_view rest = uri.substr(colon + 1);
  if (rest.substr(0, 2) != "//") {
    return parts;
  }
  rest.remove_prefix(2);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  // "user:pass@" names no host: the host is what follows the last '@'.
  const std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  // In "[::1]" the last colon is part of the address, shown by the ']' after it; in "[::1]:8080"
  // it does start the port.
  std::size_t portColon = authority.rfind(':');
  if (portColon != std::string_view::npos && authority.find(']', portColon) != std::string_view::npos) {
    portColon = std::string_view::npos; // inside an IPv6 literal
  }
  parts.host = lower(authority.substr(0, portColon));
  if (portColon != std::string_view::npos && portColon + 1 < authority.size()) {
    parts.port = std::string(authority.substr(portColon + 1));
  } else if (parts.scheme == "http") {
    parts.port = "80";
  } else if (parts.scheme == "https") {
    parts.port = "443";
  }
  return parts;
}

} // namespace

AddressKind classifyAddress(std::string_view uri, std::string_view pageUrl) {
  const Parts to = split(uri);
  if (to.scheme == "blob" || to.scheme == "data" || to.scheme == "about") {
    return AddressKind::Own;
  }
  if (to.scheme != "http" && to.scheme != "https") {
    return AddressKind::Refused;
  }
  const Parts page = split(pageUrl);
  const bool loopback = to.host == "127.0.0.1" || to.host == "localhost";
  if (to.scheme == page.scheme && loopback && !page.port.empty() && to.port == page.port) {
    return AddressKind::Own;
  }
  // An address such as "http:x" has no "//", so split gives it no host.
  return to.host.empty() ? AddressKind::Refused : AddressKind::External;
}

} // namespace zelvar
