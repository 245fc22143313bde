/*
 * Highlights buildings by moving the objects of their renderers onto a layer of their own, which a
 * second camera draws over the main picture, above a coloured cover. A HighlightCollection
 * remembers each moved object's former layer and the template loads being listened to, so that
 * everything can be put back. Objects that a load makes later are collected through its callback
 * for as long as the highlight lasts. The base family applies and reverts as suppressors come and
 * go, while the variant with the player follows its own enabling and disabling.
 */
#include "project/isometric/highlight.h"

#include "binding/base/data_provider.h"
#include "binding/renderer/template_load.h"
#include "display/render/components/camera.h"
#include "display/render/components/sprite_renderer.h"
#include "display/render/sprite.h"
#include "display/render/texture.h"
#include "display/ui/canvas.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "orvanta/data_structure/scalar.h"
#include "project/fight/sprite/sprite_base.h"
#include "project/isometric/display/building_display.h"
#include "project/scene/scene_manager.h"
#include "tarnwick/data_structure/entity.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {

using binding::DRTemplateLoad;

namespace {

constexpr std::string_view kHighlightLayer = "TransparentFX";
constexpr std::string_view kCameraName = "BuildHighlightRender";
constexpr float kClear = 9.9999994e-11f;
/// Half the depth that the cameras' views are given, where the overlay stands.
constexpr float kOverlayDepth = 500;

// Gives 0 when the provider is gone or does not hold an Int64.
Uid UidOf(const Weak<binding::DataProvider>& provider) {
  const Ptr<binding::DataProvider> source = provider;
  if (!source) return 0;
  const Ptr<Int64> value = As<Int64>(source->Value());
  return value ? static_cast<Uid>(value->Value()) : 0;
}

Ptr<SpriteBase> PlayerSprite() {
  const Ptr<SceneManager> manager = SceneManager::Instance();
  return manager ? As<SpriteBase>(manager->GetPlayer()) : nullptr;
}

Ptr<Scene> PlayerScene() {
  const Ptr<SpriteBase> player = PlayerSprite();
  return player ? player->GetScene() : nullptr;
}

/// The objects of the building of that uid: those its display shows, else those under a tag of the current scene.
Ptr<SceneObject> BuildingObject(Uid uid) {
  const Ptr<Scene> scene = PlayerScene();
  if (const Ptr<BuildDisplayForIsometric> display =
          scene ? BuildDisplayForIsometric::InScene(scene->Handle()) : nullptr) {
    // An entry whose object has been destroyed does not count, and the search goes on with the
    // tags.
    if (const Weak<SceneObject>* found = display->EntityMap().Find(uid); found && *found) return *found;
  }
  for (const Weak<BuildTag>& each : BuildTag::Instances()) {
    const Ptr<BuildTag> tag = each;
    if (!tag || !tag->dataProvider) continue;
    const Ptr<Scene> own = tag->GetScene();
    // The display above is taken from the player's scene, but tags count only if they stand in the
    // current scene.
    if (!own || own->Handle() != SceneManager::CurrentScene()) continue;
    if (tag->EntityUid() == uid) return tag->Owner();
  }
  return nullptr;
}

/// The template loads and the sprites under the objects of the building of that uid; none when it has no objects.
struct BuildingParts {
  std::vector<Weak<DRTemplateLoad>> loads;
  std::vector<Weak<SpriteBase>> sprites;
};

// The parts are held weakly, since what stands under a building can be destroyed while the list is
// in use.
BuildingParts PartsOf(Uid uid) {
  BuildingParts parts;
  if (const Ptr<SceneObject> object = BuildingObject(uid)) {
    const auto loads = object->FindAllInChildren<DRTemplateLoad>();
    const auto sprites = object->FindAllInChildren<SpriteBase>();
    parts.loads.assign(loads.begin(), loads.end());
    parts.sprites.assign(sprites.begin(), sprites.end());
  }
  return parts;
}

// Takes the callback back from the loads that still exist and forgets them all. The callback must
// name the same target and method as the one the loads were given.
void ReleaseLoads(HighlightCollection& collection, const DRTemplateLoad::InstanceCallback& callback) {
  for (const Weak<DRTemplateLoad>& each : collection.Loads()) {
    if (const Ptr<DRTemplateLoad> load = each) load->Handle(callback, false);
  }
  collection.ClearLoads();
}

/// A template load's report of an object it made: while the highlight lasts, the sprites under the object are
/// collected; after it, the load is told to report no more.
void CollectLoaded(HighlightCollection& collection, Ptr<DRTemplateLoad> templateLoad, Ptr<SceneObject> obj,
                   const DRTemplateLoad::InstanceCallback& callback, bool canvases) {
  // A report can still arrive after the layers were restored; collecting its sprites then would
  // leave them on the highlight layer.
  if (!collection.Collecting()) {
    templateLoad->Handle(callback, false);
    return;
  }
  if (!obj) return;
  // Inactive sprites are taken along, so that they are already on the right layer if they are
  // switched on during the highlight.
  for (const Ptr<SpriteBase>& sprite : obj->FindAllInChildren<SpriteBase>(Inactive::Include)) {
    collection.Collect(*sprite, canvases);
  }
}

}  // namespace

// The collection.

int HighlightCollection::Layer() {
  const int layer = Layers::Find(kHighlightLayer);
  // If the project has no layer of that name, layer 1 is used.
  return layer < 0 ? 1 : layer;
}

// Needs a collection that has been started. An object already on the highlight layer is not
// recorded, so Restore does not touch it.
void HighlightCollection::Move(SceneObject& object) {
  const int layer = Layer();
  if (object.Layer() == layer) return;
  // Only the first layer seen is recorded. If something changes the object's layer during the
  // highlight and it is moved again, Restore still gives it the original one.
  if (!m_Layers->Contains(Weak<SceneObject>(&object))) m_Layers->Add(Weak<SceneObject>(&object), object.Layer());
  object.SetLayer(layer);
}

// Moves the objects that carry the sprite's renderers, not the whole tree below the sprite.
// Canvases under it follow only on request.
void HighlightCollection::Collect(const SpriteBase& sprite, bool canvases) {
  Start();
  for (const Ptr<Renderer> renderer : sprite.Renderers()) {
    if (renderer) Move(*renderer->Owner());
  }
  if (!canvases) return;
  for (const Ptr<Canvas>& canvas : sprite.Owner()->FindAllInChildren<Canvas>()) Move(*canvas->Owner());
}

// Gives the surviving objects their former layers back and drops the record, so a second call does
// nothing.
void HighlightCollection::Restore() {
  if (!m_Layers) return;
  for (const auto& [object, layer] : *m_Layers) {
    if (const Ptr<SceneObject> alive = object) alive->SetLayer(layer);
  }
  m_Layers.reset();
}

bool HighlightCollection::Holds(Ptr<DRTemplateLoad> load) const {
  return std::ranges::any_of(m_TemplateLoadList, [&](const auto& each) { return Same(each, load); });
}

void HighlightCollection::AddLoad(Ptr<DRTemplateLoad> load) { m_TemplateLoadList.emplace_back(load); }

void HighlightCollection::ClearLoads() { m_TemplateLoadList.clear(); }

// The camera.

Ptr<Camera> HighlightCamera::SetUp(Weak<Camera>& slot, Rgba overlay, bool followMainCamera) {
  // The camera and its cover are made once and kept in the slot. The steps after that block run at
  // each call, so a camera that was switched off takes on the current colour and the main camera's
  // settings.
  const Ptr<Camera> main = Camera::Main();
  const int layer = HighlightCollection::Layer();
  Ptr<Camera> camera = slot;
  if (!camera) {
    const Ptr<SceneObject> root = SceneObject::Create(std::string(kCameraName));
    root->SetLayer(layer);
    camera = root->AddComponent<Camera>();
    // The cover must remain the first child, because its renderer is looked up through Child(0)
    // below.
    const Ptr<SceneObject> cover = SceneObject::Create(std::string(kCameraName), root);
    cover->SetLayer(layer);
    cover->GetTransform()->SetLocalPosition({0, 0, kOverlayDepth});
    cover->GetTransform()->SetLocalScale({10000, 10000, 10000});
    cover->AddComponent<SpriteRenderer>([](SpriteRenderer& renderer) {
      renderer.sprite = Make<Sprite>(Texture::White(), Sprite::Shape{.rect = Rect{0, 0, 1, 1}, .pivot = {0.5f, 0.5f}});
      // Under whatever the highlight shows.
      renderer.sortingOrder = std::numeric_limits<int16_t>::min();
    });
    // As a child of the main camera it moves along with it. Otherwise it goes to the persistent
    // scene, where it outlives scene changes and its position must be set from outside.
    if (followMainCamera && main) {
      root->SetParent(main->Owner(), Keep::LocalPose);
      root->GetTransform()->SetLocalPosition({});
      root->GetTransform()->SetLocalScale({1, 1, 1});
    } else {
      root->MoveToScene(Scene::Persistent());
    }
    slot = camera;
  }
  if (const Ptr<SpriteRenderer> cover = camera->Owner()->Child(0)->FindComponent<SpriteRenderer>()) {
    // The four channels are squared and added, so only a colour that is practically zero
    // throughout counts as clear. An alpha of 0.01 alone gives 0.0001, which is far above the
    // limit, and the cover stays on.
    const bool clear =
        overlay.r * overlay.r + overlay.g * overlay.g + overlay.b * overlay.b + overlay.a * overlay.a < kClear;
    cover->SetEnabled(!clear);
    cover->color = overlay;
  }
  camera->Owner()->SetActive(true);
  // The main camera's picture must remain underneath, so this camera does not clear it.
  camera->clears = false;
  // The mask has one bit for each layer; with layer 1 it is 2, and nothing on other layers is
  // drawn.
  camera->cullingMask = 1 << layer;
  if (main) {
    camera->orthographicSize = main->orthographicSize;
    camera->narrowestAspect = main->narrowestAspect;
    camera->targetTexture = main->targetTexture;
    // One above the main camera, so that the highlight is drawn after it, into the same target.
    camera->depth = main->depth + 1;
  }
  return camera;
}

// The base family.

void BuildHighlightRenderBase::OnCreated() {
  m_Suppression = BuildHighlightRenderSuppressor::OnStateChanged.Subscribe(Action(this, &Self::OnSuppressStateChanged));
}

// The camera is usually a child of the main one and moves with it, but the size of the view is not
// inherited and must be copied each frame.
void BuildHighlightRenderBase::OnLateUpdate() {
  const Ptr<Camera> camera = s_Camera, main = Camera::Main();
  if (m_Applied && camera && main) camera->orthographicSize = main->orthographicSize;
}

// When suppression ends, only a component that is running applies its highlight again.
void BuildHighlightRenderBase::OnSuppressStateChanged() {
  if (BuildHighlightRenderSuppressor::Suppress()) {
    Revert();
  } else if (IsRunning()) {
    Apply();
  }
}

// Returns false if the highlight is already applied or is suppressed. The derived classes go on
// with their own part only on true, so their registrations are made once for each highlight.
bool BuildHighlightRenderBase::Apply() {
  if (m_Applied || BuildHighlightRenderSuppressor::Suppress()) return false;
  m_Applied = true;
  HighlightCamera::SetUp(s_Camera, configColor, true);
  if (const Ptr<SpriteBase> player = PlayerSprite()) {
    // The player may have been hidden already, so its state is remembered for Revert instead of
    // being assumed.
    m_PlayerEnterRendererState = player->RenderState();
    player->SetRenderState(false);
  }
  return true;
}

// The counterpart of Apply: it returns true only if there was something to undo, and the derived
// classes clean up only then.
bool BuildHighlightRenderBase::Revert() {
  if (!m_Applied) return false;
  m_Applied = false;
  // Restored before the loads are released, so that a report arriving in between finds the
  // collecting ended.
  m_Collection.Restore();
  ReleaseLoads(m_Collection, DRTemplateLoad::InstanceCallback(this, &Self::Handle));
  // The camera is only switched off; the next SetUp finds it in the slot and uses it again.
  if (const Ptr<Camera> camera = s_Camera) camera->Owner()->SetActive(false);
  if (const Ptr<SpriteBase> player = PlayerSprite()) player->SetRenderState(m_PlayerEnterRendererState);
  return true;
}

void BuildHighlightRenderBase::Handle(Ptr<DRTemplateLoad> templateLoad, Ptr<SceneObject> obj) {
  CollectLoaded(m_Collection, templateLoad, obj, DRTemplateLoad::InstanceCallback(this, &Self::Handle), true);
}

// The load is also put on the collection's list, because ReleaseLoads can take the callback back
// only from loads listed there.
void BuildHighlightRenderBase::Listen(Ptr<DRTemplateLoad> templateLoad) {
  m_Collection.AddLoad(templateLoad);
  templateLoad->Handle(DRTemplateLoad::InstanceCallback(this, &Self::Handle), true);
}

// One building.

void BuildHighlightRender::Watch() {
  // The provider may hold a different value object by now, so the subscription to the old one is
  // dropped even if no new one follows.
  m_ValueChanged = {};
  const Ptr<binding::DataProvider> provider = dataProvider;
  if (!provider) return;
  if (const Ptr<Object> value = provider->Value()) {
    m_ValueChanged = value->OnValueChanged.Subscribe(
        this, [this](Ptr<Object>, const Reference&, const Reference& now) { OnSpriteChanged(now.int64Value()); });
  }
}

// Watches two kinds of change: the provider being initialized anew, and its present value taking
// on another uid. The first building is then collected directly, without waiting for either.
bool BuildHighlightRender::Apply() {
  if (!BuildHighlightRenderBase::Apply()) return false;
  if (const Ptr<binding::DataProvider> provider = dataProvider) provider->RegisterDoInitialize(this);
  Watch();
  OnSpriteChanged(UidOf(dataProvider));
  return true;
}

bool BuildHighlightRender::Revert() {
  if (!BuildHighlightRenderBase::Revert()) return false;
  if (const Ptr<binding::DataProvider> provider = dataProvider) provider->UnRegisterDoInitialize(this);
  m_ValueChanged = {};
  return true;
}

void BuildHighlightRender::ReDoInitializeFrom(Ptr<binding::DataProvider>) {
  if (!IsRunning()) return;
  // After a new initialization the value may be another object, so it is subscribed to again
  // before its uid is read.
  Watch();
  OnSpriteChanged(UidOf(dataProvider));
}

// Takes back everything from the previous building before collecting the new one. A uid without
// objects leaves the cover on with no building above it.
void BuildHighlightRender::OnSpriteChanged(Uid uid) {
  m_Collection.Restore();
  ReleaseLoads(m_Collection, DRTemplateLoad::InstanceCallback(this, &Self::Handle));
  const BuildingParts parts = PartsOf(uid);
  // Started here explicitly, because a building may have no sprites yet; those its loads make
  // later are accepted only while the collection is running.
  m_Collection.Start();
  for (const Ptr<DRTemplateLoad> load : parts.loads) Listen(load);
  for (const Ptr<SpriteBase> sprite : parts.sprites) m_Collection.Collect(*sprite, true);
}

// Every building of a tid.

bool BuildHighlightRenderForClass::Apply() {
  if (!BuildHighlightRenderBase::Apply()) return false;
  // Buildings can be added to the display during the highlight, so OnDirty runs at each change,
  // and once directly below for those already there.
  m_Dirty = BuildDisplayForIsometric::OnDirtyEvent.Subscribe(Action(this, &Self::OnDirty));
  OnDirty();
  // With onlyShow the display is limited to the entities of this tid and the decorations are
  // hidden; Revert lifts both again.
  if (onlyShow) {
    if (const Ptr<BuildDisplayForIsometric> display = BuildDisplayForIsometric::InScene(SceneManager::CurrentScene())) {
      std::vector<Uid> uids;
      if (const Ptr<TarnwickManager> logic = TarnwickManager::Instance()) {
        for (const Ref<tarnwick::Entity>& entity : logic->EntitiesOfKind(entityTid)) uids.push_back(entity->Uid());
      }
      display->AddOnlyShowEntities(uids);
    }
    const Ptr<DecorationDisplayForIsometric> decorations =
        DecorationDisplayForIsometric::InScene(SceneManager::CurrentScene());
    if (decorations) decorations->SetVisibleAll(false);
  }
  return true;
}

bool BuildHighlightRenderForClass::Revert() {
  if (!BuildHighlightRenderBase::Revert()) return false;
  m_Dirty = {};
  if (onlyShow) {
    if (const Ptr<BuildDisplayForIsometric> display = BuildDisplayForIsometric::InScene(SceneManager::CurrentScene())) {
      display->ClearOnlyShowEntities();
    }
    const Ptr<DecorationDisplayForIsometric> decorations =
        DecorationDisplayForIsometric::InScene(SceneManager::CurrentScene());
    if (decorations) decorations->SetVisibleAll(true);
  }
  return true;
}

// Only adds to the collection and restores nothing, so buildings already highlighted stay as they
// are when it runs again.
void BuildHighlightRenderForClass::OnDirty() {
  const Ptr<Scene> scene = PlayerScene();
  const Ptr<BuildDisplayForIsometric> display = scene ? BuildDisplayForIsometric::InScene(scene->Handle()) : nullptr;
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  if (!display || !logic) return;
  m_Collection.Start();
  for (const auto& [uid, each] : display->EntityMap()) {
    const Ptr<SceneObject> object = each;
    const Ref<tarnwick::Entity> entity = object ? logic->GetEntity(uid) : nullptr;
    // Entries whose object or entity is gone are skipped along with buildings of another tid.
    if (!entity || entity->Tid() != entityTid) continue;
    for (const Ptr<DRTemplateLoad>& load : object->FindAllInChildren<DRTemplateLoad>()) {
      // The method runs repeatedly, and without this check the same load would be listed and
      // listened to again each time.
      if (!m_Collection.Holds(load)) Listen(load);
    }
    for (const Ptr<SpriteBase>& sprite : object->FindAllInChildren<SpriteBase>()) m_Collection.Collect(*sprite, true);
  }
}

// A building and the player.

void BuildHighlightRenderPlayer::OnEnabled() {
  // This camera is not attached to the main one, so OnLateUpdate has to move it.
  HighlightCamera::SetUp(s_Camera, cameraBackgroundColor, false);
  if (const Ptr<binding::DataProvider> provider = dataProvider) {
    provider->RegisterDoInitialize(this);
    if (const Ptr<Object> value = provider->Value()) {
      m_ValueChanged = value->OnValueChanged.Subscribe(
          this, [this](Ptr<Object>, const Reference&, const Reference& now) { OnSpriteChanged(now.int64Value()); });
    }
  }
  // Called even without a provider: the uid is then 0, and the player is still collected.
  OnSpriteChanged(UidOf(dataProvider));
}

void BuildHighlightRenderPlayer::OnLateUpdate() {
  const Ptr<Camera> camera = s_Camera, main = Camera::Main();
  // If either camera is missing, the view stays as it was for this frame.
  if (!camera || !main) return;
  camera->orthographicSize = main->orthographicSize;
  camera->GetTransform()->SetPosition(main->GetTransform()->Position());
}

// Layers are restored first and the loads released after that, which ends the collecting before
// the callbacks are taken back. The camera is kept for the next time.
void BuildHighlightRenderPlayer::OnDisabled() {
  m_Collection.Restore();
  ReleaseLoads(m_Collection, DRTemplateLoad::InstanceCallback(this, &Self::Handle));
  if (const Ptr<binding::DataProvider> provider = dataProvider) provider->UnRegisterDoInitialize(this);
  m_ValueChanged = {};
  if (const Ptr<Camera> camera = s_Camera) camera->Owner()->SetActive(false);
}

void BuildHighlightRenderPlayer::ReDoInitializeFrom(Ptr<binding::DataProvider>) {
  if (IsRunning()) OnSpriteChanged(UidOf(dataProvider));
}

void BuildHighlightRenderPlayer::Handle(Ptr<DRTemplateLoad> templateLoad, Ptr<SceneObject> obj) {
  // Canvases stay on their own layers in this variant, both here and in OnSpriteChanged.
  CollectLoaded(m_Collection, templateLoad, obj, DRTemplateLoad::InstanceCallback(this, &Self::Handle), false);
}

// Starts over with the new building and always adds the player, who is drawn above the cover
// together with it.
void BuildHighlightRenderPlayer::OnSpriteChanged(Uid uid) {
  m_Collection.Restore();
  ReleaseLoads(m_Collection, DRTemplateLoad::InstanceCallback(this, &Self::Handle));
  BuildingParts parts = PartsOf(uid);
  if (const Ptr<SpriteBase> player = PlayerSprite()) parts.sprites.push_back(player);
  m_Collection.Start();
  for (const Ptr<DRTemplateLoad> load : parts.loads) {
    m_Collection.AddLoad(load);
    load->Handle(DRTemplateLoad::InstanceCallback(this, &Self::Handle), true);
  }
  for (const Ptr<SpriteBase> sprite : parts.sprites) m_Collection.Collect(*sprite, false);
}

// Suppression.

void BuildHighlightRenderSuppressor::OnEnabled() {
  // Instances destroyed without being disabled are cleared out, so they cannot keep the
  // suppression going.
  std::erase_if(m_EnableInstances, [](const auto& each) { return !each; });
  m_EnableInstances.emplace_back(this);
  // Listeners hear only of the change from none to some. A second suppressor joins the list
  // without raising the event.
  if (s_Suppress) return;
  s_Suppress = true;
  OnStateChanged.Raise();
}

void BuildHighlightRenderSuppressor::OnDisabled() {
  std::erase_if(m_EnableInstances, [this](const auto& each) { return !each || each.Is(this); });
  // Suppression lasts until the last suppressor goes.
  if (!m_EnableInstances.empty() || !s_Suppress) return;
  // Set before the event is raised, because the highlights read the state in their handler to
  // choose between Revert and Apply.
  s_Suppress = false;
  OnStateChanged.Raise();
}

// Tags.

Uid BuildTag::EntityUid() const { return UidOf(dataProvider); }

// Enabled tags form the list that BuildingObject searches when the display does not show the
// building.
void BuildTag::OnEnabled() { s_Instances.emplace_back(this); }

void BuildTag::OnDisabled() {
  // Entries of tags already destroyed are removed at the same time.
  std::erase_if(s_Instances, [this](const auto& each) { return !each || each.Is(this); });
}

// Only the members named with FIELD are described here; running state such as the collections and
// subscriptions is left out.
DESCRIBE(BuildHighlightRenderBase, "Project.Scene");
DESCRIBE(BuildHighlightRender, "Project.Scene").Field(FIELD(dataProvider), "实体编号数据提供器");
DESCRIBE(BuildHighlightRenderForClass, "Project.Scene")
    .Field(FIELD(entityTid), "实体编号")
    .Field(FIELD(onlyShow), "只显示");
DESCRIBE(BuildHighlightRenderPlayer, "Project.Scene")
    .Field(FIELD(dataProvider), "实体编号数据提供器")
    .Field(FIELD(cameraBackgroundColor), "背景颜色");
DESCRIBE(BuildHighlightRenderSuppressor, "Project.Scene");
DESCRIBE(BuildTag, "Project.Scene").Field(FIELD(dataProvider), "实体编号数据提供器");

}  // namespace project
