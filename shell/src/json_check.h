#pragma once
// Whether a text is one JSON value as a whole (RFC 8259, strict UTF-8): the same verdict as
// nlohmann::json::accept, several times faster, so that checking a large document costs no
// more than writing it.

#include <string_view>

namespace zelvar {

bool isJsonText(std::string_view text);

} // namespace zelvar
