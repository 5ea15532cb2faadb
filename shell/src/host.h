#pragma once
// Page preparation and the server: what both programs run after the start-up sequence.

#include "embedded.h"
#include "server.h"
#include "startup.h"
#include "state.h"

#include <memory>
#include <string>
#include <string_view>

namespace zelvar {

// What the host holds for the page besides the page tree: the document, the device keys,
// and what the start found (a damaged state file and the snapshot that can replace it).
class HostData {
public:
  HostData(const Startup &start, Clock clock);
  StateStore &state() { return *state_; }
  // The bridge's verdict on a quillSave argument.
  Accepted save(std::string_view argument);
  Accepted saveDevice(std::string_view text);
  Text boot() const;
  Text snapshot() const;

private:
  DataPaths paths_;
  std::unique_ptr<StateStore> state_;
  mutable std::mutex deviceMutex_;
  Text device_;
  std::string damagedJson_; // "null" or the notice for the page
};

struct Served {
  std::unique_ptr<WebServer> server;
  int port = 0;
  std::string url; // http://127.0.0.1:<port>/
};

// Patches the page, opens a port and starts serving; logs START. On FS-ERR, INDEX-ERR or
// LISTEN-ERR (logged) the server is null and the program ends. With saveRoute (browser mode)
// the page saves over POST /__quill/save; the window saves through its native binding.
// appMode: the page is shown by a browser window of the program's own (see buildInit).
Served servePage(const Startup &start, const FileTree &tree, const std::string &token, HostData *data, bool saveRoute,
                 bool appMode = false);

// The text the second start shows and prints.
inline constexpr const char *kAlreadyRunning = "البرنامج مفتوح بالفعل";

} // namespace zelvar
