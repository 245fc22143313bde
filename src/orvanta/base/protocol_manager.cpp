/*
 * Describes the module, so that start-up can find and create it.
 */
#include "orvanta/base/protocol_manager.h"

namespace orvanta {

DESCRIBE(ProtocolManager, "Orvanta.Protocol");

}  // namespace orvanta
