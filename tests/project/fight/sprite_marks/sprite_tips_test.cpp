/*
 * Exercises the name and favour tips that sprites show while they are the interaction target.
 * Setting SpriteInInteraction makes the matching sprite load its tip template over the following
 * frames, so the tests step until TipObject is there and then inspect its renderer and storages.
 * The name tests cover hiding, scene changes and incomplete templates. The favour tests build up
 * entity data piece by piece and check when the value is bound and what the tip displays. Both
 * fixtures set the target to 0 before and after each test, because it is shared state.
 */
#include "project/fight/sprite_marks/sprite_tips.h"
#include "project/common.h"

#include "binding/provider/storage/storage.h"
#include "display/render/components/sprite_renderer.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/bound/sprites/dp_sprite_interaction_instance_id.h"
#include "project/fight/sprite/fight_updater.h"
#include "project/fight/sprite_interaction/sprite_interaction_info.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/entities.schema.h"
#include "rules/table/fight.schema.h"
#include "support/binding/binding_test.h"
#include "support/engine/temp_content.h"
#include "support/orvanta/runtime_fixture.h"
#include "support/project/scene_manager_stand_in.h"
#include "support/rules/fight_attribute_types.h"
#include "support/tarnwick/tables.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {
namespace {

class NameTips : public binding::BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    InstallTable<FightAttributeTypeTable>(R"({"3001009": {"tid": 3001009, "base_value": 1, "calc": 1}})");
    CompleteFightAttributeTypes();
    InstallTable<FightConstantTable>(R"({"2": {"tid": 2, "value": 1}})");
    // Three variants of a name tip: one whose receiver passes the uid to a storage, one without a
    // receiver, and one whose receiver names no storage. The path "../Uid" is resolved from the
    // Receiver, so it leads to its sibling.
    content.Write("tips/name.template", R"({"components": {"SpriteRenderer": {}}, "children": {
      "Uid": {"components": {"DPStorageForInt64": {}}},
      "Receiver": {"components": {"SpriteNameReceiver": {"spriteUid": "../Uid"}}}}})");
    content.Write("tips/bare.template", R"({"components": {"SpriteRenderer": {}}})");
    content.Write("tips/plain.template", R"({"components": {"SpriteRenderer": {}}, "children": {
      "Receiver": {"components": {"SpriteNameReceiver": {}}}}})");
    SceneObject::Create("FightUpdater")->AddComponent<FightUpdater>();
    SpriteInInteraction::Set(0);
  }
  void TearDown() override {
    SpriteInInteraction::Set(0);
    BindingTest::TearDown();
  }

  // Builds the sprite dormant so that its uid and template name are set before it enters the
  // scene. The uid is what SpriteInInteraction is matched against.
  Ptr<SpriteNameTip> AddSprite(int32_t uid, std::string tipTemplate) {
    const Ref<SceneObject> object = SceneObject::CreateDormant("Npc");
    object->AddComponent(*TypeRegistry::Find("Project.Fight.Sprite.SpriteAlive"),
                         [&](Component& made) { static_cast<SpriteAlive&>(made).uidInScene = uid; });
    const auto tip =
        object->AddComponent<SpriteNameTip>([&](SpriteNameTip& made) { made.nameTipTemplate = tipTemplate; });
    object->MoveToScene(Scene::Active());
    return tip;
  }

  engine::TempContent content;
};

TEST_F(NameTips, TheTipShowsAtTheTargetAndArrivesHiddenWhenHiddenMeanwhile) {
  const Ptr<SpriteNameTip> tip = AddSprite(4, "tips/name");
  SpriteInInteraction::Set(4);
  // The template does not arrive within the call that sets the target, so its object has to be
  // awaited.
  ASSERT_TRUE(StepUntil([&] { return static_cast<bool>(tip->TipObject()); }));
  const Ptr<SceneObject> shown = tip->TipObject();
  EXPECT_TRUE(shown->FindComponent<SpriteRenderer>()->Enabled());
  const auto uid = shown->FindChild("Uid")->FindComponent<binding::DPStorageForInt64>();
  EXPECT_EQ(Cast<Int64>(uid->Value())->Value(), 4);
  // Moving the target away switches off the renderer but keeps the loaded object, which is why the
  // same instance can be shown again below.
  SpriteInInteraction::Set(5);
  EXPECT_FALSE(shown->FindComponent<SpriteRenderer>()->Enabled());
  // Others show or hide a sprite's tip through the sprite.
  SpriteNameTipExtension::SetNameTipRenderState(tip->FindComponent<SpriteBase>(), true);
  EXPECT_TRUE(shown->FindComponent<SpriteRenderer>()->Enabled());
  // A null sprite is accepted and changes nothing; the tip shown above stays visible.
  SpriteNameTipExtension::SetNameTipRenderState(nullptr, false);
  EXPECT_TRUE(shown->FindComponent<SpriteRenderer>()->Enabled());

  const Ptr<SpriteNameTip> late = AddSprite(6, "tips/name");
  late->SetNameTipRenderState(true);
  // Hidden again before the template has arrived. The load still completes, and the object must
  // take the latest requested state, not the one that started the load.
  late->SetNameTipRenderState(false);
  ASSERT_TRUE(StepUntil([&] { return static_cast<bool>(late->TipObject()); }));
  EXPECT_FALSE(late->TipObject()->FindComponent<SpriteRenderer>()->Enabled());
}

// Uids are counted within a scene: the same uid in a scene that is not the current one is another sprite.
TEST_F(NameTips, OnlyTheTargetOfTheCurrentSceneShowsItsTip) {
  StandInSceneManager();
  const Ptr<SpriteNameTip> tip = AddSprite(4, "tips/name");
  SpriteInInteraction::Set(4);
  ASSERT_TRUE(StepUntil([&] { return static_cast<bool>(tip->TipObject()); }));
  const Ptr<SpriteRenderer> shown = tip->TipObject()->FindComponent<SpriteRenderer>();
  EXPECT_TRUE(shown->Enabled());
  // The target is cleared before the current scene changes, so setting 4 again is a real change
  // from 0 to 4. The uid matches once more, and only the scene can keep the tip hidden.
  SpriteInInteraction::Set(0);
  SceneManager::SetCurrentScene(0);
  SpriteInInteraction::Set(4);
  EXPECT_FALSE(shown->Enabled());
}

// The spriteUid reference is optional: without it there is nowhere to write the uid, but the tip
// is shown and no error is logged.
TEST_F(NameTips, AReceiverThatTakesNoUidStillShowsItsTip) {
  const Ptr<SpriteNameTip> tip = AddSprite(4, "tips/plain");
  SpriteInInteraction::Set(4);
  ASSERT_TRUE(StepUntil([&] { return static_cast<bool>(tip->TipObject()); }));
  EXPECT_TRUE(tip->TipObject()->FindComponent<SpriteRenderer>()->Enabled());
  EXPECT_TRUE(TakeErrors().empty());
}

// A failed template is remembered by the tip. Asking again neither loads it nor repeats the error,
// so a broken template does not fill the log each time the sprite is targeted.
TEST_F(NameTips, ATemplateWithoutItsReceiverIsReportedAndNeverAskedForAgain) {
  const Ptr<SpriteNameTip> tip = AddSprite(4, "tips/bare");
  tip->SetNameTipRenderState(true);
  ASSERT_TRUE(StepUntil([&] { return !log.Errors().empty(); }));
  EXPECT_THAT(TakeErrors(), testing::ElementsAre(testing::HasSubstr("未包含组件：SpriteNameReceiver")));
  tip->SetNameTipRenderState(true);
  // Gives a repeated load several frames in which its object or a second error would turn up.
  Step(5);
  EXPECT_FALSE(tip->TipObject());
  EXPECT_TRUE(TakeErrors().empty());
}

class FavorTips : public orvanta::RuntimeTest {
 protected:
  void SetUp() override {
    Start<TransactionManager, binding::BindingDriver, tarnwick::TarnwickManager>();
    InstallTable<FightAttributeTypeTable>(R"({"3001009": {"tid": 3001009, "base_value": 1, "calc": 1}})");
    CompleteFightAttributeTypes();
    InstallTable<FightConstantTable>(R"({"2": {"tid": 2, "value": 1}})");
    content.Write("tips/favor.template", R"({"components": {"SpriteRenderer": {}, "SpriteFavorHelper": {
      "favorValue": "Value", "favorOldValue": "Old", "spriteTid": "Tid"}}, "children": {
      "Value": {"components": {"DPStorageForDouble": {}}}, "Old": {"components": {"DPStorageForDouble": {}}},
      "Tid": {"components": {"DPStorageForInt64": {}}}}})");
    SceneObject::Create("FightUpdater")->AddComponent<FightUpdater>();
    SpriteInInteraction::Set(0);
  }
  void TearDown() override {
    SpriteInInteraction::Set(0);
    RuntimeTest::TearDown();
  }

  // The two numbers have different roles: uid identifies the sprite within its scene and is
  // matched against the target, while spriteId is the key of its entry in the favour map and the
  // value the tip writes to its Tid storage.
  Ptr<SpriteFavorTip> AddNpc(int32_t uid, int64_t spriteId) {
    const Ref<SceneObject> object = SceneObject::CreateDormant("Npc");
    object->AddComponent(*TypeRegistry::Find("Project.Fight.Sprite.SpriteAlive"), [&](Component& made) {
      static_cast<SpriteAlive&>(made).uidInScene = uid;
      static_cast<SpriteAlive&>(made).spriteId = spriteId;
    });
    const auto tip =
        object->AddComponent<SpriteFavorTip>([](SpriteFavorTip& made) { made.favorTemplate = "tips/favor"; });
    object->MoveToScene(Scene::Active());
    return tip;
  }

  engine::TempContent content;
};

// Templates name the helper among the small scene components, and tools list its storages old value first.
TEST(FavorTipHelper, IsKnownByItsSceneNameWithTheOldValueFirst) {
  const TypeInfo* type = TypeRegistry::Find("Project.Runtime.Function.SpriteFavorHelper");
  ASSERT_NE(type, nullptr);
  std::string fields;
  // Joins the fields in registration order, so a reordering fails the test just as a renaming
  // does.
  for (const FieldInfo& field : type->OwnFields()) fields += Format("{0} ", field.name);
  EXPECT_EQ(fields, "favorOldValue favorValue spriteTid ");
}

// The favour value sits behind three pieces: the FAVOR entity, the map among its dynamic
// properties and the entry under the character's id, 12. They are added one at a time with a step
// after each, and the value may be bound only once the last is there.
TEST_F(FavorTips, TheFavourBindsAsItsPiecesArriveAndShowsOnlyAtTheTarget) {
  const Ptr<SpriteFavorTip> tip = AddNpc(4, 12);
  const Ref<tarnwick::EntityMap> entities = tarnwick::TarnwickManager::Instance()->GetEntities();
  const Ref<tarnwick::Entity> favor = tarnwick::Entity::New(90, table::EntityCodeCode::FAVOR, 1, 0);
  entities->SetItem(90, favor);
  Step(1);
  EXPECT_FALSE(tip->FavorValue());
  const auto favors = Dictionary<int64_t, Double>::New();
  favor->DynamicPropertyMap()->SetItem(logic::DynamicPropertyCode::NPC_FAVOR_VALUE_MAP, favors);
  Step(1);
  EXPECT_FALSE(tip->FavorValue()) << "no entry for this character yet";
  favors->SetItem(12, Double::New(10));
  Step(1);
  ASSERT_TRUE(tip->FavorValue());
  // A BASE entity changes the entity map again, which must not make the tip lose or replace the
  // value it already found.
  entities->SetItem(91, tarnwick::Entity::New(91, table::EntityCodeCode::BASE, 1, 0));
  Step(1);
  ASSERT_TRUE(tip->FavorValue()) << "an entity that comes later leaves the favour bound";

  // Changes the favour from 10 to 15 away from the target. No tip is loaded, yet the new number
  // has to be remembered, since it is the old value of the next change.
  tip->FavorValue()->SetValue(15);
  Step(3);
  EXPECT_FALSE(tip->TipObject()) << "not at the target";
  SpriteInInteraction::Set(4);
  // At the target, the change from 15 to 20 is what brings up the tip, so its storages must read
  // 15 as the old value and 20 as the new one.
  tip->FavorValue()->SetValue(20);
  ASSERT_TRUE(StepUntil([&] { return static_cast<bool>(tip->TipObject()); }));
  const Ptr<SceneObject> shown = tip->TipObject();
  EXPECT_TRUE(shown->FindComponent<SpriteRenderer>()->Enabled());
  const auto number = [&](const char* child) {
    return Cast<Double>(shown->FindChild(child)->FindComponent<binding::DPStorageForDouble>()->Value())->Value();
  };
  EXPECT_EQ(number("Value"), 20);
  EXPECT_EQ(number("Old"), 15);
  EXPECT_EQ(Cast<Int64>(shown->FindChild("Tid")->FindComponent<binding::DPStorageForInt64>()->Value())->Value(), 12);

  tip->SetEnabled(false);
  EXPECT_FALSE(tip->FavorValue()) << "let go when disabled";
}

}  // namespace
}  // namespace project
