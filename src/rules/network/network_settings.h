#pragma once

#include "orvanta/network/handshake.h"
#include "rules/common.h"

namespace rules {

/// Which server the client talks to, and what it says of itself.
struct NetworkSettings {
  /// Change it before the singletons are initialised. It starts from the values below, and from the environment's
  /// ISLAND_PROOF_TEXT and ISLAND_INVITATION_CODE.
  static NetworkSettings& Current();

  /// The servers of each distribution, tried in order. The client connects with the store's list, the last.
  std::vector<std::string> UrlForDev{"127.0.0.1"};
  std::vector<std::string> UrlForZendikSdk{"127.0.0.1"};
  std::vector<std::string> UrlForQuorleSdk{"127.0.0.1"};
  int port = 23578;

  /// The handshake's word, which the server must share: at most 32 bytes.
  std::string proofText{handshake::kDefaultProofText};

  // For every login request.
  std::string channelId = "1";
  std::string resourceVersion = "2025.06.131109";
  std::string invitationCode;

  /// Where gift codes are redeemed: the scheme, host and port that the redemption path follows.
  std::string giftCodeService = "http://127.0.0.1:23579";
};

}  // namespace rules
