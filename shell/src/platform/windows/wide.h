#pragma once
// UTF-8 <-> UTF-16 for the Windows calls: the core speaks UTF-8, Windows' W functions UTF-16.

#include <string>
#include <string_view>

namespace zelvar::platform {

std::wstring wide(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

} // namespace zelvar::platform
