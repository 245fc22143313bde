// What a client of the gift-code service sends, as far as it has come. The service answers a whole request once, drops
// what can never be one, and waits for no more than it would keep.
#include "server/wire/redemption.h"
#include "support/fuzz.h"
#include "support/rules/tables.h"

using namespace server;

FUZZ(std::string_view received) {
  [[maybe_unused]] static const bool installed =
      (InstallGameContent("table GiftCodeTable\n  1  code=\"SPRING\"\n"), true);
  const std::optional<std::string> answer = RedemptionService::Respond(received);
  if (!answer) {
    if (received.size() > RedemptionService::kMaxRequestBytes) std::abort();
    return;
  }
  if (answer->empty()) return;
  // The length that it gives is that of the body that follows.
  const size_t bodyAt = answer->find("\r\n\r\n");
  const size_t lengthAt = answer->find("Content-Length: ");
  if (!answer->starts_with("HTTP/1.1 ") || bodyAt == std::string::npos || lengthAt == std::string::npos) std::abort();
  if (std::stoul(answer->substr(lengthAt + 16)) != answer->size() - bodyAt - 4) std::abort();
}
