/*
 * Builds the one process-wide settings object on first use, where an environment variable that is
 * set replaces the header's value, even with empty text.
 */
#include "rules/network/network_settings.h"

#include <cstdlib>

namespace rules {

NetworkSettings& NetworkSettings::Current() {
  static NetworkSettings current = [] {
    NetworkSettings settings;
    if (const char* text = std::getenv("ISLAND_PROOF_TEXT")) settings.proofText = text;
    if (const char* code = std::getenv("ISLAND_INVITATION_CODE")) settings.invitationCode = code;
    return settings;
  }();
  return current;
}

}  // namespace rules
