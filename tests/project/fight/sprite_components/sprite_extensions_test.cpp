#include "project/fight/sprite_components/sprite_extensions.h"
#include "project/common.h"

#include "display/physics/colliders.h"
#include "display/render/components/camera.h"
#include "display/render/components/sprite_renderer.h"
#include "display/timeline/timeline_director.h"
#include "orvanta/transaction/transaction_manager.h"
#include "orvanta/utility/base_utility.h"
#include "project/animator/animator_effect.h"
#include "project/fight/sprite/fight_updater.h"
#include "project/fight/sprite/sprite_fight.h"
#include "project/fight/sprite_components/sprite_markers.h"
#include "rules/table/buildings.schema.h"
#include "rules/table/fight.schema.h"
#include "support/engine/temp_content.h"
#include "support/orvanta/runtime_fixture.h"
#include "support/project/fight_stage.h"
#include "support/project/scene_manager_stand_in.h"
#include "support/tarnwick/tables.h"

namespace project {
namespace {

class SpriteExtensions : public orvanta::RuntimeTest {
 protected:
  void SetUp() override {
    Start<TransactionManager>();
    InstallFightRows();
    InstallTable<FightSpriteTable>(R"({"7": {"tid": 7, "attribute": 40, "level": 1}})");
    // Row 7 is the only facility here, so a sprite of id 8 can stand for one whose unlock task is
    // missing.
    InstallTable<FacilityInfoTable>(R"({"7": {"tid": 7, "unlock_task": [900, 901]}})");
    SceneObject::Create("FightUpdater")->AddComponent<FightUpdater>();
    StandInSceneManager();
    const Ptr<SceneObject> view = SceneObject::Create("Camera");
    view->SetTag(std::string(Camera::kMainTag));
    view->AddComponent<Camera>();
  }

  /// A dormant fighting sprite of row 7 with a renderer, which the test finishes and then puts in the scene.
  Ref<SceneObject> Prepare(int64_t spriteId = 7) {
    // The object stays dormant until Go, so the fields set below and the components a test adds
    // are in place before the sprite wakes.
    const Ref<SceneObject> object = SceneObject::CreateDormant("Sprite");
    const Ptr<SpriteRenderer> drawn = object->AddComponent<SpriteRenderer>();
    // The component is made by its registered name and handed over as a plain Component, so the
    // cast below relies on that name standing for SpriteFight or a type derived from it.
    object->AddComponent(*TypeRegistry::Find("Project.Fight.Sprite.SpriteFight"), [&](Component& made) {
      auto& sprite = static_cast<SpriteFight&>(made);
      sprite.renderer = drawn;
      sprite.spriteId = spriteId;
      sprite.uidInScene = 0;
    });
    return object;
  }
  static Ptr<SpriteFight> SpriteOf(const Ref<SceneObject>& object) { return object->FindComponent<SpriteFight>(); }
  static void Go(const Ref<SceneObject>& object) { object->MoveToScene(Scene::Active()); }
};

TEST_F(SpriteExtensions, ASizeColliderOnlyDescribesTheFootprint) {
  const Ref<SceneObject> sized = Prepare();
  const Ptr<BoxCollider> box = sized->AddComponent<BoxCollider>();
  sized->AddComponent<SpriteSize>([&](SpriteSize& made) { made.size = box; });
  const Ref<SceneObject> bare = Prepare();
  bare->AddComponent<SpriteSize>();
  Go(sized), Go(bare);
  // The box gives the sprite its measure and is switched off, so it makes no contacts of its own,
  // yet Size() still returns that same collider. The bare sprite names no box and gets an empty
  // result instead of a failure.
  EXPECT_FALSE(box->Enabled());
  EXPECT_TRUE(Same(SpriteOf(sized)->Size(), box));
  EXPECT_FALSE(SpriteOf(bare)->Size());
}

TEST_F(SpriteExtensions, ASpriteVanishesAfterTheLastHitNotTheFirst) {
  const Ref<SceneObject> object = Prepare();
  object->AddComponent<SpriteDisappearOnAttacked>();
  Go(object);
  Step(2);
  const Ptr<SpriteFight> sprite = SpriteOf(object);
  // A hit is played by lowering HP in the attribute map, with no attacker involved, so the
  // component has to react to the value falling.
  const Ref<Int64> hp = sprite->Fight()->Attr().AttributeMap->GetItem(FightAttributeTypeCode::HP);
  hp->SetValue(hp->Value() - 10);
  StepSeconds(3);
  hp->SetValue(hp->Value() - 10);
  StepSeconds(3);
  // The hits fall at 0 s and 3 s, and this check at 6 s. The sprite is gone by 8.5 s, which is 5.5
  // s after the second hit, so a wait counted from the first hit would have ended before now; the
  // second hit must have restarted it.
  EXPECT_TRUE(sprite->Active()) << "5 s after the first hit, but 3 s after the second";
  hp->SetValue(hp->Value() + 50);  // healing leaves the timer be
  // Had the healing restarted the wait, only 2.5 s would have passed by the next check, less than
  // the 3 s the sprite has just outlived, and it would still be active.
  StepSeconds(2.5);
  EXPECT_FALSE(sprite->Active());
}

TEST_F(SpriteExtensions, ListedCollidersWorkOnlyWhileTheSpriteIsShownAndDrawn) {
  const Ref<SceneObject> object = Prepare();
  const Ptr<CircleCollider> extra = object->AddComponent<CircleCollider>();
  // The null entry stands for a slot left empty in the list, which has to be passed over.
  object->AddComponent<SpriteCollider2D>([&](SpriteCollider2D& made) { made.collider2ds = {extra, nullptr}; });
  Go(object);
  Step(2);
  const Ptr<SpriteFight> sprite = SpriteOf(object);
  sprite->SetRenderState(false);
  EXPECT_FALSE(extra->Enabled());
  sprite->SetRenderState(true);
  // Being drawn again is not enough: the collider returns only if the sprite is visible too, hence
  // the comparison with Visible() in place of a plain true.
  EXPECT_EQ(extra->Enabled(), sprite->Visible());
  sprite->SetVisible(false);
  EXPECT_FALSE(extra->Enabled());
  // Switched on again, the component brings its colliders to the sprite's state at once.
  const Ptr<SpriteCollider2D> rule = object->FindComponent<SpriteCollider2D>();
  rule->SetEnabled(false);
  // This puts the collider out of step with the hidden sprite while the rule is off. A rule that
  // merely waited for the next change of visibility would leave it on.
  extra->SetEnabled(true);
  rule->SetEnabled(true);
  EXPECT_FALSE(extra->Enabled());
}

TEST_F(SpriteExtensions, AForbiddenViewCheckKeepsTheSpriteShown) {
  const Ref<SceneObject> object = Prepare();
  object->AddComponent<SpriteForbidViewCheck>();
  Go(object);
  Step(2);
  // The request to hide comes after the component has woken, and the sprite must still read as
  // visible right after it, with no step in between.
  SpriteOf(object)->SetVisible(false);
  EXPECT_TRUE(SpriteOf(object)->Visible());
}

// A bound object is shown exactly while its sprite is.
TEST_F(SpriteExtensions, ABoundObjectIsActiveWhileItsSpriteIsShown) {
  const Ref<SceneObject> object = Prepare();
  // The shadow is a root object and no child of the sprite, so only the binding can switch it.
  const Ptr<SceneObject> shadow = SceneObject::Create("Shadow");
  object->AddComponent<SpriteSceneObjectActiveBindVisible>(
      [&](SpriteSceneObjectActiveBindVisible& made) { made.targetSceneObject = shadow; });
  Go(object);
  Step(2);
  ASSERT_TRUE(SpriteOf(object)->Visible());
  EXPECT_TRUE(shadow->ActiveSelf());
  SpriteOf(object)->SetVisible(false);
  EXPECT_FALSE(shadow->ActiveSelf());
  SpriteOf(object)->SetVisible(true);
  EXPECT_TRUE(shadow->ActiveSelf());

  // Bound to a sprite already hidden, it is switched off at once.
  SpriteOf(object)->SetVisible(false);
  const Ptr<SceneObject> late = SceneObject::Create("Late");
  // The sprite is already in the scene, so the component wakes as it is added, and the check can
  // follow without a step or a further change of visibility.
  object->AddComponent<SpriteSceneObjectActiveBindVisible>(
      [&](SpriteSceneObjectActiveBindVisible& made) { made.targetSceneObject = late; });
  EXPECT_FALSE(late->ActiveSelf());
}

// The listed renderers are the sprite's, in place of the one it was made with.
TEST_F(SpriteExtensions, ListedRenderersAreTheSpritesOwn) {
  const Ref<SceneObject> object = Prepare();
  const Ptr<SpriteRenderer> body = SceneObject::Create("Body", object)->AddComponent<SpriteRenderer>();
  const Ptr<SpriteRenderer> head = SceneObject::Create("Head", object)->AddComponent<SpriteRenderer>();
  object->AddComponent<SpriteMultipleRenderer>([&](SpriteMultipleRenderer& made) { made.renderers = {body, head}; });
  Go(object);
  Step(2);
  const auto& renderers = SpriteOf(object)->Renderers();
  // Prepare gave the sprite a renderer already, so a list merely appended to it would hold three.
  // Two entries show that it was replaced, and the checks below that its order was kept.
  ASSERT_EQ(renderers.size(), 2u);
  EXPECT_TRUE(Same(renderers[0], body));
  EXPECT_TRUE(Same(renderers[1], head));
}

TEST_F(SpriteExtensions, AFacilityTakesItsUnlockTaskOrSaysItHasNone) {
  const Ref<SceneObject> known = Prepare(7);
  const Ptr<SpriteFacilityHelper> helper = known->AddComponent<SpriteFacilityHelper>();
  const Ref<SceneObject> unknown = Prepare(8);
  const Ptr<SpriteFacilityHelper> missing = unknown->AddComponent<SpriteFacilityHelper>();
  Go(known), Go(unknown);
  Step(2);
  // Row 7 lists tasks 900 and 901, and the helper takes the first of them. Sprite 8 has no row, so
  // its helper answers 0.
  EXPECT_EQ(helper->TaskForUnlock(), 900);
  EXPECT_EQ(missing->TaskForUnlock(), 0);
  const std::vector<std::string> errors = TakeErrors();
  // Both helpers ran before the errors were taken, so a count of one also shows that the
  // configured facility reported nothing.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0], testing::HasSubstr("未配置设施解锁任务 " + BaseUtility::GetPath(missing, true)));
  EXPECT_THAT(errors[0], testing::HasSubstr("Sprite["));
  EXPECT_TRUE(Same(missing->SpriteAlive(), SpriteOf(unknown)));
}

TEST_F(SpriteExtensions, AToolBallHitShowsAPooledEffectAtTheTargetAndNothingForAnotherTemplate) {
  engine::TempContent content;
  // The hit template holds an animator effect playing a state of 0.1 s, the plain one just a
  // renderer, so the two differ in what the component has to look for.
  content.Write("b.controller", R"({"layers": {"Base": {"states": {"Burst": {"clip": {"length": 0.1}}}}}})");
  content.Write("hit.template", R"({"components": {"Animator": {"controller": "b"},
      "Project.Animator.AnimatorEffect": {"animator": ".", "stateName": "Burst"}}})");
  content.Write("plain.template", R"({"components": {"SpriteRenderer": {}}})");
  const Ref<SceneObject> object = Prepare();
  const Ptr<SpriteToolBallTarget> target =
      object->AddComponent<SpriteToolBallTarget>([](SpriteToolBallTarget& made) { made.effectAsset = "plain"; });
  Go(object);
  // Moving the sprite off the origin lets the last check tell the target's position from a default
  // one.
  object->GetTransform()->SetPosition({3, 4, 0});
  // Whatever the scene held before the first hit is no effect.
  std::vector<Ptr<SceneObject>> before = Scene::Active()->Roots();
  // An effect is recognised as a root that was not in the snapshot. One parented under another
  // object would not be found here.
  const auto effects = [&] {
    std::vector<Ptr<SceneObject>> found;
    for (const Ptr<SceneObject>& root : Scene::Active()->Roots())
      if (std::none_of(before.begin(), before.end(), [&](const Ptr<SceneObject>& old) { return Same(old, root); }))
        found.push_back(root);
    return found;
  };
  target->ShowHarmEffect(nullptr);
  EXPECT_TRUE(effects().empty()) << "a template that is no animator effect shows nothing";

  // The name changes on the living component, so it has to be looked up at each hit, and the
  // fruitless first try must not stand in the way of the second.
  target->effectAsset = "hit";
  target->ShowHarmEffect(nullptr);
  const std::vector<Ptr<SceneObject>> shown = effects();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0]->FindComponent<AnimatorEffect>());
  EXPECT_EQ(shown[0]->GetTransform()->Position(), (Vec3{3, 4, 0}));
}

TEST_F(SpriteExtensions, WindStationSpritesAreListedWhileEnabled) {
  const Ptr<SpriteForWindStation> station = SceneObject::Create("Mill")->AddComponent<SpriteForWindStation>();
  // The list belongs to the class and not to an object, so a size of one also shows that no
  // earlier station is left in it.
  ASSERT_EQ(SpriteForWindStation::SpriteWindStationList().size(), 1u);
  station->SetEnabled(false);
  EXPECT_TRUE(SpriteForWindStation::SpriteWindStationList().empty());
}

/// The sprite's behaviour runs while the director's playing is what the rule asks for, and again once the rule goes.
TEST_F(SpriteExtensions, ABehaviourFollowsWhetherTheDirectorPlays) {
  // Both settings go through the same steps, so the expectations are written relative to
  // whilePlaying. With false, the behaviour runs while the director stands still and halts on
  // OnPlayed; with true, it is the other way round.
  for (const bool whilePlaying : {false, true}) {
    SCOPED_TRACE(whilePlaying);
    const Ref<SceneObject> object = Prepare();
    Go(object);
    Step();
    const Ptr<SpriteFight> sprite = SpriteOf(object);
    const Ptr<TimelineDirector> director = SceneObject::Create("Director")->AddComponent<TimelineDirector>();
    const Ptr<SceneObject> rule = SceneObject::Create("Rule");
    // The object is off while the rule is added and filled in, so the rule starts at
    // SetActive(true) below and must apply the director's state at once, before any event.
    rule->SetActive(false);
    rule->AddComponent<SpriteBehaviorStateInPlayableDirectorState>(
        [&](SpriteBehaviorStateInPlayableDirectorState& made) {
          made.sprite = sprite;
          made.playableDirector = director;
          made.isPlaying = whilePlaying;
        });
    rule->SetActive(true);
    EXPECT_EQ(sprite->BehaviorTreeState(), !whilePlaying) << "the director stands still";
    // The events are raised by hand and the director itself does not play, so the rule has to take
    // its state from them.
    director->OnPlayed.Raise();
    EXPECT_EQ(sprite->BehaviorTreeState(), whilePlaying);
    director->OnPaused.Raise();
    EXPECT_EQ(sprite->BehaviorTreeState(), !whilePlaying);
    // Played comes first again, so that the stop has a state to change and does not just find what
    // the pause left.
    director->OnPlayed.Raise();
    director->OnStopped.Raise();
    EXPECT_EQ(sprite->BehaviorTreeState(), !whilePlaying);
    // With whilePlaying true the behaviour is halted at this point, so the rule has to set it
    // running again as it goes.
    rule->SetActive(false);
    EXPECT_TRUE(sprite->BehaviorTreeState()) << "without the rule";
    director->OnPlayed.Raise();
    // If the rule were still listening with whilePlaying true, this pause would leave the
    // behaviour halted.
    director->OnPaused.Raise();
    EXPECT_TRUE(sprite->BehaviorTreeState()) << "the rule hears the director no longer";
  }
}

}  // namespace
}  // namespace project
