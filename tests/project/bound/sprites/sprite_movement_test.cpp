/*
 * Exercises renderers that drive sprites from bound values: hit points kept in step with a soda
 * amount, abilities fired by a flag, and positions that are set, held, reset or followed. The
 * fixture loads fight rows and makes one scene current. A test then creates a sprite, waits for
 * its fight to be initialized where attributes or abilities are involved, attaches a renderer and
 * changes the value objects it was given. FiredWhile shares the fixture's `allowed` with the
 * effect it makes, so a test decides by that field when a fire can succeed.
 */
#include "display/render/components/camera.h"
#include "display/render/screen.h"
#include "fight_scene/ability/ability.h"
#include "fight_scene/ability/fight_effect.h"
#include "fight_scene/fight.h"
#include "forms/form/form_manager.h"
#include "orvanta/asset/asset_manager.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_fight.h"
#include "project/fight/sprite/sprite_player.h"
#include "rules/table/fight.schema.h"
#include "support/binding/binding_test.h"
#include "support/project/fight_stage.h"
#include "support/rules/feature_test.h"
#include "support/rules/fight_attribute_types.h"

namespace project {
namespace {

using binding::AddBound;
using binding::Given;

class SpriteMovement : public binding::Listens<logic::FeatureTest> {
 protected:
  void SetUp() override {
    StartFeature("", kFightRowsContent, {&TypeOf<AssetManager>()});
    CompleteFightAttributeTypes();
    // Sprites are looked up by their uids in the scene that was loaded.
    Scene::SetActive(Scene::Create("island"));
    // The name has to be that of the scene made active above, or the uid lookups and the sprites'
    // scene would not agree.
    AssetManager::Instance()->SetCurrentScene("island");
  }
  /// Gives a fighting sprite `ability` as 1, with one effect that lasts for ever and fires only while `allowed`, and
  /// fires the ability while `firing` is true.
  Ptr<SpriteFight> FiredWhile(const Ref<Boolean>& firing, const Ref<fight_scene::container::Ability>& ability,
                              std::vector<Any> abilities = {uint32_t{1}}, bool firstAbilityRule = false) {
    const Ptr<SpriteFight> sprite = SceneObject::Create("Sprite")->AddComponent<SpriteFight>();
    // The ability is added to this fight further down, so frames are run until the fight is
    // initialized.
    StepUntil([&] { return sprite->Fight()->IsInitialized(); });
    ability->id = 1;
    auto forever = Cast<fight_scene::effect::FightEffect>(TypeRegistry::Create("Fight.Effect.FightEffectForever"));
    forever->id = 100;
    // The limit captures the fixture and not a copy of the flag, so a test can flip `allowed` long
    // after the ability was set up.
    forever->AddExternalLimit(this, [this](Ptr<fight_scene::effect::FightEffect>) { return allowed; });
    ability->AddChild(forever);
    // The id, the effect and its limit are complete before the ability joins the fight. The
    // renderer is attached last, so ability 1 is already on the sprite when the flag first rises.
    ability->AddToTarget(sprite->Fight());
    ability->DoInitialize();
    Listening("DRSpriteFireAbility", {{"dataProvider", Given(firing)},
                                      {"sprite", Ptr<Component>(sprite)},
                                      {"abilities", std::move(abilities)},
                                      {"defaultStateForFirstAbility", firstAbilityRule}});
    return sprite;
  }

  Ptr<SpriteAlive> Numbered(int32_t uid) {
    // The uid is written in the callback that AddComponent runs on the component being made, so it
    // is in place before the frame below.
    const Ptr<SpriteAlive> sprite = SceneObject::Create("Sprite")->AddComponent<SpriteAlive>(
        [uid](Component& made) { static_cast<SpriteAlive&>(made).uidInScene = uid; });
    StepFrames(1);
    return sprite;
  }

  /// Whether the effect of FiredWhile may fire.
  bool allowed = false;
};

TEST_F(SpriteMovement, LostHitPointsAreAskedForAsSodaNoMoreThanIsLeft) {
  const Ptr<SpritePlayer> player = SceneObject::Create("Player")->AddComponent<SpritePlayer>();
  StepUntil([&] { return player->Fight()->IsInitialized(); });
  player->SetCombine2DInitialized(true);  // it stands on its ground
  const Ref<Int64> soda = Int64::New(100), deduction = Int64::New(0);
  const Ref<Boolean> request = Boolean::New(false);
  int requests = 0;
  const auto counting = Make<RefCounted>();
  // Only a change to true is counted. The flag's return to false between two requests adds
  // nothing, which the counts of 1 and 2 below rely on.
  request->OnValueChanged.Add(counting, [&] {
    if (request->Value()) ++requests;
  });
  Listening("DRSpriteFightAttributeSync", {{"dataProvider", Given(soda)},
                                           {"maxValueDataProvider", Given(Int64::New(200))},
                                           {"sodaDeductValueDataProvider", Given(deduction)},
                                           {"sodaDeductStateDataProvider", Given(request)}});
  const Ref<Int64> hp = player->Fight()->Attr().AttributeMap->GetItem(FightAttributeTypeCode::HP);
  ASSERT_TRUE(hp);
  EXPECT_EQ(hp->Value(), 100) << "the soda sets the hit points";
  // From 100 down to 70 is a loss of 30, so 30 soda is to be deducted and the request is raised
  // once.
  Set(hp, 70);
  EXPECT_EQ(deduction->Value(), 30);
  EXPECT_EQ(requests, 1);
  // The test itself now pays the 30 that was asked for. Soda and hit points are both 70 again, so
  // no loss is left to request.
  Set(soda, 70);
  EXPECT_EQ(requests, 1) << "a soda change alone asks for nothing";
  EXPECT_EQ(hp->Value(), 70);
  // From 70 to -80 is a loss of 150, but only 70 soda is left, so the deduction stops at 70.
  Set(hp, -80);
  EXPECT_EQ(deduction->Value(), 70) << "no more than the soda left";
  EXPECT_EQ(requests, 2);
}

// The soda maximum is set as the maximum hit points before they are worked out, so the soda alone sets the hit
// points: a maximum that rose only then would add the rise to them as healing.
TEST_F(SpriteMovement, ARisingSodaMaximumLeavesTheHitPointsAtTheSoda) {
  const Ptr<SpritePlayer> player = SceneObject::Create("Player")->AddComponent<SpritePlayer>();
  StepUntil([&] { return player->Fight()->IsInitialized(); });
  player->SetCombine2DInitialized(true);
  const fight_scene::Fight::Attribute& attr = player->Fight()->Attr();
  const Ref<Int64> ownMax = attr.MaxAttributeMap->GetItem(FightAttributeTypeCode::HP);
  // The map may hold no maximum for hit points yet, in which case 0 is used. The added 100 puts
  // the soda maximum above the sprite's own, so the renderer has a rise to apply.
  const Ref<Int64> max = Int64::New((ownMax ? ownMax->Value() : 0) + 100);
  const Ptr<DataRenderer> sync =
      Listening("DRSpriteFightAttributeSync", {{"dataProvider", Given(Int64::New(10))},
                                               {"maxValueDataProvider", Given(max)},
                                               {"sodaDeductValueDataProvider", Given(Int64::New(0))},
                                               {"sodaDeductStateDataProvider", Given(Boolean::New(false))}});
  const auto hp = [](const auto& map) { return map.GetItem(FightAttributeTypeCode::HP)->Value(); };
  EXPECT_EQ(hp(*attr.MaxAttributeMap), max->Value());
  EXPECT_EQ(hp(*attr.AttributeMap), 10);
  // Off while the maximum rises, then on again: it is set up afresh.
  sync->SetEnabled(false);
  Settle();
  // The soda stays at 10 while the maximum rises by 50. If that rise were added as healing, the
  // last check would read 60.
  Set(max, max->Value() + 50);
  sync->SetEnabled(true);
  Settle();
  EXPECT_EQ(hp(*attr.MaxAttributeMap), max->Value());
  EXPECT_EQ(hp(*attr.AttributeMap), 10);
}

TEST_F(SpriteMovement, AnAbilityIsFiredWhileTheFlagHoldsTheFirstOfThePriorityListThatTheSpriteHas) {
  const Ptr<SpriteFight> sprite = SceneObject::Create("Sprite")->AddComponent<SpriteFight>();
  StepUntil([&] { return sprite->Fight()->IsInitialized(); });
  // Unlike the effect in FiredWhile, this one gets no external limit, so nothing set here keeps
  // the ability from firing once the renderer picks it.
  const auto ability = [&](uint32_t id) {
    auto made = Make<fight_scene::container::Ability>();
    made->id = id;
    auto forever = Cast<fight_scene::effect::FightEffect>(TypeRegistry::Create("Fight.Effect.FightEffectForever"));
    forever->id = 100;
    made->AddChild(forever);
    made->AddToTarget(sprite->Fight());
    made->DoInitialize();
    return made;
  };
  const Ref<Boolean> firing = Boolean::New(false);
  Listening("DRSpriteFireAbility", {{"dataProvider", Given(firing)},
                                    {"sprite", Ptr<Component>(sprite)},
                                    {"abilities", std::vector<Any>{uint32_t{1}, uint32_t{2}}},
                                    {"defaultStateForFirstAbility", true}});
  EXPECT_FALSE(sprite->RenderState()) << "hidden until it fires";
  Set(firing, true);
  StepFrames(2);
  EXPECT_FALSE(sprite->RenderState()) << "it has no ability yet";
  // Both arrive while the flag is already true, so the renderer has to notice abilities gained
  // later. With the list {1, 2}, 1 is missing and 2 is taken; 3 is on the sprite but not listed,
  // so it must stay unfired.
  const Ref<fight_scene::container::Ability> second = ability(2), third = ability(3);
  ASSERT_TRUE(StepUntil([&] { return second->FireState(); })) << "1 is not among its abilities; 2 is";
  EXPECT_FALSE(third->FireState());
  EXPECT_TRUE(sprite->RenderState());
}

TEST_F(SpriteMovement, AnAbilityThatCannotFireIsLetGoWhenTheFlagFallsAndTakenAfreshWhenItRises) {
  const Ref<Boolean> firing = Boolean::New(false);
  const Ref<fight_scene::container::Ability> ability = Make<fight_scene::container::Ability>();
  FiredWhile(firing, ability);
  Set(firing, true);
  StepFrames(3);
  EXPECT_FALSE(ability->FireState()) << "it cannot fire yet";
  Set(firing, false);
  StepFrames(2);
  // The limit is lifted while the flag is down, so a fire seen afterwards comes from the new rise
  // and not from a retry begun during the first one.
  allowed = true;
  Set(firing, true);
  StepFrames(2);
  EXPECT_TRUE(ability->FireState()) << "the flag's next rise fires it from the start of the list";
}

// The rule hides the sprite only while the first of its list fails: a later one shows it, fired or not.
TEST_F(SpriteMovement, WithTheFirstAbilityRuleOnlyAFailingFirstAbilityKeepsTheSpriteHidden) {
  // 5 is not among its abilities; 1 is, and cannot fire yet.
  for (const auto& [listed, shown] :
       {std::pair{std::vector<Any>{uint32_t{5}, uint32_t{1}}, true}, std::pair{std::vector<Any>{uint32_t{1}}, false}}) {
    // Each row has its own flag, ability and sprite, so raising the second row's flag does not
    // drive the renderer of the first.
    const Ref<Boolean> firing = Boolean::New(false);
    const Ref<fight_scene::container::Ability> ability = Make<fight_scene::container::Ability>();
    const Ptr<SpriteFight> sprite = FiredWhile(firing, ability, listed, /*firstAbilityRule=*/true);
    // Both rows start hidden, and `allowed` stays false, so ability 1 fails in both. In {5, 1} it
    // is second and the sprite is shown; in {1} it is first and the sprite stays hidden.
    sprite->SetRenderState(false);
    Set(firing, true);
    StepFrames(2);
    ASSERT_FALSE(ability->FireState());
    EXPECT_EQ(sprite->RenderState(), shown) << listed.size() << " listed";
  }
}

// Without defaultStateForFirstAbility the renderer shows nothing by itself: a hidden sprite that gains only abilities
// off its list stays hidden, as nothing fires.
TEST_F(SpriteMovement, WithoutTheFirstAbilityRuleAnUnlistedAbilityLeavesAHiddenSpriteHidden) {
  const Ptr<SpriteFight> sprite = SceneObject::Create("Sprite")->AddComponent<SpriteFight>();
  StepUntil([&] { return sprite->Fight()->IsInitialized(); });
  const Ref<Boolean> firing = Boolean::New(false);
  Listening("DRSpriteFireAbility", {{"dataProvider", Given(firing)},
                                    {"sprite", Ptr<Component>(sprite)},
                                    {"abilities", std::vector<Any>{uint32_t{1}}}});
  sprite->SetRenderState(false);
  Set(firing, true);
  StepFrames(2);
  const Ref<fight_scene::container::Ability> unlisted = Make<fight_scene::container::Ability>();
  // The list holds only 1, so this ability reaches the sprite while the flag is up and must still
  // be passed over.
  unlisted->id = 3;
  unlisted->AddToTarget(sprite->Fight());
  unlisted->DoInitialize();
  StepFrames(3);
  EXPECT_FALSE(unlisted->FireState());
  EXPECT_FALSE(sprite->RenderState());
}

/// An ability that counts the tries to fire it.
class CountedAbility : public fight_scene::container::Ability {
 public:
  // Counts before handing on to the base class, so a try that fails is counted like one that
  // succeeds.
  Status Fire(int64_t nowTime) override {
    ++fires;
    return Ability::Fire(nowTime);
  }
  int fires = 0;
};

TEST_F(SpriteMovement, TheLastAbilityOfTheListIsLetGoOnceItFiresAndNotFiredAgainWhenItEnds) {
  const Ref<Boolean> firing = Boolean::New(false);
  const Ref<CountedAbility> ability = Make<CountedAbility>();
  FiredWhile(firing, ability);
  Set(firing, true);
  StepFrames(2);
  ASSERT_FALSE(ability->FireState());
  allowed = true;
  ASSERT_TRUE(StepUntil([&] { return ability->FireState(); })) << "what failed is fired again";
  StepFrames(2);
  ASSERT_TRUE(ability->Cancel());
  // The earlier failed tries have raised the count by a number that depends on the frames run.
  // Clearing it after the cancel leaves only tries made once the ability has ended.
  ability->fires = 0;
  StepFrames(4);
  EXPECT_EQ(ability->fires, 0) << "the list ended with it: nothing tries to fire it again";
}

// Only a fire that failed is followed: one that succeeds at once is left to run out, even when more are listed.
TEST_F(SpriteMovement, AnAbilityThatFiresAtOnceIsNotFollowedToItsEnd) {
  const Ref<Boolean> firing = Boolean::New(false);
  const Ref<CountedAbility> ability = Make<CountedAbility>();
  // Set before the flag rises, so the very first try succeeds and the path for failed fires is not
  // entered.
  allowed = true;
  // Ability 2 is listed but never given to the sprite. It keeps the list from ending at 1, so the
  // lack of a second try cannot be put down to an exhausted list.
  FiredWhile(firing, ability, {uint32_t{1}, uint32_t{2}});
  Set(firing, true);
  StepFrames(2);
  ASSERT_TRUE(ability->FireState());
  ASSERT_EQ(ability->fires, 1);
  ASSERT_TRUE(ability->Cancel());
  StepFrames(4);
  EXPECT_EQ(ability->fires, 1) << "nothing fires the list again until the flag rises anew";
}

TEST_F(SpriteMovement, APositionIsSetOnceOrHeldWhileTheStatusIsTrue) {
  const Ptr<SpriteAlive> sprite = Numbered(5);
  const Ref<Boolean> hold = Boolean::New(false);
  const auto renderer =
      AddBound<DataRenderer>("DRSpriteMoveToPosition", {{"spriteDataProvider", Given(Int64::New(5))},
                                                        {"statusDataProvider", Given(hold)},
                                                        {"positionDataProvider", Given(Vector3::New(Vec3{3, 4, 0}))}});
  Settle();
  // With the status false, one call sets the position once. Moving the sprite to the origin
  // afterwards must therefore stick.
  renderer->Do();
  EXPECT_EQ(sprite->Position(), (Vec3{3, 4, 0}));
  sprite->SetPosition({});
  StepFrames(2);
  EXPECT_EQ(sprite->Position(), (Vec3{})) << "once";
  Set(hold, true);
  // The same call with the status true starts a hold: the sprite is moved to the origin again, and
  // the next frames bring it back to (3, 4, 0).
  renderer->Do();
  sprite->SetPosition({});
  StepFrames(2);
  EXPECT_EQ(sprite->Position(), (Vec3{3, 4, 0})) << "held";

  // A sprite that is not there yet is looked for each frame.
  const auto waiting = AddBound<DataRenderer>(
      "DRSpriteMoveToPosition",
      {{"spriteDataProvider", Given(Int64::New(6))}, {"positionDataProvider", Given(Vector3::New(Vec3{1, 1, 0}))}});
  Settle();
  // Sprite 6 does not exist yet, so this single call has nothing to move. The request has to
  // outlive it, since Do is not called again once the sprite appears.
  waiting->Do();
  StepFrames(2);
  const Ptr<SpriteAlive> late = Numbered(6);
  StepFrames(2);
  EXPECT_EQ(late->Position(), (Vec3{1, 1, 0}));
}

TEST_F(SpriteMovement, ASpriteIsPutBackAtItsBirthPosition) {
  const Ptr<SpriteAlive> sprite = Numbered(5);
  ASSERT_TRUE(sprite->BirthPositionInitialized());
  const Vec3 born = sprite->BirthPosition();
  // The sprite is moved away first; otherwise the last check would also pass if the renderer did
  // nothing.
  sprite->SetPosition(born + Vec3{7, 8, 0});
  const auto renderer =
      AddBound<DataRenderer>("DRSpriteMoveToBirthPosition", {{"spriteDataProvider", Given(Int64::New(5))}});
  Settle();
  renderer->Do();
  EXPECT_EQ(sprite->Position(), born);
}

TEST_F(SpriteMovement, AFollowerOverTheScreensCentreStandsAtItsOffset) {
  FormManager::Resolution = {1334, 750};
  const Ptr<SceneObject> view = SceneObject::Create("Camera");
  view->SetTag(std::string(Camera::kMainTag));
  view->AddComponent<Camera>();
  view->GetTransform()->SetPosition({10, 20, -10});
  const Ptr<SpriteAlive> sprite = Numbered(3);
  // Camera and sprite share x 10 and y 20, so the sprite appears at the screen's centre, which
  // counts as (0, 0). The marker should then stand at the bare offset, (5, -6).
  sprite->GetTransform()->SetPosition({10, 20, 0});
  const Ref<Boolean> follow = Boolean::New(true);
  const Ptr<SceneObject> marker = SceneObject::Create("Marker");
  Listening("DRSpritePositionSync",
            {{"dataProvider", Given(Int64::New(3))}, {"statusDataProvider", Given(follow)}, {"offset", Vec2{5, -6}}},
            marker);
  StepFrames(2);
  const Vec3 at = marker->GetTransform()->Position();
  EXPECT_NEAR(at.x, 5, 1e-3);
  EXPECT_NEAR(at.y, -6, 1e-3);
  Set(follow, false);
  // The origin lies away from the camera's centre, so a marker that still followed would leave x
  // 5.
  sprite->GetTransform()->SetPosition({0, 0, 0});
  StepFrames(2);
  EXPECT_NEAR(marker->GetTransform()->Position().x, 5, 1e-3) << "it no longer follows";
}

}  // namespace
}  // namespace project
