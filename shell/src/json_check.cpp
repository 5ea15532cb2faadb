/*
 * Checks a JSON text in one forward pass without building values. Checker moves a single pointer
 * over the bytes; its parsing helpers each consume one piece of grammar and report the first
 * fault, which ends the whole check. Because a failure is final, they need not put the pointer
 * back. Nesting is kept in a vector rather than by recursion, so deep input uses heap memory and
 * not the call stack.
 */
#include "json_check.h"

#include <array>
#include <cstdint>
#include <vector>

namespace zelvar {

namespace {

// 1 for bytes that may stand in a string as they are (printable ASCII but '"' and '\').
constexpr std::array<std::uint8_t, 256> kPlain = [] {
  // Filled at compile time. Bytes from 0x80 up stay 0 so that string() stops at them and sends
  // them to multibyte().
  std::array<std::uint8_t, 256> t{};
  for (int c = 0x20; c < 0x80; ++c) {
    t[static_cast<std::size_t>(c)] = 1;
  }
  t['"'] = 0;
  t['\\'] = 0;
  return t;
}();

class Checker {
public:
  explicit Checker(std::string_view text)
      : p_(reinterpret_cast<const std::uint8_t *>(text.data())), end_(p_ + text.size()) {}

  bool run() {
    // nlohmann skips a leading byte-order mark; so do we, to keep one verdict.
    if (end_ - p_ >= 3 && p_[0] == 0xEF && p_[1] == 0xBB && p_[2] == 0xBF) {
      p_ += 3;
    }
    std::vector<char> open; // '{' or '[' for each container not yet closed
    // Each round reads one value or opens a container. For {"a":[1,2]}: '{' is pushed and key()
    // takes "a" and its colon, '[' is pushed, 1 and the comma lead to the next round, 2 is read,
    // then ']' and '}' empty the stack and the text must end.
    for (;;) {
      // A value is due here.
      skipSpace();
      if (p_ == end_) {
        return false;
      }
      const std::uint8_t c = *p_;
      if (c == '{' || c == '[') {
        ++p_;
        skipSpace();
        // Only a closer right after the opener is accepted here; after a comma a value is due, so
        // "[1,]" fails in scalar().
        if (p_ != end_ && *p_ == closer(static_cast<char>(c))) {
          ++p_; // empty container: a complete value
        } else {
          open.push_back(static_cast<char>(c));
          if (c == '{' && !key()) {
            return false;
          }
          continue;
        }
      } else if (!scalar()) {
        return false;
      }
      // After a complete value: close containers or move on to the next member.
      for (;;) {
        skipSpace();
        // At the top level only whitespace may follow, so "1 2" is rejected.
        if (open.empty()) {
          return p_ == end_;
        }
        if (p_ == end_) {
          return false;
        }
        const std::uint8_t d = *p_++;
        const char top = open.back();
        if (d == ',') {
          if (top == '{' && !key()) {
            return false;
          }
          break;
        }
        if (d != closer(top)) {
          return false;
        }
        open.pop_back();
      }
    }
  }

private:
  const std::uint8_t *p_;
  const std::uint8_t *end_;

  static std::uint8_t closer(char open) { return open == '{' ? '}' : ']'; }

  void skipSpace() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) {
      ++p_;
    }
  }

  // A member's name and its colon; the value follows.
  bool key() {
    skipSpace();
    if (p_ == end_ || *p_ != '"' || !string()) {
      return false;
    }
    skipSpace();
    if (p_ == end_ || *p_ != ':') {
      return false;
    }
    ++p_;
    return true;
  }

  bool literal(std::string_view word) {
    // Checked once up front, so the loop can read without testing for the end.
    if (static_cast<std::size_t>(end_ - p_) < word.size()) {
      return false;
    }
    for (char w : word) {
      if (*p_++ != static_cast<std::uint8_t>(w)) {
        return false;
      }
    }
    return true;
  }

  bool scalar() {
    switch (*p_) {
    case '"':
      return string();
    case 't':
      return literal("true");
    case 'f':
      return literal("false");
    case 'n':
      return literal("null");
    default:
      return number();
    }
  }

  bool digits() {
    const std::uint8_t *from = p_;
    while (p_ != end_ && *p_ >= '0' && *p_ <= '9') {
      ++p_;
    }
    return p_ != from;
  }

  bool number() {
    if (*p_ == '-') {
      ++p_;
    }
    if (p_ == end_) {
      return false;
    }
    // After a leading zero no further digit is taken: in "012" the number ends at 0, and run()
    // then rejects the 1.
    if (*p_ == '0') {
      ++p_;
    } else if (!digits()) {
      return false;
    }
    if (p_ != end_ && *p_ == '.') {
      ++p_;
      if (!digits()) {
        return false;
      }
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) {
        ++p_;
      }
      if (!digits()) {
        return false;
      }
    }
    return true;
  }

  static int hexValue(std::uint8_t c) {
    if (c >= '0' && c <= '9') {
      return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
      return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
      return c - 'A' + 10;
    }
    return -1;
  }

  // Four hex digits after "\u"; -1 when they are not.
  int unit() {
    if (end_ - p_ < 4) {
      return -1;
    }
    int v = 0;
    for (int i = 0; i < 4; ++i) {
      const int h = hexValue(*p_++);
      if (h < 0) {
        return -1;
      }
      v = v * 16 + h;
    }
    return v;
  }

  bool escape() {
    if (p_ == end_) {
      return false;
    }
    switch (*p_++) {
    case '"':
    case '\\':
    case '/':
    case 'b':
    case 'f':
    case 'n':
    case 'r':
    case 't':
      return true;
    case 'u': {
      const int u = unit();
      if (u < 0 || (u >= 0xDC00 && u <= 0xDFFF)) {
        return false;
      }
      if (u >= 0xD800 && u <= 0xDBFF) {
        // A high surrogate must be followed by an escaped low one.
        if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') {
          return false;
        }
        p_ += 2;
        const int low = unit();
        // The -1 of a bad unit lies outside this range, so it fails here too.
        return low >= 0xDC00 && low <= 0xDFFF;
      }
      return true;
    }
    default:
      return false;
    }
  }

  // One UTF-8 sequence of two to four bytes: no overlong forms, no surrogates, at most U+10FFFF.
  bool multibyte() {
    const std::uint8_t c = *p_;
    int extra = 0;
    std::uint8_t lo = 0x80;
    std::uint8_t hi = 0xBF;
    // C0 and C1 could only start overlong forms, and 80 to BF are continuation bytes, so none of
    // these may lead.
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      // The second byte carries the limits: after E0 a value under A0 would encode less than
      // U+0800, and after ED one over 9F would be a surrogate.
      lo = c == 0xE0 ? 0xA0 : 0x80;
      hi = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      // After F0 a second byte under 90 would encode less than U+10000; after F4 one over 8F would
      // exceed U+10FFFF.
      lo = c == 0xF0 ? 0x90 : 0x80;
      hi = c == 0xF4 ? 0x8F : 0xBF;
    } else {
      return false;
    }
    if (end_ - p_ <= extra) {
      return false;
    }
    if (p_[1] < lo || p_[1] > hi) {
      return false;
    }
    for (int i = 2; i <= extra; ++i) {
      if (p_[i] < 0x80 || p_[i] > 0xBF) {
        return false;
      }
    }
    p_ += extra + 1;
    return true;
  }

  bool string() {
    ++p_; // the opening quote
    for (;;) {
      while (p_ != end_ && kPlain[*p_] != 0) {
        ++p_;
      }
      if (p_ == end_) {
        return false;
      }
      const std::uint8_t c = *p_;
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c == '\\') {
        ++p_;
        if (!escape()) {
          return false;
        }
      } else if (c < 0x20 || !multibyte()) {
        return false;
      }
    }
  }
};

} // namespace

bool isJsonText(std::string_view text) {
  return Checker(text).run();
}

} // namespace zelvar
