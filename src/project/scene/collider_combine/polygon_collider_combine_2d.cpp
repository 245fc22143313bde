/*
 * Merges the polygon colliders below an object, and the composite colliders below registered
 * roots, into one outline on the object itself. OnFirstFrame sets up the colliders and one trigger
 * child per masked layer. Combine(bool) checks that merging is allowed, Combine() gathers the
 * contours, and CompleteCombine, run through the thread manager, generates the outline and copies
 * it to the triggers. Merging waits until loading is reported over and the object's scene is the
 * current one. OnCombine tells listeners when the result has changed.
 */
#include "project/scene/collider_combine/polygon_collider_combine_2d.h"
#include "display/physics/physics.h"
#include "display/physics/physics_body.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/utility/routine_utility.h"
#include "project/scene/other_player_display_manager.h"
#include "project/scene/scene_manager.h"
#include "project/tilemap/tilemap_collider_combine.h"
#include "toolkit/utility/engine_life_state_utility.h"

namespace project {
namespace {

Inactive Which(bool ignoreUnActive) { return ignoreUnActive ? Inactive::Skip : Inactive::Include; }

}  // namespace

// Brings a collider's point into the space of the merged collider, axis by axis: the collider's
// distance from the origin plus the scaled sum of point and offset. With position 10, origin 4,
// scale 2, point 1 and offset 0.5 the result is 6 + 3 = 9.
Vec2 PolygonColliderCombine2D::MapPoint(Vec2 p, Vec3 colliderPosition, Vec3 lossyScale, Vec2 colliderOffset,
                                        Vec3 origin) {
  const auto axis = [](float c, float o, float s, float point, float offset) {
    // A zero scale drops the point altogether, even an infinite one: position 10 and origin 4 give
    // 6.
    return (c - o) + (s == 0 ? 0.0f : s * (point + offset));
  };
  return {axis(colliderPosition.x, origin.x, lossyScale.x, p.x, colliderOffset.x),
          axis(colliderPosition.y, origin.y, lossyScale.y, p.y, colliderOffset.y)};
}

bool PolygonColliderCombine2D::InCurrentScene() const {
  const Ptr<Scene> scene = GetScene();
  // An object that is in no scene counts as outside the current one.
  return scene && scene->Path() == AssetManager::CurrentScene();
}

void PolygonColliderCombine2D::OnCreated() {
  // The children components also register their roots when they are created. Doing it on both
  // sides makes the order of creation irrelevant, as a root already held is ignored.
  for (const Ptr<PolygonColliderCombine2DChildren>& children :
       Owner()->FindComponents<PolygonColliderCombine2DChildren>()) {
    if (children->root) AddCompositeCollider2DRoot(children->root);
  }
}

void PolygonColliderCombine2D::OnFirstFrame() {
  const Ptr<PolygonCollider> own = Owner()->FindOrAddComponent<PolygonCollider>();
  // This collider holds the merged result. Empty paths tell OnEnabled that no outline is there
  // yet.
  own->SetPaths({});
  own->SetUsedByComposite(true);
  m_Collider2D = own;

  Owner()->FindOrAddComponent<PhysicsBody>()->SetType(BodyType::Static);
  const Ptr<CompositeCollider> composite = Owner()->FindOrAddComponent<CompositeCollider>();
  composite->SetAutomatic(true);
  composite->SetVertexDistance(vertexDistance);
  composite->SetOffsetDistance(offsetDistance);
  m_CompositeCollider2D = composite;

  // Layer 0 never gets a trigger, even when the mask holds it. Each new child goes first among its siblings, so the
  // highest layer ends first; the list keeps the layers in ascending order.
  for (int layer = 1; layer <= 31; ++layer) {
    // Bit n of the mask stands for layer n: a mask of 10 has bits 1 and 3 set and gives triggers
    // on layers 1 and 3.
    if (((triggerLayer >> layer) & 1u) == 0) continue;
    const Ptr<SceneObject> child = SceneObject::Create(Layers::Name(layer), Owner());
    child->SetSiblingIndex(0);
    child->GetTransform()->SetLocalPosition({});
    child->SetLayer(layer);
    const Ptr<PolygonCollider> trigger = child->AddComponent<PolygonCollider>();
    trigger->SetTrigger(true);
    m_TriggerCollider2DList.push_back(trigger);
  }

  // Needed again here, because a call made before m_CompositeCollider2D was set leaves the body's
  // simulation untouched.
  ApplySceneChange();
  Physics::SyncTransforms();
  // The first merge is put off to the end of the frame, and even then it goes ahead only if
  // loading is over.
  RoutineUtility::EndOfFrameRun(this, [this] { Combine(m_LoadOver); }, "PolygonColliderCombine2D.Start");
}

void PolygonColliderCombine2D::RebuildNavigation() {
  const Ptr<NavigationSurface> surface = navMeshSurface;
  if (surface) project::RebuildNavigation(*surface);
}

// Simulates the body only while its scene is the current one, and rebuilds the navigation when it
// becomes so.
void PolygonColliderCombine2D::ApplySceneChange() {
  const bool current = InCurrentScene();
  if (current) RebuildNavigation();
  if (const Ptr<CompositeCollider> composite = m_CompositeCollider2D) {
    if (const Ptr<PhysicsBody> body = Owner()->FindComponent<PhysicsBody>()) body->SetSimulated(current);
  }
}

void PolygonColliderCombine2D::HandToTilemapCombines(Ptr<SceneObject> root) {
  // Inactive objects are searched too, since OnEnabled switches off objects below these same
  // roots.
  for (const Ptr<TilemapColliderCombineForPolygonCollider2D>& layer :
       root->FindAllInChildren<TilemapColliderCombineForPolygonCollider2D>(Inactive::Include)) {
    layer->SetCombine(this);
  }
}

void PolygonColliderCombine2D::OnEnabled() {
  ApplySceneChange();
  m_SceneChange = SceneManager::SceneChange.Subscribe(this, &Self::ApplySceneChange);
  m_SceneLoaded = AssetManager::SceneLoadCompleted.Subscribe([this](const std::string&, const std::string& sceneName) {
    // Tries again with the stored flag, as an earlier attempt is refused while this scene is not
    // yet the current one.
    if (sceneName == AssetManager::CurrentScene()) Combine(m_LoadOver);
  });
  for (const Weak<SceneObject>& root : m_CompositeCollider2DRootList) {
    if (!root) continue;
    HandToTilemapCombines(root);
    for (const Ptr<CompositeCollider>& composite : root->FindAllInChildren<CompositeCollider>(Inactive::Include)) {
      if (const auto life = composite->Owner()->FindComponent<toolkit::EngineLifeStateUtility>()) life->active = false;
      composite->Owner()->SetActive(false);
    }
  }
  const Ptr<CompositeCollider> composite = m_CompositeCollider2D;
  if (!composite || !InCurrentScene()) return;
  const Ptr<PolygonCollider> own = m_Collider2D;
  // Without an outline a full merge is needed. Otherwise the stored paths still hold, and
  // generating the composite again from them is enough.
  if (own && own->GetPaths().empty()) return Combine(m_LoadOver);
  const Ptr<ThreadManager> threads = ThreadManager::Instance();
  if (!threads) return;
  threads->Do(
      this, nullptr, GetScene()->Handle(),
      [this] {
        // The component may have stopped running between the request and this step.
        if (!IsRunning()) return;
        if (const Ptr<CompositeCollider> merged = m_CompositeCollider2D) merged->Generate();
        OnCombine.Raise();
      },
      "PolygonColliderCombine2D.OnEnable");
}

void PolygonColliderCombine2D::OnDisabled() {
  m_SceneChange = {};
  m_SceneLoaded = {};
  for (const Weak<SceneObject>& root : m_CompositeCollider2DRootList) {
    if (!root) continue;
    HandToTilemapCombines(root);
    for (const Ptr<CompositeCollider>& composite : root->FindAllInChildren<CompositeCollider>(Inactive::Include)) {
      if (composite->Owner()->Layer() != Owner()->Layer()) continue;
      if (const auto life = composite->Owner()->FindComponent<toolkit::EngineLifeStateUtility>()) life->active = true;
      composite->Owner()->SetActive(true);
    }
  }
  OnCombine.Raise();
}

void PolygonColliderCombine2D::Combine(bool loadOver) {
  // Stored before the checks, so that even a refused call leaves the flag for the later attempts,
  // which pass m_LoadOver back in.
  m_LoadOver = loadOver;
  const Ptr<CompositeCollider> composite = m_CompositeCollider2D;
  if (!InCurrentScene() || !m_LoadOver || !composite || !composite->IsRunning()) return;
  Combine();
}

void PolygonColliderCombine2D::AddCompositeCollider2DRoot(Ptr<SceneObject> root) {
  if (!root) return;
  // A root held twice would add its contours to the merge twice.
  if (std::ranges::any_of(m_CompositeCollider2DRootList, [&](const auto& held) { return Same(held.Get(), root); })) {
    return;
  }
  m_CompositeCollider2DRootList.push_back(root);
  // Before loading is over this does nothing, so early roots are simply collected for the first
  // merge.
  Combine(m_LoadOver);
}

// Adds a collider's contours to the list, mapped into the merged collider's space. The contours
// are copied, so the source keeps its own points.
void PolygonColliderCombine2D::AppendMapped(const Contours& paths, Ptr<Collider> collider, Vec3 origin,
                                            Contours& into) const {
  const Vec3 position = collider->GetTransform()->Position();
  const Vec3 scale = LossyScale(collider->Owner());
  for (Contour path : paths) {
    // Two points or fewer enclose no area, so such a contour is dropped.
    if (path.size() <= 2) continue;
    for (Vec2& p : path) p = MapPoint(p, position, scale, collider->Offset(), origin);
    into.push_back(std::move(path));
  }
}

void PolygonColliderCombine2D::Combine() {
  const Ptr<CompositeCollider> composite = m_CompositeCollider2D;
  // No merge starts while EntityUidSet holds any entry.
  if (!composite || !OtherPlayerDisplayManager::EntityUidSet.Empty()) return;
  const Ptr<PolygonCollider> own = m_Collider2D;
  const Vec3 origin = GetTransform()->Position();
  const int layer = Owner()->Layer();
  Contours polygonList;

  for (const Ptr<PolygonCollider>& collider : Owner()->FindAllInChildren<PolygonCollider>(Which(m_IgnoreUnActive))) {
    // The object's own collider holds the previous result, and reading it would feed the output
    // back into the merge. Colliders on other layers do not belong to this outline.
    if (Same(collider, own) || Same(collider->Owner(), Owner()) || collider->Owner()->Layer() != layer) continue;
    // The triggers hold copies of the merged outline, so they are no source either.
    if (std::ranges::any_of(m_TriggerCollider2DList, [&](const auto& t) { return Same(t.Get(), collider); })) continue;
    AppendMapped(collider->GetPaths(), collider, origin, polygonList);
    // The merged outline takes the place of this collider from now on.
    collider->SetEnabled(false);
  }
  for (const Weak<SceneObject>& root : m_CompositeCollider2DRootList) {
    if (!root) continue;
    for (const Ptr<CompositeCollider>& other : root->FindAllInChildren<CompositeCollider>(Which(m_IgnoreUnActive))) {
      if (other->Owner()->Layer() == layer) AppendMapped(other->GetPaths(), other, origin, polygonList);
    }
  }

  // Automatic generation is off while the paths are replaced; CompleteCombine generates explicitly
  // and turns it back on.
  composite->SetAutomatic(false);
  if (own) own->SetPaths(std::move(polygonList));
  const Ptr<ThreadManager> threads = ThreadManager::Instance();
  if (!threads) return;
  threads->Do(this, nullptr, GetScene()->Handle(), [this] { CompleteCombine(); }, "PolygonColliderCombine2D.Combine");
}

void PolygonColliderCombine2D::CompleteCombine() {
  // This step runs after Combine has returned, so the component and its composite are checked
  // again.
  if (!IsRunning()) return;
  const Ptr<CompositeCollider> composite = m_CompositeCollider2D;
  if (!composite) return;
  composite->Generate();
  // Taken right after Generate, so these are the merged contours and not the gathered ones.
  const Contours polygons = composite->GetPaths();
  for (const Weak<PolygonCollider>& trigger : m_TriggerCollider2DList) {
    if (trigger) trigger->SetPaths(polygons);
  }
  // The merged contours replace the gathered ones as the composite's source, so a later OnEnabled
  // can generate from them without collecting again. Automatic generation is still off, so this
  // sets off no second pass.
  if (const Ptr<PolygonCollider> own = m_Collider2D) own->SetPaths(polygons);
  if (InCurrentScene()) RebuildNavigation();
  RoutineUtility::DelayOneFrame(this, [] { Physics::SyncTransforms(); }, "PolygonColliderCombine2D.Combine");
  composite->SetAutomatic(true);
  // Raised last, so that listeners find the outline and the triggers up to date.
  OnCombine.Raise();
}

DESCRIBE(PolygonColliderCombine2D, "Project.Scene")
    .Field(FIELD(triggerLayer))
    .Field(FIELD(vertexDistance))
    .Field(FIELD(offsetDistance))
    .Field(FIELD(navMeshSurface));

// Registers this component's root with the combine on the same object, if there is one. The
// tilemap layers are handed over here too, because OnEnabled does so only for the roots it already
// knows.
void PolygonColliderCombine2DChildren::OnCreated() {
  const Ptr<SceneObject> subtree = root;
  if (!subtree) return;
  if (const Ptr<PolygonColliderCombine2D> combine = Owner()->FindComponent<PolygonColliderCombine2D>()) {
    combine->AddCompositeCollider2DRoot(subtree);
    for (const Ptr<TilemapColliderCombineForPolygonCollider2D>& layer :
         subtree->FindAllInChildren<TilemapColliderCombineForPolygonCollider2D>(Inactive::Include)) {
      layer->SetCombine(combine);
    }
  }
}

DESCRIBE(PolygonColliderCombine2DChildren, "Project.Scene").Field(FIELD(root));

}  // namespace project
