// Pooled objects that fly to a receptor, such as a collected resource flying to its counter.
#pragma once

#include "engine/frame/application.h"
#include "engine/scene/component.h"
#include "project/common.h"

namespace project {

/// Where fly objects of some templates go. Its position is in the world, or in the UI's design coordinates.
class ObjectFlyEffectReceptor : public Component {
  REFLECTED(ObjectFlyEffectReceptor);

 public:
  /// Every receptor that is awake and not destroyed, in the order they woke.
  static const std::vector<Weak<ObjectFlyEffectReceptor>>& Instances() {
    Application::ExpectMainThread("ObjectFlyEffectReceptor.Instances");
    return m_Instances;
  }

  bool isUICoordinates = false;
  /// The fly objects' `receptorKey` keys that it takes.
  std::vector<std::string> templates{std::string()};

 protected:
  void OnCreated() override;
  void OnDestroyed() override;

 private:
  static inline std::vector<Weak<ObjectFlyEffectReceptor>> m_Instances;
};

/// Flies its object to the first receptor that takes its key, faster the longer it flies, and then puts the object
/// back into the pool of its template. Main thread.
class ObjectFlyEffect : public Component {
  REFLECTED(ObjectFlyEffect);

 public:
  /// Gives a ready fly object of that template: an idle one from the pool, or else a new one once it has loaded.
  /// Does not call back for an empty name or a template that does not load.
  static void Take(std::string_view templateName, Callback<void(Ptr<SceneObject>)> callback);
  /// The idle objects of a template.
  static size_t PooledCount(std::string_view templateName);

  /// The receptor key.
  std::string receptorKey;
  float flyVelocity = 0;

  const std::string& TemplateName() const { return m_TemplateName; }
  Ptr<ObjectFlyEffectReceptor> Receptor() const { return m_Receptor; }

 protected:
  void OnEnabled() override;

 private:
  void OnUpdate() override;
  /// Where the receptor is, in the world.
  Vec3 TargetPoint(const ObjectFlyEffectReceptor& receptor) const;
  void Land();

  static inline OrderedMap<std::string, std::vector<Weak<SceneObject>>> s_ObjectMap;

  std::string m_TemplateName;
  Weak<SceneObject> m_Object;
  /// Time::NowMillisecond when it was last enabled.
  int64_t m_LastTime = 0;
  Weak<ObjectFlyEffectReceptor> m_Receptor;
};

}  // namespace project
