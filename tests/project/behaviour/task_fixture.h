// Trees of the game's tasks, run for sprites made in the test and ticked by hand.
#pragma once

#include "display/behaviour/behaviour_manager.h"
#include "display/behaviour/behaviour_tree.h"
#include "engine/assets/assets.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "fight_scene/ability/ability.h"
#include "fight_scene/fight.h"
#include "project/behaviour/sprite_task.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/player_control/player_control_manager.h"
#include "rules/table/fight.schema.h"
#include "support/engine/temp_content.h"
#include "support/orvanta/runtime_fixture.h"
#include "support/rules/fight_attribute_types.h"
#include "support/tarnwick/tables.h"

namespace project::behaviour {

class TaskTest : public orvanta::RuntimeTest {
 protected:
  void SetUp() override {
    StartSingletons();
    // What every fighting sprite reads as it is made, and the view radius in hundredths.
    InstallTable<FightAttributeTypeTable>(R"({
      "3001009": {"tid": 3001009, "base_value": 3, "calc": 1},
      "1005004": {"tid": 1005004, "base_value": 100, "calc": 1}
    })");
    CompleteFightAttributeTypes();
    InstallTable<FightConstantTable>(R"({"1": {"tid": 1, "value": 2}, "2": {"tid": 2, "value": 1.5}})");
  }

  /// Those that the tasks use; a test that needs more starts them here along with these.
  virtual void StartSingletons() { Start<PlayerControlManager>(); }

  /// A sprite of that class at the scene position.
  template <class T = SpriteAlive>
  Ptr<T> AddSprite(std::string name, Vec3 position = {}, int64_t spriteId = 0) {
    const Ptr<SceneObject> object = SceneObject::Create(std::move(name));
    object->GetTransform()->SetPosition(position);
    return object->AddComponent<T>([&](T& sprite) { sprite.spriteId = spriteId; });
  }

  /// A tree whose root is the task written as JSON (its "$type" and fields), run for the sprite (or none).
  Ptr<display::BehaviourTree> Run(Ptr<SpriteAlive> sprite, std::string_view root, std::string_view variables = "{}") {
    const std::string name = Format("tree{0}", ++m_Trees);
    m_Content.Write(name + ".tree", Format(R"({{"variables": {0}, "root": {1}}})", variables, root));
    const Ptr<SceneObject> object = SceneObject::Create(name);
    const Ptr<display::BehaviourTree> tree =
        object->AddComponent<display::BehaviourTree>([&](display::BehaviourTree& each) {
          each.tree = engine::Assets::Require<display::TreeAsset>(name);
          each.restartWhenComplete = true;
        });
    if (sprite) tree->SetVariableValue(std::string(kSpriteVariable), Any(Ptr<Reflected>(sprite.Get())));
    return tree;
  }

  /// One tick of every tree; what this tree's root answered.
  static TaskStatus Tick(Ptr<display::BehaviourTree> tree) {
    const Ptr<display::BehaviourManager> manager = display::BehaviourManager::Instance();
    manager->Tick();
    const TaskStatus status = tree->Status();
    manager->LateTick();
    return status;
  }

  /// The tree's target sprite.
  static Ptr<RefCounted> TargetOf(Ptr<display::BehaviourTree> tree) {
    const Ptr<display::TreeObject> target = tree->GetVariable<display::TreeObject>(kTargetVariable);
    return target ? target->Get() : nullptr;
  }
  static void SetTarget(Ptr<display::BehaviourTree> tree, Ptr<RefCounted> target) {
    tree->SetVariableValue(std::string(kTargetVariable), Any(Ptr<Reflected>(Cast<Reflected>(target).Get())));
  }
  static Vec3 TargetPositionOf(Ptr<display::BehaviourTree> tree) {
    return tree->GetVariable<display::TreeVec3>(kTargetPositionVariable)->Get();
  }

  /// An ability of the sprite's fight with that id, holding effects of the named classes (ids from 100 up).
  Ptr<Ability> AddAbility(Ptr<SpriteAlive> sprite, uint32_t id, std::initializer_list<std::string_view> effects = {}) {
    // The sprite's fight starts with its first frame.
    StepUntil([&] { return sprite->Fight()->IsInitialized(); });
    auto ability = Make<Ability>();
    ability->id = id;
    uint32_t effectId = 100;
    for (std::string_view type : effects) {
      auto effect = Cast<FightEffect>(TypeRegistry::Create(type));
      effect->id = effectId++;
      ability->AddChild(effect);
    }
    ability->AddToTarget(sprite->Fight());
    ability->DoInitialize();
    return ability;
  }

  engine::TempContent m_Content;
  int m_Trees = 0;
};

}  // namespace project::behaviour
