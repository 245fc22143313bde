/*
 * Checks the harm numbers that rise over fighting sprites: which hits show one, over whom, and how
 * finished texts go back to a pool for their template. SetUp writes the two text templates and
 * their animation, installs the fight tables and creates one shower with three sprites. The static
 * ShowHarm calls then work through that shower. With an empty pool a text must load first, so the
 * tests call Settle before they look; a pooled text stands in the same frame, and the tests check
 * it without settling.
 */
#include "project/fight/fight_fly_text_show.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"

#include "binding/provider/storage/storage.h"
#include "display/animation/animator.h"
#include "display/physics/colliders.h"
#include "display/render/components/camera.h"
#include "project/fight/shots.h"
#include "project/fight/sprite/fight_updater.h"
#include "project/fight/sprite/sprite_fight.h"
#include "project/fight/sprite/sprite_player.h"
#include "rules/table/fight.schema.h"
#include "support/engine/temp_content.h"
#include "support/orvanta/runtime_fixture.h"
#include "support/project/fight_stage.h"
#include "support/rules/fight_attribute_types.h"
#include "support/tarnwick/tables.h"

namespace project {
namespace {

class FlyTextTest : public orvanta::RuntimeTest {
 protected:
  void SetUp() override {
    // The clip lasts 0.5 s, so the tests step 0.7 s to be sure that a number has finished.
    content.Write("rise.controller", R"({"layers": {"Base": {"states": {"Rise": {"clip": {"length": 0.5}}}}}})");
    // Both templates are alike but for their name. That name becomes the name of the text's
    // object, by which a test can tell which template was used.
    for (const char* name : {"normal", "critical"})
      content.Write(Format("{0}.template", name), R"({"components": {"DPStorageForString": {}},
        "children": {"Text": {"components": {"Animator": {"controller": "rise"}}}}})");
    Start<TransactionManager>();
    InstallTable<FightAttributeTypeTable>(R"({
      "1001001": {"tid": 1001001, "base_value": 100, "calc": 2},
      "3001009": {"tid": 3001009, "base_value": 1, "calc": 1}
    })");
    CompleteFightAttributeTypes();
    InstallTable<FightConstantTable>(R"({"1": {"tid": 1, "value": 1}, "2": {"tid": 2, "value": 1}})");
    AddFightStage();
    shower = SceneObject::Create("FlyText")->AddComponent<FightFlyTextShow>([](FightFlyTextShow& made) {
      made.normalHarmTemplate = "normal";
      made.criticalHarmTemplate = "critical";
    });
    player = Add<SpritePlayer>("Player");
    monster = Add<SpriteFight>("Monster");
    other = Add<SpriteFight>("Other");
    StepSeconds(0.1);
  }
  template <class T>
  static Ptr<T> Add(std::string name) {
    const Ptr<SceneObject> object = SceneObject::Create(std::move(name));
    object->AddComponent<BoxCollider>();
    return object->AddComponent<T>();
  }
  /// The texts under a sprite, as their values.
  static std::vector<std::string> Shown(const Ptr<SpriteAlive>& sprite) {
    // The search leaves out Inactive::Include, unlike the searches of the cache below, which need
    // it because the cache object is inactive.
    std::vector<std::string> texts;
    for (const auto& storage : sprite->Owner()->FindAllInChildren<binding::DPStorageForString>())
      texts.push_back(Cast<String>(storage->Value())->Value());
    return texts;
  }

  /// Whether the text's axes point right and up in the world, so that it reads the right way round.
  static bool ReadsUpright(const Ptr<SpriteAlive>& sprite) {
    const auto storages = sprite->Owner()->FindAllInChildren<binding::DPStorageForString>();
    // With no text, or with two, there is nothing definite to judge, so the answer is false rather
    // than upright by default.
    if (storages.size() != 1) return false;
    // The matrix includes the scale of the sprite above. Over a sprite scaled by -1 in x, a text
    // with its own scale left at 1 would give x.x = -1; it has to be turned by -1 as well to come
    // out positive.
    const Affine& toWorld = storages[0]->GetTransform()->LocalToWorld();
    return toWorld.x.x > 0 && toWorld.y.y > 0;
  }

  TempContent content;
  Ptr<FightFlyTextShow> shower;
  Ptr<SpritePlayer> player;
  Ptr<SpriteFight> monster, other;
};

TEST_F(FlyTextTest, NumbersShowForFightsOfThePlayerAndReturnToTheirPool) {
  // The first sprite deals the harm and the second one carries the number. Here neither is the
  // player, so no text may appear; in the calls after it the player is on one side.
  FightFlyTextShow::ShowHarm(monster, other, 5, false);
  FightFlyTextShow::ShowHarm(player, monster, 12, false);
  FightFlyTextShow::ShowHarm(monster, player, 7, true);
  FightFlyTextShow::ShowHarm(player, monster, 3, false);  // the same frame: a second load
  Settle();
  EXPECT_TRUE(Shown(other).empty()) << "a monster hitting a monster";
  EXPECT_EQ(Shown(monster), (std::vector<std::string>{"12", "3"}));
  EXPECT_EQ(Shown(player), (std::vector<std::string>{"7"}));

  StepSeconds(0.7);
  EXPECT_TRUE(Shown(monster).empty()) << "finished texts go back to the cache";
  const Ptr<SceneObject> cache = shower->Owner()->FindChild("FightFlyTextShowCache");
  ASSERT_TRUE(cache);
  EXPECT_FALSE(cache->ActiveSelf());
  // The three are the 12 and the 3 from the normal template and the 7 from the critical one.
  EXPECT_EQ(cache->FindAllInChildren<binding::DPStorageForString>(Inactive::Include).size(), 3u);

  // Taken from the pools now, at once: a critical number only from the critical one.
  FightFlyTextShow::ShowHarm(player, monster, 40, true);
  EXPECT_EQ(Shown(monster), (std::vector<std::string>{"40"}));
  // The 40 has used up the critical pool. Two normal texts are still waiting, but they must not
  // stand in for a critical one.
  FightFlyTextShow::ShowHarm(player, other, 1, true);
  EXPECT_TRUE(Shown(other).empty()) << "the critical pool held one text; the next one loads";
  Settle();
  EXPECT_EQ(Shown(other), (std::vector<std::string>{"1"}));

  // The 40 is still up at this point, so the list below proves that no 9 has joined it.
  shower->SetEnabled(false);
  FightFlyTextShow::ShowHarm(player, monster, 9, false);
  Settle();
  EXPECT_EQ(Shown(monster), (std::vector<std::string>{"40"})) << "nothing without an enabled instance";
}

// A sprite faces the other way by a negative scale; the number over it must not be mirrored or stand on its head, nor
// keep that turn when it is used again over another sprite.
TEST_F(FlyTextTest, NumbersReadUprightOverSpritesThatFaceEitherWay) {
  const Ptr<Transform> facing = monster->GetTransform();
  facing->SetLocalScale({-1, 1, 1});
  FightFlyTextShow::ShowHarm(player, monster, 2, false);
  Settle();
  EXPECT_TRUE(ReadsUpright(monster)) << "over a sprite that faces left";

  facing->SetLocalScale({1, -1, 1});
  // The scale changed after the text was placed, so the text gets one frame to follow the turn.
  Step();
  EXPECT_TRUE(ReadsUpright(monster)) << "the sprite turned while its number rose";
  facing->SetLocalScale({-1, -1, 1});
  Step();
  EXPECT_TRUE(ReadsUpright(monster)) << "both ways at once";

  // The first text has to be back in its pool, or the next number would have to load and would not
  // be there at once.
  StepSeconds(0.7);
  ASSERT_TRUE(Shown(monster).empty());
  FightFlyTextShow::ShowHarm(player, other, 1, false);  // from the pool
  ASSERT_EQ(Shown(other), (std::vector<std::string>{"1"}));
  EXPECT_TRUE(ReadsUpright(other)) << "a pooled text over a sprite that faces right";
}

TEST_F(FlyTextTest, ANumberWhoseSpriteWentAwayWhileItLoadedWaitsInItsPool) {
  FightFlyTextShow::ShowHarm(player, monster, 12, false);
  // The sprite goes between the request and the end of the load. The loaded text must then land in
  // the cache instead of being lost with its target.
  DestroyNow(monster->Owner());
  Settle();
  const Ptr<SceneObject> cache = shower->Owner()->FindChild("FightFlyTextShowCache");
  ASSERT_TRUE(cache);
  EXPECT_EQ(cache->FindAllInChildren<binding::DPStorageForString>(Inactive::Include).size(), 1u);
  FightFlyTextShow::ShowHarm(player, other, 4, false);
  EXPECT_EQ(Shown(other), (std::vector<std::string>{"4"})) << "at once, from the pool";
}

TEST_F(FlyTextTest, ANumberStandsOnItsSpriteWhereverItsTemplatePutsIt) {
  // Replaces the template from SetUp before its first load. The offset of 3 must not survive: the
  // number belongs at the sprite's own origin.
  content.Write("normal.template", R"({"position": [0, 3], "components": {"DPStorageForString": {}},
    "children": {"Text": {"components": {"Animator": {"controller": "rise"}}}}})");
  FightFlyTextShow::ShowHarm(player, monster, 12, false);
  Settle();
  const auto storages = monster->Owner()->FindAllInChildren<binding::DPStorageForString>();
  ASSERT_EQ(storages.size(), 1u);
  EXPECT_EQ(storages[0]->GetTransform()->LocalPosition(), Vec3{});
}

TEST_F(FlyTextTest, AShotsHarmOfOneShowsAndNoneShowsNothing) {
  monster->Fight()->Attr().AttributeMap->SetItem(FightAttributeTypeCode::CRITICAL_STATE, int64_t{0});
  // The harm of 0 comes first. If it showed, the list below would hold a "0" next to the "1".
  for (const int64_t harm : {int64_t{0}, int64_t{1}}) {
    monster->Fight()->Attr().AttributeMap->SetItem(FightAttributeTypeCode::HARM, harm);
    AfterShotHit(monster->Fight(), player);
    Settle();
  }
  EXPECT_EQ(Shown(monster), (std::vector<std::string>{"1"}));
  const auto texts = monster->Owner()->FindAllInChildren<binding::DPStorageForString>();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->Owner()->Name(), "normal") << "a hit that was not critical";
}

}  // namespace
}  // namespace project
