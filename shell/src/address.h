#pragma once
// Where an address the page navigates to or opens may go.

#include <string_view>

namespace zelvar {

enum class AddressKind {
  Own,      // the host's own page (http, 127.0.0.1 or localhost, its port), blob:, data:, about:
  External, // any other http or https address: the system's browser opens it
  Refused,  // everything else (file:, javascript:, mailto:, ...): opened nowhere
};

// Classifies uri against the page address the window was opened on (http://127.0.0.1:PORT/).
AddressKind classifyAddress(std::string_view uri, std::string_view pageUrl);

} // namespace zelvar
