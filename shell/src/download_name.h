#pragma once
// Names for the files the page downloads into the user's Downloads folder.

#include <functional>
#include <string>
#include <string_view>

namespace zelvar {

// The page's suggested name made safe as one file name: slashes, backslashes and control
// characters become "_", leading dots and blanks and trailing blanks go, a name longer than
// a file name may be is cut at a character boundary keeping its extension, and "download"
// stands in for a name with nothing left.
std::string safeFileName(std::string_view suggested);

// name itself when not taken, else "stem (2).ext", "stem (3).ext", ... the first one free.
std::string freeFileName(const std::string &name, const std::function<bool(const std::string &)> &taken);

} // namespace zelvar
