/*
 * Keeps the list of loaded scenes, searches objects across them and takes whole scenes in and out.
 * The list holds references that keep its scenes alive, while the persistent scene stands outside
 * it, so searches and teardown handle that one separately. Trees come in through AddRoots, which
 * places every root before it lets components react. Unload goes the other way: the scene leaves
 * the list first, then its roots are demolished, and then it tests false.
 */
#include "engine/scene/scene.h"

#include "engine/frame/frame.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/scratch_list.h"

namespace engine {
namespace {

// Raised before use, so the first scene gets 1. The persistent scene draws from the same counter
// when it is first asked for.
int32_t s_LastSceneHandle = 0;
// Never destroyed: objects end through their hooks, in Application::Shutdown, or not at all.
auto& s_LoadedScenes = *new std::vector<Ref<Scene>>;
// Weak, so it does not keep a scene alive; once it tests false, Active falls back to the list.
Weak<Scene> s_ChosenScene;

// A switched-off object is passed over, but its children are still searched, because each is
// judged by its own switch. CollectTagged differs in that it stops at an inactive object.
Ptr<SceneObject> FirstTaggedActiveSelfAtOrBelow(Ptr<SceneObject> object, std::string_view tag) {
  if (object->ActiveSelf() && object->Tag() == tag) return object;
  for (const Ref<SceneObject>& child : object->ChildrenView()) {
    if (const Ptr<SceneObject> found = FirstTaggedActiveSelfAtOrBelow(child, tag)) return found;
  }
  return nullptr;
}

// An inactive object ends this branch, since nothing below it can be active either. Parents are
// listed before their children, and siblings in order.
void CollectTagged(Ptr<SceneObject> object, std::string_view tag, std::vector<Ptr<SceneObject>>& found) {
  if (!object->IsActive()) return;
  if (object->Tag() == tag) found.push_back(object);
  for (const Ref<SceneObject>& child : object->ChildrenView()) CollectTagged(child, tag, found);
}

}  // namespace

Scene::Scene(std::string path) : m_Handle(++s_LastSceneHandle), m_Path(std::move(path)) {}

Ptr<Scene> Scene::Create(std::string path) {
  return s_LoadedScenes.emplace_back(Ref<Scene>::Adopt(new Scene(std::move(path))));
}

std::vector<Ptr<Scene>> Scene::Loaded() { return {s_LoadedScenes.begin(), s_LoadedScenes.end()}; }

// With several scenes of the same path, the one loaded first is returned.
Ptr<Scene> Scene::FindByPath(std::string_view path) {
  auto found = std::ranges::find(s_LoadedScenes, path, &Scene::m_Path);
  return found == s_LoadedScenes.end() ? Ptr<Scene>() : Ptr<Scene>(*found);
}

Ptr<Scene> Scene::FindByHandle(int32_t handle) {
  // The persistent scene is not in the list, so its handle is compared on its own.
  if (handle == Persistent()->m_Handle) return Persistent();
  auto found = std::ranges::find(s_LoadedScenes, handle, &Scene::m_Handle);
  return found == s_LoadedScenes.end() ? Ptr<Scene>() : Ptr<Scene>(*found);
}

Ptr<Scene> Scene::Active() {
  if (s_ChosenScene) return s_ChosenScene;
  return s_LoadedScenes.empty() ? Persistent() : Ptr<Scene>(s_LoadedScenes.front());
}

void Scene::SetActive(Ptr<Scene> scene) { s_ChosenScene = scene; }

Ptr<Scene> Scene::Persistent() {
  static Scene* const scene = new Scene("Persistent");
  return scene;
}

// Unload takes a scene off the list before any hook runs, so the loop advances, and a scene that a
// hook creates meanwhile is unloaded too. The persistent scene is emptied but stays usable.
void Scene::UnloadAll() {
  while (!s_LoadedScenes.empty()) s_LoadedScenes.back()->Unload();
  Persistent()->DestroyRoots();
}

std::vector<Ptr<SceneObject>> Scene::AllRoots() {
  std::vector<Ptr<SceneObject>> roots;
  for (const Ref<Scene>& scene : s_LoadedScenes) std::ranges::copy(scene->m_Roots.Items(), std::back_inserter(roots));
  std::ranges::copy(Persistent()->m_Roots.Items(), std::back_inserter(roots));
  return roots;
}

std::vector<Ptr<SceneObject>> Scene::FindAllWithTag(std::string_view tag) {
  std::vector<Ptr<SceneObject>> found;
  for (Ptr<SceneObject> root : AllRoots()) CollectTagged(root, tag, found);
  return found;
}

Ptr<SceneObject> Scene::FindWithTag(std::string_view tag) {
  const auto found = FindAllWithTag(tag);
  return found.empty() ? nullptr : found.front();
}

Ptr<SceneObject> Scene::FirstTaggedActiveSelf(std::string_view tag) const {
  for (Ptr<SceneObject> root : Roots()) {
    if (const Ptr<SceneObject> found = FirstTaggedActiveSelfAtOrBelow(root, tag)) return found;
  }
  return nullptr;
}

// The roots' own state is tested here because a search in children visits its starting object
// whatever that object's state is.
std::vector<Ptr<SceneItem>> Scene::SearchRoots(Inactive inactive) {
  std::vector<Ptr<SceneItem>> roots;
  for (Ptr<SceneObject> root : AllRoots()) {
    if (root->IsActive() || inactive == Inactive::Include) roots.push_back(root);
  }
  return roots;
}

// "Levels/Intro.scene" gives "Intro". Without a slash, rfind yields npos, and adding 1 wraps to 0,
// so the whole path is taken. The name ends at the first dot.
std::string Scene::Name() const {
  const std::string file = m_Path.substr(m_Path.rfind('/') + 1);
  return file.substr(0, file.find('.'));
}

void Scene::AddRoots(std::span<const Ref<SceneObject>> roots) {
  for (const Ref<SceneObject>& root : roots) {
    if (!root || root->Siblings()) throw Error(Format("{0} is not a dormant root", root->Path()));
  }
  // A scene of thousands of objects makes a long list: a kept one does not grow again at each load.
  ScratchList affected;
  // Inherit only sets states and lists components. Reconciling waits for the second loop, so that
  // hooks of the first root already find the last one in the scene.
  for (const Ref<SceneObject>& root : roots) {
    root->m_Scene = this;
    m_Roots.Append(root);
    root->Inherit(*affected);
  }
  for (const Ref<Component>& component : *affected) SceneObject::Reconcile(*component);
}

void Scene::Unload() {
  // The list may hold the last reference, and erasing it would otherwise end the scene in the
  // middle of this method.
  const Ref<Scene> held = this;
  // Off the list first, so that what the dying objects create goes elsewhere.
  if (std::erase_if(s_LoadedScenes, [this](const Ref<Scene>& each) { return Same(each, this); }) == 0) return;
  // Done before the roots go, so that Active no longer names this scene when their hooks create
  // objects.
  if (Same(s_ChosenScene, this)) s_ChosenScene.Reset();
  m_Unloading = true;
  DestroyRoots();
  MarkDestroyed();
  Frame::Post([held] {});  // a Ptr to it stays safe for the rest of the frame
}

// The front is read anew each round because hooks may add or remove roots. The temporary Ref keeps
// the root alive while Demolish unlinks it.
void Scene::DestroyRoots() {
  // Demolish, not DestroyNow: a root whose own hook is unloading the scene must go as well.
  while (m_Roots.Size() > 0) Ref<SceneObject>(m_Roots.Items().front())->Demolish();
}

}  // namespace engine
