#include "project/isometric/highlight.h"
#include "display/render/components/camera.h"
#include "display/render/components/sprite_renderer.h"
#include "engine/scene/transform.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_base.h"
#include "project/isometric/display/building_display.h"
#include "project/scene/scene_manager.h"
#include "support/binding/binding_test.h"
#include "support/engine/temp_content.h"
#include "support/project/scene_world.h"
#include "support/rules/feature_test.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {

/// A building display that shows what the test gives it, and finds nothing of its own.
class BuildingsStandIn : public BuildDisplayForIsometric {
  REFLECTED(BuildingsStandIn);

 public:
  // Writes straight to the map and raises no event, so a highlight already in force learns of the
  // building when the test raises OnDirtyEvent.
  void Show(Uid uid, Ptr<SceneObject> building) { m_EntityMap.Set(uid, building); }

 protected:
  // Left empty so that the base class's own start does not run and the map holds what Show put
  // there.
  void Start() override {}
};

// Makes the class known by name, which the scene written in ClassHighlightsAboard::SetUp relies on
// when it lists "BuildingsStandIn" as a component.
DESCRIBE(BuildingsStandIn, "Test");

namespace {

class Highlights : public binding::BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    const Ptr<SceneObject> main = SceneObject::Create("Main Camera");
    main->SetTag(std::string(Camera::kMainTag));
    mainCamera = main->AddComponent<Camera>([](Camera& camera) {
      // Depth 3 is what the highlight camera's expected depth of 4 is counted from.
      camera.depth = 3;
      camera.orthographicSize = 7;
    });
    // Tagged buildings are looked for in the current scene, so without this the tests would find
    // none to highlight.
    SceneManager::SetCurrentScene(main->GetScene()->Handle());
  }
  void TearDown() override {
    // The current scene is set through the class and not on an object of the test, so it is
    // cleared here before the base class tears down.
    SceneManager::SetCurrentScene(0);
    BindingTest::TearDown();
  }
  /// A building under a tag: one sprite with one renderer. Without a uid the tag has no provider.
  Ptr<SceneObject> Building(std::optional<Uid> uid) {
    // The caller gets the body, since that is where the layer is checked; body->Parent() leads
    // back to this root, which carries the tag.
    const Ptr<SceneObject> root = SceneObject::Create("Building");
    root->AddComponent<BuildTag>([&](BuildTag& tag) {
      if (uid) tag.dataProvider = binding::Given(Int64::New(*uid));
    });
    const Ptr<SceneObject> body = SceneObject::Create("Body", root);
    const Ptr<SpriteRenderer> renderer = body->AddComponent<SpriteRenderer>();
    body->AddComponent<SpriteBase>()->SetRenderers({renderer});
    return body;
  }
  // Takes the reference itself, so a test that keeps it can change the choice later with SetValue.
  Ptr<BuildHighlightRender> Highlight(Ref<Int64> uid) {
    return SceneObject::Create("Highlight")->AddComponent<BuildHighlightRender>([&](BuildHighlightRender& highlight) {
      highlight.dataProvider = binding::Given(uid);
    });
  }
  // A layer index, not a mask: the camera's culling mask is 1 shifted left by it.
  static int Fx() { return HighlightCollection::Layer(); }

  Ptr<Camera> mainCamera;
};

TEST_F(Highlights, TheChosenBuildingGoesOnTheHighlightLayerAndComesBackWhenTheChoiceChanges) {
  const Ptr<SceneObject> a = Building(10), b = Building(20);
  // A layer other than the default 0 shows that the old layer is restored, and not merely reset to
  // 0.
  a->SetLayer(4);
  const Ref<Int64> uid = Int64::New(10);
  const auto highlight = Highlight(uid);
  EXPECT_TRUE(highlight->Applied());
  EXPECT_EQ(a->Layer(), Fx());
  EXPECT_EQ(b->Layer(), 0);

  const Ptr<Camera> camera = BuildHighlightRenderBase::HighlightCameraOf();
  ASSERT_TRUE(camera);
  EXPECT_EQ(camera->depth, 4.0f) << "one above the main camera";
  EXPECT_FALSE(camera->clears);
  // A mask of one bit: this camera draws the highlight layer and no other.
  EXPECT_EQ(camera->cullingMask, 1 << Fx());
  // The overlay is the first child of the camera's object, black at 0.65 opacity, and dims what is
  // not highlighted.
  const Ptr<SpriteRenderer> overlay = camera->Owner()->Child(0)->FindComponent<SpriteRenderer>();
  EXPECT_TRUE(overlay->Enabled());
  EXPECT_EQ(overlay->color, (Rgba{0, 0, 0, 0.65f}));

  OnWorker([&] { uid->SetValue(20); });
  Settle();
  EXPECT_EQ(a->Layer(), 4) << "back on its own layer";
  EXPECT_EQ(b->Layer(), Fx());

  const Ptr<SceneObject> away = Building(30);
  // The tag sits on the parent, so it is the whole building that leaves the current scene; its uid
  // 30 still matches the choice.
  away->Parent()->MoveToScene(Scene::Create("elsewhere"));
  OnWorker([&] { uid->SetValue(30); });
  Settle();
  EXPECT_EQ(away->Layer(), 0) << "a building of a scene not on show is none to choose";
  // Chooses b again, so that disabling the highlight below has a layer to put back. With 30 still
  // chosen, b would be on layer 0 already and the check would prove nothing.
  OnWorker([&] { uid->SetValue(20); });
  Settle();

  highlight->SetEnabled(false);
  EXPECT_EQ(b->Layer(), 0);
  // The camera's object is switched off rather than destroyed, which is why it can still be asked.
  EXPECT_FALSE(camera->Owner()->IsActive());
}

// A tag that names no building is no building of uid 0: the choice of none highlights nothing.
TEST_F(Highlights, NoChoiceHighlightsNotEvenATagWithoutItsProvider) {
  const Ptr<SceneObject> loose = Building(std::nullopt);
  // Applied() means that the highlight is in force, not that it found a building: it is true here
  // although no layer changes.
  EXPECT_TRUE(Highlight(Int64::New(0))->Applied());
  EXPECT_EQ(loose->Layer(), 0);
}

TEST_F(Highlights, ATagSwitchedOffNamesNoBuilding) {
  const Ptr<SceneObject> body = Building(10);
  // The uid still matches, so the switched-off tag is the one thing that keeps the building from
  // being found.
  body->Parent()->FindComponent<BuildTag>()->SetEnabled(false);
  EXPECT_TRUE(Highlight(Int64::New(10))->Applied());
  EXPECT_EQ(body->Layer(), 0);
}

TEST_F(Highlights, SuppressionLastsUntilTheLastSuppressorGoes) {
  const Ptr<SceneObject> a = Building(10);
  int told = 0;
  // The event tells of changes of the overall state, not of each suppressor. Here it is raised
  // when the first appears (1), when the last one goes (2) and when one comes back (3); adding the
  // second and disabling the first raise nothing.
  const Subscription counting = BuildHighlightRenderSuppressor::OnStateChanged.Subscribe([&] { ++told; });
  const auto first = SceneObject::Create("First")->AddComponent<BuildHighlightRenderSuppressor>();
  const auto second = SceneObject::Create("Second")->AddComponent<BuildHighlightRenderSuppressor>();
  EXPECT_EQ(told, 1) << "the second one raises nothing";
  const auto highlight = Highlight(Int64::New(10));
  EXPECT_FALSE(highlight->Applied());
  EXPECT_EQ(a->Layer(), 0);

  first->SetEnabled(false);
  EXPECT_TRUE(BuildHighlightRenderSuppressor::Suppress()) << "one suppressor is still there";
  EXPECT_FALSE(highlight->Applied());
  second->SetEnabled(false);
  EXPECT_FALSE(BuildHighlightRenderSuppressor::Suppress());
  // The highlight was created while suppressed and takes effect by itself once the suppression
  // ends, without being enabled again.
  EXPECT_TRUE(highlight->Applied());
  EXPECT_EQ(a->Layer(), Fx());

  second->SetEnabled(true);
  EXPECT_FALSE(highlight->Applied()) << "reverted by a new suppressor";
  EXPECT_EQ(a->Layer(), 0);
  EXPECT_EQ(told, 3);
  // Leaves no suppressor switched on at the end, as Suppress() is a state of the class that other
  // highlights read too.
  second->SetEnabled(false);
}

// What a template load under the chosen building makes, now or later, is highlighted with it, by either variant, and
// what it makes once the highlight is over is not.
TEST_F(Highlights, WhatABuildingsTemplateLoadMakesIsHighlightedWhileItLasts) {
  engine::TempContent content;
  for (const char* name : {"lamp", "bell"}) {
    content.Write(Format("{0}.template", name),
                  R"({"components": {"SpriteRenderer": {}, "SpriteBase": {"renderer": "."}}})");
  }
  // Both variants are returned as plain components, because the loop needs nothing from them
  // beyond SetEnabled.
  const std::function<Ptr<Component>(Ref<Int64>)> variants[] = {
      [&](Ref<Int64> uid) { return Ptr<Component>(Highlight(uid)); },
      [&](Ref<Int64> uid) {
        return Ptr<Component>(SceneObject::Create("Player highlight")
                                  ->AddComponent<BuildHighlightRenderPlayer>([&](BuildHighlightRenderPlayer& each) {
                                    each.dataProvider = binding::Given(uid);
                                  }));
      },
  };
  for (size_t variant = 0; variant < std::size(variants); ++variant) {
    const Ptr<SceneObject> body = Building(10);
    const Ref<String> name = String::New("lamp");
    // The slot is a sibling of the body under the root that carries the tag, so what is loaded
    // into it is reached from the root and not from the body.
    const Ptr<SceneObject> slot = SceneObject::Create("Slot", body->Parent());
    binding::AddListening(
        "DRTemplateLoad",
        {{"statusProvider", binding::Given(Boolean::New(true))}, {"templateProvider", binding::Given(name)}}, slot);
    Settle();
    // Searches afresh on each call, because a change of template puts another object in the slot
    // and a kept pointer would still mean the earlier one.
    const auto made = [&] { return slot->FindInChildren<SpriteBase>(); };
    ASSERT_TRUE(made()) << variant;
    const auto highlight = variants[variant](Int64::New(10));
    EXPECT_EQ(made()->Owner()->Layer(), Fx()) << variant << ": made before";
    EXPECT_EQ(body->Layer(), Fx()) << variant;

    OnWorker([&] { name->SetValue("bell"); });
    Settle();
    ASSERT_TRUE(made()) << variant;
    // Makes sure that the swap has happened; otherwise the layer check below could pass on the
    // lamp highlighted earlier.
    EXPECT_TRUE(made()->Owner()->Name().starts_with("bell")) << made()->Owner()->Name();
    EXPECT_EQ(made()->Owner()->Layer(), Fx()) << variant << ": made while it lasts";

    highlight->SetEnabled(false);
    EXPECT_EQ(made()->Owner()->Layer(), 0) << variant;
    OnWorker([&] { name->SetValue("lamp"); });
    Settle();
    ASSERT_TRUE(made()) << variant;
    EXPECT_EQ(made()->Owner()->Layer(), 0) << variant << ": made after it";
    // Removes the building before the next round makes another with uid 10, so that each variant
    // has one candidate.
    DestroyNow(body->Parent());
  }
}

TEST_F(Highlights, ThePlayerVariantHasItsOwnCameraAndNoOverlayWhenItsColourIsClear) {
  const Ptr<SceneObject> a = Building(10);
  const auto highlight = SceneObject::Create("Player highlight")
                             ->AddComponent<BuildHighlightRenderPlayer>([&](BuildHighlightRenderPlayer& each) {
                               each.dataProvider = binding::Given(Int64::New(10));
                             });
  EXPECT_EQ(a->Layer(), Fx());
  const Ptr<Camera> camera = BuildHighlightRenderPlayer::HighlightCameraOf();
  ASSERT_TRUE(camera);
  EXPECT_FALSE(Same(camera, BuildHighlightRenderBase::HighlightCameraOf()));
  EXPECT_FALSE(camera->Owner()->Parent()) << "on its own, not under the main camera";
  EXPECT_FALSE(camera->Owner()->Child(0)->FindComponent<SpriteRenderer>()->Enabled());
  // Both values are changed after the highlight is applied, so a camera that merely copied them at
  // the start would fail the checks after Step.
  mainCamera->GetTransform()->SetPosition({5, 6, 0});
  mainCamera->orthographicSize = 9;
  Step();
  EXPECT_EQ(camera->GetTransform()->Position(), (Vec3{5, 6, 0})) << "it follows the main camera";
  EXPECT_EQ(camera->orthographicSize, 9);
  highlight->SetEnabled(false);
  EXPECT_EQ(a->Layer(), 0);
}

/// The logic running, with no scene manager and so no player's scene whose building display to ask.
class ClassHighlights : public logic::FeatureTest {
 protected:
  void SetUp() override {
    StartFeature("", "");
    LogIn();
    const Ptr<SceneObject> main = SceneObject::Create("Main Camera");
    main->SetTag(std::string(Camera::kMainTag));
    main->AddComponent<Camera>();
    SceneManager::SetCurrentScene(main->GetScene()->Handle());
  }
  void TearDown() override {
    SceneManager::SetCurrentScene(0);
    FeatureTest::TearDown();
  }
};

TEST_F(ClassHighlights, WithNoBuildingDisplayAKindHighlightsNothing) {
  const Ref<Entity> building = AddEntity("Subject");
  const Ptr<SceneObject> body = SceneObject::Create("Body");
  const Ptr<SpriteRenderer> renderer = body->AddComponent<SpriteRenderer>();
  body->AddComponent<SpriteBase>()->SetRenderers({renderer});
  // Again not the default layer, so that both a highlight and a reset to 0 would show.
  body->SetLayer(4);
  const auto highlight = SceneObject::Create("Kind highlight")
                             ->AddComponent<BuildHighlightRenderForClass>(
                                 [&](BuildHighlightRenderForClass& each) { each.entityTid = building->Tid(); });
  EXPECT_TRUE(highlight->Applied());
  // The refresh that follows a change of the display's set has to cope with there being no display
  // as well.
  BuildDisplayForIsometric::OnDirtyEvent.Raise();
  Step();
  EXPECT_EQ(body->Layer(), 4);
  highlight->SetEnabled(false);
  EXPECT_FALSE(highlight->Applied());
}

/// The player aboard, and the buildings that the ship scene's display shows: each one sprite with one renderer, of an
/// entity of the logic.
class ClassHighlightsAboard : public SceneWorldTest {
 protected:
  void SetUp() override {
    SceneWorldTest::SetUp();
    // The scene has to be written before Boot, which loads it. The added text starts with a comma
    // because it continues the list of objects in the scene.
    WritePlayerScene("ship", SceneCode::SHIP, R"(, "Buildings": {"components": {"BuildingsStandIn": {}}})");
    Boot();
    Settle(SceneCode::SHIP);
    player = As<SpriteBase>(Manager()->GetPlayer());
    // A fatal failure in SetUp keeps the test body from running, so the tests use player and
    // display without checking them.
    ASSERT_TRUE(player);
    display = As<BuildingsStandIn>(BuildDisplayForIsometric::InScene(player->GetScene()->Handle()));
    ASSERT_TRUE(display);
  }

  /// A building of that entity tid, shown by the display.
  Ptr<SceneObject> Building(Uid uid, Tid tid) {
    // Show takes no tid, so a building's kind is known through this entity, matched by uid.
    CommitOnWorker([&] { TarnwickManager::Instance()->AddEntity(Entity::New(uid, tid, uid, 0)); });
    const Ptr<SceneObject> root = SceneObject::Create(Format("Building{0}", uid));
    // The display belongs to the player's scene, so the building is put there too.
    root->MoveToScene(player->GetScene());
    const Ptr<SceneObject> body = SceneObject::Create("Body", root);
    const Ptr<SpriteRenderer> renderer = body->AddComponent<SpriteRenderer>();
    body->AddComponent<SpriteBase>()->SetRenderers({renderer});
    // The display holds the root, while the caller gets the body whose layer and visibility are
    // checked.
    display->Show(uid, root);
    return body;
  }
  Ptr<BuildHighlightRenderForClass> Highlight(Tid tid, bool onlyShow) {
    return SceneObject::Create("Kind highlight")
        ->AddComponent<BuildHighlightRenderForClass>([&](BuildHighlightRenderForClass& each) {
          each.entityTid = tid;
          each.onlyShow = onlyShow;
        });
  }
  static int Fx() { return HighlightCollection::Layer(); }
  /// Whether the display lets the building show.
  static bool Shown(Ptr<SceneObject> body) { return body->FindComponent<SpriteBase>()->AllowCheckInView(); }

  Ptr<SpriteBase> player;
  Ptr<BuildingsStandIn> display;
};

TEST_F(ClassHighlightsAboard, EveryShownBuildingOfTheKindGoesOnTheHighlightLayerAndTheLaterOnesToo) {
  // Two kinds: uids 1 and 2 are of tid 13313, uid 3 is of tid 13400.
  const Ptr<SceneObject> hut = Building(1, 13313), shed = Building(2, 13313), tower = Building(3, 13400);
  hut->SetLayer(4);
  const auto highlight = Highlight(13313, false);
  ASSERT_TRUE(highlight->Applied());
  EXPECT_EQ(hut->Layer(), Fx());
  EXPECT_EQ(shed->Layer(), Fx());
  EXPECT_EQ(tower->Layer(), 0) << "another kind";
  EXPECT_FALSE(player->RenderState()) << "the player is hidden while it lasts";
  EXPECT_TRUE(Shown(tower)) << "shown, but under the dimming";

  // The display says when its set changes: a building of the kind that it shows later joins.
  const Ptr<SceneObject> later = Building(4, 13313);
  BuildDisplayForIsometric::OnDirtyEvent.Raise();
  EXPECT_EQ(later->Layer(), Fx());

  highlight->SetEnabled(false);
  // Each building gets back its own layer: the hut 4, the shed and the late arrival 0.
  EXPECT_EQ(hut->Layer(), 4) << "back on its own layer";
  EXPECT_EQ(shed->Layer(), 0);
  EXPECT_EQ(later->Layer(), 0);
  EXPECT_TRUE(player->RenderState());
}

// The single variant finds the chosen building among those that the player's scene's display shows, tag or none.
TEST_F(ClassHighlightsAboard, OneBuildingIsFoundThroughTheDisplayOfThePlayersScene) {
  const Ptr<SceneObject> hut = Building(1, 13313), tower = Building(3, 13400);
  const auto highlight =
      SceneObject::Create("Highlight")->AddComponent<BuildHighlightRender>([&](BuildHighlightRender& each) {
        // The choice is a uid, so 3 means the tower; its tid 13400 plays no part here.
        each.dataProvider = binding::Given(Int64::New(3));
      });
  ASSERT_TRUE(highlight->Applied());
  EXPECT_EQ(tower->Layer(), Fx());
  EXPECT_EQ(hut->Layer(), 0);
  highlight->SetEnabled(false);
  EXPECT_EQ(tower->Layer(), 0);
}

TEST_F(ClassHighlightsAboard, OnlyShowHidesTheOtherBuildingsWhileItLasts) {
  const Ptr<SceneObject> hut = Building(1, 13313), tower = Building(3, 13400);
  const auto highlight = Highlight(13313, true);
  EXPECT_TRUE(Shown(hut));
  // The tower is hidden through its sprite and not through its layer; with onlyShow false, as in
  // the first test of this fixture, it stays shown.
  EXPECT_FALSE(Shown(tower));
  highlight->SetEnabled(false);
  EXPECT_TRUE(Shown(tower));
}

}  // namespace
}  // namespace project
