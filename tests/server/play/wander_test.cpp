// The sample game played off the scripts' path: moves that a person could make, chosen by a seed.
#include "support/whole/wander_run.h"

namespace server {
namespace {

// Two minutes with a fixed seed: no error, no slow frame, no blank screen, and no confirmed change lost by a quit.
TEST(Wander, TheSampleGameHoldsUpToTwoMinutesOfAnything) { Wander(1, 2); }

/// What `./dev play --wander SEED [MINUTES]` runs.
TEST(WanderWithTheSeedGiven, ForTheMinutesGiven) {
  const char* seed = std::getenv("ISLAND_WANDER_SEED");
  if (seed == nullptr) GTEST_SKIP() << "ISLAND_WANDER_SEED chooses the seed";
  const char* minutes = std::getenv("ISLAND_WANDER_MINUTES");
  // A folder for the logs of every start and of the server, which a run that passes does not show.
  const char* logs = std::getenv("ISLAND_WANDER_LOGS");
  Wander(std::stoull(seed), minutes != nullptr ? std::stod(minutes) : 5,
         logs != nullptr ? std::optional<Path>(logs) : std::nullopt);
}

}  // namespace
}  // namespace server
