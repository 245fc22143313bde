// The ship display's detail objects, made while a ship object is in view, and the simple form that the ship takes
// for editing.
#include "project/isometric/display/ship_display.h"

#include "base/system/fresh_start.h"
#include "binding/provider/storage/storage.h"
#include "display/animation/animator.h"
#include "display/camera/camera_brain.h"
#include "display/camera/virtual_camera.h"
#include "display/render/components/camera.h"
#include "display/render/components/sprite_renderer.h"
#include "display/skeleton/sprite_skin.h"
#include "display/skeleton/world_skeleton.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/utility/routine_utility.h"
#include "project/base/global_variable.h"
#include "project/fight/scene_report.h"
#include "project/fight/sprite/sprite_alive.h"
#include "project/fight/sprite/sprite_base.h"
#include "project/fight/sprite_interaction/automatic_talk_trigger.h"
#include "project/isometric/build/build_area.h"
#include "project/isometric/build/footprint_grid.h"
#include "project/isometric/display/build_connector_for_isometric.h"
#include "project/isometric/display/building_display.h"
#include "project/isometric/display/placement_markers.h"
#include "project/scene/scene_manager.h"
#include "rules/table/ships.schema.h"
#include "tarnwick/data_structure/entity.h"
#include "toolkit/form/scene_loading_for_circular_form.h"

namespace project {

// A ship without an active footprint grid is tested as a point at its own position. With a grid,
// the test uses the upright box around the grid's diamond, so a large ship counts as in view while
// only its edge shows.
bool ShipDisplayForIsometric::ShipInView(Ptr<SceneObject> ship) {
  const Ptr<ShipMultipleGridForIsometric> grid = ship->FindInChildren<ShipMultipleGridForIsometric>(Inactive::Skip);
  if (!grid) {
    const Vec3 at = ship->GetTransform()->Position();
    return SpriteBase::CheckInView(base::Bounds{at, {}});
  }
  const Vec3 p = grid->GetTransform()->Position();
  const Vec2 cell = grid->GridSize();
  const Vec2 size{static_cast<float>(grid->Size().x), static_cast<float>(grid->Size().y)};
  // One grid axis runs by (cell.x, cell.y) for each cell and the other by (-cell.x, cell.y),
  // starting from the grid's own position. For a 4 by 2 grid with cell (1, 0.5) at the origin, the
  // centre is (1, 1.5) and the box is 6 wide and 3 high.
  const Vec3 centre{p.x + cell.x * (size.x - size.y) / 2, p.y + cell.y * (size.x + size.y) / 2, p.z};
  return SpriteBase::CheckInView(base::Bounds{centre, {cell.x * (size.x + size.y), cell.y * (size.x + size.y), 0}});
}

// Ends in one of three ways: the ship is put off until it comes into view, it takes over a detail
// object that nobody sees at the moment, or a new one is loaded. It can be called again for the
// same ship, since a display already there or already requested stops it early.
void ShipDisplayForIsometric::LoadDisplay(Uid uid, Ptr<SceneObject> ship) {
  const Ptr<ShipDisplayInfo> info = ship->FindComponent<ShipDisplayInfo>();
  if (!info || info->template_.empty()) return;
  const std::string templateName = info->template_;
  if (!ShipInView(ship)) {
    // CheckDisplayInView calls this method again for the uid once the ship is in view.
    m_InviewCheckSet.Add(uid);
    return;
  }
  if (std::vector<isometric::TemplateObjects::Made>* list = m_TemplateMap.Find(templateName)) {
    const Weak<SceneObject>* owner = m_EntityMap.Find(uid);
    // The first pass drops entries whose object is destroyed and looks for one already under this
    // ship. It runs from the back, so that an erase does not shift the entries still to be
    // visited.
    for (size_t i = list->size(); i-- > 0;) {
      const Ptr<SceneObject> object = (*list)[i].object;
      if (!object) {
        list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      if (owner && *owner && Same(object->Parent(), owner->Get())) return;  // it has its display already
    }
    // The second pass looks for an object to take over. One visible sprite is enough to leave an
    // object with its ship; destroyed sprites do not count as visible.
    for (size_t i = list->size(); i-- > 0;) {
      const isometric::TemplateObjects::Made& made = (*list)[i];
      const bool anyVisible =
          std::ranges::any_of(made.sprites, [](const Weak<SpriteBase>& sprite) { return sprite && sprite->Visible(); });
      if (anyVisible) continue;
      const Ptr<SceneObject> object = made.object;
      if (!object) {
        list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      const Ptr<SceneObject> parent = object->Parent();
      // The former owner is found through the object's parent. If no ship in m_EntityMap is that
      // parent, the object is left alone.
      const auto former =
          std::ranges::find_if(m_EntityMap, [&](const auto& each) { return parent && each.second.Is(parent.Get()); });
      if (former == m_EntityMap.end()) continue;
      m_InviewCheckSet.Add(former->first);  // it gets a display object again once in view
      // LoadedDo adds an entry for the object again, so the old one must go first. The made
      // reference ends with the erase, but object holds its own pointer and can still be passed
      // on.
      list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
      LoadedDo(uid, ship, templateName, object);
      return;
    }
  }
  // The request is compared by ship object and not by uid alone: if the uid has received another
  // object since, a new request is made for that one.
  if (const Weak<SceneObject>* loading = m_DisplayLoadingMap.Find(uid); loading && loading->Is(ship.Get())) {
    return;  // requested already
  }
  m_DisplayLoadingMap.Set(uid, ship);
  AssetManager::LoadAssetAsync<Template>(
      templateName, AssetManager::Loaded<Template>(this, [this, uid, ship = Weak<SceneObject>(ship),
                                                          templateName](Ref<Template> loaded) {
        if (!loaded) {
          // With the request cleared, a later LoadDisplay for this ship may try the template
          // again.
          DisplayLoadingDone(uid, ship);
          return;
        }
        isometric::PaceInstantiation(*this, false, "ShipDisplayForIsometric.LoadDisplay",
                                     [this, uid, ship, templateName] { LoadedDo(uid, ship, templateName, nullptr); });
      }));
}

// A null moved means that the object is still to be made from the template. Otherwise it is an
// object taken from another ship, or one that this method made itself a frame earlier and that was
// waiting for its storage.
void ShipDisplayForIsometric::LoadedDo(Uid uid, Weak<SceneObject> ship, const std::string& templateName,
                                       Weak<SceneObject> moved) {
  const bool cloned = !moved;
  const Ptr<SceneObject> owner = ship;
  if (!owner) {
    DisplayLoadingDone(uid, ship);
    if (!cloned) {
      // LoadDisplay has already taken a moved object out of m_TemplateMap, so without its new ship
      // nothing here would keep track of it.
      if (const Ptr<SceneObject> object = moved) DestroyNow(object);
    }
    return;
  }
  Ptr<SceneObject> object = cloned ? AssetManager::InstantiateAsset(templateName) : moved.Get();
  if (!object) {
    DisplayLoadingDone(uid, ship);
    return;
  }
  const Ptr<binding::DPStorageForInt64> storage = object->FindComponent<binding::DPStorageForInt64>();
  // The uid can be written only once the storage holds a value. Until then the method calls itself
  // with the same object one frame later, and the object is neither given its new parent nor
  // listed.
  if (storage && !storage->Value()) {
    const Weak<SceneObject> waiting = object;
    RoutineUtility::DelayOneFrame(
        this,
        [this, uid, ship, templateName, waiting] {
          if (waiting)
            LoadedDo(uid, ship, templateName, waiting);
          else
            DisplayLoadingDone(uid, ship);
        },
        "ShipDisplayForIsometric.LoadDisplay");
    return;
  }
  DisplayLoadingDone(uid, ship);
  if (storage) storage->SetValue(uid);
  // The local pose is reset after the change of parent, so that neither the template's pose nor
  // the one under the former ship carries over.
  object->SetParent(owner);
  object->GetTransform()->SetLocalPosition({});
  object->GetTransform()->SetLocalAngles({});
  object->GetTransform()->SetLocalScale({1, 1, 1});
  object->BroadcastTransformChanged();
  isometric::TemplateObjects::Made made{object, {}};
  // Inactive sprites are listed too, because LoadDisplay judges by this list whether the object
  // may be taken away later.
  for (const Ptr<SpriteBase>& sprite : object->FindAllInChildren<SpriteBase>(Inactive::Include)) {
    made.sprites.emplace_back(sprite);
  }
  m_TemplateMap[templateName].push_back(std::move(made));
  OnShipDisplayLoaded.Raise(object);
}

// Clears the request only if it belongs to this ship object or its object is gone. A newer request
// for another object under the same uid stays.
void ShipDisplayForIsometric::DisplayLoadingDone(Uid uid, const Weak<SceneObject>& ship) {
  const Weak<SceneObject>* loading = m_DisplayLoadingMap.Find(uid);
  if (loading && (!*loading || loading->Is(ship))) m_DisplayLoadingMap.Remove(uid);
}

void ShipDisplayForIsometric::OnUpdate() { CheckDisplayInView(); }

void ShipDisplayForIsometric::CheckDisplayInView() {
  if (!m_State.on || m_InviewCheckSet.Empty()) return;
  const Ptr<Scene> scene = GetScene();
  // Unless onlyBase is set, ships wait while their scene is not the current one; their uids stay
  // in the set.
  if (!onlyBase && (!scene || scene->Handle() != SceneManager::CurrentScene())) return;
  // The uids are gathered first because LoadDisplay can add the former owner of an object to
  // m_InviewCheckSet, which must not change while it is being walked.
  std::vector<Uid> inView;
  for (const Uid uid : m_InviewCheckSet) {
    const Weak<SceneObject>* object = m_EntityMap.Find(uid);
    // A uid without its entity or object is passed over but not removed, so it is looked at again
    // at the next update.
    if (!isometric::FindEntity(uid) || !object || !*object) continue;
    if (ShipInView(object->Get())) inView.push_back(uid);
  }
  for (const Uid uid : inView) {
    const Weak<SceneObject>* object = m_EntityMap.Find(uid);
    if (!object || !*object) continue;
    // Removed before the call, so that an entry which LoadDisplay adds for the same uid is kept.
    m_InviewCheckSet.Remove(uid);
    LoadDisplay(uid, object->Get());
  }
}

// Simple load.

void ShipDisplayForIsometric::OnSimpleLoadChanged(Ptr<Object>, const bool&, const bool& now) {
  if (IsDestroyed() || !Owner()) return;
  // True puts the ships into the simple form and false takes them out of it; nearly every step
  // below is switched by this one value.
  const bool v = now;
  const Ptr<SceneManager> scenes = SceneManager::Instance();
  const Ptr<SpriteBase> player = scenes ? As<SpriteBase>(scenes->GetPlayer()) : nullptr;
  const Ptr<Camera> camera = Camera::Main();
  const Ptr<Scene> scene = GetScene();
  if (!v && player && camera && Same(camera->GetScene(), scene)) {
    // Back on the player at once, not after the camera's damping.
    const Ptr<CameraBrain> brain = camera->Owner()->FindInChildren<CameraBrain>(Inactive::Include);
    const Ptr<VirtualCameraBase> active = brain ? brain->ActiveVirtualCamera() : nullptr;
    // A camera that follows something other than the player is left where it is.
    if (active && Same(active->Follow(), player->GetTransform())) {
      active->UpdateCameraState(brain->defaultWorldUp, 0);
      const Vec3 at = player->GetTransform()->Position();
      // The camera goes to the player's x and y, and its z is the sum of both. With the player at
      // (3, 4, 2) and a final z of -10 it is placed at (3, 4, -8).
      active->ForceCameraPosition({at.x, at.y, at.z + active->State().FinalPosition().z}, {});
    }
  }
  if (const Ptr<SpriteSkinUpdater> skins = SpriteSkinUpdater::Find()) skins->SetEnabled(!v);
  // This static switch holds for all sprites at once. Sorting that went on would compete with the
  // orders that SpreadSortingOrders writes below.
  SpriteBase::LayerSortPause = v;
  OrderedMap<int32_t, std::vector<Ptr<Renderer>>> groups;
  // The loop walks a copy, so that calls made on the sprites cannot invalidate it by changing the
  // map.
  for (const auto& [uid, weak] : std::vector(m_EntityMap.begin(), m_EntityMap.end())) {
    const Ptr<SceneObject> object = weak;
    if (!object) continue;
    for (const Ptr<SpriteBase>& sprite : object->FindAllInChildren<SpriteBase>(Inactive::Skip)) {
      sprite->SetAllowCheckInView(!v);
      if (v) {
        // With the view check off, nothing would bring back a sprite that was out of view, so it
        // is made visible here.
        sprite->SetVisible(true);
        for (const Ptr<Renderer> renderer : sprite->Renderers()) {
          const Renderer* drawn = renderer.Get();
          // Only plain sprite renderers are gathered. The exact type is compared, so classes
          // derived from SpriteRenderer keep their sorting order.
          if (drawn && typeid(*drawn) == typeid(SpriteRenderer)) {
            groups[renderer->sortingOrder].push_back(renderer);
          }
        }
      } else if (sprite->layerSort == SpriteBase::SortType::Lowest) {
        sprite->InitializeSortingLayer();
      }
      // On the way back, animation resumes only for sprites that are visible.
      const bool animated = !v && sprite->Visible();
      if (const Ptr<Animator> animator = sprite->GetAnimator()) animator->SetEnabled(animated);
      // A skeleton stops where it stands and stays drawn.
      for (const Ptr<Renderer> renderer : sprite->Renderers()) {
        if (const Ptr<WorldSkeleton> skeleton = renderer ? renderer->FindComponent<WorldSkeleton>() : nullptr) {
          skeleton->SetEnabled(animated);
        }
      }
    }
  }
  if (v) {
    // Called after the loop, because orders must be spread over the renderers of all ships
    // together.
    SpreadSortingOrders(groups);
  } else {
    const Ref<tarnwick::Entity> main = isometric::FindEntity(m_MainShipEntityUid);
    // Brings back the ship that the main entity itself names, in case another was shown meanwhile.
    // The 0 for a missing entity has no effect, since OnShipMainChange then returns without a
    // change.
    OnShipMainChange(main ? ShipTidOf(*main) : 0);
    // This comes after the switch above, which parks the ship it replaces; that one is destroyed
    // here along with the others.
    for (const auto& [tid, parked] : m_MainShipCacheMap) {
      if (parked) DestroyNow(parked.Get());
    }
    m_MainShipCacheMap.Clear();
  }
  if (const Ptr<DecorationDisplayForIsometric> decorations = Owner()->FindComponent<DecorationDisplayForIsometric>()) {
    for (const auto& [uid, object] :
         std::vector(decorations->ResourceMap().begin(), decorations->ResourceMap().end())) {
      if (object) DecorationDisplayForIsometric::SetVisible(object.Get(), !v);
    }
  }
  if (const Ptr<BuildDisplayForIsometric> buildings = Owner()->FindComponent<BuildDisplayForIsometric>()) {
    for (const auto& [uid, object] : std::vector(buildings->EntityMap().begin(), buildings->EntityMap().end())) {
      if (object) BuildDisplayForIsometric::SetVisible(object.Get(), !v);
    }
  }
  if (!v)
    RoutineUtility::EndOfFrameRun(this, [this] { ReInitialize(); }, "ShipDisplayForIsometric.OnSimpleLoadChanged");
  if (player) {
    player->SetAllowCheckInView(!v);
    player->SetRenderState(!v);
    if (const Ptr<SpriteAlive> alive = Cast<SpriteAlive>(player)) alive->SetBehaviorTreeState(!v);
  }
}

// Gives sprites that share a sorting order but not a texture separate orders, so that equal
// textures stand together, and keeps the groups in their sequence. With textures A, B, A at order
// 5 and C at order 6, A gets 5, B gets 6 and C moves up to 7.
void ShipDisplayForIsometric::SpreadSortingOrders(const OrderedMap<int32_t, std::vector<Ptr<Renderer>>>& groups) {
  std::vector<std::pair<int32_t, const std::vector<Ptr<Renderer>>*>> sorted;
  for (const auto& [order, renderers] : groups) sorted.emplace_back(order, &renderers);
  // The shift in extra only grows, so the groups must be taken from the lowest order upwards.
  std::ranges::stable_sort(sorted, {}, [](const auto& each) { return each.first; });
  int32_t extra = 0;
  OrderedMap<const Texture*, int32_t> textures;
  for (const auto& [order, renderers] : sorted) {
    textures.Clear();
    const auto drawable = [](const Ptr<Renderer>& renderer) -> Ptr<SpriteRenderer> {
      const Ptr<SpriteRenderer> sprite = Cast<SpriteRenderer>(renderer);
      // Renderers without a sprite have no texture to group by; both passes skip them and leave
      // their order as it is.
      return sprite && sprite->sprite ? sprite : nullptr;
    };
    for (const Ptr<Renderer>& renderer : *renderers) {
      const Ptr<SpriteRenderer> sprite = drawable(renderer);
      if (!sprite) continue;
      sprite->sortingOrder = order + extra;
      const Texture* texture = sprite->sprite->GetTexture().Get();
      // The size before the insertion serves as the index, so textures are numbered 0, 1, 2 as
      // they first appear within the group.
      if (!textures.Contains(texture)) textures.Set(texture, static_cast<int32_t>(textures.Size()));
    }
    // With fewer than two textures the orders from the first pass are already final.
    if (textures.Size() < 2) continue;
    for (const Ptr<Renderer>& renderer : *renderers) {
      const Ptr<SpriteRenderer> sprite = drawable(renderer);
      if (sprite) sprite->sortingOrder = order + extra + *textures.Find(sprite->sprite->GetTexture().Get());
    }
    // A group with n textures takes up n orders in a row, so the later groups move up by n - 1.
    extra += static_cast<int32_t>(textures.Size()) - 1;
  }
}

}  // namespace project
