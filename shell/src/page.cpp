/*
 * Prepares the page for delivery: it builds an inline script from the embedded bootstrap.js and
 * splices it into the HTML. buildInit passes the token through scriptStringLiteral before wrapping
 * the body in a function. patchIndex inserts its script as given, so a closing script tag inside
 * it would end the element early.
 */
#include "page.h"

#include "embedded.h"

#include <nlohmann/json.hpp>

namespace zelvar {

std::string scriptStringLiteral(std::string_view text) {
  const std::string dumped =
      nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::string out;
  out.reserve(dumped.size() + dumped.size() / 16);
  for (std::size_t i = 0; i < dumped.size(); ++i) {
    const char c = dumped[i];
    if (c == '<') {
      out += "\\u003c";
    } else if (c == '>') {
      out += "\\u003e";
    } else if (c == '&') {
      out += "\\u0026";
    } else if (c == '\xE2' && i + 2 < dumped.size() && dumped[i + 1] == '\x80' &&
               (dumped[i + 2] == '\xA8' || dumped[i + 2] == '\xA9')) {
      out += dumped[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      // U+2028 is the three bytes E2 80 A8; the loop's own ++i skips the third.
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::string buildInit(std::string_view token, bool appMode) {
  const auto &scripts = scriptTree();
  const auto body = scripts.find("bootstrap.js");
  std::string out = "(function(){var token=";
  out += token.empty() ? std::string("null") : scriptStringLiteral(token);
  out += appMode ? ",app=true" : ",app=false";
  out += ";\n";
  if (body != scripts.end()) {
    out += body->second;
  }
  // The newline keeps a trailing // comment in the body from swallowing the closing brace.
  out += "\n})();";
  return out;
}

std::string patchIndex(std::string_view html, std::string_view script) {
  constexpr std::string_view head = "<head>";
  const std::size_t at = html.find(head);
  // The match is exact: a tag with attributes or capitals is not found, and the page comes back
  // unchanged.
  if (at == std::string_view::npos) {
    return std::string(html);
  }
  std::string out;
  out.reserve(html.size() + script.size() + 64);
  out += html.substr(0, at + head.size());
  out += "\n<script id=\"qv-desk-init\">";
  out += script;
  out += "</script>";
  out += html.substr(at + head.size());
  return out;
}

} // namespace zelvar
