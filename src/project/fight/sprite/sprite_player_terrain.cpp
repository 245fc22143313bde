// Which terrain layer the player stands on: by position, searched on the worker, and by the triggers it crosses.

#include "fight_scene/component/trigger_attach_2d.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/utility/routine_utility.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/tilemap/tilemap_collider_combine.h"
#include "project/utility/polygon_utility.h"

namespace project {

namespace {

using PolygonLayer = TilemapColliderCombineForPolygonCollider2D;

/// A polygon layer's ground, copied on the main thread for the worker's search.
struct GroundCopy {
  // Weak, so a layer destroyed while the search runs comes back as null and is not kept alive by
  // this copy.
  Weak<PolygonLayer> layer;
  int32_t sceneHandle = 0;
  std::vector<std::vector<Vec2>> polygons;
  // Indexes into `polygons`, in ascending order: `Holds` looks them up with a binary search.
  std::vector<int32_t> holes;
};

// A hole that contains the point wins over any other polygon, whatever their order. With holes
// {0}, a point inside polygons 1 and 0 first sets `hit` at index 1, then returns false at index 0;
// a point inside polygon 1 alone returns true.
bool Holds(const GroundCopy& ground, Vec3 position) {
  bool hit = false;
  for (size_t index = ground.polygons.size(); index-- > 0;) {
    if (!PolygonUtility::IsInInner(ground.polygons[index], position.XY(), 0)) continue;
    if (std::ranges::binary_search(ground.holes, static_cast<int32_t>(index))) return false;
    hit = true;
  }
  return hit;
}

/// The grounds of the instance list, last first.
std::vector<GroundCopy> CopyGrounds() {
  std::vector<GroundCopy> grounds;
  const auto& layers = TilemapColliderCombine2D::InstanceList();
  for (size_t index = layers.size(); index-- > 0;) {
    const Ptr<PolygonLayer> layer = As<PolygonLayer>(layers[index]);
    // Layers without polygons yet are left out, so a search can't find them.
    if (!layer || !layer->TriggerPolygons()) continue;
    grounds.push_back({layer, layer->SceneHandle(), *layer->TriggerPolygons(), layer->InnerPolygonIndexes()});
  }
  return grounds;
}

// The first match is the layer latest in the instance list, because the copies are stored last
// first. The pointer leads into `grounds` and is valid only as long as that vector is.
const GroundCopy* FindGround(const std::vector<GroundCopy>& grounds, int32_t sceneHandle, Vec3 position) {
  for (const GroundCopy& ground : grounds)
    if (ground.sceneHandle == sceneHandle && Holds(ground, position)) return &ground;
  return nullptr;
}

// Searches by position yield polygon layers, and their result passes through here before it
// becomes a player's layer. Other layers, and null, come back unchanged.
Ptr<TilemapColliderCombine2D> Real(Ptr<TilemapColliderCombine2D> layer) {
  if (const Ptr<PolygonLayer> polygon = As<PolygonLayer>(layer)) return polygon->GetRealCombine();
  return layer;
}

/// The first layer of the player's scene whose triggers hold the collider.
Ptr<TilemapColliderCombine2D> LayerOf(const Collider& collider, Ptr<Scene> scene) {
  for (const Weak<TilemapColliderCombine2D>& each : TilemapColliderCombine2D::InstanceList()) {
    const Ptr<TilemapColliderCombine2D> layer = each;
    if (!layer || !Same(layer->GetScene(), scene)) continue;
    for (const Weak<Collider>& trigger : layer->TriggerColliderList())
      if (trigger.Get() == &collider) return layer;
  }
  return nullptr;
}

// A collider without an owner counts as layer 0. With mask 4 (binary 100), layer 2 passes, since 4
// >> 2 is 1, and layer 1 does not, since 4 >> 1 is 2 and its lowest bit is 0.
bool InMask(uint32_t mask, const Collider& collider) {
  const int layer = collider.Owner() ? collider.Owner()->Layer() : 0;
  return (mask >> layer) & 1u;
}

/// Whether the player stands on the layer's ground.
bool OnGround(Ptr<TilemapColliderCombine2D> layer, Vec3 position) {
  const Ptr<PolygonLayer> polygon = As<PolygonLayer>(layer);
  if (!polygon || !polygon->TriggerPolygons()) return false;
  for (const std::vector<Vec2>& area : *polygon->TriggerPolygons())
    if (PolygonUtility::IsInInner(area, position.XY(), 0)) return true;
  return false;
}

}  // namespace

bool SpritePlayer::RequireResetCombine() const {
  return !Renderers().empty() && layerSort != SortType::None && !Combine2D();
}

// Copies the polygons of all layers on each call, and returns the polygon layer itself: callers
// still have to put it through `Real`.
Ptr<TilemapColliderCombine2D> SpritePlayer::CalcCombine(int32_t sceneHandle, Vec3 position) {
  const std::vector<GroundCopy> grounds = CopyGrounds();
  const GroundCopy* found = FindGround(grounds, sceneHandle, position);
  return found ? Ptr<TilemapColliderCombine2D>(found->layer) : nullptr;
}

void SpritePlayer::ResetCombine(bool force) {
  // Ground authored without polygons gives no position to search: the player takes its scene's layer, as any sprite.
  const Ptr<Scene> scene = GetScene();
  if (std::ranges::none_of(TilemapColliderCombine2D::InstanceList(), [&](const Weak<TilemapColliderCombine2D>& each) {
        return As<PolygonLayer>(each) && Same(each->GetScene(), scene);
      })) {
    SpriteBase::ResetCombine(force);
    return;
  }
  if (!force && !RequireResetCombine()) {
    m_Combine2DInitialized = true;
    return;
  }
  // Cleared even when the player is already queued, so that the pending search's answer is
  // accepted for this request too.
  m_Combine2DInitialized = false;
  if (std::ranges::any_of(m_ResetCombineSpriteList,
                          [this](const Weak<SpritePlayer>& each) { return Same(each, this); }))
    return;
  m_ResetCombineSpriteList.emplace_back(this);
  // Only the request that makes the list non-empty schedules a run. Later ones join it, also while
  // a search is under way, since players stay listed until its result is handled and that handler
  // schedules another run for whoever is left.
  if (m_ResetCombineSpriteList.size() == 1)
    RoutineUtility::EndOfFrameRun(nullptr, &SpritePlayer::DoResetCombine, "SpritePlayer.ResetCombine");
}

// Works in three steps: wait until the running polygon layers have their polygons, copy positions
// and grounds for the worker, then apply the answers and take the answered players off the list.
void SpritePlayer::DoResetCombine() {
  const auto& layers = TilemapColliderCombine2D::InstanceList();
  for (size_t index = layers.size(); index-- > 0;) {
    const Ptr<PolygonLayer> layer = As<PolygonLayer>(layers[index]);
    // One running layer without polygons postpones the whole batch, because a search now would
    // miss that layer and could settle on a wrong one or on none.
    if (layer && layer->IsRunning() && !layer->TriggerPolygons()) {
      RoutineUtility::EndOfFrameRun(nullptr, &SpritePlayer::DoResetCombine, "SpritePlayer.ResetCombine");
      return;
    }
  }
  struct Place {
    Weak<SpritePlayer> player;
    Vec3 position;
    int32_t sceneHandle = 0;
  };
  // Values only: the worker touches no sprite and no layer.
  std::vector<Place> places;
  for (size_t index = m_ResetCombineSpriteList.size(); index-- > 0;) {
    const Ptr<SpritePlayer> player = m_ResetCombineSpriteList[index];
    if (!player) continue;
    const Ptr<Scene> scene = player->GetScene();
    places.push_back({player, player->Position(), scene ? scene->Handle() : 0});
  }
  const Ptr<ThreadManager> worker = ThreadManager::Instance();
  if (!worker) return;
  using Found = std::vector<std::pair<Weak<SpritePlayer>, Weak<PolygonLayer>>>;
  worker->DoEmergency(
      nullptr,
      [places, grounds = CopyGrounds()] {
        Found found;
        for (const Place& place : places) {
          // Two kinds of miss differ here. A scene with no copied ground gives no entry, so its
          // player stays queued and is searched again; a scene whose grounds all miss the position
          // gives an entry with an empty layer, which ends the request with no layer.
          if (std::ranges::none_of(grounds, [&](const GroundCopy& g) { return g.sceneHandle == place.sceneHandle; }))
            continue;
          const GroundCopy* ground = FindGround(grounds, place.sceneHandle, place.position);
          found.emplace_back(place.player, ground ? ground->layer : Weak<PolygonLayer>());
        }
        return found;
      },
      [](Found found) {
        // Players that are gone or no longer running would otherwise keep the list non-empty and
        // the search repeating.
        std::erase_if(m_ResetCombineSpriteList,
                      [](const Weak<SpritePlayer>& each) { return !each || !each->IsRunning(); });
        for (const auto& [weak, layer] : found) {
          const Ptr<SpritePlayer> player = weak;
          if (!player) continue;
          // The triggers may have chosen a layer while the worker searched. That choice stands
          // once the position has been restored; before that, the search result replaces it.
          if (!player->m_Combine2DInitialized || !player->m_RevertPosition) {
            const Ptr<TilemapColliderCombine2D> real = Real(Ptr<TilemapColliderCombine2D>(layer.Get()));
            player->m_Combine2DInitialized = true;
            player->SetCombine2D(real);
          }
          // Removed even when the answer was not used, as the player has a layer by then.
          std::erase_if(m_ResetCombineSpriteList, [&](const Weak<SpritePlayer>& each) { return Same(each, player); });
        }
        if (!m_ResetCombineSpriteList.empty())
          RoutineUtility::EndOfFrameRun(nullptr, &SpritePlayer::DoResetCombine, "SpritePlayer.ResetCombine");
      },
      "SpritePlayer.ResetCombine");
}

bool SpritePlayer::TouchesOwnLayer(uint32_t mask) const {
  const Ptr<TilemapColliderCombine2D> current = Combine2D();
  if (!current) return false;
  for (const Ptr<Collider>& touching : GetContacts()) {
    if (!touching || !InMask(mask, *touching)) continue;
    for (const Weak<Collider>& trigger : current->TriggerColliderList())
      if (Same(trigger, touching)) return true;
  }
  return false;
}

// Keeps the current layer while its triggers still touch the body, unless the player has stepped
// onto the ground of a higher layer. Otherwise it takes the highest layer touched.
void SpritePlayer::OnBlockEnter(Ptr<Collider> other) {
  const Ptr<Collider> body = Attach2D();
  Ptr<TilemapColliderCombine2D> current = Combine2D();
  // A player without a layer reacts to triggers on any object layer.
  uint32_t mask = current ? current->triggerLayer : ~0u;
  if (!body || !other || !InMask(mask, *other)) return;
  Ptr<TilemapColliderCombine2D> entered = LayerOf(*other, GetScene());
  if (!entered) return;
  // From layer 1, entering a trigger of layer 2 while standing on its ground drops the claim of
  // layer 1, and the wider mask counts contacts on any object layer. Without that ground
  // underfoot, layer 1 keeps its claim.
  if (current && entered->LayerIndex() > current->LayerIndex() && OnGround(entered, Position())) {
    current = nullptr;
    mask = ~0u;
  }
  if (Combine2D() && TouchesOwnLayer(mask)) {
    // `current` is null here only after the step above: old and new layer both touch the body, so
    // the position decides between them.
    if (!current) current = Real(CalcCombine(GetScene() ? GetScene()->Handle() : 0, Position()));
    if (current) m_Combine2DInitialized = true;
    SetCombine2D(current);
    return;
  }
  if (const Ptr<fight_scene::component::TriggerAttach2D> trigger =
          body->FindComponent<fight_scene::component::TriggerAttach2D>()) {
    for (const Weak<Collider>& each : trigger->TriggerList()) {
      const Ptr<Collider> touching = each;
      if (!touching || Same(touching, other)) continue;
      const Ptr<TilemapColliderCombine2D> layer = LayerOf(*touching, GetScene());
      // Strictly greater, so a tie keeps the layer just entered. Entered 1 while touching 3 and 2
      // gives 3. Each candidate is tested against its own layer's mask, not the current one's.
      if (layer && InMask(layer->triggerLayer, *touching) && layer->LayerIndex() > entered->LayerIndex())
        entered = layer;
    }
  }
  if (!Same(entered, Combine2D())) {
    m_Combine2DInitialized = true;
    SetCombine2D(entered);
  }
}

// The layer changes only when the body has lost its current layer's triggers; then the highest
// layer still touched takes over, and the position decides when none is.
void SpritePlayer::OnBlockExit(Ptr<Collider> other) {
  const Ptr<Collider> body = Attach2D();
  const Ptr<TilemapColliderCombine2D> current = Combine2D();
  const uint32_t mask = current ? current->triggerLayer : ~0u;
  if (!body || !other || !InMask(mask, *other)) return;
  const Ptr<TilemapColliderCombine2D> left = LayerOf(*other, GetScene());
  if (!left) return;
  // Still on the upper level's ground.
  if (current && current->LayerIndex() > left->LayerIndex() && OnGround(current, Position())) return;
  // A layer can have several triggers, and leaving one of them is no exit while another still
  // touches.
  if (TouchesOwnLayer(mask)) return;
  Ptr<TilemapColliderCombine2D> best;
  if (const Ptr<fight_scene::component::TriggerAttach2D> trigger =
          body->FindComponent<fight_scene::component::TriggerAttach2D>()) {
    for (const Weak<Collider>& each : trigger->TriggerList()) {
      const Ptr<Collider> touching = each;
      if (!touching) continue;
      const Ptr<TilemapColliderCombine2D> layer = LayerOf(*touching, GetScene());
      if (layer && InMask(layer->triggerLayer, *touching) && (!best || layer->LayerIndex() > best->LayerIndex()))
        best = layer;
    }
  }
  // Also covers no layer before and none touched now, which skips the search by position.
  if (best.Get() == current.Get()) return;
  if (!best) best = Real(CalcCombine(GetScene() ? GetScene()->Handle() : 0, Position()));
  // When the search finds nothing either, the player ends up with no layer and the flag keeps its
  // value.
  if (best) m_Combine2DInitialized = true;
  SetCombine2D(best);
}

}  // namespace project
