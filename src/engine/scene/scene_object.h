#pragma once

#include "engine/scene/component.h"
#include "engine/scene/scene.h"
#include "engine/scene/sibling_list.h"
#include "engine/scene/transform.h"

namespace engine {

/// Which pose stays when an object gets another parent.
enum class Keep { WorldPose, LocalPose };

/// A node of a scene's tree. It owns its children and its components, both in order.
///
/// A tree that is in no scene is dormant: it can be searched and changed, but nothing in it is active. Templates are
/// such trees, and so is whatever is still being put together.
class SceneObject final : public SceneItem {
  REFLECTED(SceneObject);

 public:
  /// Under `parent`, or else at the root of the active scene.
  static Ptr<SceneObject> Create(std::string name, Ptr<SceneObject> parent = nullptr);
  /// A dormant root. It comes to life with SetParent or MoveToScene.
  static Ref<SceneObject> CreateDormant(std::string name);
  ~SceneObject() override;

  const std::string& Name() const { return m_Name; }
  void SetName(std::string name) { m_Name = std::move(name); }
  const std::string& Tag() const { return m_Tag; }
  void SetTag(std::string tag) { m_Tag = std::move(tag); }
  int Layer() const { return m_Layer; }
  /// Throws outside 0 to 31.
  void SetLayer(int layer);
  Event<> OnLayerChanged;

  /// Its own switch.
  bool ActiveSelf() const { return m_ActiveSelf; }
  /// In a scene, and switched on along with all its ancestors.
  bool IsActive() const { return m_Active; }
  /// The hooks that follow run inside the call, parents before children.
  void SetActive(bool active);

  Ptr<SceneObject> Parent() const { return m_Parent; }
  Ptr<SceneObject> Root();
  /// Becomes the last child; with none, a root of its scene. Throws if that would make a cycle.
  void SetParent(Ptr<SceneObject> parent, Keep keep = Keep::WorldPose);
  /// Becomes the last root of the scene. Scene::Persistent() is the one that is never unloaded.
  void MoveToScene(Ptr<Scene> scene);
  /// True for the object itself too.
  bool IsWithin(Ptr<const SceneObject> ancestor) const;

  int ChildCount() const { return static_cast<int>(m_Children.Size()); }
  Ptr<SceneObject> Child(int index) const { return At(m_Children.Items(), index); }
  /// A copy, so the walk may change anything.
  std::vector<Ptr<SceneObject>> Children() const { return m_Children.Snapshot(); }
  /// No copy: for walks that call no hooks and change no tree.
  std::span<const Ref<SceneObject>> ChildrenView() const { return m_Children.Items(); }
  /// By name, or by a path such as "Panel/Title" or "../Other", active or not.
  Ptr<SceneObject> FindChild(std::string_view path) const;
  int SiblingIndex() const;
  /// An index out of range means the last place.
  void SetSiblingIndex(int index);
  /// "Root/Child/Name"
  std::string Path() const;

  /// Invalid once a component is added or destroyed. The transform is the first.
  std::span<const Ref<Component>> ComponentsView() const { return m_Components; }

  /// Adds the components that T requires, then T. On an active object they are created and enabled inside the call;
  /// `prepare` sees the new component before that. A Transform subclass replaces the plain transform.
  template <class T>
  Ptr<T> AddComponent() {
    return static_cast<T*>(AddComponent(TypeOf<T>()).Get());
  }
  template <class T, class F>
  Ptr<T> AddComponent(F prepare) {
    return static_cast<T*>(AddComponent(TypeOf<T>(), [&](Component& added) { prepare(static_cast<T&>(added)); }).Get());
  }
  Ptr<Component> AddComponent(const TypeInfo& type, const std::function<void(Component&)>& prepare = {});
  template <class T>
  Ptr<T> FindOrAddComponent() {
    Ptr<T> found = FindComponent<T>();
    return found ? found : AddComponent<T>();
  }

  /// For readers and cloners, which keep a given order: adds to a dormant object without regard to what the component
  /// requires. Call AddRequiredComponents when all are there.
  Ptr<Component> AttachComponent(const TypeInfo& type);
  void AddRequiredComponents();
  /// Whether a component of this class, or of a class that it derives from, requires others.
  static bool HasRequirements(const TypeInfo& type);

  /// Calls that hook of the components on this object and its active descendants.
  void BroadcastTransformChanged() {
    Broadcast([](Component& each) { each.OnTransformChanged(); });
  }
  void BroadcastRectTransformChanged() {
    Broadcast([](Component& each) { each.OnRectTransformChanged(); });
  }

 private:
  friend class ComponentPasses;
  friend class Component;
  friend class Scene;
  friend class SceneItem;
  friend class SiblingList;
  friend class Transform;
  using ComponentList = std::vector<Ref<Component>>;

  explicit SceneObject(std::string name);

  SiblingList* Siblings() const;
  void Relocate(SceneObject* parent, Scene* scene, Keep keep);
  void Unlink();
  void ReplaceTransform(Ref<Transform> transform);
  void AddRequirementsOf(const TypeInfo& type);

  /// Hands the scene and the active state down, and lists the components whose object's state changed.
  void Inherit(ComponentList& affected);
  void Refresh();
  static void Reconcile(Component& component) { component.Reconcile(); }
  void CollectAwake(ComponentList& components, bool descend) const;
  void Broadcast(const std::function<void(Component&)>& hook, bool descend = true);
  void NotifyChildrenChanged();

  void Demolish() override;
  /// Returns whether it had to call any hook.
  bool FinishTree();
  void BuryTree();

  std::string m_Name;
  std::string m_Tag;
  int m_Layer = 0;
  bool m_ActiveSelf = true;
  bool m_Active = false;
  SceneObject* m_Parent = nullptr;
  Scene* m_Scene = nullptr;
  /// Its place in its SiblingList.
  size_t m_Slot = 0;
  SiblingList m_Children;
  ComponentList m_Components;
};

/// The names of the 32 layers. 0 is "Default", 1 "TransparentFX" and 5 "UI"; the game names the others.
class Layers {
 public:
  static constexpr int kCount = 32;
  static constexpr int kUi = 5;

  static void SetName(int layer, std::string name);
  static const std::string& Name(int layer);
  /// -1 for an unknown name.
  static int Find(std::string_view name);
};

}  // namespace engine
