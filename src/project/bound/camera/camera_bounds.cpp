/*
 * Turns the extent of a scene into the shape that confines the main camera, creates that camera
 * from a template and points it at the player. Sources enlist in a shared static list while
 * enabled and recompute on a scene change if the player is in their scene. The rectangular ones
 * end in WriteRectangle, which fills a polygon collider tagged CameraBounds; the polygon source
 * hands its own collider to the confiner instead.
 */
#include "project/bound/camera/camera_bounds.h"
#include "display/camera/camera_brain.h"
#include "display/camera/confiner.h"
#include "display/camera/virtual_camera.h"
#include "display/physics/physics.h"
#include "display/physics/physics_raycaster.h"
#include "display/render/components/camera.h"
#include "display/tilemap/grid.h"
#include "engine/scene/scene.h"
#include "orvanta/asset/asset_manager.h"
#include "project/effect/screen_blur_effect.h"
#include "project/scene/other_player_display_manager.h"
#include "project/scene/scene_manager.h"

namespace project {
namespace {

constexpr float kFloatMax = std::numeric_limits<float>::max();

Ptr<Confiner2D> FindConfiner() {
  const Ptr<Camera> camera = Camera::Main();
  return camera ? camera->Owner()->FindInChildren<Confiner2D>(Inactive::Include) : nullptr;
}

/// Whether the player is in the scene of `item`.
bool PlayerIn(const SceneItem& item) {
  const Ptr<SceneManager> scenes = SceneManager::Instance();
  const Ptr<Component> player = scenes ? scenes->GetPlayer() : nullptr;
  return player && Same(player->GetScene(), item.GetScene());
}

// Starts inverted, so the first Fold sets all four sides. If nothing is folded in, left stays
// above right and WriteRectangle rejects the result, which leaves the former bounds in place.
struct Extent {
  float left = kFloatMax, bottom = kFloatMax, right = -kFloatMax, top = -kFloatMax;

  void Fold(float l, float b, float r, float t) {
    left = std::min(left, l), bottom = std::min(bottom, b), right = std::max(right, r), top = std::max(top, t);
  }
};

}  // namespace

// The sources

void CameraBoundsBase::OnEnabled() {
  // The hook is static and captures nothing, so it doesn't matter which source assigned it last:
  // it walks the shared list when called and executes just the first live source whose scene fits.
  OtherPlayerDisplayManager::ApplyCameraBoundsOf = [](const std::function<bool(const Scene&)>& fits) {
    for (const Weak<CameraBoundsBase>& each : s_Instances) {
      const Ptr<CameraBoundsBase> bounds = each;
      const Ptr<Scene> scene = bounds ? bounds->GetScene() : nullptr;
      if (scene && fits(*scene)) return bounds->Execute();
    }
  };
  // Covers a player who is already here; one who arrives later is caught by the scene change
  // subscribed to below.
  if (PlayerIsHere()) Do();
  s_Instances.push_back(this);
  m_SceneChange = SceneManager::SceneChange.Subscribe(this, &Self::OnSceneChange);
}

void CameraBoundsBase::OnDisabled() {
  // Entries whose source has died go too, so the list doesn't gather dead references.
  std::erase_if(s_Instances,
                [this](const Weak<CameraBoundsBase>& source) { return !source || Same(source.Get(), this); });
  m_SceneChange = {};
}

void CameraBoundsBase::OnSceneChange() {
  if (PlayerIsHere()) Do();
}

bool CameraBoundsBase::PlayerIsHere() const { return PlayerIn(*this); }

void CameraBoundsBase::WriteRectangle(float left, float bottom, float right, float top) const {
  // Nothing to show keeps the bounds there were: an inverted rectangle would let the camera go anywhere.
  if (left > right || bottom > top) return;
  const Ptr<Confiner2D> confiner = FindConfiner();
  Ptr<PolygonCollider> target;
  bool found = false;
  Ptr<SceneObject> made;
  for (const Ptr<SceneObject>& bounds : Scene::FindAllWithTag("CameraBounds")) {
    // Remembers the shared object while the search goes on; one without a polygon collider doesn't
    // qualify, because the rectangle has to be written into it.
    if (!made && Same(bounds->GetScene(), Scene::Persistent()) && bounds->FindComponent<PolygonCollider>()) {
      made = bounds;
    }
    // An object of this source's own scene wins over the shared one, wherever it comes in the
    // list. If it has no polygon collider, found still becomes true: the shared object is left
    // alone and no rectangle is written.
    if (!Same(bounds->GetScene(), GetScene())) continue;
    target = bounds->FindComponent<PolygonCollider>();
    found = true;
    break;
  }
  if (!found) {
    // A scene without bounds of its own shares the one object made for all such scenes: one made per scene change
    // would pile up, since it outlives the scene that made it.
    if (!made) {
      made = SceneObject::Create("CameraBounds");
      made->AddComponent<PolygonCollider>();
      made->GetTransform()->SetPosition({});
      made->SetTag("CameraBounds");
      made->MoveToScene(Scene::Persistent());
    }
    target = made->FindComponent<PolygonCollider>();
    // Only the shared object is assigned to the confiner here. With bounds of the scene's own, the
    // confiner keeps the shape it already has.
    if (confiner) confiner->boundingShape = target.Get();
  }
  if (confiner) confiner->InvalidateCache();
  if (!target) return;
  // The corners are given in world units, so an offset left on the collider would shift the whole
  // rectangle.
  target->SetOffset({});
  target->SetPaths({{{left, bottom}, {right, bottom}, {right, top}, {left, top}}});
  Physics::SyncTransforms();
}

void CameraBoundsByBoxCollider2D::Do() {
  const Ptr<BoxCollider> box = FindComponent<BoxCollider>();
  if (!box) return;
  const Vec3 at = box->GetTransform()->Position();
  // Only position, offset and size count, not scale or rotation. A box at (10, 4) with offset (1,
  // 0) and size (6, 2) has its centre at (11, 4) and gives 8 to 14 across and 3 to 5 up.
  const Vec2 centre = box->Offset() + Vec2{at.x, at.y}, half = box->Size() * 0.5f;
  WriteRectangle(centre.x - half.x, centre.y - half.y, centre.x + half.x, centre.y + half.y);
}

void CameraBoundsByBoxCollider2D::OnSceneChange() {
  CameraBoundsBase::OnSceneChange();
  // Besides the shared update, an object that also carries a polygon collider has it enabled only
  // while its scene is the current one.
  if (const Ptr<PolygonCollider> own = FindComponent<PolygonCollider>()) {
    own->SetEnabled(GetScene() && GetScene()->Handle() == SceneManager::CurrentScene());
  }
}

void CameraBoundsByPolygonCollider2D::Do() {
  const Ptr<Confiner2D> confiner = FindConfiner();
  if (!confiner) return;
  // The collider's own outline is used as it is, so the shape need not be a rectangle. The cache
  // is dropped afterwards because it was built from the previous shape.
  confiner->boundingShape = FindComponent<PolygonCollider>().Get();
  confiner->InvalidateCache();
}

void CameraBoundsByPolygonCollider2D::OnSceneChange() {
  CameraBoundsBase::OnSceneChange();
  if (const Ptr<PolygonCollider> own = FindComponent<PolygonCollider>()) {
    own->SetEnabled(GetScene() && GetScene()->Handle() == SceneManager::CurrentScene());
  }
}

void CameraBoundsBySpriteRenderer::Do() {
  Extent extent;
  for (const Weak<SpriteRenderer>& renderer : m_SpriteRenderers) {
    if (!renderer || !renderer->sprite) continue;
    const Sprite& sprite = *renderer->sprite;
    // The whole texture counts, and the renderer's scale does not.
    const float halfWidth = sprite.GetTexture()->Width() / sprite.PixelsPerUnit() * 0.5f;
    // Half of the texture's size in world units: 200 pixels at 100 per unit are 2 units, so 1 to
    // either side of the renderer's position.
    const float halfHeight = sprite.GetTexture()->Height() / sprite.PixelsPerUnit() * 0.5f;
    const Vec3 at = renderer->GetTransform()->Position();
    extent.Fold(at.x - halfWidth, at.y - halfHeight, at.x + halfWidth, at.y + halfHeight);
  }
  WriteRectangle(extent.left, extent.bottom, extent.right, extent.top);
}

void CameraBoundsByTilemap::Do() {
  Extent extent;
  for (const Weak<Tilemap>& tilemap : m_Tilemaps) {
    if (!tilemap) continue;
    // On an isometric grid the cell's origin is taken as the middle of its lower edge, so the left
    // side lies half a cell before it. With a cell size of (1, 0.5) and an origin at (3, 2), the
    // cell spans 2.5 to 3.5 across and 2 to 2.5 up.
    const bool isometric = tilemap->LayoutGrid().cellLayout == GridLayout::Isometric;
    const Vec3 cellSize = tilemap->CellSize();
    const CellBox box = tilemap->CellBounds();
    const Vec3i end = box.End();
    // Min and max keep the loop right for a box of negative size, whose end lies before its
    // position.
    for (int x = std::min(box.position.x, end.x); x < std::max(box.position.x, end.x); ++x) {
      for (int y = std::min(box.position.y, end.y); y < std::max(box.position.y, end.y); ++y) {
        // Cells without a tile don't widen the extent, even inside the tilemap's bounds. Only the
        // layer at z 0 is looked at.
        if (!tilemap->HasTile({x, y, 0})) continue;
        const Vec3 origin = tilemap->CellToWorld({x, y, 0});
        const float left = isometric ? origin.x - 0.5f * cellSize.x : origin.x;
        extent.Fold(left, origin.y, left + cellSize.x, origin.y + cellSize.y);
      }
    }
  }
  WriteRectangle(extent.left, extent.bottom, extent.right, extent.top);
}

DESCRIBE(CameraBoundsBase, "Project.Camera");
DESCRIBE(CameraBoundsByBoxCollider2D, "Project.Camera");
DESCRIBE(CameraBoundsByPolygonCollider2D, "Project.Camera");
DESCRIBE(CameraBoundsBySpriteRenderer, "Project.Camera").Field(FIELD(m_SpriteRenderers));
DESCRIBE(CameraBoundsByTilemap, "Project.Camera").Field(FIELD(m_Tilemaps));

// The camera

void CameraCommon::OnCreated() {
  if (template_.empty()) return;
  // The instance arrives later, in the callback; code that runs before then must cope with an
  // OrthoSize of 0.
  AssetManager::InstantiateAssetAsync(template_, [](Ptr<SceneObject> instance) {
    const Ptr<Camera> camera = instance->FindInChildren<Camera>(Inactive::Include);
    if (camera) {
      camera->Owner()->FindOrAddComponent<ScreenBlurEffectManager>();
      // A hit limit below 1 is only reported; the value stays and the camera is still used.
      if (const auto raycaster = camera->Owner()->FindComponent<PhysicsRaycaster>();
          raycaster && raycaster->maxHits < 1) {
        Log::Error("PhysicsRaycaster的Max Ray Intersections参数不允许为0[会带来GC消耗]！");
      }
      // Recorded as the template has it, so that CameraMoveByTouchForMainCamera can return to this
      // size after zooming.
      s_OrthoSize = camera->orthographicSize;
    }
    // Lets the camera outlive the scene that was loaded when it was made.
    instance->MoveToScene(Scene::Persistent());
  });
}

DESCRIBE(CameraCommon, "Project.Camera").Field(FIELD(template_));

void CameraFollowBySpritePlayer::OnEnabled() {
  if (PlayerIn(*this)) Do();
  m_SceneChange = SceneManager::SceneChange.Subscribe(this, [this] {
    // A later scene change asks whether this scene is the current one, not whether the player is
    // in it; Do itself returns when there is no player yet.
    if (GetScene() && GetScene()->Handle() == SceneManager::CurrentScene()) Do();
  });
}

void CameraFollowBySpritePlayer::Do() {
  const Ptr<Camera> camera = Camera::Main();
  const Ptr<VirtualCameraBase> eye =
      camera ? camera->Owner()->FindInChildren<VirtualCameraBase>(Inactive::Include) : nullptr;
  const Ptr<SceneManager> scenes = SceneManager::Instance();
  const Ptr<Component> player = scenes ? scenes->GetPlayer() : nullptr;
  if (!eye || !player) return;
  eye->SetFollow(player->GetTransform());
  eye->SetLookAt(player->GetTransform());
  const Ptr<CameraBrain> brain = camera->Owner()->FindComponent<CameraBrain>();
  // Refreshes the state with no time passed, so that the raw z read below belongs to the new
  // target.
  eye->UpdateCameraState(brain ? brain->defaultWorldUp : Vec3{0, 1, 0}, 0);
  const Vec3 at = player->GetTransform()->Position();
  // Puts the camera on the player at once instead of letting it travel there. The raw z is added
  // to the player's: a player at z 0 and a raw z of -10 give -10.
  eye->ForceCameraPosition({at.x, at.y, at.z + eye->State().rawPosition.z}, {});
}

DESCRIBE(CameraFollowBySpritePlayer, "Project.Camera");

}  // namespace project
