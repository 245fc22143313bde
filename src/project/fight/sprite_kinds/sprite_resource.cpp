/*
 * Assembles a pickup from nested scene objects and completes it while its pictures load. Build
 * returns the root at once with its sprite disabled; OnIconLoaded then places the icon, and
 * OnShadowLoaded sizes the contact box, enables the sprite and calls back. BuildThrown puts such a
 * root under a parent that gets a physics body from OnBodyIconLoaded. The three loads may finish
 * in any order and share m_AsyncLoad, raised before each request and lowered first thing in its
 * handler. Later, SetActive decides whether a pickup stays hidden for its return or is destroyed.
 */
#include "project/fight/sprite_kinds/sprite_resource.h"

#include "project/fight/sprite_marks/sprite_build_highlight.h"

#include "base/system/random.h"
#include "display/audio/sound_components.h"
#include "display/physics/colliders.h"
#include "display/physics/physics.h"
#include "display/render/components/sprite_renderer.h"
#include "forms/asset/sprite_loading.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/utility/routine_utility.h"
#include "project/fight/sprite_components/sprite_markers.h"
#include "project/fight/sprite_interaction/sprite_interaction_info.h"
#include "project/scene/scene_manager.h"
#include "project/scene/scene_resource_sprite_config.h"
#include "project/scene/scene_tid.h"
#include "project/ui/holders/fishing_pick_helper.h"
#include "project/ui/resource_icon.h"
#include "rules/table/resource.schema.h"

namespace project {

namespace {

constexpr char kResourceContainer[] = "ResContainer";
constexpr char kShipResourceContainer[] = "ShipResContainer";
// Compared with a squared distance, so it stands for a move of 0.00001 units.
constexpr float kSamePosition = 1e-10f;

// A negative result of the lookup becomes layer 0, so SetLayer is given no negative index.
int LayerOf(std::string_view name) { return std::max(0, Layers::Find(name)); }

std::string IconOf(Tid tid) {
  const auto row = ResourceTable::Get(tid);
  return row ? row->icon : std::string();
}

// These overloads let one template build from a bare tid or from a stack. A null stack counts as
// tid 0.
Tid TidOf(Tid tid) { return tid; }
Tid TidOf(const Ptr<Resource>& resource) { return resource ? resource->Tid() : 0; }
// A bare tid has no stack, so ResourceData stays null for a drop made from one.
Ptr<Resource> ResourceOf(Tid) { return nullptr; }
Ptr<Resource> ResourceOf(const Ptr<Resource>& resource) { return resource; }

Ptr<SceneObject> NewObject(std::string name, Ptr<Scene> scene) {
  const Ref<SceneObject> object = SceneObject::CreateDormant(std::move(name));
  object->MoveToScene(scene ? scene : Scene::Active());
  return object;
}

/// The one marker of the scene; a scene with none or several cannot hold drops.
Ptr<SceneTid> MarkerOf(Ptr<Scene> scene) {
  Ptr<SceneTid> found;
  for (const Weak<SceneTid>& marker : SceneTid::Instances()) {
    if (!marker || !Same(marker->GetScene(), scene)) continue;
    // The loop runs on after the first match just to find a second one; stopping early would hide
    // an ambiguous scene.
    if (found) throw Error(Format("The scene {0} has more than one scene id", scene ? scene->Path() : std::string()));
    found = marker;
  }
  if (!found) throw Error(Format("The scene {0} has no scene id", scene ? scene->Path() : std::string()));
  return found;
}

/// Puts the ship's container at the main ship's position, trying again each frame until the ship is shown; a display
/// that is hidden meanwhile is asked again once it shows the ship.
void PlaceShipContainer(Ptr<SceneObject> container, Ptr<Component> display) {
  if (!container || !display) return;
  Vec3 position;
  // An unset position hook counts as a ship that is not shown yet, and leads to the retry below.
  if (SceneTid::MainShipPositionOf && SceneTid::MainShipPositionOf(display, position)) {
    container->GetTransform()->SetPosition(position);
    return;
  }
  // Both objects are captured weakly and checked again on entry, so the retries stop by themselves
  // once the container or the display is gone.
  RoutineUtility::DelayOneFrame(
      display,
      [container = Weak<SceneObject>(container), display = Weak<Component>(display)] {
        PlaceShipContainer(container, display);
      },
      "SpriteResource.ResetPosition");
}

}  // namespace

// Assembly

template <class Source>
Ptr<SceneObject> SpriteResource::Build(Ptr<Scene> scene, const Source& source, Vec3 position, Ready callback) {
  const Ref<SceneObject> root = SceneObject::CreateDormant("Sprite");
  // The shadow's renderer sits on the root, while the sprite component goes on the child "Fight";
  // the sprite reaches it through its renderer field.
  const Ptr<SpriteRenderer> shadowRenderer = root->AddComponent<SpriteRenderer>();
  root->GetTransform()->SetLocalPosition(position);
  root->SetLayer(LayerOf("Display"));
  const Ptr<LayerControllerForBuildHighlight> layers = root->AddComponent<LayerControllerForBuildHighlight>();
  shadowRenderer->sortingLayer = SortingLayerId("Sprite");

  const Ref<SceneObject> fightObject = SceneObject::CreateDormant("Fight");
  fightObject->SetParent(root, Keep::LocalPose);
  fightObject->SetLayer(LayerOf("Fight"));
  const Ref<SceneObject> iconOffset = SceneObject::CreateDormant("IconOffset");
  iconOffset->SetParent(root, Keep::LocalPose);

  fightObject->AddComponent<BoxCollider>();
  const Ptr<SpriteResource> sprite = fightObject->AddComponent<SpriteResource>([&](SpriteResource& made) {
    made.renderer = shadowRenderer;
    made.resourceTid = TidOf(source);
  });
  // Counts the icon load. It is raised before the request, so a picture delivered inside the call
  // still brings the count back to where it was.
  ++sprite->m_AsyncLoad;
  sprite->SetEnabled(false);  // inert until it is ready
  // Only stores the id. The layers are worked out by UpdateHighlightLayers after each of the two
  // pictures has arrived, because the icon's renderer is not under the root yet.
  layers->SetHighlightId(BuildHighlightId, false);
  root->MoveToScene(scene ? scene : Scene::Active());

  const Weak<SpriteResource> weak(sprite);
  const Ptr<SceneObject> icon =
      ResourceIcon::CreateIconObject(source, [weak, iconOffset = Weak<SceneObject>(iconOffset)](Ref<Sprite> picture) {
        if (weak) weak->OnIconLoaded(iconOffset, picture);
      });
  if (icon) {
    icon->SetName("Icon");
    icon->SetParent(iconOffset, Keep::LocalPose);
    icon->GetTransform()->SetLocalPosition({});
  } else {
    // No creator took it, and none will call back: the drop is shown without an icon rather than never picked.
    sprite->OnIconLoaded(iconOffset, nullptr);
  }

  const Ptr<SceneResourceSpriteConfig> config = SceneResourceSpriteConfig::Instance();
  // Counts the shadow load. The callback holds the stack by a Ref, since the sprite itself does
  // not store it before OnShadowLoaded.
  ++sprite->m_AsyncLoad;
  LoadSpriteAsync(config ? config->ShadowAsset : std::string(),
                  [weak, root = Weak<SceneObject>(root), resource = Ref<Resource>(ResourceOf(source)),
                   callback](Ref<Sprite> shadow) {
                    if (weak) weak->OnShadowLoaded(root, shadow, resource, callback);
                  });
  return root;
}

void SpriteResource::OnIconLoaded(Ptr<SceneObject> iconOffset, Ref<Sprite> icon) {
  // Lowered before the early return, so a lost icon holder does not leave the automatic pick
  // waiting for this load.
  --m_AsyncLoad;
  if (!iconOffset) return;
  m_IconSprite = iconOffset->FindInChildren<SpriteBase>(Inactive::Include);
  const float ppu = icon ? icon->PixelsPerUnit() : 1;
  const Ptr<Transform> offset = iconOffset->GetTransform();
  // Half of 85 pixels in units: at 100 pixels per unit the icon is raised by 85 / 100 * 0.5 =
  // 0.425.
  offset->SetLocalPosition({0, (icon ? 85 : -14) / ppu * 0.5f, 0});
  // Each axis is scaled on its own to 100 texture pixels, so the aspect ratio is not kept: a 200
  // by 50 picture gets the scale 0.5 by 2.
  offset->SetLocalScale(icon ? Vec3{100 / icon->TextureRect().width, 100 / icon->TextureRect().height, 0}
                             : Vec3{1, 1, 0});
  Jump(iconOffset->FindOrAddComponent<Animator>());
  // The holder's parent is the drop's root, where the highlight controller sits; the icon's
  // renderer has to join the highlight now if the drop is already lit.
  UpdateHighlightLayers(iconOffset->Parent());
}

void SpriteResource::UpdateHighlightLayers(Ptr<SceneObject> root) {
  if (const Ptr<LayerControllerForBuildHighlight> layers =
          root ? root->FindComponent<LayerControllerForBuildHighlight>() : nullptr)
    layers->UpdateLayer();
}

void SpriteResource::Jump(Ptr<Animator> animator) {
  const Ptr<SceneResourceSpriteConfig> config = SceneResourceSpriteConfig::Instance();
  if (!animator || !config || !config->JumpAnimatorController) return;
  // The controller goes first: an animator without one never becomes initialised, and the jump would wait for good.
  if (!Same(animator->Controller(), config->JumpAnimatorController))
    animator->SetController(config->JumpAnimatorController);
  // The next try runs through the whole method again, so an animator destroyed meanwhile ends the
  // waiting at the first check.
  if (!animator->IsInitialized()) {
    RoutineUtility::DelayOneFrame(
        this, [this, animator = Weak<Animator>(animator)] { Jump(animator); }, "SpriteResource.SetTrigger");
    return;
  }
  const auto parameters = config->JumpAnimatorController->Parameters();
  if (parameters.empty()) return;
  // Picks among all parameters of the controller and fires the choice as a trigger, so that
  // controller should hold nothing but jump triggers.
  const AnimatorParameter& chosen = Random::SeededByLocalTicks().Pick(parameters);
  animator->SetTrigger(chosen.nameHash);
}

void SpriteResource::OnShadowLoaded(Ptr<SceneObject> root, Ref<Sprite> shadow, Ptr<Resource> resource,
                                    const Ready& callback) {
  // As with the icon, the count falls even when the drop is already gone; in that case `callback`
  // is not called.
  --m_AsyncLoad;
  if (!root || !Owner()) return;
  const Ptr<SpriteRenderer> shadowRenderer = root->FindComponent<SpriteRenderer>();
  if (shadowRenderer) shadowRenderer->sprite = shadow;
  if (const Ptr<BoxCollider> box = Owner()->FindComponent<BoxCollider>()) {
    box->SetTrigger(true);
    // The box covers the shadow in units: 64 by 32 pixels at 100 pixels per unit give 0.64 by
    // 0.32. Without a picture it is one unit square.
    box->SetSize(shadow ? Vec2{shadow->TextureRect().width / shadow->PixelsPerUnit(),
                               shadow->TextureRect().height / shadow->PixelsPerUnit()}
                        : Vec2{1, 1});
  }
  // Has to precede SetResource below, here and in OnFirstFrame: with the lock set, that call only
  // stores the tid, and otherwise it would load the resource's icon over the shadow.
  LockIcon = true;
  if (shadowRenderer) SetRenderers({shadowRenderer});
  Owner()->AddComponent<SpriteFightAttackedPoint>(
      [this](SpriteFightAttackedPoint& point) { point.attackedPoint = GetTransform(); });
  layerSort = SortType::Lowest;
  SetEnabled(true);
  SetResource(resourceTid);
  // Added after resourceTid is set, because its OnCreated looks up the resource's name by that
  // tid.
  Owner()->AddComponent<SpriteInteractionInfoForResourceSprite>();
  // Stored before `callback` runs, so the receiver can already read ResourceData. The icon may
  // still be loading then, which AsyncLoad shows.
  m_ResourceData = resource;
  if (callback) callback(root);
  UpdateHighlightLayers(root);
  // Comes last, so that the new box size and whatever `callback` moved reach the physics together.
  Physics::SyncTransforms();
}

Ptr<SceneObject> SpriteResource::Create(Ptr<Scene> scene, Tid tid, Vec3 position, Ready callback, bool) {
  return Build(scene, tid, position, std::move(callback));
}

Ptr<SceneObject> SpriteResource::Create(Ptr<Scene> scene, Ptr<Resource> resource, Vec3 position, Ready callback, bool) {
  return Build(scene, resource, position, std::move(callback));
}

// Thrown drops

template <class Source>
Ptr<SceneObject> SpriteResource::BuildThrown(Ptr<Scene> scene, const Source& source, Vec3 position, Ready callback,
                                             Vec2 throwDirection, bool isShipDrop) {
  // Asked for first: it throws for a scene without a usable marker, and at this point no part of
  // the drop exists that would be left behind.
  const Ptr<SceneObject> container = GetResourceContainer(scene, isShipDrop);
  const Ptr<SceneObject> thrown = NewObject("Resource", scene);
  thrown->SetParent(container, Keep::LocalPose);
  // Built at zero, since the outer object carries the position and is what the physics moves.
  const Ptr<SceneObject> root = Build(scene, source, {}, std::move(callback));
  const Ptr<SpriteResource> sprite = root->FindInChildren<SpriteResource>(Inactive::Include);
  thrown->SetLayer(LayerOf("NonOverlapping"));
  thrown->GetTransform()->SetLocalPosition(position);
  // Tells SetActive to destroy the parent together with the drop.
  sprite->m_Thrown = true;
  // A third pending load, for the picture that gives the body its size; the automatic pick waits
  // for it as well.
  ++sprite->m_AsyncLoad;
  LoadSpriteAsync(IconOf(TidOf(source)), [sprite = Weak<SpriteResource>(sprite), thrown = Weak<SceneObject>(thrown),
                                          throwDirection](Ref<Sprite> icon) {
    if (sprite) sprite->OnBodyIconLoaded(thrown, icon, throwDirection);
  });
  root->SetParent(thrown, Keep::LocalPose);
  root->GetTransform()->SetLocalPosition({});
  const Ptr<SceneResourceSpriteConfig> config = SceneResourceSpriteConfig::Instance();
  // Played once, as the drop starts.
  root->AddComponent<SoundEmitter>([&](SoundEmitter& emitter) {
    emitter.event = config ? config->eventAsset : nullptr;
    emitter.trigger = SoundTrigger::FirstFrame;
    emitter.isStatic = true;
  });
  return thrown;
}

void SpriteResource::OnBodyIconLoaded(Ptr<SceneObject> thrown, Ref<Sprite> icon, Vec2 throwDirection) {
  --m_AsyncLoad;
  if (!thrown) return;
  const float ppu = icon ? icon->PixelsPerUnit() : 1;
  const float size = icon ? icon->TextureRect().width + icon->TextureRect().height : 0;
  // The radius is a third of the average side: 100 by 80 pixels at 100 pixels per unit give 180 /
  // 100 / 6 = 0.3. Without a picture it is 0.
  thrown->AddComponent<CircleCollider>([&](CircleCollider& circle) { circle.SetRadius(size / ppu / 6); });
  const Ptr<SceneResourceSpriteConfig> config = SceneResourceSpriteConfig::Instance();
  const Ptr<PhysicsBody> body = thrown->AddComponent<PhysicsBody>([&](PhysicsBody& made) {
    made.SetType(BodyType::Dynamic);
    made.SetDrag(config ? config->Drag : 0);
    // Keeps the shadow and icon below it upright when the body bumps into something.
    made.SetFrozenRotation(true);
    made.SetSimulated(true);
  });
  Vec2 direction = throwDirection;
  if (direction.x == 0 && direction.y == 0) direction = Random::SeededByLocalTicks().InUnitCircle();
  const float length = direction.Length();
  // Only the direction of a throw counts, not its length: (3, 4) becomes (0.6, 0.8), and the speed
  // comes from the config. A length of 0.00001 or less gives no movement instead of a division by
  // almost zero.
  direction = length > 0.00001f ? direction / length : Vec2{};
  body->SetVelocity(direction * (config ? config->InitSpeed : 0));
  Physics::SyncTransforms();
}

Ptr<SceneObject> SpriteResource::CreateForNonOverlapping(Ptr<Scene> scene, Tid tid, Vec3 position, Ready callback,
                                                         Vec2 throwDirection, bool isShipDrop) {
  return BuildThrown(scene, tid, position, std::move(callback), throwDirection, isShipDrop);
}

Ptr<SceneObject> SpriteResource::CreateForNonOverlapping(Ptr<Scene> scene, Ptr<Resource> resource, Vec3 position,
                                                         Ready callback, Vec2 throwDirection, bool isShipDrop) {
  return BuildThrown(scene, resource, position, std::move(callback), throwDirection, isShipDrop);
}

Ptr<SceneObject> SpriteResource::GetResourceContainer(Ptr<Scene> scene, bool isShipDrop) {
  // Checked for both kinds of container, so an ordinary drop also fails in a scene without exactly
  // one marker.
  const Ptr<SceneTid> marker = MarkerOf(scene);
  if (isShipDrop) {
    const Ptr<Component> display = marker->ShipDisplay();
    if (!display)
      throw Error(Format("The scene {0} has no display of the ship", scene ? scene->Path() : std::string()));
    // Found by name under the display, so later ship drops share the container and it is placed
    // only when it is made.
    if (const Ptr<SceneObject> found = display->Owner()->FindChild(kShipResourceContainer)) return found;
    const Ptr<SceneObject> container = NewObject(kShipResourceContainer, scene);
    container->SetParent(display->Owner());
    PlaceShipContainer(container, display);
    return container;
  }
  for (const Ptr<SceneObject>& root : scene->Roots())
    if (root->Name() == kResourceContainer) return root;
  const Ptr<SceneObject> container = NewObject(kResourceContainer, scene);
  const Ptr<SceneManager> manager = SceneManager::Instance();
  // The container stands at the scene's offset and drops are placed locally under it: with an
  // offset of (100, 0, 0), a drop at (2, 3, 0) appears at (102, 3, 0).
  container->GetTransform()->SetPosition(manager ? manager->GetOffset(scene->Handle()) : Vec3{});
  return container;
}

// The sprite

void SpriteResource::SetResource(Tid tid) {
  // Stored even when the picture is locked, as the interaction info and later calls read it.
  resourceTid = tid;
  if (LockIcon) return;
  LoadSpriteAsync(IconOf(tid), [sprite = Weak<SpriteResource>(this)](Ref<Sprite> icon) {
    // The sprite may have been destroyed, or have lost its object, while the picture loaded.
    if (!sprite || !sprite->Owner()) return;
    if (const Ptr<SpriteRenderer> shown = sprite->Owner()->FindInParents<SpriteRenderer>(Inactive::Include))
      shown->sprite = icon;
  });
}

Vec2i SpriteResource::GetFlushTime() const {
  // Keeps the low 32 bits of the interval: 4294967301 becomes 5. Both components are equal, so the
  // time has no spread.
  const int32_t interval = static_cast<int32_t>(static_cast<uint32_t>(flushInterval));
  return {interval, interval};
}

void SpriteResource::OnFirstFrame() {
  SpriteFightIntelligent::OnFirstFrame();
  SetResource(resourceTid);
  // A sprite without a positive uid switches itself on here; one with a uid keeps the state it
  // has.
  if (uidInScene < 1) SetActive(true);
  ShowTwinkleTip();
}

void SpriteResource::ShowTwinkleTip() {
  // Once the tip exists, a further call only brings its visibility up to date and loads nothing.
  if (m_TwinkleTip) {
    m_TwinkleTip->SetActive(Visible());
    return;
  }
  const Ptr<SceneResourceSpriteConfig> config = SceneResourceSpriteConfig::Instance();
  if (!config || config->twinkleTip.empty()) return;
  AssetManager::InstantiateAssetAsync(config->twinkleTip, [sprite = Weak<SpriteResource>(this)](Ptr<SceneObject> tip) {
    if (!tip) return;
    // The sprite went away during the load, so the new tip has no holder and must be destroyed
    // here.
    if (!sprite) {
      Destroy(tip);
      return;
    }
    // Two requests can overlap when a second call comes before the first tip arrives; the later
    // tip replaces the earlier one.
    if (sprite->m_TwinkleTip) Destroy(sprite->m_TwinkleTip);
    tip->MoveToScene(Scene::Persistent());
    sprite->m_TwinkleTip = tip;
    tip->SetParent(sprite->Owner(), Keep::LocalPose);
    tip->GetTransform()->SetLocalPosition({});
    // Visibility is read now, not at the request, because it may have changed while the tip
    // loaded.
    tip->SetActive(sprite->Visible());
  });
}

void SpriteResource::SetActive(bool state) {
  const Ptr<SceneObject> root = Root();
  if (!root) return;
  // The base takes the new state before SetVisible, which combines its argument with Active().
  SpriteFightIntelligent::SetActive(state);
  SetVisible(state);
  if (state) {
    // A point that comes back starts with full health again.
    RefillHp();
    return;
  }
  // An interval of 1 or more marks a point that returns, so it stays in the scene, only hidden.
  // Below that the object is removed for good.
  if (flushInterval >= 1) return;
  const Ptr<SceneObject> parent = root->Parent();
  // A thrown drop goes with its body; the layer tells it only where the game has named its layers.
  const int thrownLayer = Layers::Find("NonOverlapping");
  // Uses the raw lookup rather than LayerOf: that would turn a missing name into layer 0, and any
  // parent on layer 0 would then pass for a thrown body.
  if (parent && (m_Thrown || (thrownLayer >= 0 && parent->Layer() == thrownLayer))) {
    // A catch shows what was caught before it goes.
    if (const Ptr<FishingPickHelper> fishing = parent->FindInChildren<FishingPickHelper>(Inactive::Include))
      fishing->OpenFishingResultForm();
    // Takes the drop along as its child; destroying the root alone would leave an empty body in
    // the container.
    Destroy(parent);
  } else {
    Destroy(root);
  }
}

void SpriteResource::SetVisible(bool state) {
  // A sprite that is not active cannot be made visible, and the tip below follows the result
  // rather than the argument.
  SpriteFightIntelligent::SetVisible(state && Active());
  if (m_TwinkleTip) m_TwinkleTip->SetActive(Visible());
}

void SpriteResource::DoUpdate() {
  SpriteFightIntelligent::DoUpdate();
  const Vec3 position = Position();
  if ((position - m_Position).LengthSquared() < kSamePosition) return;
  // Updated only after a move that counted, so slow drift adds up: at 0.000003 per frame the
  // fourth frame passes the threshold.
  m_Position = position;
  // The icon is a sprite of its own, so it is reset separately from this one.
  if (const Ptr<SpriteBase> icon = m_IconSprite) icon->ResetPosition();
  ResetPosition();
}

void SpriteInteractionInfoForResourceSprite::OnCreated() {
  SpriteInteractionInfoOfConstants::OnCreated();
  const Ptr<SpriteResource> resource = As<SpriteResource>(Sprite());
  if (!resource) return;
  // An unknown tid gives the name 0 instead of failing.
  const auto row = ResourceTable::Get(resource->resourceTid);
  AddProviders(row ? row->name : 0, 1);
}

DESCRIBE(SpriteInteractionInfoForResourceSprite, "Project.Runtime.Fight.Sprite.Extension");
DESCRIBE(SpriteResource, "Project.Fight.Sprite")
    .Field(FIELD(flushInterval))
    .Field(FIELD(resourceTid), RowOf{"ResourceTable"});

}  // namespace project
