/*
 * Places each tilemap layer in its stack, gives it a range of sorting orders and, for polygon
 * layers, turns the paths of a composite collider into outlines and holes. Layers enter a static
 * list on creation, which GetRealCombine and the connectors read. Initialize is the centre of the
 * polygon layer: the first frame, a newly bound merge and the merges beneath the layer lead to it,
 * and it queues itself again through Retry while something is still loading. A finished run
 * replaces the outlines and the holes together, then lists or delists the layer.
 */
#include "project/tilemap/tilemap_collider_combine.h"
#include "display/physics/colliders.h"
#include "display/physics/composite_collider.h"
#include "display/physics/physics_body.h"
#include "display/tilemap/tilemap_renderer.h"
#include "engine/scene/scene.h"
#include "orvanta/utility/base_utility.h"
#include "orvanta/utility/routine_utility.h"
#include "project/tilemap/collider_combine_2d.h"
#include "project/utility/polygon_utility.h"
#include "toolkit/asset/asset_load_by_in_view.h"
#include "toolkit/utility/engine_life_state_utility.h"

namespace project {
namespace {

// Bit n of the mask stands for object layer n, so a mask of 6 accepts layers 1 and 2.
bool InMask(uint32_t mask, Ptr<SceneObject> object) { return ((mask >> object->Layer()) & 1u) != 0; }

}  // namespace

// The layer

void TilemapColliderCombine2D::AddInitializeCallback(Ptr<Scene> scene,
                                                     Callback<void(Ptr<TilemapColliderCombine2D>)> callback) {
  // A scene has one entry, so callbacks added for it before a layer wakes run together, in the
  // order they were added.
  for (auto& [waiting, callbacks] : s_CallbackMap) {
    if (Same(waiting.Get(), scene)) return callbacks.push_back(std::move(callback));
  }
  s_CallbackMap.push_back({scene, {std::move(callback)}});
}

void TilemapColliderCombine2D::Enlist(Ptr<TilemapColliderCombine2D> layer) {
  std::erase_if(s_InstanceList, [](const Weak<TilemapColliderCombine2D>& listed) { return !listed; });
  // Initialize enlists the layer again after each run that finds outlines, so a layer already
  // listed must not be added twice.
  if (std::ranges::none_of(s_InstanceList, [&](const auto& listed) { return Same(listed.Get(), layer); })) {
    s_InstanceList.push_back(layer);
  }
}

void TilemapColliderCombine2D::Delist(Ptr<TilemapColliderCombine2D> layer) {
  std::erase_if(s_InstanceList, [&](const auto& listed) { return !listed || Same(listed.Get(), layer); });
}

void TilemapColliderCombine2D::OnCreated() {
  Enlist(this);
  for (const LayerMapping& mapping : layerMappings) m_LayerMappingMap.Set(mapping.originLayer, mapping.layer);

  // The index is the number of layers in front: a layer behind A, which is behind B, gets 2. The
  // list of visited layers starts with this one, so a link back to itself or to an earlier layer
  // ends the walk instead of looping forever.
  std::vector<const TilemapColliderCombine2D*> visited{this};
  m_LayerIndex = 0;
  for (Ptr<TilemapColliderCombine2D> front = frontTilemapColliderCombine2D; front;
       front = front->frontTilemapColliderCombine2D) {
    if (std::ranges::find(visited, front.Get()) != visited.end()) {
      Log::Error("地形合并器层级关系配置死循环[{0}]！", BaseUtility::GetPath(front->Owner()));
      break;
    }
    visited.push_back(front.Get());
    ++m_LayerIndex;
  }
  // Index 0 starts at -32768 and index 1 at 31232.
  m_SortingOrderStart = static_cast<int32_t>(m_LayerIndex) * EVERY_BLOCK_LAYER_ORDER_COUNT + SORTING_LAYER_ORDER_MIN;
  // The sort needs the index counted above. Being stable, it keeps layers with equal indexes, such
  // as the front layers of several scenes, in their listed order.
  std::ranges::stable_sort(s_InstanceList, {},
                           [](const Weak<TilemapColliderCombine2D>& layer) { return layer ? layer->m_LayerIndex : 0; });

  const Ptr<Scene> scene = GetScene();
  const auto waiting =
      std::ranges::find_if(s_CallbackMap, [&](const auto& entry) { return Same(entry.first.Get(), scene); });
  if (waiting != s_CallbackMap.end()) {
    // The callbacks are moved out and their entry erased before they run, so one that registers
    // again makes a new entry and does not disturb this loop.
    const auto callbacks = std::move(waiting->second);
    s_CallbackMap.erase(waiting);
    for (const auto& callback : callbacks) callback(this);
  }
}

void TilemapColliderCombine2D::OnEnabled() {
  if (SceneChangeEvent) m_SceneChange = SceneChangeEvent->Subscribe(this, &Self::OnSceneChange);
}

void TilemapColliderCombine2D::OnDisabled() { m_SceneChange = {}; }

void TilemapColliderCombine2D::OnDestroyed() { Delist(this); }

void TilemapColliderCombine2D::OnSceneChange() {
  const Ptr<Scene> scene = GetScene();
  // Layers of other scenes hear the event too, but only those in the current scene go on to build.
  if (scene && CurrentSceneOf && scene->Handle() == CurrentSceneOf()) StartRoutine(BuildNavigation(this));
}

Routine TilemapColliderCombine2D::BuildNavigation(Ref<TilemapColliderCombine2D> layer) {
  // Navigation is built from what has loaded, so the routine waits until no asset is loading and
  // none is queued.
  co_await Wait::Until("TilemapColliderCombine2D.OnSceneChange", [] {
    return AssetLoadByInView::LoadingCount() == 0 && AssetLoadByInView::WaitLoadSet().Empty();
  });
  // A surface set from outside or found earlier is kept; otherwise the first active one in the
  // layer's scene is taken. With none found, nothing is built.
  if (!layer->m_NavigationSurface) {
    for (const Ptr<NavigationSurface>& surface : NavigationSurface::ActiveSurfaces()) {
      if (Same(surface->GetScene(), layer->GetScene())) {
        layer->m_NavigationSurface = surface;
        break;
      }
    }
  }
  const Ptr<NavigationSurface> surface = layer->m_NavigationSurface;
  if (surface) RebuildNavigation(*surface);
}

DESCRIBE(TilemapColliderCombine2D::LayerMapping, "Project.Tilemap.TilemapColliderCombine2D")
    .Field(FIELD(originLayer))
    .Field(FIELD(layer));

DESCRIBE(TilemapColliderCombine2D, "Project.Tilemap")
    .Field(FIELD(frontTilemapColliderCombine2D))
    .Field(FIELD(triggerLayer))
    .Field(FIELD(sortingLayer))
    .Field(FIELD(layerMappings));

// The polygon layer

void TilemapColliderCombineForPolygonCollider2D::OnCreated() {
  TilemapColliderCombine2D::OnCreated();
  m_SceneHandle = GetScene() ? GetScene()->Handle() : 0;
}

void TilemapColliderCombineForPolygonCollider2D::OnFirstFrame() {
  // The merges placed on the layer itself: each of their merges changes its ground too.
  for (const Ptr<ColliderCombine2D>& child : Owner()->FindAllInChildren<ColliderCombine2D>(Inactive::Include)) {
    m_CombineSubscriptions.push_back(child->OnCombine.Subscribe(this, &Self::Initialize));
  }
  RoutineUtility::DelayOneFrame(this, &Self::Initialize, "TilemapColliderCombineForPolygonCollider2D.Initialize");
}

Ptr<TilemapColliderCombineForPolygonCollider2D> TilemapColliderCombineForPolygonCollider2D::GetRealCombine() {
  const Ptr<TilemapColliderCombineForPolygonCollider2D> real = m_TilemapColliderCombine;
  // A bound layer that was delisted, for example because its last run found no outlines, does not
  // count, and this layer answers for itself.
  const bool listed =
      real && std::ranges::any_of(InstanceList(), [&](const auto& layer) { return Same(layer.Get(), real); });
  return listed ? real : Ptr<TilemapColliderCombineForPolygonCollider2D>(this);
}

void TilemapColliderCombineForPolygonCollider2D::Retry() {
  // Several requests within a frame collapse into one run.
  if (std::exchange(m_RetryQueued, true)) return;
  RoutineUtility::EndOfFrameRun(
      this,
      [this] {
        // Cleared before the call, because Initialize may need to queue the next attempt.
        m_RetryQueued = false;
        Initialize();
      },
      "TilemapColliderCombineForPolygonCollider2D.Initialize");
}

// The checks for loading come first and leave through Retry without touching earlier results. Then
// follow the one-time renderer set-up, the trigger flags, the choice of a composite, and its
// outlines and holes.
void TilemapColliderCombineForPolygonCollider2D::Initialize() {
  if (!IsRunning()) return Retry();
  const Ptr<ColliderCombine2D> combine = m_Combine;
  if (!combine || !combine->LoadOver()) {
    // While the merge is absent or not ready, an object on a trigger layer that has not woken
    // holds the run back. Without a merge it does so only while assets are queued, so an object
    // that never wakes cannot block an unbound layer for good.
    for (const Ptr<toolkit::EngineLifeStateUtility>& life :
         Owner()->FindAllInChildren<toolkit::EngineLifeStateUtility>(Inactive::Include)) {
      if (!life->IsAwake() && InMask(triggerLayer, life->Owner()) &&
          (combine || !AssetLoadByInView::WaitLoadSet().Empty())) {
        return Retry();
      }
    }
  }
  for (const Ptr<Component>& component : Owner()->FindAllInChildren<Component>(Inactive::Include)) {
    const auto loading = dynamic_cast<const toolkit::IAssetLoading*>(component.Get());
    // Loaders that are not running are passed over, since waiting for them could last until
    // someone enables them.
    if (loading && component->IsRunning() && loading->IsLoading()) return Retry();
  }
  // Runs once per layer, because the sorting order is added to: a second pass would shift each
  // renderer by the layer's start again.
  if (!std::exchange(m_LayerInitialized, true)) {
    for (const Ptr<TilemapRenderer>& renderer : Owner()->FindAllInChildren<TilemapRenderer>(Inactive::Include)) {
      renderer->sortingLayer = sortingLayer;
      renderer->sortingOrder += SortingOrderStart();
      renderer->chunkSize = {8, 8, 8};
      renderer->maxChunkCount = 12;
      renderer->maxFrameAge = 30;
    }
  }
  const Ptr<SceneObject> source = combine && combine->Owner()->IsActive() ? combine->Owner() : Owner();
  if (!source->IsActive()) {
    // An empty list differs from none: it says that the layer has been initialised and has no
    // ground, so a connector does not wait for it.
    m_TriggerPolygons.emplace();
    m_InnerPolygonIndexes.clear();
    return Delist(this);
  }

  // Accepts a body below the layer, not the layer's own object, that has children, lies on a
  // trigger layer and carries a composite collider; otherwise the answer is null.
  const auto qualifying = [&](Ptr<PhysicsBody> body) -> Ptr<CompositeCollider> {
    const Ptr<SceneObject> object = body->Owner();
    if (Same(object, Owner()) || object->ChildCount() == 0 || !InMask(triggerLayer, object)) return nullptr;
    return object->FindComponent<CompositeCollider>();
  };
  // With a bound merge that has a polygon layer, the composites beneath this layer become
  // triggers; without one they are made solid again. This covers the layer's own bodies even when
  // the outlines are read from the merge's object.
  const bool merged = combine && m_TilemapColliderCombine;
  for (const Ptr<PhysicsBody>& body : Owner()->FindAllInChildren<PhysicsBody>(Inactive::Include)) {
    if (const Ptr<CompositeCollider> composite = qualifying(body)) composite->SetTrigger(merged);
  }
  std::vector<Ptr<CompositeCollider>> candidates;
  for (const Ptr<PhysicsBody>& body : source->FindAllInChildren<PhysicsBody>(Inactive::Include)) {
    const Ptr<CompositeCollider> composite = qualifying(body);
    if (!composite) continue;
    // A merge of the body's own that is still loading: wait for it, keeping a result already there.
    const Ptr<ColliderCombine2D> nearest = body->Owner()->FindInParents<ColliderCombine2D>(Inactive::Include);
    if (nearest && !nearest->LoadOver() && nearest->Owner()->Layer() == body->Owner()->Layer()) {
      // The retry is queued in either case. A listed layer with outlines keeps them, and a merge
      // with nothing written yet ends the run. If the merge already has paths, the run goes on and
      // gives interim outlines until the retry.
      Retry();
      const bool listed =
          std::ranges::any_of(InstanceList(), [&](const auto& layer) { return Same(layer.Get(), this); });
      if (m_TriggerPolygons && !m_TriggerPolygons->empty() && listed) return;
      const Ptr<PolygonCollider> own = nearest->OwnCollider();
      if (!own || own->GetPaths().empty()) return;
    }
    candidates.push_back(composite);
  }

  std::vector<std::vector<Vec2>> polygons;
  std::vector<int32_t> holes;
  if (!candidates.empty()) {
    // Only the first accepted composite supplies outlines and trigger colliders.
    const Ptr<CompositeCollider> composite = candidates.front();
    const Vec3 position = composite->GetTransform()->Position();
    // The body's own scene places it, which is not always the layer's.
    const Ptr<Scene> scene = composite->GetScene();
    const Vec3 offset = SceneOffsetOf && scene ? SceneOffsetOf(scene->Handle()) : Vec3{};
    const Vec3 scale = LossyScale(composite->Owner());
    const Vec2 colliderOffset = composite->Offset();
    for (const Contour& path : composite->GetPaths()) {
      std::vector<Vec2>& polygon = polygons.emplace_back();
      for (const Vec2 p : path) {
        // On one axis, a position of 10, a scene offset of 2, a scale of 2, a collider offset of 1
        // and a point at 3 give 10 - 2 + 2 * (1 + 3) = 16.
        polygon.push_back({position.x - offset.x + scale.x * (colliderOffset.x + p.x),
                           position.y - offset.y + scale.y * (colliderOffset.y + p.y)});
      }
    }
    for (size_t a = 0; a < polygons.size(); ++a) {
      for (size_t b = 0; b < polygons.size(); ++b) {
        if (a == b) continue;
        // An outline is a hole when all its points lie inside one other outline: a small square
        // within a larger one at path 0 gives the list {1}. The break enters an index once, and
        // the outer loop keeps the list ascending.
        const bool inside =
            std::ranges::all_of(polygons[a], [&](Vec2 point) { return PolygonUtility::IsInInner(polygons[b], point); });
        if (inside) {
          holes.push_back(static_cast<int32_t>(a));
          break;
        }
      }
    }
    for (const Ptr<SceneObject>& child : composite->Owner()->Children()) {
      const Ptr<PolygonCollider> trigger = child->FindComponent<PolygonCollider>();
      if (!trigger || !InMask(triggerLayer, child)) continue;
      auto& triggers = TriggerColliderList();
      // Runs repeat after each merge, so a trigger collider held from an earlier run is not added
      // again.
      if (std::ranges::none_of(triggers, [&](const Weak<Collider>& held) { return Same(held.Get(), trigger); })) {
        triggers.push_back(trigger);
      }
    }
  }
  // Must be read before the outlines are moved away.
  const bool found = !polygons.empty();
  m_TriggerPolygons = std::move(polygons);
  m_InnerPolygonIndexes = std::move(holes);
  if (found) {
    Enlist(this);
  } else {
    Delist(this);
  }
}

void TilemapColliderCombineForPolygonCollider2D::SetCombine(Ptr<ColliderCombine2D> combine2D) {
  // Set before Initialize, which reads it for the trigger flags. Binding the same merge again adds
  // no second subscription but still runs a new build.
  m_TilemapColliderCombine =
      combine2D && combine2D->IsRunning()
          ? combine2D->Owner()->FindInParents<TilemapColliderCombineForPolygonCollider2D>(Inactive::Include)
          : nullptr;
  if (!Same(m_Combine.Get(), combine2D)) {
    m_Combine = combine2D;
    if (combine2D) m_CombineSubscriptions.push_back(combine2D->OnCombine.Subscribe(this, &Self::Initialize));
  }
  Initialize();
}

void TilemapColliderCombineForPolygonCollider2D::OnDestroyed() {
  TilemapColliderCombine2D::OnDestroyed();
  m_CombineSubscriptions.clear();
}

DESCRIBE(TilemapColliderCombineForPolygonCollider2D, "Project.Tilemap");

DESCRIBE(TilemapColliderCombine2DReference, "Project.Tilemap").Field(FIELD(tilemapColliderCombine2D));

}  // namespace project
