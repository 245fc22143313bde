// The sample game played by the game's own wanderer, started again after each quit, with the saved state held against
// what the replies confirmed before each start.
#pragma once

#include "base/system/files.h"
#include "server/common.h"

namespace server {

/// Wanders the sample game for so many minutes on one device and one server. Each start of the game wanders with a
/// seed of its own, drawn from `seed`, until it quits or its time is up; after each quit the role's saved rows must be
/// what the replies confirmed (SavedAgainstConfirmed), so that the next start loses no confirmed change. Fails the
/// test with the game's report, which names its seed and its last moves; says what it did on standard output.
/// With `logs`, each start's whole log and the server's are kept there, as SEED.START.log and SEED.server.log.
void Wander(uint64_t seed, double minutes, const std::optional<Path>& logs = std::nullopt);

}  // namespace server
