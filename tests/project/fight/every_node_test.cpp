/*
 * Takes each node class that the registry can create through a short life in a fight, then checks
 * the annotations that tie fields and classes together by name. The classes come from the type
 * registry, so a newly registered node is covered without a change here. The life test chooses a
 * route by type: abilities and buffs enter the fight directly, an effect goes under an ability,
 * and other nodes go under an effect under an ability. The annotation tests read type data alone
 * and so use no fixture.
 */
#include "fight_scene/ability/ability.h"
#include "fight_scene/ability/buff.h"
#include "fight_scene/drawer_attributes.h"
#include "fight_scene/fight.h"
#include "orvanta/time/time.h"
#include "project/common.h"
#include "support/orvanta/runtime_fixture.h"

namespace project {
namespace {

using fight_scene::Node;
using fight_scene::container::Ability;
using fight_scene::container::Buff;
using fight_scene::effect::FightEffect;

class EveryNodeTest : public orvanta::RuntimeTest {
 protected:
  void SetUp() override { Start(); }
};

/// Every node class of the game and of the package, configured with nothing: cloned, initialised, fired, ended and
/// disposed inside a fight, with nothing logged.
TEST_F(EveryNodeTest, EveryNodeClassRunsItsLifeWithNothingConfigured) {
  int classes = 0;
  for (const TypeInfo* type : TypeRegistry::SubclassesOf(TypeOf<Node>())) {
    // Skipped classes are not counted, so the minimum at the end of the test speaks of classes
    // that really ran.
    if (!type->CanCreate() || type->IsAbstract()) continue;
    SCOPED_TRACE(type->FullName());
    ++classes;
    auto fight = Make<fight_scene::Fight>();
    // The clone is what enters the fight, so a class has to survive Clone as well as its creation.
    auto node = Cast<Node>(type->Create())->Clone();
    node->id = 100;
    const int64_t now = orvanta::Time::NowMillisecond();
    if (auto ability = As<Ability>(node)) {
      ability->AddToTarget(fight);
      ability->DoInitialize();
      ability->Fire(now);
      ability->Over();
    } else if (auto buff = As<Buff>(node)) {
      buff->AddToTarget(fight);
      buff->RemoveFromTarget();
    } else {
      auto holder = Make<Ability>();
      holder->id = 1;
      // An effect can hang directly from the ability. Anything else gets an effect between them,
      // which gives the chain ability 1, effect 2, node 100, with a different id at each level.
      if (Is<FightEffect>(node)) {
        holder->AddChild(node);
      } else {
        auto effect = Cast<FightEffect>(TypeRegistry::Create("Fight.Effect.FightEffectForever"));
        effect->id = 2;
        effect->AddChild(node);
        holder->AddChild(effect);
      }
      // The tree is complete before it joins the fight, so the node is already in place when its
      // holder is initialised and fired.
      holder->AddToTarget(fight);
      holder->DoInitialize();
      holder->Fire(now);
      // One step between firing and ending, so that the node also lives through a frame while its
      // ability is running.
      Step();
      holder->Over();
    }
    Step();
    fight->Dispose();
    Step();
    // Errors are taken inside the loop, so they are reported under the trace of the class that
    // logged them and do not count against the next one.
    EXPECT_TRUE(TakeErrors().empty());
  }
  // Without a minimum the test would pass if the registry returned no classes at all.
  EXPECT_GT(classes, 40);
}

/// The editor's annotations name fields of the same node and node classes that exist, so that a renamed field cannot
/// leave its drawer pointing at nothing; and a few placements of the node table hold.
TEST(FightEditorAnnotations, NameFieldsAndClassesThatExist) {
  namespace drawer = fight_scene::drawer;
  for (const TypeInfo* type : TypeRegistry::SubclassesOf(TypeOf<Node>())) {
    SCOPED_TRACE(type->FullName());
    for (const FieldInfo* field : type->Fields()) {
      SCOPED_TRACE(field->name);
      const Annotations& tags = field->annotations;
      // Collects the field names that this field's annotations refer to. AbilityFieldName may be
      // empty and is then left out; the others are looked up as written.
      std::vector<std::string_view> named;
      if (auto* a = tags.Find<drawer::FightEffectAttribute>(); a && !a->AbilityFieldName.empty())
        named.push_back(a->AbilityFieldName);
      if (auto* a = tags.Find<drawer::AnimatorLayerIndexAttribute>()) named.push_back(a->AnimatorFieldName);
      // AnimatorLayerIndex is the name of a field here, not a number, so it is looked up like the
      // others.
      if (auto* a = tags.Find<drawer::AnimatorStateNameAttribute>())
        named.insert(named.end(), {a->AnimatorFieldName, a->AnimatorLayerIndex});
      if (auto* a = tags.Find<drawer::AnimatorParameterAttribute>()) named.push_back(a->FieldName);
      if (auto* a = tags.Find<drawer::AnimatorStateNotLoopAttribute>())
        named.insert(named.end(), {a->AnimatorFieldName, a->StateFieldName});
      if (auto* a = tags.Find<drawer::AnimatorIsMainAttribute>()) named.push_back(a->AnimatorFieldName);
      for (std::string_view name : named) EXPECT_NE(type->FindField(name), nullptr) << name;
    }
    if (auto* limit = type->Annotation<drawer::ParentLimitAttribute>()) {
      for (std::string_view name : limit->Types) {
        // An unknown name gives null, which is tested before IsA so that it fails the expectation
        // instead of being dereferenced.
        const TypeInfo* parent = TypeRegistry::Find(name);
        EXPECT_TRUE(parent && parent->IsA(TypeOf<fight_scene::ParentNode>())) << name;
      }
    }
  }

  const TypeInfo& container = *TypeRegistry::Find("Fight.Effect.FightEffectContainer");
  const auto* under = container.Annotation<drawer::ParentLimitAttribute>();
  ASSERT_NE(under, nullptr);
  // A container stands directly under an ability or a buff, but not under a plain effect or
  // another container, so containers do not nest.
  EXPECT_TRUE(under->Allows(TypeOf<Ability>()));
  EXPECT_TRUE(under->Allows(TypeOf<Buff>()));
  EXPECT_FALSE(under->Allows(TypeOf<FightEffect>()));
  EXPECT_FALSE(under->Allows(container));
  const auto* firstEffect =
      TypeRegistry::Find("Fight.Limit.FightLimitFirstEffect")->Annotation<drawer::ParentLimitAttribute>();
  ASSERT_NE(firstEffect, nullptr);
  EXPECT_TRUE(firstEffect->Allows(container));

  // The two limits are checked as a pair: the first may stand once under a parent, while the
  // second carries no such mark and may be repeated.
  EXPECT_NE(TypeRegistry::Find("Fight.Limit.FightLimitCd")->Annotation<drawer::DisallowMultipleAttribute>(), nullptr);
  EXPECT_EQ(TypeRegistry::Find("Fight.Limit.FightLimitFirstEffect")->Annotation<drawer::DisallowMultipleAttribute>(),
            nullptr);
  const FieldInfo* abilityId =
      TypeRegistry::Find("Project.Fight.Effect.FightEffectFireAbilitySequential")->FindField("abilityId");
  ASSERT_NE(abilityId, nullptr);
  EXPECT_NE(abilityId->annotations.Find<drawer::AbilityAttribute>(), nullptr);
  EXPECT_NE(abilityId->annotations.Find<drawer::NonBuffSerializedAttribute>(), nullptr);
  EXPECT_EQ(TypeRegistry::Find("Fight.Effect.FightEffectMoveToTargetByLine")->Menu(),
            "基础效果-移动[直线移动到目标处]");
}

/// Effects that read their parent as an ability stand only under abilities, and effects that drive one body or one
/// animation stand once under their parent.
TEST(FightEditorAnnotations, GameEffectsKeepTheirPlacements) {
  namespace drawer = fight_scene::drawer;
  for (std::string_view name :
       {"Fight.Effect.FightEffectAudioForSoundEvent", "Fight.Effect.FightEffectAudioForSoundEventByAttack",
        "Fight.Effect.FightEffectAudioForSoundEventByAttacked", "Fight.Effect.FightEffectAudioStopForSoundEvent",
        "Fight.Effect.FightEffectAudioForFootstep", "Fight.Effect.FightEffectForFishingEndPrematurely",
        "Fight.Effect.FightEffectForFishingFail"}) {
    SCOPED_TRACE(name);
    const TypeInfo* type = TypeRegistry::Find(name);
    ASSERT_NE(type, nullptr);
    const auto* under = type->Annotation<drawer::ParentLimitAttribute>();
    ASSERT_NE(under, nullptr);
    // The two refusals matter as much as the permission: a limit widened to buffs or effects would
    // still allow abilities and pass the first check.
    EXPECT_TRUE(under->Allows(TypeOf<Ability>()));
    EXPECT_FALSE(under->Allows(TypeOf<Buff>()));
    EXPECT_FALSE(under->Allows(TypeOf<FightEffect>()));
  }
  for (std::string_view name :
       {"Fight.Effect.FightEffectAnimationToTargetPosition", "Fight.Effect.FightEffectStopMove"}) {
    SCOPED_TRACE(name);
    const TypeInfo* type = TypeRegistry::Find(name);
    ASSERT_NE(type, nullptr);
    EXPECT_NE(type->Annotation<drawer::DisallowMultipleAttribute>(), nullptr);
  }
}

}  // namespace
}  // namespace project
