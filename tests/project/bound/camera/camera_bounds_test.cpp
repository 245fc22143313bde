/*
 * Runs the components that work out the camera's limits from boxes, outlines, tilemaps or sprites,
 * and reads back the result. Most cases lay out an area, call Execute by hand and compare the four
 * corners, counter-clockwise from the lower left, with the path stored on the object tagged
 * "CameraBounds". That object is state shared between sources, so several cases also count how
 * many exist. The last two fixtures check the camera template's size and a virtual camera being
 * pointed at the player.
 */
#include "project/bound/camera/camera_bounds.h"
#include "display/camera/confiner.h"
#include "display/camera/virtual_camera.h"
#include "display/physics/physics_raycaster.h"
#include "display/render/components/camera.h"
#include "display/tilemap/grid.h"
#include "display/tilemap/tile.h"
#include "engine/assets/assets.h"
#include "project/common.h"
#include "project/effect/screen_blur_effect.h"
#include "project/scene/other_player_display_manager.h"
#include "project/scene/scene_manager.h"
#include "support/base/log_capture.h"
#include "support/engine/engine_test.h"
#include "support/engine/temp_content.h"
#include "support/project/scene_world.h"

namespace project {
namespace {

using testing::ElementsAre;

/// No scene manager, so nothing writes by itself: each case calls Execute.
class CameraBounds : public EngineTest {
 protected:
  // Gives the first path on the tagged object, or an empty contour when there is no such object.
  // An object that is found must already carry a polygon collider with a path, because at(0)
  // throws on an empty list.
  static Contour Written() {
    const Ptr<SceneObject> bounds = Scene::FindWithTag("CameraBounds");
    return bounds ? bounds->FindComponent<PolygonCollider>()->GetPaths().at(0) : Contour{};
  }
};

// The box's centre is the position plus the unscaled offset, (10 + 1, 5), and half its size is (2,
// 1), which gives x from 9 to 13 and y from 4 to 6. Had the scale of 3 counted, the centre would
// be at x 13 and the box would reach from 7 to 19.
TEST_F(CameraBounds, ABoxWritesItsRectangleIgnoringScale) {
  const Ptr<SceneObject> area = SceneObject::Create("Area");
  area->GetTransform()->SetPosition({10, 5, 0});
  area->GetTransform()->SetLocalScale({3, 3, 1});
  const auto box = area->AddComponent<BoxCollider>();
  box->SetSize({4, 2});
  box->SetOffset({1, 0});
  area->AddComponent<CameraBoundsByBoxCollider2D>()->Execute();
  EXPECT_THAT(Written(), ElementsAre(Vec2{9, 4}, Vec2{13, 4}, Vec2{13, 6}, Vec2{9, 6}));
}

// A visit asks the bounds of the scene it shows: only those that are switched on answer.
TEST_F(CameraBounds, ASwitchedOffBoundsIsNoLongerAskedForAVisitedScene) {
  const auto boxAt = [](float x) {
    const Ptr<SceneObject> area = SceneObject::Create("Area");
    area->GetTransform()->SetPosition({x, 0, 0});
    area->AddComponent<BoxCollider>()->SetSize({2, 2});
    return area->AddComponent<CameraBoundsByBoxCollider2D>();
  };
  const Ptr<CameraBoundsByBoxCollider2D> first = boxAt(0);
  boxAt(10);
  first->SetEnabled(false);
  // The hook has to be filled in before it can be called, so an empty one ends the test here.
  ASSERT_TRUE(OtherPlayerDisplayManager::ApplyCameraBoundsOf);
  // The filter accepts whatever scene it is given, which leaves the enabled flag as the one thing
  // that tells the two sources apart.
  OtherPlayerDisplayManager::ApplyCameraBoundsOf([](const Scene&) { return true; });
  // This is the second box, 2 wide about x 10. The first, which is switched off, would have given
  // -1 to 1.
  EXPECT_THAT(Written(), ElementsAre(Vec2{9, -1}, Vec2{11, -1}, Vec2{11, 1}, Vec2{9, 1}));
}

// A 4 by 2 box at the origin spans -2 to 2 and -1 to 1. The corners are written in those terms, so
// the collider's offset of (3, 1) has to be cleared, or the shape would really lie at 1 to 5 and 0
// to 2.
TEST_F(CameraBounds, TheScenesOwnBoundsObjectTakesTheRectangleWithoutItsOffset) {
  const Ptr<SceneObject> bounds = SceneObject::Create("Bounds");
  bounds->SetTag("CameraBounds");
  const Ptr<PolygonCollider> shape = bounds->AddComponent<PolygonCollider>();
  shape->SetOffset({3, 1});
  const Ptr<SceneObject> area = SceneObject::Create("Area");
  area->AddComponent<BoxCollider>()->SetSize({4, 2});
  area->AddComponent<CameraBoundsByBoxCollider2D>()->Execute();
  EXPECT_THAT(shape->GetPaths().at(0), ElementsAre(Vec2{-2, -1}, Vec2{2, -1}, Vec2{2, 1}, Vec2{-2, 1}));
  EXPECT_EQ(shape->Offset(), Vec2{}) << "else the camera would keep to a rectangle beside the area";
}

// Bounds of the scene's own are used in place of the shared object, which is never made.
TEST_F(CameraBounds, ASceneWithBoundsOfItsOwnWritesThereAndMakesNoSharedObject) {
  Scene::SetActive(Scene::Create("isle"));
  const Ptr<SceneObject> bounds = SceneObject::Create("Bounds");
  bounds->SetTag("CameraBounds");
  const Ptr<PolygonCollider> shape = bounds->AddComponent<PolygonCollider>();
  const Ptr<SceneObject> area = SceneObject::Create("Area");
  area->AddComponent<BoxCollider>()->SetSize({4, 2});
  area->AddComponent<CameraBoundsByBoxCollider2D>()->Execute();
  // Written would reach the same path, but going through the collider kept here proves that this
  // very object was written to. The check for emptiness comes first because at(0) would throw.
  ASSERT_FALSE(shape->GetPaths().empty());
  EXPECT_THAT(shape->GetPaths().at(0), ElementsAre(Vec2{-2, -1}, Vec2{2, -1}, Vec2{2, 1}, Vec2{-2, 1}));
  EXPECT_EQ(Scene::FindAllWithTag("CameraBounds").size(), 1u);
}

// The same source runs twice, first with no main camera and then with one. The confiner sits on a
// child of the camera, so it has to be looked for below the camera and not just on it.
TEST_F(CameraBounds, AnOutlineBecomesTheMainCamerasConfinerAndWithoutACameraNothingHappens) {
  const Ptr<SceneObject> area = SceneObject::Create("Area");
  const Ptr<PolygonCollider> outline = area->AddComponent<PolygonCollider>();
  const Ptr<CameraBoundsByPolygonCollider2D> source = area->AddComponent<CameraBoundsByPolygonCollider2D>();
  source->Execute();  // no camera yet

  const Ptr<SceneObject> eye = SceneObject::Create("Main Camera");
  eye->SetTag(std::string(Camera::kMainTag));
  eye->AddComponent<Camera>();
  const Ptr<Confiner2D> confiner = SceneObject::Create("Rig", eye)->AddComponent<Confiner2D>();
  source->Execute();
  // The confiner must refer to the outline collider itself, not to a copy of its points.
  EXPECT_TRUE(Same(confiner->boundingShape.Get(), outline));
}

// The origin of an isometric cell is the bottom corner of its diamond. With a cell size of 2 by 1,
// cell (0, 0, 0) therefore spans x from -1 to 1 and y from 0 to 1, where a rectangular layout
// would give x from 0 to 2.
TEST_F(CameraBounds, AnIsometricCellSpansHalfItsWidthEachSideOfItsOrigin) {
  const Ptr<SceneObject> grid = SceneObject::Create("Grid");
  grid->AddComponent<Grid>([](Grid& layout) {
    layout.cellLayout = GridLayout::Isometric;
    layout.cellSize = {2, 1, 0};
  });
  const Ptr<SceneObject> ground = SceneObject::Create("Ground", grid);
  const auto tilemap = ground->AddComponent<Tilemap>();
  tilemap->SetTile({0, 0, 0}, Make<Tile>());
  const auto source = ground->AddComponent<CameraBoundsByTilemap>();
  source->m_Tilemaps = {tilemap};
  source->Execute();
  EXPECT_THAT(Written(), ElementsAre(Vec2{-1, 0}, Vec2{1, 0}, Vec2{1, 1}, Vec2{-1, 1}));
}

// The sprites' whole textures span the rectangle, each about its renderer's place, whatever the renderer's scale; a
// renderer without a sprite adds nothing.
TEST_F(CameraBounds, SpritesSpanTheirWholeTexturesAboutTheirPlaces) {
  engine::TempContent content;
  content.Write("wide.svg", R"(<svg width="200" height="100"><rect width="200" height="100"/></svg>)");
  const Ref<Sprite> wide = engine::Assets::Require<Sprite>("wide");
  // Half the texture in world units: 200 by 100 pixels halve to 100 and 50, each divided by the
  // sprite's pixels per unit.
  const float halfWidth = 100 / wide->PixelsPerUnit(), halfHeight = 50 / wide->PixelsPerUnit();
  const Ptr<SceneObject> area = SceneObject::Create("Area");
  const auto placed = [&](Vec3 at, Vec3 scale) {
    const Ptr<SceneObject> object = SceneObject::Create("Drawn", area);
    object->GetTransform()->SetPosition(at);
    object->GetTransform()->SetLocalScale(scale);
    const Ptr<SpriteRenderer> renderer = object->AddComponent<SpriteRenderer>();
    renderer->sprite = wide;
    return renderer;
  };
  const auto sprites = area->AddComponent<CameraBoundsBySpriteRenderer>();
  // The first renderer has no sprite. Of the other two, the one at (-2, 0) sets the left and
  // bottom edges and the one at (10, 5) sets the right and top, so both must be counted. If the
  // scale of 3 applied, the right edge would move out to 10 + 3 * halfWidth.
  sprites->m_SpriteRenderers = {area->AddComponent<SpriteRenderer>(), placed({10, 5, 0}, {3, 3, 1}),
                                placed({-2, 0, 0}, {1, 1, 1})};
  sprites->Execute();
  const float left = -2 - halfWidth, bottom = -halfHeight, right = 10 + halfWidth, top = 5 + halfHeight;
  EXPECT_THAT(Written(), ElementsAre(Vec2{left, bottom}, Vec2{right, bottom}, Vec2{right, top}, Vec2{left, top}));
}

// A box writes valid bounds first. Then a renderer without a sprite, a tilemap source without
// tilemaps and a box of negative width run in turn, and none of them may change or clear what is
// there.
TEST_F(CameraBounds, NothingToShowKeepsTheBoundsThereWere) {
  const Ptr<SceneObject> area = SceneObject::Create("Area");
  area->AddComponent<BoxCollider>();
  area->AddComponent<CameraBoundsByBoxCollider2D>()->Execute();
  const Contour before = Written();
  const auto sprites = area->AddComponent<CameraBoundsBySpriteRenderer>();
  sprites->m_SpriteRenderers = {area->AddComponent<SpriteRenderer>()};
  sprites->Execute();
  const auto tiles = area->AddComponent<CameraBoundsByTilemap>();
  tiles->Execute();
  // Turned over along one side only is nothing to show either.
  const Ptr<SceneObject> flipped = SceneObject::Create("Flipped");
  // A width of -4 with a height of 2 puts the right edge left of the left one, although the height
  // alone would pass. Both sides have to be positive.
  flipped->AddComponent<BoxCollider>()->SetSize({-4, 2});
  flipped->AddComponent<CameraBoundsByBoxCollider2D>()->Execute();
  EXPECT_EQ(Written(), before);
  EXPECT_EQ(Scene::FindAllWithTag("CameraBounds").size(), 1u);
}

// Two scenes each hold a source and neither has a tagged object, so both write to one that
// outlasts a change of scene. Each Execute replaces the whole rectangle and does not add to it.
TEST_F(CameraBounds, ScenesWithoutBoundsOfTheirOwnShareOneObject) {
  std::vector<Ptr<CameraBoundsByBoxCollider2D>> sources;
  for (const char* path : {"ship", "isle"}) {
    Scene::SetActive(Scene::Create(path));
    const Ptr<SceneObject> area = SceneObject::Create("Area");
    area->AddComponent<BoxCollider>()->SetSize({2, 2});
    sources.push_back(area->AddComponent<CameraBoundsByBoxCollider2D>());
  }
  // Moved after the component was added, so the rectangle is right only if the position is read
  // when Execute runs.
  sources[0]->GetTransform()->SetPosition({10, 0, 0});
  // The sources take turns for three rounds because a single round would not show whether the
  // first can write again after the second has taken over the object.
  for (int round = 0; round < 3; ++round) {
    sources[0]->Execute();
    EXPECT_THAT(Written(), ElementsAre(Vec2{9, -1}, Vec2{11, -1}, Vec2{11, 1}, Vec2{9, 1}));
    sources[1]->Execute();
    EXPECT_THAT(Written(), ElementsAre(Vec2{-1, -1}, Vec2{1, -1}, Vec2{1, 1}, Vec2{-1, 1}));
  }
  EXPECT_EQ(Scene::FindAllWithTag("CameraBounds").size(), 1u);
}

// A source's own outline collides only in the scene that is current, whichever kind of source it is.
TEST_F(CameraBounds, AnOutlineOfItsOwnCountsOnlyInTheCurrentScene) {
  // Filled two by two, the box's outline and then the outline source's, first for "ship" and then
  // for "isle". The four flags compared below follow that order.
  std::vector<Ptr<PolygonCollider>> outlines;
  std::vector<int32_t> scenes;
  for (const char* path : {"ship", "isle"}) {
    Scene::SetActive(Scene::Create(path));
    scenes.push_back(Scene::Active()->Handle());
    const Ptr<SceneObject> box = SceneObject::Create("Box");
    box->AddComponent<BoxCollider>();
    outlines.push_back(box->AddComponent<PolygonCollider>());
    box->AddComponent<CameraBoundsByBoxCollider2D>();
    const Ptr<SceneObject> outline = SceneObject::Create("Outline");
    outlines.push_back(outline->AddComponent<PolygonCollider>());
    outline->AddComponent<CameraBoundsByPolygonCollider2D>();
  }
  const auto enabled = [&] {
    std::vector<bool> each;
    for (const Ptr<PolygonCollider>& outline : outlines) each.push_back(outline->Enabled());
    return each;
  };
  // The current scene is set before the event is raised, so that whoever hears the event finds the
  // new scene already in place.
  SceneManager::SetCurrentScene(scenes[1]);
  SceneManager::SceneChange.Raise();
  EXPECT_THAT(enabled(), ElementsAre(false, false, true, true));
  SceneManager::SetCurrentScene(scenes[0]);
  SceneManager::SceneChange.Raise();
  EXPECT_THAT(enabled(), ElementsAre(true, true, false, false));
  // The current scene is static and would carry over into later tests, so it goes back to 0.
  SceneManager::SetCurrentScene(0);
}

// The template's size stays for the process.
class CameraCommonInItsOwnProcess : public EngineTest {};

TEST_F(CameraCommonInItsOwnProcess, TheTemplateGivesTheSizeAndAPhysicsRaycasterWithoutRaysIsReported) {
  // The template's "Eye" is inactive and its raycaster allows no hits. The size must be read from
  // it all the same, and the zero is what brings about the one error expected below.
  const TempContent content;
  content.Write("rig.template", R"({"children": {"Eye": {"active": false,
    "components": {"Camera": {"orthographicSize": 3.6}, "PhysicsRaycaster": {"maxHits": 0}}}}})");
  const LogCapture log;
  SceneObject::Create("Common")->AddComponent<CameraCommon>([](CameraCommon& common) { common.template_ = "rig"; });
  // The size stays at 0 until the template has been loaded, which can take several frames, so the
  // test steps until it is positive.
  ASSERT_TRUE(StepUntil([] { return CameraCommon::OrthoSize() > 0; }));
  EXPECT_FLOAT_EQ(CameraCommon::OrthoSize(), 3.6f);
  EXPECT_THAT(log.Errors(), ElementsAre("PhysicsRaycaster的Max Ray Intersections参数不允许为0[会带来GC消耗]！"));
  // It outlives the scene that made it.
  const std::vector<Ptr<SceneObject>> kept = Scene::Persistent()->Roots();
  // The rig is recognised by its "Eye" child because the persistent scene may hold other roots as
  // well.
  const auto rig = std::ranges::find_if(
      kept, [](const Ptr<SceneObject>& root) { return static_cast<bool>(root->FindChild("Eye")); });
  ASSERT_NE(rig, kept.end());
  EXPECT_TRUE((*rig)->FindChild("Eye")->FindComponent<ScreenBlurEffectManager>());
}

/// Aboard, with a main camera that has no virtual camera yet.
class CameraFollow : public SceneWorldTest {};

TEST_F(CameraFollow, TheVirtualCameraIsPointedAtThePlayerAndWithoutOneNothingHappens) {
  Boot();
  Settle(SceneCode::SHIP);
  const Ptr<Component> player = PlayerOf("ship.scene");
  ASSERT_TRUE(player);
  // The holder is placed under a root of the ship's scene, the same scene whose player the test
  // looks up.
  const Ptr<SceneObject> holder = SceneObject::Create("Follow", Scene::FindByPath("ship.scene")->Roots()[0]);
  const Ptr<CameraFollowBySpritePlayer> follow = holder->AddComponent<CameraFollowBySpritePlayer>();
  const Ptr<Camera> camera = Camera::Main();
  ASSERT_TRUE(camera);
  // The virtual camera is a child of the main camera's object and is made after the follow
  // component, so Do has to look it up at the time of the call.
  const Ptr<VirtualCamera> eye = SceneObject::Create("Virtual", camera->Owner())->AddComponent<VirtualCamera>();
  follow->Do();
  EXPECT_EQ(eye->Follow().Get(), player->GetTransform().Get());
  EXPECT_EQ(eye->LookAt().Get(), player->GetTransform().Get());
  // Destroyed at once and not at the end of the frame, so that the next Do already finds no
  // virtual camera.
  DestroyNow(eye->Owner());
  follow->Do();  // no virtual camera: nothing to point
}

}  // namespace
}  // namespace project
