#pragma once
// The patched page: the bootstrap script first in the page's head.

#include <string>
#include <string_view>

namespace zelvar {

// A JSON string literal that is also safe inside an inline <script>: <, > and & as
// \u003c \u003e \u0026, U+2028/U+2029 escaped, invalid UTF-8 replaced by U+FFFD.
std::string scriptStringLiteral(std::string_view text);

// The bootstrap script with the page's secret for the host's routes ("" -> null). The script
// reads the document from the host itself, so the page carries none; in a browser it also
// gives the page a quillSave that posts to the host's save route. appMode: the page is the
// program's own window, which can close without a last word to the host, so the script
// pushes every write at once instead of after a quiet time.
std::string buildInit(std::string_view token = {}, bool appMode = false);

// The page with `<head>` (first occurrence only) followed by the inline script.
std::string patchIndex(std::string_view html, std::string_view script);

} // namespace zelvar
