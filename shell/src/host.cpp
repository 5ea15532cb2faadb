/*
 * Joins the start-up result, the stored data and the web server. HostData loads the device text
 * and prepares the damage notice once in its constructor, then answers saves and reads; servePage
 * patches the page, wires those methods into the server's options as callbacks and opens a port.
 * Faults while preparing or listening are logged and leave the returned server null. The callbacks
 * keep a plain pointer, so the HostData must outlive the server.
 */
#include "host.h"

#include "page.h"

#include <cerrno>
#include <nlohmann/json.hpp>

namespace zelvar {

namespace {

fs::path deviceFile(const DataPaths &paths) {
  return paths.data / "device.json";
}

Accepted verdict(const SaveOutcome &out) {
  if (out.stateWritten) {
    return {};
  }
  return Accepted{false, faultWord(out)};
}

} // namespace

HostData::HostData(const Startup &start, Clock clock) : paths_(start.paths) {
  // True only for a damaged state file that has no set-aside name; the store receives this as its
  // last argument.
  const bool blocked = start.damaged && start.damaged->setAside.empty();
  state_ =
      std::make_unique<StateStore>(paths_.stateFile, paths_.backups, start.saved, start.log, std::move(clock), blocked);
  std::string device;
  // A device file that cannot be read or is not JSON is ignored: device_ stays null and boot()
  // writes null for it.
  if (readFile(deviceFile(paths_), device) && nlohmann::json::accept(device)) {
    device_ = std::make_shared<const std::string>(std::move(device));
  }
  if (start.damaged) {
    nlohmann::json notice = {{"reason", start.damaged->reason}};
    notice["file"] = start.damaged->setAside.empty() ? nlohmann::json() : nlohmann::json(start.damaged->setAside);
    const std::string snap = newestGoodSnapshot(paths_.backups);
    notice["snapshot"] = snap.empty() ? nlohmann::json() : nlohmann::json(snap);
    // The replace handler swaps invalid UTF-8, possible in a file name, for U+FFFD; the default
    // handler would throw.
    damagedJson_ = notice.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  } else {
    damagedJson_ = "null";
  }
}

Accepted HostData::save(std::string_view argument) {
  return verdict(state_->save(argument));
}

Accepted HostData::saveDevice(std::string_view text) {
  Accepted out = verdict(state_->saveSide(deviceFile(paths_), text));
  if (out.ok) {
    // The copy in memory changes only after the file was saved, so boot() does not hand out text
    // that was refused.
    std::lock_guard<std::mutex> lock(deviceMutex_);
    device_ = std::make_shared<const std::string>(text);
  }
  return out;
}

Text HostData::boot() const {
  Text device;
  {
    // The lock covers only the pointer copy; the shared text is immutable, so joining it below
    // needs no lock.
    std::lock_guard<std::mutex> lock(deviceMutex_);
    device = device_;
  }
  return std::make_shared<const std::string>("{\"damaged\":" + damagedJson_ +
                                             ",\"device\":" + (device ? *device : std::string("null")) + "}");
}

Text HostData::snapshot() const {
  const std::string name = newestGoodSnapshot(paths_.backups);
  if (name.empty()) {
    return nullptr;
  }
  return std::make_shared<const std::string>(readStateFile(paths_.backups / name).text);
}

Served servePage(const Startup &start, const FileTree &tree, const std::string &token, HostData *data, bool saveRoute,
                 bool appMode) {
  Served out;
  if (tree.empty()) {
    start.log("FS-ERR app: " + errnoText(ENOENT));
    return out;
  }
  const std::string script = buildInit(token, appMode);
  const auto index = tree.find("index.html");
  if (index == tree.end()) {
    start.log("INDEX-ERR index.html: " + errnoText(ENOENT));
    return out;
  }
  ServerOptions options;
  options.page = patchIndex(index->second, script);
  options.tree = &tree;
  options.token = token;
  options.log = start.log;
  if (data != nullptr) {
    if (saveRoute) {
      options.save = [data](std::string_view body) { return data->save(body); };
    }
    options.saveDevice = [data](std::string_view body) { return data->saveDevice(body); };
    options.state = [data] { return data->state().text(); };
    options.boot = [data] { return data->boot(); };
    options.snapshot = [data] { return data->snapshot(); };
  }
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

} // namespace zelvar
