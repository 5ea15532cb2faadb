#pragma once

#include <string_view>

namespace zelvar {

// The Content-Type for a served file, by its extension (case-insensitive).
std::string_view contentType(std::string_view path);

} // namespace zelvar
