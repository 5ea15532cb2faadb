#include "host.h"

#include "page.h"
#include "state.h"

#include <cerrno>

namespace zelvar {

Served servePage(const Startup &start, const FileTree &tree, const std::string &token,
                 std::function<void(std::string_view)> save, bool appMode) {
  Served out;
  if (tree.empty()) {
    start.log("FS-ERR app: " + errnoText(ENOENT));
    return out;
  }
  const std::string script = buildInit(start.saved, token, appMode);
  const auto index = tree.find("index.html");
  if (index == tree.end()) {
    start.log("INDEX-ERR index.html: " + errnoText(ENOENT));
    return out;
  }
  ServerOptions options;
  options.page = patchIndex(index->second, script);
  options.tree = &tree;
  options.token = token;
  options.save = std::move(save);
  auto server = std::make_unique<WebServer>(std::move(options));
  const ListenResult listened = server->listen();
  if (listened.port == 0) {
    start.log("LISTEN-ERR " + listened.error);
    return out;
  }
  out.port = listened.port;
  out.url = "http://127.0.0.1:" + std::to_string(listened.port) + "/";
  start.log("START v" + std::string(kVersion) + "-lite data=" + pathText(start.paths.root) + " url=" + out.url);
  server->start();
  out.server = std::move(server);
  return out;
}

std::function<void(std::string_view)> stateSaver(const DataPaths &paths, Clock clock) {
  return [stateFile = paths.stateFile, backups = paths.backups, clock = std::move(clock)](std::string_view arg) {
    saveState(stateFile, backups, documentFromArgument(arg), clock());
  };
}

} // namespace zelvar
