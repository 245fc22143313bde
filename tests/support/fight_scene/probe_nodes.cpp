/*
 * Registers the probe nodes for reflection and builds abilities and fights for tests. Attach puts
 * an ability together from nodes and adds it to an existing fight, while FightOf makes a new fight
 * from an asset's text.
 */
#include "support/fight_scene/probe_nodes.h"
#include "fight_scene/common.h"

#include "engine/assets/asset_kinds.h"

namespace fight_scene {

DESCRIBE(ProbeEffect::Hold, "Tests.Fight.ProbeEffect").Field(FIELD(node));
// The journal and the flags refuse, noteTries and refires are not described here, so tests set
// them on the object itself.
DESCRIBE(ProbeEffect, "Tests.Fight")
    .Field(FIELD(power))
    .Field(FIELD(links))
    .Field(FIELD(next))
    .Field(FIELD(hold))
    .Field(FIELD(holds));
DESCRIBE(AttackedProbe, "Tests.Fight");
DESCRIBE(MachineProbe, "Tests.Fight");
DESCRIBE(MainEffect, "Tests.Fight");
DESCRIBE(LastEffect, "Tests.Fight");
DESCRIBE(BeforeProbe, "Tests.Fight");
DESCRIBE(WaitingEffect, "Tests.Fight");
DESCRIBE(OneOfAKindWait, "Tests.Fight");
DESCRIBE(HastyEffect, "Tests.Fight");
DESCRIBE(UndoingEffect, "Tests.Fight");
DESCRIBE(AttackedLimit, "Tests.Fight");
DESCRIBE(ClosedWait, "Tests.Fight");
DESCRIBE(GateWait, "Tests.Fight").Field(FIELD(shut));

Ref<Ability> Attach(Fight& fight, uint32_t id, std::vector<Ref<Node>> effects) {
  auto ability = NodeOf<Ability>(id);
  ability->AddChild(Nodes(effects));
  ability->AddToTarget(&fight);
  // Comes last, so that the effects and the fight are already in place.
  ability->DoInitialize();
  return ability;
}

Ref<asset::AbilitiesAsset> ReadAbilities(std::string_view text) {
  return Cast<asset::AbilitiesAsset>(
      asset::AbilitiesAsset::Read(engine::AssetFile{"test.abilities", std::string(text)}));
}

Ref<Fight> FightOf(orvanta::RuntimeTest& test, std::string_view text) {
  auto fight = Make<Fight>();
  fight->Initialize(nullptr, ReadAbilities(text), nullptr);
  test.Settle();
  return fight;
}

}  // namespace fight_scene
