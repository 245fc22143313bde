/*
 * Builds the tree of scene objects, changes it and passes the effects on to components. A change
 * first sets the links, then Inherit hands scene and active state down and lists the components
 * concerned, and then Reconcile runs over that list. Destruction follows the same idea: the
 * subtree is switched off, its components are finished, and then all of it is buried. Hooks may
 * change the tree at many of these points, so methods hold references and work on lists of their
 * own.
 */
#include "engine/scene/scene_object.h"

#include "engine/scene/scratch_list.h"

namespace engine {
namespace {

std::array<std::string, Layers::kCount>& LayerNames() {
  // The position is the layer number: "UI" is at 5, which must agree with Layers::kUi. The names
  // not given here start empty.
  static std::array<std::string, Layers::kCount> names{"Default", "TransparentFX", "", "", "", "UI"};
  return names;
}

// Emptied lists that keep their room for the next ScratchList on the same thread.
thread_local std::vector<std::vector<Ref<Component>>> t_SpareLists;

/// The local scale that keeps a world scale under a new parent. An axis that the parent flattens stays as it is.
Vec3 ScaleUnder(Vec3 parent, Vec3 world, Vec3 local) {
  // A world scale of 6 under a parent scale of 2 needs a local 3. A parent scale of 0 cannot be
  // divided by, so the local value is kept.
  auto axis = [](float parent, float world, float local) { return parent == 0 ? local : world / parent; };
  return {axis(parent.x, world.x, local.x), axis(parent.y, world.y, local.y), axis(parent.z, world.z, local.z)};
}

}  // namespace

// The list leaves the pool while in use, so a nested ScratchList, as when a hook switches another
// object, gets a different one.
ScratchList::ScratchList() {
  if (t_SpareLists.empty()) return;
  m_List = std::move(t_SpareLists.back());
  t_SpareLists.pop_back();
}

ScratchList::~ScratchList() {
  // Drops the references now, so that a pooled list keeps no component alive.
  m_List.clear();
  t_SpareLists.push_back(std::move(m_List));
}

DESCRIBE(SceneObject, "Engine");

// An object is its own owner, which lets the lookups of SceneItem treat objects and components
// alike. The transform goes in first and must stay first, because GetTransform takes the front
// component.
SceneObject::SceneObject(std::string name) : m_Name(std::move(name)) {
  m_Owner = this;
  m_Components.push_back(Make<Transform>());
  m_Components.front()->m_Owner = this;
}

// Matters for a tree that is dropped without being demolished: children and components that others
// still hold must not point back to it. After BuryTree both lists are empty.
SceneObject::~SceneObject() {
  for (const Ref<Component>& component : m_Components) component->m_Owner = nullptr;
  for (const Ref<SceneObject>& child : m_Children.Items()) child->m_Parent = nullptr;
}

// Built dormant and then placed, so components wake once the object has its place in the tree. The
// parent or the scene then keeps it alive after the local reference ends.
Ptr<SceneObject> SceneObject::Create(std::string name, Ptr<SceneObject> parent) {
  Ref<SceneObject> object = CreateDormant(std::move(name));
  parent ? object->SetParent(parent, Keep::LocalPose) : object->MoveToScene(Scene::Active());
  return object;
}

Ref<SceneObject> SceneObject::CreateDormant(std::string name) {
  return Ref<SceneObject>::Adopt(new SceneObject(std::move(name)));
}

void SceneObject::SetLayer(int layer) {
  if (layer < 0 || layer >= Layers::kCount) throw Error(Format("{0}: there is no layer {1}", Path(), layer));
  if (std::exchange(m_Layer, layer) != layer) OnLayerChanged.Raise();
}

void SceneObject::SetActive(bool active) {
  // Under an inactive parent the switch changes but the effective state does not, so Refresh finds
  // nothing to reconcile.
  if (std::exchange(m_ActiveSelf, active) != active) Refresh();
}

// The tree.

Ptr<SceneObject> SceneObject::Root() { return m_Parent ? m_Parent->Root() : this; }

void SceneObject::SetParent(Ptr<SceneObject> parent, Keep keep) {
  SceneObject* target = parent ? parent.Get() : nullptr;
  // Also covers a root given no parent: it stays where it is, and a dormant root stays dormant.
  if (target == m_Parent) return;
  // A child in a dormant tree has no scene to become a root of, so it goes to the active one.
  if (!target) return Relocate(nullptr, m_Scene ? m_Scene : Scene::Active().Get(), keep);
  // IsWithin is true for the object itself, so this refuses self-parenting as well as a descendant
  // as parent.
  if (target->IsWithin(this)) throw Error(Format("{0} cannot become a child of {1}", Path(), target->Path()));
  Relocate(target, target->m_Scene, keep);
}

void SceneObject::MoveToScene(Ptr<Scene> scene) {
  if (!scene) ThrowAbsent("scene");
  // A child that becomes a root keeps its world pose, as it loses the parent its local pose was
  // relative to. A root that is already in this scene is left alone, order included.
  if (m_Parent || m_Scene != scene.Get()) Relocate(nullptr, scene.Get(), m_Parent ? Keep::WorldPose : Keep::LocalPose);
}

bool SceneObject::IsWithin(Ptr<const SceneObject> ancestor) const {
  return this == ancestor.Get() || (m_Parent && m_Parent->IsWithin(ancestor));
}

// Takes one step and recurses for the rest: "Panel/Title" finds "Panel", then searches it for
// "Title". If several children share a name, the next is tried when the rest of the path is not
// found under the first. A step above the root yields null.
Ptr<SceneObject> SceneObject::FindChild(std::string_view path) const {
  const std::string_view name = path.substr(0, path.find('/'));
  auto descend = [&](Ptr<SceneObject> step) {
    return !step || name.size() == path.size() ? step : step->FindChild(path.substr(name.size() + 1));
  };
  if (name == "..") return descend(m_Parent);
  if (name == ".") return descend(m_Owner);
  for (const Ref<SceneObject>& child : m_Children.Items()) {
    if (child->m_Name != name) continue;
    if (Ptr<SceneObject> found = descend(child)) return found;
  }
  return nullptr;
}

int SceneObject::SiblingIndex() const { return Siblings() ? static_cast<int>(Siblings()->IndexOf(*this)) : 0; }

void SceneObject::SetSiblingIndex(int index) {
  SiblingList* siblings = Siblings();
  if (!siblings) return;
  // A negative index becomes a huge unsigned number, so with 4 siblings both -1 and 9 give place
  // 3. The size is at least 1, since the object itself is in the list.
  const size_t place = std::min(static_cast<size_t>(index), siblings->Size() - 1);
  if (place == siblings->IndexOf(*this)) return;
  siblings->Move(*this, place);
  if (m_Parent) m_Parent->NotifyChildrenChanged();
}

std::string SceneObject::Path() const { return m_Parent ? m_Parent->Path() + '/' + m_Name : m_Name; }

// The parent is asked first, because a child carries its scene as well but is not among that
// scene's roots. Null means a dormant root, which is what AddRoots tests for.
SiblingList* SceneObject::Siblings() const {
  if (m_Parent) return &m_Parent->m_Children;
  return m_Scene ? &m_Scene->m_Roots : nullptr;
}

void SceneObject::Unlink() {
  // The list is found through the parent and scene pointers, so removal has to come before they
  // are cleared. Descendants keep their old scene until Inherit reaches them.
  if (SiblingList* siblings = Siblings()) siblings->Remove(*this);
  m_Parent = nullptr;
  m_Scene = nullptr;
}

void SceneObject::Relocate(SceneObject* parent, Scene* scene, Keep keep) {
  // An object being destroyed cannot be moved, so a hook cannot carry it out of a teardown.
  if (m_Dying) return;
  // Unlinking may drop the last reference to this object, and hooks may destroy either parent
  // before it is notified.
  const Ref<SceneObject> held = this, oldParent = m_Parent, newParent = parent;
  Transform& transform = *GetTransform();
  // The world pose is read before unlinking, because it depends on the old parent, and is written
  // back under the new one.
  const bool keepWorld = keep == Keep::WorldPose;
  const Vec3 position = keepWorld ? transform.Position() : Vec3();
  const Vec3 angles = keepWorld ? transform.Angles() : Vec3();
  const Vec3 scale = keepWorld ? transform.Scale() : Vec3();

  Unlink();
  m_Parent = parent;
  m_Scene = scene;
  Siblings()->Append(this);
  transform.Invalidate();
  transform.OnPlaced();
  if (keepWorld) {
    transform.SetPosition(position);
    transform.SetAngles(angles);
    transform.SetLocalScale(parent ? ScaleUnder(parent->GetTransform()->Scale(), scale, transform.LocalScale())
                                   : scale);
  }

  ComponentList moved;  // those that wake in the new place have nothing to be told
  // Collected while the objects still have their old active state. Refresh may then wake others,
  // which stay out of this list.
  CollectAwake(moved, /*descend=*/true);
  Refresh();
  for (const Ref<Component>& component : moved) {
    // Asked again for each, because Refresh or an earlier hook may have switched the object off or
    // destroyed the component.
    if (component->OnActiveObject()) Guarded([&] { component->OnParentChanged(); });
  }
  if (oldParent) oldParent->NotifyChildrenChanged();
  if (newParent) newParent->NotifyChildrenChanged();
}

// Components.

Ptr<Component> SceneObject::AddComponent(const TypeInfo& type, const std::function<void(Component&)>& prepare) {
  // Requirements go in first, so they are there when the new component wakes. Reconcile comes
  // after `prepare`, so the component's first hooks see the prepared fields.
  AddRequirementsOf(type);
  Ref<Component> component = AttachComponent(type);
  if (prepare) prepare(*component);
  component->Reconcile();
  return component;
}

Ptr<Component> SceneObject::AttachComponent(const TypeInfo& type) {
  if (IsDestroyed()) ThrowAbsent("scene object");
  if (type.IsA(TypeOf<Transform>())) {
    // Asking for a class that the present transform already satisfies changes nothing; otherwise
    // the transform is swapped, so an object never has two.
    if (!type.IsInstance(GetTransform().Get())) ReplaceTransform(Cast<Transform>(type.Create()));
    return GetTransform();
  }
  // Checks the base classes too: if a base is marked as one per object, two different subclasses
  // of it exclude each other.
  for (const TypeInfo* kind = &type; kind; kind = kind->Base()) {
    if (kind->OwnAnnotations().Find<OnePerObject>() && FindComponent(*kind)) {
      throw Error(Format("{0} already has a {1}", Path(), *kind));
    }
  }
  Ref<Component> component = Cast<Component>(type.Create());
  component->m_Owner = this;
  return m_Components.emplace_back(std::move(component));
}

void SceneObject::AddRequiredComponents() {
  // Walks a copy, because adding requirements appends to the component list.
  for (const Ref<Component>& component : ComponentList(m_Components)) AddRequirementsOf(component->GetTypeInfo());
}

bool SceneObject::HasRequirements(const TypeInfo& type) {
  for (const TypeInfo* kind = &type; kind; kind = kind->Base()) {
    if (kind->OwnAnnotations().Find<RequiredComponents>()) return true;
  }
  return false;
}

// Base classes come first. AddComponent brings in the requirements of what it adds, so if A
// requires B and B requires C, the order is C, B, A. A present component of a subclass satisfies a
// requirement.
void SceneObject::AddRequirementsOf(const TypeInfo& type) {
  if (type.Base()) AddRequirementsOf(*type.Base());
  const auto* required = type.OwnAnnotations().Find<RequiredComponents>();
  if (!required) return;
  for (TypeGetter each : required->types) {
    if (!FindComponent(each())) AddComponent(each());
  }
}

void SceneObject::ReplaceTransform(Ref<Transform> transform) {
  // Holds the old transform after its slot is overwritten, until it has been finished and buried.
  Ref<Transform> old = GetTransform();
  old->Invalidate();
  transform->m_LocalPosition = old->m_LocalPosition;
  transform->m_LocalAngles = old->m_LocalAngles;
  transform->m_LocalScale = old->m_LocalScale;
  transform->m_WorldVersion = old->m_WorldVersion;
  transform->m_Owner = this;
  // The new transform is in place before the old one is finished, so hooks that ask for the
  // transform get the new one. Children are told at the end, as their parent transform is now a
  // different object.
  m_Components.front() = transform;
  old->Finish();
  old->Bury();
  transform->OnPlaced();
  for (const Ref<SceneObject>& child : m_Children.Items()) child->GetTransform()->OnPlaced();
}

// Activation. The states of a whole subtree change first and the hooks run afterwards, over a list, so that every hook
// sees a consistent tree and may change it.

void SceneObject::Inherit(ComponentList& affected) {
  if (m_Parent) m_Scene = m_Parent->m_Scene;
  // A root is active only in a scene, and a dying object never is, which is how Demolish switches
  // off a whole subtree.
  const bool active = m_ActiveSelf && !m_Dying && (m_Parent ? m_Parent->m_Active : m_Scene != nullptr);
  const bool changed = std::exchange(m_Active, active) != active;
  // Added before the children are visited, which gives the order of parents before children.
  if (changed) affected.insert(affected.end(), m_Components.begin(), m_Components.end());
  for (const Ref<SceneObject>& child : m_Children.Items()) {
    // A child is skipped if neither the active state nor the scene changed for it, since nothing
    // below it can differ then.
    if (changed || child->m_Scene != m_Scene) child->Inherit(affected);
  }
}

void SceneObject::Refresh() {
  // States are settled for the whole subtree before the first hook runs. The list holds
  // references, so a component that a hook destroys stays valid for the loop.
  ScratchList affected;
  Inherit(*affected);
  for (const Ref<Component>& component : *affected) component->Reconcile();
}

void SceneObject::CollectAwake(ComponentList& components, bool descend) const {
  if (!m_Active) return;
  std::ranges::copy_if(m_Components, std::back_inserter(components), [](const auto& each) { return each->m_Awake; });
  if (!descend) return;
  for (const Ref<SceneObject>& child : m_Children.Items()) child->CollectAwake(components, descend);
}

void SceneObject::Broadcast(const std::function<void(Component&)>& hook, bool descend) {
  // The components are gathered before the first call, so hooks may add, move or destroy. The
  // later test leaves out those whose object is no longer active.
  ComponentList components;
  CollectAwake(components, descend);
  for (const Ref<Component>& component : components) {
    if (component->OnActiveObject()) Guarded([&] { hook(*component); });
  }
}

void SceneObject::NotifyChildrenChanged() {
  Broadcast([](Component& each) { each.OnChildrenChanged(); }, /*descend=*/false);
}

// Destruction. Every component is disabled, then every one is destroyed, and only then do they test false: to the end,
// each can still reach the others.

void SceneObject::Demolish() {
  // Set before Refresh, because Inherit reads it: the object and all below it become inactive, and
  // their components are disabled.
  m_Dying = true;
  Refresh();
  while (FinishTree()) {  // a hook may have moved awake components into the tree
  }
  if (IsDestroyed()) return;  // a hook destroyed an ancestor
  // Kept here because Unlink clears the pointer, and the parent is notified after the subtree is
  // gone from its list.
  const Ref<SceneObject> parent = m_Parent;
  Unlink();
  BuryTree();
  if (parent) parent->NotifyChildrenChanged();
}

bool SceneObject::FinishTree() {
  // Marks every object in the subtree, so that DestroyNow and moves asked for by hooks leave them
  // alone. Components already finished are skipped, so further rounds do not finish them twice.
  m_Dying = true;
  bool ranHooks = false;
  // By index: hooks may change both lists, and whatever that makes us skip, the next round finds.
  for (size_t i = 0; i < m_Components.size(); ++i) {
    const Ref<Component> component = m_Components[i];
    if (component->m_Finished) continue;
    // Only awake components count as having run hooks, so Demolish's loop ends after a round that
    // met none.
    ranHooks |= component->m_Awake;
    component->Finish();
  }
  for (size_t i = 0; i < m_Children.Size(); ++i) ranHooks |= Ref<SceneObject>(m_Children.Items()[i])->FinishTree();
  return ranHooks;
}

// Burying puts a reference in the list of buried items, so clearing these lists frees nothing yet.
// The links are cut so that no buried object leads to another.
void SceneObject::BuryTree() {
  for (const Ref<Component>& component : m_Components) component->Bury();
  for (const Ref<SceneObject>& child : m_Children.Items()) child->BuryTree();
  m_Components.clear();
  m_Children = {};
  m_Parent = nullptr;
  m_Scene = nullptr;
  Bury();
}

void Layers::SetName(int layer, std::string name) { At(LayerNames(), layer) = std::move(name); }

const std::string& Layers::Name(int layer) { return At(LayerNames(), layer); }

int Layers::Find(std::string_view name) {
  const auto found = std::ranges::find(LayerNames(), name);
  // Without the test for an empty name, the search would return 2, the first unnamed layer. If two
  // layers share a name, the lower number is returned.
  return name.empty() || found == LayerNames().end() ? -1 : static_cast<int>(found - LayerNames().begin());
}

}  // namespace engine
