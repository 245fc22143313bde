/*
 * Checks the speech bubbles over sprites. ShowTalk chooses a template by the speaker's sprite
 * type, stands it on the speaker's talk point with the text, and removes it and calls back when
 * its time is up. SetUp registers one bubble, for type 2. The bubble has to load, so the tests
 * call Settle before they look for it.
 */
#include "project/fight/fight_sprite_talk.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"

#include "binding/provider/storage/storage.h"
#include "display/physics/colliders.h"
#include "display/render/components/camera.h"
#include "project/fight/sprite/fight_updater.h"
#include "project/fight/sprite/sprite_alive.h"
#include "project/fight/sprite_components/sprite_markers.h"
#include "rules/table/fight.schema.h"
#include "rules/table/sprites.schema.h"
#include "support/engine/temp_content.h"
#include "support/orvanta/runtime_fixture.h"
#include "support/project/fight_stage.h"
#include "support/rules/fight_attribute_types.h"
#include "support/tarnwick/tables.h"

namespace project {
namespace {

class SpriteTalkTest : public orvanta::RuntimeTest {
 protected:
  void SetUp() override {
    // The template sits off its origin on purpose, so that a test can see the bubble being moved
    // right onto the talk point.
    content.Write("bubble.template", R"({"position": [4, 2], "components": {"DPStorageForString": {}}})");
    Start<TransactionManager>();
    InstallTable<FightAttributeTypeTable>(R"({
      "1001001": {"tid": 1001001, "base_value": 100, "calc": 2},
      "3001009": {"tid": 3001009, "base_value": 1, "calc": 1}
    })");
    CompleteFightAttributeTypes();
    InstallTable<FightConstantTable>(R"({"1": {"tid": 1, "value": 1}, "2": {"tid": 2, "value": 1}})");
    // Sprite 7, the speaker in the tests, has the type 2 that the talk entry below asks for.
    InstallTable<SpriteTable>(R"({"7": {"tid": 7, "type": 2}, "8": {"tid": 8, "type": 6}})");
    AddFightStage();
    SceneObject::Create("Talk")->AddComponent<FightSpriteTalk>(
        [](FightSpriteTalk& made) { made.talks = {{.spriteType = 2, .template_ = "bubble"}}; });
    StepSeconds(0.1);
  }
  Ptr<SpriteAlive> Speaker(int64_t spriteId) {
    const Ptr<SceneObject> object = SceneObject::Create("Speaker");
    object->AddComponent<BoxCollider>();
    return object->AddComponent<SpriteAlive>([&](SpriteAlive& sprite) { sprite.spriteId = spriteId; });
  }
  static std::vector<std::string> Bubbles(const Ptr<SpriteAlive>& sprite) {
    std::vector<std::string> texts;
    for (const auto& storage : sprite->Owner()->FindAllInChildren<binding::DPStorageForString>())
      texts.push_back(Cast<String>(storage->Value())->Value());
    return texts;
  }

  TempContent content;
};

/// Every missing piece means no bubble and no callback.
TEST_F(SpriteTalkTest, WithoutItsAnchorOrTextNoBubbleStands) {
  const Ptr<SpriteAlive> npc = Speaker(7);
  StepSeconds(0.1);
  int ended = 0;
  const auto heard = [&](Ptr<SpriteAlive>) { ++ended; };
  FightSpriteTalk::ShowTalk(npc, "Hello", 100, heard);  // no talk point
  FightSpriteTalk::ShowTalk(npc, "", 100, heard);
  FightSpriteTalk::ShowTalk(nullptr, "Hello", 100, heard);
  Settle();
  // Twice the 100 ms that were asked for, so a callback that had been scheduled would have run by
  // now.
  StepSeconds(0.2);
  EXPECT_TRUE(Bubbles(npc).empty());
  EXPECT_EQ(ended, 0);
}

TEST_F(SpriteTalkTest, ABubbleShowsItsTextAtTheTalkPointForItsTime) {
  const Ptr<SpriteAlive> npc = Speaker(7);
  // An object of its own below the speaker, so a bubble hung on the speaker itself would not pass
  // for one on the point.
  const Ptr<SceneObject> point = SceneObject::Create("Point", npc->Owner());
  npc->Owner()->AddComponent<SpriteTalkPoint>(
      [&](SpriteTalkPoint& marker) { marker.talkPoint = point->GetTransform(); });
  StepSeconds(0.1);
  int ended = 0;
  // The time is in milliseconds: the bubble still stands after loading, and the step of 5.1 s
  // below takes it past its end.
  FightSpriteTalk::ShowTalk(npc, "Hello", 5000, [&](Ptr<SpriteAlive> sprite) {
    EXPECT_TRUE(Same(sprite, npc));
    ++ended;
  });
  Settle();
  EXPECT_EQ(Bubbles(npc), std::vector<std::string>{"Hello"});
  // Searches from the talk point and not from the speaker, which proves where the bubble hangs.
  const auto bubbles = point->FindAllInChildren<binding::DPStorageForString>();
  ASSERT_EQ(bubbles.size(), 1u);
  EXPECT_EQ(bubbles[0]->GetTransform()->LocalPosition(), Vec3{}) << "right on the talk point";
  EXPECT_EQ(ended, 0);
  StepSeconds(5.1);
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(Bubbles(npc).empty()) << "its time is up";
}

}  // namespace
}  // namespace project
