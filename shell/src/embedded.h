#pragma once
// File trees carried inside the program (generated at build time).

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace zelvar {

// Path relative to the tree's top ("index.html", "assets/x.js") -> content.
using FileTree = std::map<std::string, std::string_view, std::less<>>;

// The page's file tree `app`.
const FileTree &appTree();
// The host's own script texts (bootstrap.js).
const FileTree &scriptTree();

} // namespace zelvar
