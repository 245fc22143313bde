// Abilities files: read, built, copied into a fight, fired and disposed.
#include "engine/assets/asset_kinds.h"
#include "fight_scene/ability/ability.h"
#include "fight_scene/asset/nodes_asset.h"
#include "fight_scene/fight.h"
#include "support/fuzz.h"

FUZZ(std::string_view input) {
  using namespace fight_scene;
  auto asset = Cast<asset::AbilitiesAsset>(asset::AbilitiesAsset::Read({"fuzz.abilities", std::string(input)}));
  // One fight takes the copies of all the abilities, so each fires beside those added before it.
  auto fight = Make<Fight>();
  for (const Ref<container::Ability>& ability : asset->Abilities()) {
    auto copy = Cast<container::Ability>(ability->Clone());
    copy->AddToTarget(fight);
    copy->DoInitialize();
    copy->Fire(0);
  }
  // Looks up each node's parent by id and drops the result: only the lookup itself is exercised.
  for (Ptr<Node> node : asset->GetNodes()) asset->GetParent(node->id);
  fight->Dispose();
}
