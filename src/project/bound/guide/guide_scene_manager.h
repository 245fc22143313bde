// Icons that mark the world objects that matter for a task: on the object while it is in view, else on the edge of
// the view region, pointing at it.
#pragma once

#include "display/animation/animator.h"
#include "display/ui/graphics/image.h"
#include "engine/frame/routine.h"
#include "orvanta/task/task.h"
#include "project/common.h"

namespace project {

class SpriteOutline;

/// On a world object: the scene guide it belongs to.
class GuideScene : public Component {
  REFLECTED(GuideScene);

 public:
  int64_t variableId = 0;
  /// Where the object's outline is looked for.
  Weak<Transform> spriteRoot;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
};

/// One icon.
class GuideSceneConfig : public Component {
  REFLECTED(GuideSceneConfig);

 public:
  /// Turned to point at an object outside the region.
  Weak<RectTransform> backgroundTransform;
  Weak<Image> icon;
  Weak<Animator> animator;
  /// A Boolean parameter, true while the object is inside the region.
  std::string parameterName;

  /// The sprite asked for last for this icon.
  const std::string& IconName() const { return m_IconName; }

 private:
  friend class GuideSceneManager;
  std::string m_IconName;
};

class GuideSceneManager : public Component {
  REFLECTED(GuideSceneManager);

 public:
  Weak<RectTransform> regionTransform;
  /// The icon template; inactive itself.
  Weak<GuideSceneConfig> guideSceneConfig;

  static Ptr<GuideSceneManager> Instance() { return s_Instance; }
  void Register(Ptr<GuideScene> scene);
  void UnRegister(Ptr<GuideScene> scene);
  /// The icon of a guide scene, if it has one.
  Ptr<GuideSceneConfig> IconOf(Ptr<GuideScene> scene) const;
  /// Whether a row's state holds for its task now.
  static bool ShowsFor(int64_t taskTid, int64_t state);

 protected:
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnDestroyed() override;
  void OnLateUpdate() override;

 private:
  static Routine Start(Weak<GuideSceneManager> self);
  /// Learns which task shows which guide, and follows the tasks from then on.
  void Load();
  void OnTaskComplete(Ptr<Task> task);
  void OnTaskStateChange(Ptr<Task> task, TaskState previous, TaskState now);
  void RegisterAll(int64_t variableId);
  void UnRegisterAll(int64_t variableId);
  void Place(GuideScene& scene, GuideSceneConfig& config, int64_t variableId);
  /// The outline under the guide scene's sprite root, or none.
  static Ptr<SpriteOutline> OutlineOf(const GuideScene& scene);

  static inline Weak<GuideSceneManager> s_Instance;
  OrderedMap<Weak<GuideScene>, Weak<GuideSceneConfig>> m_GuideSceneMap;
  std::vector<Weak<GuideSceneConfig>> m_IconRootList;
  OrderedMap<int64_t, int64_t> m_TaskGuideMap;
  OrderedMap<int64_t, std::vector<Weak<GuideScene>>> m_GuideInfoMap;
  std::vector<Subscription> m_TaskEvents;
  /// One active-change handler for each outline's sprite.
  OrderedMap<Weak<SpriteOutline>, Subscription> m_ActiveCallbackMap;
};

}  // namespace project
