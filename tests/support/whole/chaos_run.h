// Whole games played through a cutting proxy, with cuts and kills at seeded moments, and then the server's saved state
// held against what its replies confirmed.
#pragma once

#include "support/whole/confirmed_replies.h"

namespace server {

/// Before the games are played: they keep their screenshots below the build folder, and read numbers in English.
void PrepareToPlay();

/// Scripts played one after another on one device and one server.
using ScriptGroup = std::vector<std::string>;
/// The groups of all the whole-game scripts below tests/play.
std::vector<ScriptGroup> EveryScriptGroup();

/// Where a cut may fall: only while no request waits for its reply, or anywhere, in the middle of a request or of its
/// reply too.
enum class Cuts { BetweenRequests, Anywhere };

/// Plays each group with a server and a device of its own, through a proxy that cuts the connection at seeded points
/// and, at a seeded reply, kills the server or the game with SIGKILL and starts it again. The scripts must pass
/// through every cut; after a kill the rest of the group is left out. After a kill and after the last script, the
/// role's saved rows must be what the replies confirmed. Reports to the test; says what it did on standard output.
void PlayInChaos(uint64_t seed, const std::vector<ScriptGroup>& groups, Cuts cuts = Cuts::Anywhere);

/// One cut at a chosen moment: after so many replies to a command, or so many of its requests (ConfirmedReplies).
struct FatalCut {
  int64_t cmd = 0;
  int after = 0;
  int64_t withinBytes = 0;
  bool afterRequest = false;
  /// In the middle of the `after`th request.
  bool insideRequest = false;
  Tid flow = 0;
};
/// Plays the group through those cuts, at most one of each kind, and no kill: the scripts must pass, and the saved
/// state must be what the replies confirmed. The seed chooses the bytes.
void PlayThroughCuts(uint64_t seed, const ScriptGroup& scripts, const std::vector<FatalCut>& cuts);

}  // namespace server
