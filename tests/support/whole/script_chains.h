// The whole-game scripts of a folder, in the chains that go on from one another.
#pragma once

#include "display/play/play_script.h"

namespace server {

/// Scripts played one after another on one server, each on its device's data folder, which the first finds empty.
struct ScriptChain {
  /// The first script's name, without `.play`.
  std::string name;
  std::vector<Path> files;
  std::vector<display::PlayScript> scripts;
  /// What stands in the way of playing them, such as a script named by `after` that is not there; empty when none.
  std::string problem;

  friend void PrintTo(const ScriptChain& chain, std::ostream* out) { *out << chain.name; }
};

/// Every `*.play` of the folder, by the order of their names; each chain begins with a script that goes on from none.
/// `NAME_again.play` goes on from `NAME.play`, unless it declares another; a script goes on from one other at most,
/// and only one script goes on from each.
std::vector<ScriptChain> ScriptChains(const Path& folder);

/// The chains of the folder and of each folder below it, by the names of their first scripts. A script goes on only
/// from one in its own folder.
std::vector<ScriptChain> ScriptChainsBelow(const Path& root);

/// The script `NAME.play` in the folder or a folder below it; throws unless there is exactly one.
Path ScriptBelow(const Path& root, std::string_view name);

}  // namespace server
