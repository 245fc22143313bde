// The life cycle that the building, decoration and ship displays share: the list of ordinary displays, the switch
// that a visit to another player's ship turns, and the end.
#pragma once

#include <algorithm>
#include <functional>

#include "engine/frame/application.h"
#include "engine/scene/component.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "orvanta/utility/routine_utility.h"
#include "project/common.h"
#include "project/isometric/display/display_common.h"
#include "project/scene/other_player_display.h"

namespace project::isometric {

/// A display of the entities on a ship. `Display` is the leaf, with a public `onlyBase`: another player's display
/// (onlyBase) is never listed, and its objects go with it. Main thread.
template <class Display>
class EntityDisplayOf : public Component, public IOtherPlayerDisplay {
 public:
  /// The ordinary displays, in the order they were created.
  static const std::vector<Weak<Display>>& Instances() {
    Application::ExpectMainThread("Display.Instances");
    return s_Instances;
  }
  /// A step of a fresh start. The scenes stay loaded through the login screen, and a display in them goes on following
  /// the switches that all displays of its kind share, which the next login changes: `drop` runs only once no display
  /// of this kind lives, so that the next one starts from none.
  static void DropSharedOnceNoneLives(const std::function<void()>& drop) {
    if (std::ranges::any_of(Instances(), [](const Weak<Display>& each) { return static_cast<bool>(each); })) return;
    drop();
  }
  /// The first ordinary display in that scene.
  static Ptr<Display> InScene(int32_t sceneHandle) {
    for (const Weak<Display>& each : s_Instances) {
      if (!each) continue;
      const Ptr<Scene> scene = each->GetScene();
      if (scene && scene->Handle() == sceneHandle) return each.Get();
    }
    return nullptr;
  }

  /// On: starts again when off. Off: tears down when on.
  void SetState(bool on) override {
    if (on == m_State.on) return;
    if (!on) {
      TearDown();
      return;
    }
    m_State.on = true;
    Start();
  }

 protected:
  /// Finds the scene and populates, once the display is on.
  virtual void Start() = 0;
  /// Drops what the display made and watched, and switches it off; nothing while it is off.
  virtual void TearDown() = 0;
  /// Makes the objects of what the display shows, once it has found its scene.
  virtual void Populate() = 0;

  /// A step of Start: finds the scene's marker into `scene` and the ship display beside the display into `ships`,
  /// then populates at the end of the frame. While the scene has no marker yet, it starts again next frame and
  /// answers false. `routine` names both waits.
  template <class Ships>
  bool FindSceneThenPopulate(Weak<SceneTid>& scene, Weak<Ships>& ships, ProfilerTag routine) {
    if (!scene) scene = SceneMarkerOf(*this);
    if (!scene) {
      RoutineUtility::DelayOneFrame(this, [this] { Start(); }, routine);
      return false;
    }
    ships = Owner()->template FindComponent<Ships>();
    RoutineUtility::EndOfFrameRun(this, [this] { Populate(); }, routine);
    return true;
  }

  /// Lists an ordinary display, dropping the dead ones first; false for another player's, which is never listed.
  bool Enlist() {
    if (Leaf().onlyBase) return false;
    std::erase_if(s_Instances, [](const Weak<Display>& each) { return !each; });
    s_Instances.emplace_back(&Leaf());
    return true;
  }
  void Delist() {
    std::erase_if(s_Instances, [this](const Weak<Display>& each) { return !each || each.Is(&Leaf()); });
  }
  /// Part of the tear-down: another player's display destroys its objects at once; an ordinary one leaves the list and
  /// its objects to their scene.
  void DropObjects(const OrderedMap<Uid, Weak<SceneObject>>& objects) {
    if (!Leaf().onlyBase) {
      Delist();
      return;
    }
    for (const auto& [uid, object] : objects) {
      if (object) DestroyNow(object.Get());
    }
  }
  /// Ends the tear-down: off, with no loading marks.
  void SwitchOff() {
    m_State = {};
    m_State.on = false;
  }

  void OnDestroyed() override {
    TearDown();
    Delist();
  }

  DisplayState m_State;

 private:
  Display& Leaf() { return static_cast<Display&>(*this); }

  static inline std::vector<Weak<Display>> s_Instances;
};

}  // namespace project::isometric
