#pragma once
// Page preparation and the server: what both programs run after the start-up sequence.

#include "embedded.h"
#include "server.h"
#include "startup.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zelvar {

struct Served {
  std::unique_ptr<WebServer> server;
  int port = 0;
  std::string url; // http://127.0.0.1:<port>/
};

// Patches the page, opens a port and starts serving; logs START. On FS-ERR, INDEX-ERR or
// LISTEN-ERR (logged) the server is null and the program ends. appMode: the page is shown by
// a browser window of the program's own (see buildInit).
Served servePage(const Startup &start, const FileTree &tree, const std::string &token,
                 std::function<void(std::string_view)> save, bool appMode = false);

// The quillSave behaviour behind both bindings: unwrap the argument, then saveState.
std::function<void(std::string_view)> stateSaver(const DataPaths &paths, Clock clock);

} // namespace zelvar
