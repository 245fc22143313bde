/*
 * Checks which sprite's name and type the interaction panel shows as the interaction target, the
 * scene and the enabled state change. A sprite's info offers a display name and a type; the one
 * active receiver takes an info as its source and copies its values into two bound references,
 * which go back to their defaults when the source is let go. Setting SpriteInInteraction to a
 * sprite's uid normally starts this, and some tests drive the receiver or the info directly. The
 * target is static state, so it is set to 0 around each test.
 */
#include "project/fight/sprite_interaction/sprite_interaction_info.h"
#include "project/common.h"

#include "orvanta/localization/localization_manager.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/bound/sprites/dp_sprite_interaction_instance_id.h"
#include "project/fight/sprite/fight_updater.h"
#include "rules/table/fight.schema.h"
#include "rules/table/sprites.schema.h"
#include "support/binding/binding_test.h"
#include "support/project/scene_manager_stand_in.h"
#include "support/rules/fight_attribute_types.h"
#include "support/tarnwick/tables.h"

namespace project {
namespace {

using binding::AddBound;
using binding::Given;
using binding::Shown;

class InteractionInfos : public binding::BindingTest {
 protected:
  void SetUp() override {
    Start<TransactionManager, binding::BindingDriver, LocalizationManager>();
    LocalizationManager::Instance()->AddRawString(31, "Old oak");
    LocalizationManager::Instance()->AddRawString(32, "Oak on the map");
    InstallTable<FightAttributeTypeTable>(R"({"3001009": {"tid": 3001009, "base_value": 1, "calc": 1}})");
    CompleteFightAttributeTypes();
    InstallTable<FightConstantTable>(R"({"2": {"tid": 2, "value": 1}})");
    // Sprites 5 and 6 share the name 31 and differ only in their map name: 0 for sprite 5, which
    // makes it fall back to "Old oak", and 32 for sprite 6, which wins over the name.
    InstallTable<SpriteTable>(R"({"5": {"tid": 5, "name": 31}, "6": {"tid": 6, "name": 31}})");
    InstallTable<SpriteMapInfoTable>(R"({"5": {"tid": 5, "mapName": 0}, "6": {"tid": 6, "mapName": 32}})");
    SceneObject::Create("FightUpdater")->AddComponent<FightUpdater>();
    // The target outlives a test, so it is cleared here and again in TearDown; a leftover uid
    // could match a sprite of the next test.
    SpriteInInteraction::Set(0);
  }
  void TearDown() override {
    SpriteInInteraction::Set(0);
    BindingTest::TearDown();
  }

  // Builds the object dormant so that the ids are in place before its components wake in the
  // active scene. The uid is what SpriteInInteraction is matched against, while spriteId picks the
  // table rows.
  Ptr<SpriteInteractionInfoForSprite> AddSprite(int64_t spriteId, int32_t uid) {
    const Ref<SceneObject> object = SceneObject::CreateDormant("Tree");
    object->AddComponent(*TypeRegistry::Find("Project.Fight.Sprite.SpriteAlive"), [&](Component& made) {
      static_cast<SpriteAlive&>(made).spriteId = spriteId;
      static_cast<SpriteAlive&>(made).uidInScene = uid;
    });
    const auto info = object->AddComponent<SpriteInteractionInfoForSprite>();
    object->MoveToScene(Scene::Active());
    return info;
  }

  struct Panel {
    Ptr<binding::DPReference> name, type;
    Ptr<SpriteInteractionInfoReceiver> receiver;
  };
  /// A panel whose receiver shows "nobody" of type 0 until a sprite's info takes it.
  static Panel AddPanel() {
    const Ref<SceneObject> object = SceneObject::CreateDormant("Panel");
    Panel panel;
    panel.name =
        AddBound<binding::DPReference>("DPReference", {{"dataProvider", Given(String::New("nobody"))}}, object);
    panel.type = AddBound<binding::DPReference>("DPReference", {{"dataProvider", Given(Int64::New(0))}}, object);
    // The receiver gets its references through the initialiser, before the object enters the
    // scene, so the values they hold by then, "nobody" and 0, serve as its defaults.
    panel.receiver = object->AddComponent<SpriteInteractionInfoReceiver>([&](SpriteInteractionInfoReceiver& made) {
      made.displayNameRef = panel.name;
      made.interactionTypeRef = panel.type;
    });
    object->MoveToScene(Scene::Active());
    return panel;
  }
};

TEST_F(InteractionInfos, ASpriteShowsItsMapNameOrElseItsNameAndType2) {
  const auto plain = AddSprite(5, 1);
  const auto mapped = AddSprite(6, 2);
  // Id 9 is in neither table, and its name comes out empty instead of failing.
  const auto unknown = AddSprite(9, 3);
  EXPECT_EQ(Shown<String>(plain->DisplayName()), "Old oak");
  EXPECT_EQ(Shown<String>(mapped->DisplayName()), "Oak on the map");
  EXPECT_EQ(Shown<String>(unknown->DisplayName()), "");
  EXPECT_EQ(Shown<Int64>(plain->InteractionType()), 2);
}

TEST_F(InteractionInfos, TheReceiverFollowsTheInteractionTargetAndFallsBackToItsDefaults) {
  const auto [name, type, receiver] = AddPanel();
  ASSERT_TRUE(Same(SpriteInteractionInfoReceiver::Instance(), receiver));
  int changes = 0;
  const Subscription heard = SpriteInteractionInfoReceiver::OnSourceChanged.Subscribe([&] { ++changes; });

  const auto oak = AddSprite(5, 7);
  // The target is still 0, so the mere arrival of a sprite does not take the panel.
  EXPECT_FALSE(receiver->usingComponent);
  SpriteInInteraction::Set(7);
  EXPECT_TRUE(Same(receiver->usingComponent, oak));
  EXPECT_EQ(Shown<String>(name), "Old oak");
  EXPECT_EQ(Shown<Int64>(type), 2);
  // No sprite has uid 8, so the old source is dropped and nothing replaces it.
  SpriteInInteraction::Set(8);
  EXPECT_FALSE(receiver->usingComponent);
  EXPECT_EQ(Shown<String>(name), "nobody");
  EXPECT_EQ(Shown<Int64>(type), 0);
  // One change for taking the oak and one for letting it go; the count is read before the target
  // returns to 7.
  EXPECT_EQ(changes, 2);
  SpriteInInteraction::Set(7);
  ASSERT_TRUE(Same(receiver->usingComponent, oak));
  oak->SetEnabled(false);
  EXPECT_FALSE(receiver->usingComponent) << "a disabled info lets the panel go";
  EXPECT_EQ(Shown<String>(name), "nobody");

  // A second receiver stays passive.
  const Ref<SceneObject> other = SceneObject::CreateDormant("Other");
  // It shares the first panel's references, so a second receiver that acted on waking could
  // disturb them as well as replace the instance.
  other->AddComponent<SpriteInteractionInfoReceiver>([&](SpriteInteractionInfoReceiver& made) {
    made.displayNameRef = name;
    made.interactionTypeRef = type;
  });
  other->MoveToScene(Scene::Active());
  EXPECT_TRUE(Same(SpriteInteractionInfoReceiver::Instance(), receiver));
}

TEST_F(InteractionInfos, ASceneChangeClearsThePanelAndASecondReceiverWaitsToBeEnabledAgain) {
  const auto [name, type, receiver] = AddPanel();
  const auto configure = [&](SpriteInteractionInfoReceiver& made) {
    made.displayNameRef = name;
    made.interactionTypeRef = type;
  };
  const auto oak = AddSprite(5, 7);
  SpriteInInteraction::Set(7);
  ASSERT_TRUE(Same(receiver->usingComponent, oak));
  // The target stays 7 through the scene change. The panel is cleared all the same, and nothing
  // takes it again, since no new target has been set.
  SceneManager::SceneChange();
  EXPECT_FALSE(receiver->usingComponent) << "the sprite is still alive and still the target";
  EXPECT_EQ(Shown<String>(name), "nobody");
  EXPECT_EQ(Shown<Int64>(type), 0);

  // An info without providers is still the source; the panel keeps its defaults.
  const Ref<SceneObject> bare = SceneObject::CreateDormant("Bare");
  const auto authored = bare->AddComponent<SpriteInteractionInfo>();
  bare->MoveToScene(Scene::Active());
  // Set hands the info to the receiver directly, without a target or a sprite. Being the source
  // and having something to show are separate: usingComponent changes although both references
  // keep their defaults.
  SpriteInteractionInfoReceiver::Set(authored);
  EXPECT_TRUE(Same(receiver->usingComponent, authored));
  EXPECT_EQ(Shown<String>(name), "nobody");
  EXPECT_EQ(Shown<Int64>(type), 0);

  const Ref<SceneObject> other = SceneObject::CreateDormant("Other");
  const auto second = other->AddComponent<SpriteInteractionInfoReceiver>(configure);
  other->MoveToScene(Scene::Active());
  receiver->SetEnabled(false);
  EXPECT_FALSE(SpriteInteractionInfoReceiver::Instance()) << "the passive one does not step in by itself";
  // A receiver claims the empty place only when it becomes enabled. The second one is enabled
  // already, so it has to be switched off and on again.
  second->SetEnabled(false);
  second->SetEnabled(true);
  EXPECT_TRUE(Same(SpriteInteractionInfoReceiver::Instance(), second));
}

// The manager's own scene outlives the scenes that come and go: a sprite kept there is no target of the current one.
TEST_F(InteractionInfos, ASpriteOutsideTheCurrentSceneNamesNoTarget) {
  const Ptr<Scene> game = Scene::Active();
  const Ptr<SpriteInteractionInfoReceiver> receiver = AddPanel().receiver;
  const Ptr<SceneManager> manager = StandInSceneManager();
  // The current scene is recorded by handle, and the target lookup compares against this record.
  SceneManager::SetCurrentScene(game->Handle());
  const auto here = AddSprite(5, 7);
  // The explicit move puts the sprite in the recorded scene whichever scene is active after the
  // manager was made.
  here->Owner()->MoveToScene(game);
  const auto kept = AddSprite(6, 8);
  kept->Owner()->MoveToScene(manager->GetScene());
  ASSERT_EQ(SceneManager::OwnScene(), manager->GetScene()->Handle());
  // Uid 8 does exist, but in the manager's scene, so only its scene can rule it out. Uid 7 then
  // shows that the same panel does respond to a sprite in the current scene.
  SpriteInInteraction::Set(8);
  EXPECT_FALSE(receiver->usingComponent);
  SpriteInInteraction::Set(7);
  EXPECT_TRUE(Same(receiver->usingComponent, here));
}

// Only an info in the current scene or the manager's own one takes the panel; one in a scene loaded beside them
// leaves it alone.
TEST_F(InteractionInfos, AnInfoInASceneBesideTheCurrentOneLeavesThePanelAlone) {
  const Ptr<Scene> game = Scene::Active();
  const Ptr<SpriteInteractionInfoReceiver> receiver = AddPanel().receiver;
  const Ptr<SceneManager> manager = StandInSceneManager();
  SceneManager::SetCurrentScene(game->Handle());
  const Ptr<Scene> beside = Scene::Create("beside");
  // The manager's scene counts here, unlike in the target lookup of the previous test, because the
  // info is asked to show itself directly and the target stays 0 throughout.
  for (const auto& [scene, takes] :
       std::vector<std::pair<Ptr<Scene>, bool>>{{beside, false}, {game, true}, {manager->GetScene(), true}}) {
    SCOPED_TRACE(scene->Path());
    // Empties the panel between rounds. The sprites of earlier rounds live on with the same uid 7,
    // so the check compares with this round's own oak.
    SpriteInteractionInfoReceiver::Clear();
    const auto oak = AddSprite(5, 7);
    oak->Owner()->MoveToScene(scene);
    oak->SetNameTipRenderState(true);
    EXPECT_EQ(Same(receiver->usingComponent, oak), takes);
  }
}

}  // namespace
}  // namespace project
