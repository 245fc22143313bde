#include "fight_scene/fight.h"
#include "engine/assets/asset_kinds.h"
#include "fight_scene/asset/nodes_asset.h"
#include "fight_scene/common.h"
#include "orvanta/base/singleton_manager.h"
#include "orvanta/thread/thread_manager.h"
#include "support/figure.h"

namespace fight_scene {
namespace {

/// Four abilities of a few effects and limits each, as an entity of a dungeon has.
Ref<asset::AbilitiesAsset> BenchAbilities() {
  std::string nodes;
  std::string roots;
  for (int a = 1; a <= 4; ++a) {
    const int base = a * 100;
    roots += Format("{0}{1}", a > 1 ? ", " : "", base);
    nodes += Format(R"({{"$type": "Fight.Container.Ability", "id": {0}, "children": [{1}, {2}, {3}, {4}]}},
      {{"$type": "Fight.Effect.FightEffectForever", "id": {1}, "children": [{5}]}},
      {{"$type": "Fight.Effect.FightEffectInvincibleByTime", "id": {2}, "duration": 300}},
      {{"$type": "Fight.Effect.FightEffectContainer", "id": {3}}},
      {{"$type": "Fight.Limit.FightLimitCd", "id": {4}, "mode": "Over", "cd": 500}},
      {{"$type": "Fight.Limit.FightLimitAbortTime", "id": {5}, "time": 1000}},)",
                    base, base + 1, base + 2, base + 3, base + 4, base + 5);
  }
  nodes.pop_back();
  return Cast<asset::AbilitiesAsset>(asset::AbilitiesAsset::Read(
      {"bench.abilities", Format(R"({{"abilityIds": [{0}], "nodes": [{1}]}})", roots, nodes)}));
}

FIGURE("fight.initialize", 13) {
  const Ptr<orvanta::ThreadManager> threads = orvanta::SingletonManager::CreateModule<orvanta::ThreadManager>();
  orvanta::SingletonManager::Initialize();
  const ScopeExit stop([] { orvanta::SingletonManager::ReleaseAll(); });
  const Ref<asset::AbilitiesAsset> abilities = BenchAbilities();
  abilities->Abilities();  // built once, as every asset is before its second fight
  // From Initialize to every completion, then the fights go: the processor time of the main thread and the worker. The
  // main thread takes the completions back once the worker is done, rather than spin on it: a spin would count the
  // worker's waits for a processor on a busy machine as the fights' work.
  const auto initialise = [&](int count) {
    return ProcessorSeconds([&] {
      std::vector<Ref<Fight>> fights;
      int done = 0;
      for (int i = 0; i < count; ++i) {
        fights.push_back(Make<Fight>());
        fights.back()->Initialize(nullptr, abilities, nullptr, [&] { ++done; });
      }
      while (done < count) {
        if (!threads->WaitForWorker(std::chrono::seconds(10))) throw Error("The worker never finished");
        threads->Update(0, 0);
      }
      for (const Ref<Fight>& fight : fights) fight->Dispose();
    });
  };
  return RatioOfTimes([&] { return initialise(1'000); }, [&] { return initialise(100); });
}

}  // namespace
}  // namespace fight_scene
