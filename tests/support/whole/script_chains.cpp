/*
 * Links the .play scripts of a folder by what each goes on from, and turns the links into chains
 * to play. ScriptChains first parses and links, then walks from each script that goes on from
 * none, and last reports those that no walk reached. A script that cannot be parsed or placed
 * becomes a chain with a problem, so the rest can still be used, whereas ScriptBelow throws.
 */
#include "support/whole/script_chains.h"

#include "base/text/text.h"

namespace server {

std::vector<ScriptChain> ScriptChains(const Path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".play") names.push_back(entry.path().stem().string());
  }
  // The binary searches below need this order, and a directory lists its files in no set order.
  std::ranges::sort(names);

  std::vector<ScriptChain> chains;
  std::map<std::string, display::PlayScript> scripts;
  // The links both ways: a script's one predecessor, and all that go on from a script.
  std::map<std::string, std::string> before;
  std::map<std::string, std::vector<std::string>> after;
  for (const std::string& name : names) {
    const Path file = folder / (name + ".play");
    try {
      display::PlayScript script = display::PlayScript::Parse(file.string(), ReadFile(file));
      std::string previous;
      if (!script.after.empty()) {
        // The name may be given with or without its ending: "trade.play" and "trade" both mean
        // trade.
        previous = script.after.ends_with(".play") ? script.after.substr(0, script.after.size() - 5) : script.after;
        // Asks only whether the file is there. A script after one that fails to parse is linked
        // all the same, and the last pass reports it.
        if (!std::ranges::binary_search(names, previous)) {
          chains.push_back({.name = name,
                            .files = {file},
                            .problem = Format("{0}: it goes on from {1}, which is not in {2}", file.string(),
                                              script.after, folder.string())});
          continue;
        }
      } else if (name.ends_with("_again") && std::ranges::binary_search(names, name.substr(0, name.size() - 6))) {
        // Cuts the six characters of "_again": trade_again goes on from trade if that is there,
        // and otherwise begins a chain.
        previous = name.substr(0, name.size() - 6);
      }
      if (!previous.empty()) {
        before[name] = previous;
        after[previous].push_back(name);
      }
      scripts.emplace(name, std::move(script));
    } catch (const Error& error) {
      chains.push_back({.name = name, .files = {file}, .problem = error.what()});
    }
  }

  std::set<std::string> placed;
  const auto chainFrom = [&](const std::string& first) {
    ScriptChain chain{.name = first};
    for (std::string name = first; placed.insert(name).second;) {
      chain.files.push_back(folder / (name + ".play"));
      chain.scripts.push_back(scripts.at(name));
      const auto next = after.find(name);
      if (next == after.end()) break;
      // If b and c both go on from a, the chain ends at a with this problem, and b and c are left
      // to the last pass.
      if (next->second.size() > 1) {
        chain.problem =
            Format("{0} go on from {1}.play: only one script may", Join(next->second, ".play, ") + ".play", name);
        break;
      }
      name = next->second.front();
    }
    chains.push_back(std::move(chain));
  };
  for (const auto& [name, script] : scripts) {
    if (!before.contains(name)) chainFrom(name);
  }
  // What no chain reached goes on from a script that others go on from too, or from one that is not played itself: it
  // stands in a ring, or after a script with a problem.
  for (const auto& [name, script] : scripts) {
    if (placed.contains(name)) continue;
    // Cannot throw: a script without a predecessor was placed by the pass above.
    const std::string& previous = before.at(name);
    chains.push_back({.name = name,
                      .files = {folder / (name + ".play")},
                      .problem = Format(after.at(previous).size() > 1
                                            ? "{0}.play is not played: it goes on from {1}.play, as another "
                                              "script does"
                                            : "{0}.play is not played: it goes on from {1}.play, which is "
                                              "not played",
                                        name, previous)});
    placed.insert(name);
  }
  std::ranges::sort(chains, {}, &ScriptChain::name);
  return chains;
}

std::vector<ScriptChain> ScriptChainsBelow(const Path& root) {
  // The recursive walk below does not visit the root itself.
  std::vector<ScriptChain> chains = ScriptChains(root);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_directory()) continue;
    std::vector<ScriptChain> more = ScriptChains(entry.path());
    chains.insert(chains.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  }
  // Stable, so of chains with the same name the root's stays first.
  std::ranges::stable_sort(chains, {}, &ScriptChain::name);
  return chains;
}

Path ScriptBelow(const Path& root, std::string_view name) {
  const std::string file = Format("{0}.play", name);
  std::vector<Path> found;
  if (std::filesystem::exists(root / file)) found.push_back(root / file);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_directory() && std::filesystem::exists(entry.path() / file)) found.push_back(entry.path() / file);
  }
  // None and several are both refused, as a pick among several would depend on the order of the
  // walk.
  if (found.size() != 1) {
    throw Error(Format("{0} is {1} in {2} and the folders below it", file, found.empty() ? "not" : "more than once",
                       root.string()));
  }
  return found.front();
}

}  // namespace server
