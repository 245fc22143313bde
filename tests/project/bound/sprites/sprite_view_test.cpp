/*
 * Checks the providers that tell whether a sprite is visible, drawn or on land. The fixture sets
 * up tables, a fight stage and one sprite with a renderer, and Of binds a provider to that sprite
 * or to none. Tests flip the sprite's switches, step and read the provider again; the land test
 * adds a player and a ground layer of its own.
 */
#include "display/render/components/camera.h"
#include "display/render/components/sprite_renderer.h"
#include "engine/device/preferences.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "project/fight/sprite/fight_updater.h"
#include "project/fight/sprite/sprite_alive.h"
#include "project/fight/sprite/sprite_player.h"
#include "rules/table/fight.schema.h"
#include "support/binding/binding_test.h"
#include "support/project/fight_stage.h"
#include "support/project/ground_layer.h"
#include "support/rules/fight_attribute_types.h"
#include "support/tarnwick/tables.h"

namespace project {
namespace {

class SpriteStates : public BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    // The tables go in before the stage and the sprite are made, so both start with their rows in
    // place.
    InstallTable<FightAttributeTypeTable>(R"({"3001009": {"tid": 3001009, "base_value": 1, "calc": 1}})");
    CompleteFightAttributeTypes();
    InstallTable<FightConstantTable>(R"({"2": {"tid": 2, "value": 1}})");
    AddFightStage();
    const Ptr<SceneObject> object = SceneObject::Create("Tree");
    const Ptr<SpriteRenderer> drawn = object->AddComponent<SpriteRenderer>();
    sprite = Cast<SpriteAlive>(
        object->AddComponent(*TypeRegistry::Find("Project.Fight.Sprite.SpriteAlive"), [&](Component& made) {
          static_cast<SpriteAlive&>(made).renderer = drawn;
          // With the view check off, only the switches that the tests flip should decide what is
          // visible.
          static_cast<SpriteAlive&>(made).allowCheckInView = false;
        }));
    Step(2);
  }
  // Without a sprite the field is left out altogether and not set to null.
  Ptr<DataProvider> Of(std::string_view kind, bool withSprite = true) {
    return AddBound(Format("Project.Tarnwick.DataRendering.DataProvider.{0}", kind),
                    withSprite ? FieldValues{{"sprite", sprite}} : FieldValues{});
  }

  Ptr<SpriteAlive> sprite;
};

TEST_F(SpriteStates, VisibleAndDrawnFollowTheSpritesSwitches) {
  const auto visible = Of("DPSpriteVisible");
  const auto drawn = Of("DPSpriteRenderEnabled");
  ASSERT_TRUE(sprite->Visible());
  EXPECT_TRUE(Shown<Boolean>(visible));
  EXPECT_TRUE(Shown<Boolean>(drawn));
  sprite->SetRenderState(false);
  Step();
  EXPECT_FALSE(Shown<Boolean>(drawn));
  sprite->SetRenderState(true);
  Step();
  EXPECT_TRUE(Shown<Boolean>(drawn));
  // Hiding the sprite turns off drawing too, although its render state is still true.
  sprite->SetVisible(false);
  Step();
  EXPECT_FALSE(Shown<Boolean>(visible));
  EXPECT_FALSE(Shown<Boolean>(drawn));
}

TEST_F(SpriteStates, WithoutASpriteEachIsFalse) {
  for (const char* kind : {"DPSpriteVisible", "DPSpriteRenderEnabled", "DPSpriteOnLand"}) {
    SCOPED_TRACE(kind);
    EXPECT_FALSE(Shown<Boolean>(Of(kind, false)));
  }
  EXPECT_FALSE(Shown<Boolean>(Of("DPSpriteOnLand"))) << "a sprite on no terrain layer";
}

TEST_F(SpriteStates, APlayersLandWaitsForItsLayerAndThenChangesInPlace) {
  InstallTable<FightConstantTable>(R"({"1": {"tid": 1, "value": 1}, "2": {"tid": 2, "value": 1}})");
  const auto ground = AddGroundLayer({{{-5, -5}, {5, -5}, {5, 5}, {-5, 5}}});
  const Ptr<SceneObject> object = SceneObject::Create("Hero");
  // Inside the ground, which runs from -5 to 5 on both axes.
  object->GetTransform()->SetPosition({1, 1, 0});
  const Ptr<SpritePlayer> player = object->AddComponent<SpritePlayer>();
  Step(3);
  // Preferences outlast a run, so the key is cleared before the calls below and a value left there
  // earlier has no part in the result.
  engine::Preferences::Delete(player->DeathPrefsKey());
  player->RevertLastPosition();
  player->ResetCombine(true);
  const Ptr<DataProvider> onLand =
      AddBound("Project.Tarnwick.DataRendering.DataProvider.DPSpriteOnLand", {{"sprite", Ptr<SpriteAlive>(player)}});
  // The value itself is null here, which differs from a Boolean that holds false: there is no
  // answer yet.
  EXPECT_FALSE(onLand->Value()) << "none while its layer is looked for";
  Step(3);
  ASSERT_TRUE(Same(player->Combine2D(), ground));
  ASSERT_TRUE(onLand->Value());
  EXPECT_TRUE(Shown<Boolean>(onLand));
  // Kept to compare identity later, as watchers hold this very object and would miss a
  // replacement.
  const Ptr<Object> shown = onLand->Value();
  player->SetCombine2D(nullptr);
  Step();
  EXPECT_FALSE(Shown<Boolean>(onLand));
  EXPECT_TRUE(Same(onLand->Value(), shown)) << "what watches it sees a change, not a new value";
}

}  // namespace
}  // namespace project
