// Renderers that steer the main virtual camera from logic data: whom it follows, with which offset and at which size,
// while a game state holds.
#include "binding/base/data_consumer.h"
#include "binding/base/input.h"
#include "binding/base/value_types.h"
#include "binding/renderer/renderer.h"
#include "display/render/components/camera.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "project/bound/automation/building_locator.h"
#include "project/bound/camera/camera_move_by_touch.h"
#include "project/bound/camera/camera_ortho_size.h"
#include "project/bound/camera/camera_transform_manager.h"
#include "project/bound/general/state_writer.h"
#include "project/fight/sprite/sprite_alive.h"
#include "project/fight/sprite_interaction/sprite_interaction_info.h"
#include "project/fight/sprite_interaction/sprite_outline.h"
#include "project/fight/sprite_kinds/sprite_npc.h"
#include "project/fight/sprite_marks/sprite_tips.h"
#include "project/scene/scene_manager.h"
#include "project/ui/holders/scene_holders.h"
#include "rules/table/sprites.schema.h"
#include "rules/table/talks.schema.h"

namespace project {

// The touch camera brings the engine's input in beside the providers' inputs.
using binding::Input;

namespace {

// Also the initial value of a renderer's size field, so it is read when the renderer is
// constructed; a later change of the manager's size does not reach that field.
float CameraDefaultSize() {
  const Ptr<CameraTransformManager> manager = CameraTransformManager::Instance();
  return manager ? manager->originOrthographicSize : 5.4f;
}

// Does nothing without a manager. With one, the manager also ignores the call until it has found
// its camera and that camera's target, so a transform applied too early has to be applied again.
void ApplyTransform(ICameraTransform& transform) {
  if (const Ptr<CameraTransformManager> manager = CameraTransformManager::Instance()) manager->Add(transform);
}

void CancelTransform(ICameraTransform& transform) {
  if (const Ptr<CameraTransformManager> manager = CameraTransformManager::Instance()) manager->Remove(transform);
}

/// The sprite with that uid in the current scene.
Ptr<SpriteAlive> CameraSpriteOf(int64_t uid) {
  return SpriteAlive::GetSpriteByUid(SceneManager::CurrentScene(), static_cast<int32_t>(uid));
}

/// The transform of the object that carries the sprite's renderer.
Ptr<Transform> RendererTransform(Ptr<SpriteAlive> sprite) {
  const Ptr<Renderer> renderer = sprite ? Ptr<Renderer>(sprite->renderer) : nullptr;
  return renderer ? renderer->GetTransform() : nullptr;
}

// Zero stands for no transform or no scene, which lets callers compare two targets without null
// checks of their own.
int32_t SceneHandleOfTarget(Ptr<Transform> transform) {
  const Ptr<Scene> scene = transform ? transform->GetScene() : nullptr;
  return scene ? scene->Handle() : 0;
}

/// Keeps the follow target to go back to up to date: the camera's current one when none is kept, or when the kept one
/// belongs to another scene than the current one.
void RefreshSavedTarget(Weak<Transform>& saved, Ptr<VirtualCamera> camera) {
  // A camera that follows nothing leaves the saved target as it is. A kept target of the same
  // scene stays too, because by then the camera may be following a chosen building, and saving
  // that would lose the target to return to.
  const Ptr<Transform> current = camera ? camera->Follow() : nullptr;
  if (!current) return;
  const Ptr<Transform> kept = saved;
  if (!kept || SceneHandleOfTarget(kept) != SceneHandleOfTarget(current)) saved = current;
}

/// The follow offset that shifts the view by `ratio` of the screen.
Vec3 CameraShiftFor(Ptr<VirtualCamera> camera, Vec2 ratio) {
  // The camera must not be null. With aspect 2, size 5 and ratio (0.5, 0.2) the result is (2 * 5 *
  // 0.5, 5 * 0.2, 0) = (5, 1, 0). Without a main camera the aspect counts as 1. The size is the
  // one at the time of the call, so a later zoom does not change an offset already computed.
  const Ptr<Camera> main = Camera::Main();
  const float aspect = main ? main->Aspect() : 1.0f;
  const float size = camera->lens.orthographicSize;
  return {aspect * size * ratio.x, size * ratio.y, 0};
}

/// Turns the outline of the last highlighted sprite off, and that of `sprite` on when it has one.
void MoveCameraOutline(Weak<SpriteOutline>& last, Ptr<SpriteAlive> sprite) {
  // Off comes before on, so choosing the same sprite again leaves it lit. The memory is cleared in
  // between, so a null sprite, or one without an outline, leaves nothing lit and nothing
  // remembered.
  if (const Ptr<SpriteOutline> previous = last) previous->SetOutline(false);
  last = nullptr;
  const Ptr<SpriteOutline> outline = sprite ? sprite->FindComponent<SpriteOutline>() : nullptr;
  if (!outline) return;
  outline->SetOutline(true);
  last = outline;
}

}  // namespace

/// A camera transform that the state puts on the camera stack and takes off it again.
class DRCameraTransformBase : public DataRenderer, public ICameraTransform {
  REFLECTED(DRCameraTransformBase);

 public:
  /// True while this camera transform is wanted.
  Input<Boolean> stateProvider;
  // These fields back the accessors below and are configured under the names without the
  // underscore. The manager reads only the accessors, so a subclass that overrides one puts its
  // own value in place of the field.
  Weak<Transform> follow_;
  Vec3 followOffset_;
  float maxOrthographicSize_ = CameraDefaultSize();
  bool forceFollow_ = false;

  Ptr<Transform> follow() const override { return follow_; }
  void setFollow(Ptr<Transform> target) override { follow_ = target; }
  Vec3 followOffset() const override { return followOffset_; }
  void setFollowOffset(Vec3 offset) override { followOffset_ = offset; }
  float maxOrthographicSize() const override { return maxOrthographicSize_; }
  void setMaxOrthographicSize(float size) override { maxOrthographicSize_ = size; }
  bool forceFollow() const override { return forceFollow_; }
  void setForceFollow(bool force) override { forceFollow_ = force; }
  bool ignoreSceneChange() const override { return false; }
  // Applying again while already on the stack adds no second entry; it makes the manager read the
  // top transform's values afresh.
  void Apply() override { ApplyTransform(*this); }
  void Cancel() override { CancelTransform(*this); }

 protected:
  /// The state is optional, so it is not relied on; but its provider may be rebuilt with a new value, which a watch
  /// on the old one would never hear of.
  void Initialize() override {
    Follow(stateProvider.Provider());
    Watch(stateProvider);
  }
  // Execute is virtual and value changes run through it as well, so the extra steps of a subclass
  // happen on each change of a watched input.
  void Execute() override {
    if (State()) {
      Apply();
    } else {
      Cancel();
    }
  }
  void OnValueChange() override { Execute(); }
  // A disabled renderer must not go on steering the camera, whatever its state says. Cancelling
  // one that is not on the stack does nothing.
  void OnDisabled() override {
    DataRenderer::OnDisabled();
    Cancel();
  }
  // A missing state counts as false, so an unconfigured renderer stays off the stack.
  bool State() const { return stateProvider.Or(false); }
};

DESCRIBE(DRCameraTransformBase, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(stateProvider))
    .Field(FIELD_AS(follow_, "follow"))
    .Field(FIELD_AS(followOffset_, "followOffset"))
    .Field(FIELD_AS(maxOrthographicSize_, "maxOrthographicSize"))
    .Field(FIELD_AS(forceFollow_, "forceFollow"));

/// Follows a configured transform.
class DRCameraChangeFollow : public DRCameraTransformBase {
  REFLECTED(DRCameraChangeFollow);

 public:
  Weak<Transform> transform;
  Ptr<Transform> follow() const override { return transform; }
};

DESCRIBE(DRCameraChangeFollow, "Project.Tarnwick.DataRenderer").Field(FIELD(transform));

/// Follows the sprite of a uid in the current scene, looked up afresh at every application.
class DRCameraChangeFollowToSpriteByUid : public DRCameraTransformBase {
  REFLECTED(DRCameraChangeFollowToSpriteByUid);

 public:
  Input<Int64> spriteUidDataProvider;
  // Only the state is watched here. The uid is read whenever the manager asks for the target, with
  // 0 for a missing one, and the result is null when the scene has no such sprite or the sprite
  // has no renderer.
  Ptr<Transform> follow() const override { return RendererTransform(CameraSpriteOf(spriteUidDataProvider.Or(0))); }
};

DESCRIBE(DRCameraChangeFollowToSpriteByUid, "Project.Tarnwick.DataRenderer").Field(FIELD(spriteUidDataProvider));

/// What the sprite renderers that hide the sprite's tips while they hold share.
class CameraSpriteTipRenderer : public DRCameraTransformBase {
  REFLECTED(CameraSpriteTipRenderer);

 public:
  Input<Int64> spriteUidDataProvider;
  float orthographicSize = 4;

  // Stands in for the base's size field. The default of 4 is below the usual 5.4, which brings the
  // view closer.
  float maxOrthographicSize() const override { return orthographicSize; }

 protected:
  // The camera part comes first, then the tips: hidden while the state is true, shown while it is
  // false. The sprite is remembered so that disabling can give its tips back without another
  // lookup.
  void Execute() override {
    DRCameraTransformBase::Execute();
    const bool state = State();
    const Ptr<SpriteAlive> sprite = CameraSpriteOf(spriteUidDataProvider.Or(0));
    m_Sprite = sprite;
    if (sprite) SetTips(sprite, !state);
  }
  // Works on the remembered sprite, since the uid or the current scene may have changed by now and
  // a lookup could miss the one whose tips were hidden. A sprite destroyed meanwhile leaves the
  // weak reference null and is skipped.
  void OnDisabled() override {
    if (const Ptr<SpriteAlive> sprite = m_Sprite) SetTips(sprite, true);
    m_Sprite = nullptr;
    DRCameraTransformBase::OnDisabled();
  }
  // The hook for subclasses that have more than the name tip to hide. Callers pass a live sprite;
  // one without a name tip is left alone.
  virtual void SetTips(Ptr<SpriteAlive> sprite, bool shown) {
    if (const Ptr<SpriteNameTip> tip = sprite->FindComponent<SpriteNameTip>()) tip->SetNameTipRenderState(shown);
  }

  Weak<SpriteAlive> m_Sprite;
};

DESCRIBE(CameraSpriteTipRenderer, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(spriteUidDataProvider))
    .Field(FIELD(orthographicSize));

/// Follows the sprite that the player enters, closer, with its name tip hidden.
class DRCameraChangeFollowToSpriteByEnterBuilding : public CameraSpriteTipRenderer {
  REFLECTED(DRCameraChangeFollowToSpriteByEnterBuilding);

 public:
  Ptr<Transform> follow() const override { return RendererTransform(CameraSpriteOf(spriteUidDataProvider.Or(0))); }
};

DESCRIBE(DRCameraChangeFollowToSpriteByEnterBuilding, "Project.Tarnwick.DataRenderer");

/// Follows an express order's pelican at its focal point, with its tips hidden.
class DRCameraChangeFollowForExpressOrder : public CameraSpriteTipRenderer {
  REFLECTED(DRCameraChangeFollowForExpressOrder);

 public:
  // The focal point of the pelican helper wins over the sprite's renderer, which serves only for a
  // sprite without that helper. With no sprite there is no target.
  Ptr<Transform> follow() const override {
    const Ptr<SpriteAlive> sprite = CameraSpriteOf(spriteUidDataProvider.Or(0));
    if (!sprite) return nullptr;
    if (const Ptr<PelicanHelper> pelican = sprite->FindComponent<PelicanHelper>()) return pelican->focalPoint;
    return RendererTransform(sprite);
  }

 protected:
  // Unlike its siblings, this one also watches the uid, and follows its provider in case that is
  // rebuilt, so a new uid moves the camera while the state stays true.
  void Initialize() override {
    DRCameraTransformBase::Initialize();
    Follow(spriteUidDataProvider.Provider());
    Watch(spriteUidDataProvider);
  }
  // Hides and shows both the name tip and the one of the interaction info, so the two stay in
  // step, on disabling as well.
  void SetTips(Ptr<SpriteAlive> sprite, bool shown) override {
    CameraSpriteTipRenderer::SetTips(sprite, shown);
    if (const Ptr<SpriteInteractionInfoBase> info = sprite->FindComponent<SpriteInteractionInfoBase>()) {
      info->SetNameTipRenderState(shown);
    }
  }
};

DESCRIBE(DRCameraChangeFollowForExpressOrder, "Project.Tarnwick.DataRenderer");

/// Follows the first object of the current scene tagged as the camera's tracker.
class DRCameraChangeFollowToTracker : public DRCameraTransformBase {
  REFLECTED(DRCameraChangeFollowToTracker);

 public:
  static constexpr std::string_view kTag = "CameraTracking";

  // Objects with the tag may exist in several loaded scenes, so those outside the current one are
  // passed over. The search runs on each call, which finds a tracker that appeared since the last
  // application; none found gives null.
  Ptr<Transform> follow() const override {
    for (const Ptr<SceneObject>& object : Scene::FindAllWithTag(kTag)) {
      if (SceneHandleOfTarget(object->GetTransform()) == SceneManager::CurrentScene()) return object->GetTransform();
    }
    return nullptr;
  }
};

DESCRIBE(DRCameraChangeFollowToTracker, "Project.Tarnwick.DataRenderer");

/// A scripted shot: target, offset, size and jump all configured.
class DRCameraChangeForCustom : public DRCameraTransformBase {
  REFLECTED(DRCameraChangeForCustom);

 public:
  Weak<Transform> obj;
  Vec3 offset;
  float orthographicSize = 5.4f;
  bool force = false;

  // The four settings replace the base's fields of the same purpose. With force set and a target
  // present, the manager places the camera at the target at once instead of letting it travel
  // there.
  Ptr<Transform> follow() const override { return obj; }
  Vec3 followOffset() const override { return offset; }
  float maxOrthographicSize() const override { return orthographicSize; }
  bool forceFollow() const override { return force; }
};

DESCRIBE(DRCameraChangeForCustom, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(obj))
    .Field(FIELD(offset))
    .Field(FIELD(orthographicSize))
    .Field(FIELD(force));

/// Follows the NPC of a talk while it is in view.
class DRCameraChangeForTalk : public DRCameraTransformBase {
  REFLECTED(DRCameraChangeForTalk);

 public:
  /// The talk's tid.
  Input<Int64> talkDataProvider;
  // Takes precedence over the state. It is not watched, so a change is noticed only the next time
  // a watched input runs Execute.
  Input<Boolean> conditionForDisable;
  float orthographicSize = 5.4f;

  Ptr<Transform> follow() const override { return m_Follow; }
  // An unchanged target returns early and spares a reset. On a change the manager re-reads its top
  // entry, which matters when this transform is already there; while it is not, the reset merely
  // refreshes whatever else is on top.
  void setFollow(Ptr<Transform> target) override {
    if (Ptr<Transform>(m_Follow).Get() == target.Get()) return;
    m_Follow = target;
    if (const Ptr<CameraTransformManager> manager = CameraTransformManager::Instance()) manager->ResetCamaraTransform();
  }
  float maxOrthographicSize() const override { return orthographicSize; }

 protected:
  void Initialize() override {
    DRCameraTransformBase::Initialize();
    Watch(talkDataProvider);
  }
  void Execute() override {
    // Each missing link, from the talk's row to the sprite's row to an NPC in view, takes the
    // transform off the stack, so the camera does not stay on the NPC of an earlier talk.
    if (conditionForDisable.Or(false)) return Cancel();
    const auto talk = NpcTalkTable::Get(talkDataProvider.Or(0));
    if (!talk) return Cancel();
    const Tid spriteTid = talk->sprite;
    if (!SpriteTable::Get(spriteTid)) return Cancel();
    Ptr<SpriteNpc> npc;
    // The loop does not stop at the first hit: when several NPCs in view share the sprite id, the
    // last one in the list is followed.
    for (const Ptr<SpriteNpc> each : SpriteNpc::InViewNpcSpriteList()) {
      if (each && each->spriteId == spriteTid) npc = each;
    }
    if (!npc) return Cancel();
    // The target has to be set before the base runs, because applying makes the manager read
    // follow() straight away. The base still checks the state and cancels when it is false.
    setFollow(npc->GetTransform());
    DRCameraTransformBase::Execute();
  }

 private:
  Weak<Transform> m_Follow;
};

DESCRIBE(DRCameraChangeForTalk, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(talkDataProvider))
    .Field(FIELD(conditionForDisable))
    .Field(FIELD(orthographicSize));

/// A debug override of the camera's size.
class DRCameraChangeForOrthographicSizeGM : public DataRenderer {
  REFLECTED(DRCameraChangeForOrthographicSizeGM);

 public:
  /// The debug size is on.
  Input<Boolean> dataProvider;
  Input<Double> orthographicSizeDataProvider;

 protected:
  void Initialize() override { Watch(orthographicSizeDataProvider, dataProvider); }
  // Empty on purpose of the override: running the renderer by itself leaves the camera's size
  // alone, and only a change of one of the two inputs acts on it.
  void Execute() override {}
  void OnValueChange() override {
    if (!CameraTransformManager::TryGetCamera()) return;
    // Turning the debug size off puts the standard size back through the control. While it is on,
    // the control rewrites the size late in each frame, so a new value only has to replace the
    // stored one.
    if (!dataProvider.Or(false)) return CameraOrthographicSizeControlForDebug::Cancel();
    CameraOrthographicSizeControlForDebug::Set(static_cast<float>(orthographicSizeDataProvider.Or(0)));
  }
};

DESCRIBE(DRCameraChangeForOrthographicSizeGM, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(dataProvider))
    .Field(FIELD(orthographicSizeDataProvider));

/// The upper zoom limit of touch zooming, never below the lower one.
class DRCameraMoveMaxOrthographicSize : public StateWriter<Double> {
  REFLECTED(DRCameraMoveMaxOrthographicSize);

 public:
  Weak<CameraMoveByTouchForMainCamera> cameraMove;

 protected:
  void Execute() override {
    const Ptr<CameraMoveByTouchForMainCamera> move = cameraMove;
    if (!move) return;
    // Without data the current limit is kept, though still raised to the minimum. With a minimum
    // of 3, a provided 2 becomes 3 and a provided 8 stays 8.
    move->maxOrthographicSize =
        std::max(move->minOrthographicSize, static_cast<float>(dataProvider.Or(move->maxOrthographicSize)));
  }
};

DESCRIBE(DRCameraMoveMaxOrthographicSize, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(dataProvider))
    .Field(FIELD(cameraMove));

/// Points the camera at the building chosen in a list, shifted on screen, and lights its outline.
class DRCameraTargetForSelectedBuilding : public DataRenderer {
  REFLECTED(DRCameraTargetForSelectedBuilding);

 public:
  /// Into the scene's building list.
  Input<Int64> dpSelectedBuildingIndex;
  Input<Vector2> dpOffsetRatio;
  bool highlight = true;

 protected:
  // Without a camera it returns before watching anything, so no later change of the inputs is
  // heard. The original target and offset are stored before the shift goes on, so that Dispose can
  // put back the exact values rather than subtract.
  void Initialize() override {
    const Ptr<VirtualCamera> camera = CameraTransformManager::TryGetCamera();
    if (!camera) return;
    m_VirtualCamera = camera;
    m_OriginalTargetTransform = camera->Follow();
    Watch(dpSelectedBuildingIndex, dpOffsetRatio);
    if (const Ptr<Transposer> body = camera->GetTransposer()) {
      m_OriginalFollowOffset = body->followOffset;
      const Vec3 shift = CameraShiftFor(camera, dpOffsetRatio.Or(Vec2{}));
      body->followOffset = m_OriginalFollowOffset + shift;
    }
  }
  void OnValueChange() override { Execute(); }
  void Execute() override {
    // A missing index reads as -1, which means no choice. In a list of three, 0 to 2 pick a
    // building, while -1 and 3 send the camera back to the saved target.
    const int64_t index = dpSelectedBuildingIndex.Or(-1);
    const auto& list = BuildingInfo::BuildingInfoList();
    const Ptr<BuildingInfo> entry =
        index >= 0 && index < static_cast<int64_t>(list.size()) ? Ptr<BuildingInfo>(list[index]) : nullptr;
    const Ptr<VirtualCamera> camera = m_VirtualCamera;
    // Has to run before SetFollow: when no target is kept, the camera's present one is taken, and
    // after SetFollow that would be the chosen building.
    RefreshSavedTarget(m_OriginalTargetTransform, camera);
    const Ptr<Transform> saved = m_OriginalTargetTransform;
    if (!camera || !saved) return;
    camera->SetFollow(entry ? entry->GetTransform() : saved);
    // With no entry this passes null, which turns off the outline of the earlier choice.
    if (highlight) MoveCameraOutline(m_LastHighLightSprite, entry ? Ptr<SpriteAlive>(entry->sprite) : nullptr);
  }
  void Dispose() override {
    if (const Ptr<SpriteOutline> outline = m_LastHighLightSprite) outline->SetOutline(false);
    const Ptr<VirtualCamera> camera = m_VirtualCamera;
    Ptr<Transform> saved = m_OriginalTargetTransform;
    // After a scene change the saved target belongs to a scene that the camera has left. It is
    // dropped then, so the camera keeps its new target and offset instead of being pulled back.
    if (saved && camera && camera->Follow() && SceneHandleOfTarget(saved) != SceneHandleOfTarget(camera->Follow()))
      saved = nullptr;
    if (camera && saved) {
      camera->SetFollow(saved);
      if (const Ptr<Transposer> body = camera->GetTransposer()) body->followOffset = m_OriginalFollowOffset;
    }
    m_VirtualCamera = nullptr;
    m_OriginalTargetTransform = nullptr;
    m_LastHighLightSprite = nullptr;
  }

 private:
  Weak<VirtualCamera> m_VirtualCamera;
  Weak<Transform> m_OriginalTargetTransform;
  Vec3 m_OriginalFollowOffset;
  Weak<SpriteOutline> m_LastHighLightSprite;
};

DESCRIBE(DRCameraTargetForSelectedBuilding, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(dpSelectedBuildingIndex))
    .Field(FIELD(dpOffsetRatio))
    .Field(FIELD(highlight));

/// Points the camera at a building locator through the camera stack, shifted on screen, and lights its outline.
class DRCameraTargetForSelectedBuildingLocator : public DataRenderer, public ICameraTransform {
  REFLECTED(DRCameraTargetForSelectedBuildingLocator);

 public:
  Input<Int64> dpSelectedLocatorUid;
  Input<Vector2> dpOffsetRatio;
  bool highlight = true;
  float orthographicSize = 5.4f;

  // The manager reads the target, offset and size through these accessors, so changes to the
  // fields behind them reach the camera only with the next Apply or reset.
  Ptr<Transform> follow() const override { return m_Follow; }
  void setFollow(Ptr<Transform> target) override { m_Follow = target; }
  Vec3 followOffset() const override { return m_FollowOffset; }
  void setFollowOffset(Vec3 offset) override { m_FollowOffset = offset; }
  float maxOrthographicSize() const override { return orthographicSize; }
  void setMaxOrthographicSize(float size) override { orthographicSize = size; }
  bool forceFollow() const override { return m_ForceFollow; }
  void setForceFollow(bool force) override { m_ForceFollow = force; }
  bool ignoreSceneChange() const override { return false; }
  void Apply() override { ApplyTransform(*this); }
  void Cancel() override { CancelTransform(*this); }

 protected:
  void Initialize() override {
    const Ptr<VirtualCamera> camera = CameraTransformManager::TryGetCamera();
    if (!camera) return;
    m_OriginalTargetTransform = camera->Follow();
    Watch(dpSelectedLocatorUid, dpOffsetRatio);
    // Only computed here; nothing is written to the camera. The manager adds the offset once the
    // transform is applied and takes it out again when the transform goes.
    m_FollowOffset = CameraShiftFor(camera, dpOffsetRatio.Or(Vec2{}));
  }
  void OnValueChange() override { Execute(); }
  void Execute() override {
    // The subscription to the previous locator goes first, so that a building change at a locator
    // no longer selected cannot move the camera.
    m_LocatorChange = {};
    m_Locator = nullptr;
    // The map may have no entry for the uid, or hold one whose locator has been destroyed. Both
    // end up as a null locator.
    const Weak<BuildingLocator>* found = BuildingLocator::BuildingLocatorMap().Find(dpSelectedLocatorUid.Or(0));
    const Ptr<BuildingLocator> locator = found ? Ptr<BuildingLocator>(*found) : nullptr;
    if (!locator) {
      // The transform stays on the stack with the original target, so its offset and size go on
      // holding while nothing is selected.
      m_Follow = m_OriginalTargetTransform;
      return Apply();
    }
    m_Locator = locator;
    m_LocatorChange = locator->OnBuildingInfoChanged.Subscribe(this, [this] { OnBuildingInfoChanged(); });
    m_Follow = locator->GetTransform();
    // Runs before Apply, while the camera still follows its earlier target, so the target to
    // return to is not replaced by the new selection.
    RefreshSavedTarget(m_OriginalTargetTransform, CameraTransformManager::TryGetCamera());
    // With a building present, the camera goes straight to it and its outline is lit. Otherwise
    // the locator itself is followed until its change event brings a building.
    if (locator->BuildingInfo) return OnBuildingInfoChanged();
    Apply();
  }
  // Reached both from Execute and from the locator's event. When the locator has lost its
  // building, the last target is kept and nothing is applied.
  void OnBuildingInfoChanged() {
    const Ptr<BuildingLocator> locator = m_Locator;
    const Ptr<BuildingInfo> info = locator ? Ptr<BuildingInfo>(locator->BuildingInfo) : nullptr;
    if (!info) return;
    m_Follow = info->GetTransform();
    if (highlight) MoveCameraOutline(m_LastHighLightSprite, info->sprite);
    Apply();
  }
  // Leaving the stack is enough to restore the camera, as the manager returns to the next
  // transform or to its defaults. Only the outline has to be undone by hand.
  void Dispose() override {
    if (const Ptr<SpriteOutline> outline = m_LastHighLightSprite) outline->SetOutline(false);
    Cancel();
    m_OriginalTargetTransform = nullptr;
    m_LastHighLightSprite = nullptr;
  }
  // Drops the locator's event together with the base's registrations, so that no building change
  // calls into a renderer that has stopped listening.
  void UnRegisterEvent() override {
    DataRenderer::UnRegisterEvent();
    m_LocatorChange = {};
    m_Locator = nullptr;
  }

 private:
  Weak<BuildingLocator> m_Locator;
  Subscription m_LocatorChange;
  Weak<SpriteOutline> m_LastHighLightSprite;
  Weak<Transform> m_OriginalTargetTransform;
  Weak<Transform> m_Follow;
  Vec3 m_FollowOffset;
  bool m_ForceFollow = false;
};

DESCRIBE(DRCameraTargetForSelectedBuildingLocator, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(dpSelectedLocatorUid))
    .Field(FIELD(dpOffsetRatio))
    .Field(FIELD(highlight))
    .Field(FIELD(orthographicSize));

}  // namespace project
