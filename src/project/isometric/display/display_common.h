// The steps that the building, decoration and ship displays take alike: which side's entities a display shows, when it
// starts, how it paces, defers, reuses and drops the objects it makes, and when it counts as loading.
#pragma once

#include "base/math/rect.h"
#include "engine/scene/component.h"
#include "orvanta/base/deferred_call.h"
#include "project/common.h"

namespace tarnwick {
class Entity;
}  // namespace tarnwick

namespace project {

class SceneTid;
class ShipDisplayForIsometric;
class SpriteBase;

namespace isometric {

/// The ordinary display shows the own entities; the one of another player's ship (onlyBase) only those that the
/// other-player display loaded.
bool OnSide(bool onlyBase, Uid uid);
/// The entities of the logic runtime that pass the side filter, in map order, copied in one piece so that the worker
/// may change the map meanwhile; empty without a runtime.
std::vector<Ref<tarnwick::Entity>> EntitiesOnSide(bool onlyBase);
/// The entities that one holds (its own list, in its order) that exist and pass the side filter.
std::vector<Ref<tarnwick::Entity>> SubEntitiesOnSide(const tarnwick::Entity& entity, bool onlyBase);
/// The entity of that uid in the logic runtime, or none.
Ref<tarnwick::Entity> FindEntity(Uid uid);

/// The first live marker of that object's scene, or none.
Ptr<SceneTid> SceneMarkerOf(const Component& display);
/// The ship tid of the entity's owner; 0 without an owner or without its ship tid.
Tid OwnerShipTid(const tarnwick::Entity& entity);
/// The ship is a main ship by its ShipInfoTable types.
bool IsMainShip(Tid shipTid);
/// The ship has a ShipMainInfoTable row: its buildings hold back the scene's loading.
bool HasMainShipRow(Tid shipTid);

/// A position on a ship, corrected when it was stored with the scene offset in it: at least half the offset away from
/// the origin, it moves one offset towards the origin. `wrongFrame` tells whether it was corrected.
Vec3 CorrectedShipPosition(Vec3 stored, bool& wrongFrame);
/// The view box of a building that stands there: centre raised by 1.25, half-extents 1.0 and 1.25.
bool BoxInView(Vec3 world);
/// Whether a display may bring in now the objects that wait for the view: the own one only while its scene is the
/// current one, and neither while the ships show their simple look.
bool MayShowInView(const Component& display, bool onlyBase);
/// The ship display's simple look is on: the variable that it names is set. False without it or without variables.
bool SimpleLoad(const Weak<ShipDisplayForIsometric>& ship);

/// Shows or hides what a placed object is made of: its sprites (and their checks of the view), its colliders, its
/// grids, and with `canvasLayers` its canvases, which go to the layer "Display" or back to "Default".
void SetPartsVisible(Ptr<SceneObject> object, bool visible, bool canvasLayers);
/// In an indoor scene of the display's, the npcs' bodies take part in physics only while the npcs are visible and
/// nothing is being edited.
void SimulateIndoorNpcs(const Component& display, bool editing);

/// The objects made from each template, with the sprites they had when made, so that a hidden one can serve the next
/// entity of that template instead of a new copy.
class TemplateObjects {
 public:
  struct Made {
    Weak<SceneObject> object;
    std::vector<Weak<SpriteBase>> sprites;
  };

  /// Gathers the object's sprites now, inactive parts included.
  void Add(const std::string& templateName, Ptr<SceneObject> object);
  /// From the first list that holds it.
  void Drop(Ptr<const SceneObject> object);
  /// The first object of that template whose sprites are all hidden and that is displayed for a uid of `displayed`
  /// that `mayTake` allows; it leaves the list, and `formerUid` is the uid it was displayed for. None when there is
  /// none.
  Ptr<SceneObject> TakeHidden(const std::string& templateName, const OrderedMap<Uid, Weak<SceneObject>>& displayed,
                              Uid& formerUid, const std::function<bool(Uid)>& mayTake = {});
  /// The template whose list holds the object; empty when none does.
  std::string TemplateOf(Ptr<const SceneObject> object) const;
  void Clear() { m_Lists.Clear(); }

 private:
  OrderedMap<std::string, std::vector<Made>> m_Lists;
};

/// Runs `instantiate` at once, or hands it to the thread manager as a completion of the display's scene, which the main
/// thread drains within its frame budget, the loaded scene's first. Dropped when the display is gone by then.
void PaceInstantiation(Component& display, bool atOnce, ProfilerTag tag, std::function<void()> instantiate);
/// Destroys the object one frame later, unless the display is gone by then.
void DestroyNextFrame(Component& display, Ptr<SceneObject> object, ProfilerTag tag);

/// A display's switch and its loading marks.
struct DisplayState {
  /// Switched on; displays are built switched on.
  bool on = true;
  /// The initial population has run.
  bool loadingStart = false;
  /// Entities whose object is loading.
  OrderedSet<Uid> loading;
  /// Those of them whose ship holds back the scene's loading.
  OrderedSet<Uid> loadingMain;

  /// Off: false. On: while there is no marker, before the population, or while loads are pending: any for another
  /// player's ship, those of the main ship for the own one.
  bool IsLoading(bool hasMarker, bool onlyBase) const;
  void ClearMarks(Uid uid) {
    loading.Remove(uid);
    loadingMain.Remove(uid);
  }
};

}  // namespace isometric
}  // namespace project
