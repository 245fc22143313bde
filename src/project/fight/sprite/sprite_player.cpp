/*
 * Runs the player's sprite: its place in the scene, the ground it stands on, its death mark and
 * its movement. Each move looks for the ground again, and SetCombine2D reacts by remapping layers
 * or, once ground is lost, by a return to the birth position. m_Combine2DInitialized and
 * m_RevertPosition govern the order: saved positions wait for the first flag, and the return to
 * birth needs both. Control changes become a move direction, held back while a fired ability is
 * waiting.
 */
#include "project/fight/sprite/sprite_player.h"

#include "fight_scene/component/trigger_attach_2d.h"

#include "display/camera/camera_brain.h"
#include "display/camera/virtual_camera.h"
#include "display/navigation/navigation_agent.h"
#include "display/render/components/camera.h"
#include "engine/device/preferences.h"
#include "fight_scene/ability/ability.h"
#include "fight_scene/asset/nodes_asset.h"
#include "fight_scene/fight.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/utility/routine_utility.h"
#include "project/fight/sprite/sprite_position_save_to_local.h"
#include "project/player_control/player_control_manager.h"
#include "project/player_control/player_transport_data.h"
#include "project/scene/scene_manager.h"
#include "project/tilemap/tilemap_collider_combine.h"
#include "project/tilemap/tilemap_connector.h"
#include "rules/table/scenes.schema.h"
#include "toolkit/form/scene_loading_for_circular_form.h"

namespace project {
namespace {
// Compared with a squared length, so vectors shorter than 0.00001 count as zero.
constexpr float kZero = 1e-10f;

bool IsZero(Vec2 v) { return v.x * v.x + v.y * v.y < kZero; }

bool Has(uint32_t bits, PlayerControlType type) { return (bits & static_cast<uint32_t>(type)) != 0; }
}  // namespace

// The zones between stacked ground layers have the player sprites that enter them find their ground again.
ON_LOAD(PlayersInTilemapConnectors) {
  TilemapConnector2D::PlayerOf = [](Ptr<const Collider> collider) -> Ptr<Component> {
    return SpriteBase::GetSprite<SpritePlayer>(collider);
  };
  TilemapConnector2D::ResetCombine = [](Ptr<Component> player) {
    if (const Ptr<SpritePlayer> sprite = As<SpritePlayer>(player)) sprite->ResetCombine(true);
  };
}

std::vector<Ptr<SpritePlayer>> SpritePlayer::PlayerList() {
  std::vector<Ptr<SpritePlayer>> list;
  for (const Weak<SpritePlayer>& each : s_PlayerList)
    if (each) list.push_back(each);
  return list;
}

Ptr<SpritePlayer> SpritePlayer::InCurrentScene() {
  for (const Ptr<SpritePlayer>& player : PlayerList()) {
    const Ptr<Scene> scene = player->GetScene();
    if (scene && scene->Handle() == SceneManager::CurrentScene()) return player;
  }
  return nullptr;
}

// Hooks

void SpritePlayer::OnCreated() {
  SpriteFight::OnCreated();
  uidInScene = 0;
  s_PlayerList.push_back(this);
  ScenePlayers::Add(this);
  const Ptr<Scene> scene = GetScene();
  // One key for each scene path, so a death in one scene does not send the player to the birth
  // position of another.
  m_DeathPrefsKey = "SpritePlayer." + (scene ? scene->Path() : std::string()) + ".death";
  const Ptr<SceneObject> top = Root() ? Root() : Owner();
  if (const Ptr<display::NavigationAgent> agent = top->FindInChildren<display::NavigationAgent>(Inactive::Include)) {
    agent->updatePosition = false;
    agent->updateRotation = false;
    agent->updateUpAxis = false;
  }
}

void SpritePlayer::OnFirstFrame() {
  SpriteFight::OnFirstFrame();
  ResetCombine(false);
  SnapCamera(true);
  if (const Ptr<display::BehaviourTree> tree = BehaviorTree()) tree->resetValuesOnRestart = true;
  // Before the saved position is restored, clearing the flag makes RevertLastPosition wait until
  // it is set again.
  if (!m_RevertPosition)
    m_Combine2DInitialized = false;
  else if (!m_Combine2DInitialized)
    ResetCombine(false);
  if (const Ptr<Collider> body = Attach2D()) {
    if (const Ptr<fight_scene::component::TriggerAttach2D> trigger =
            body->FindComponent<fight_scene::component::TriggerAttach2D>()) {
      m_BlockEnter = trigger->OnTriggerEnter.Subscribe(this, &Self::OnBlockEnter);
      m_BlockExit = trigger->OnTriggerExit.Subscribe(this, &Self::OnBlockExit);
    }
  }
}

void SpritePlayer::OnEnabled() {
  // Cleared first: with both flags set, SetCombine2D(nullptr) would schedule a return to the birth
  // position on re-enabling.
  m_Combine2DInitialized = false;
  SetCombine2D(nullptr);
  SpriteFight::OnEnabled();
  SetInView(true);
  ResetCombine(false);
  if (const Ptr<PlayerControlManager> control = PlayerControlManager::Instance()) {
    m_ControlWatch = control->ControlTypeChange.Subscribe(this, &Self::ControlTypeChange);
    m_DirectionWatch = control->DirectionChange.Subscribe(this, &Self::DirectionChange);
  }
  if (const Ptr<PlayerTransportData> transport = PlayerTransportData::Instance()) {
    const Ptr<Scene> scene = GetScene();
    if (scene && SceneManager::CurrentScene() == scene->Handle()) {
      if (const Vec3* destination = transport->TransportDestinations().Find(scene->Path())) {
        // Copied before Remove, which would leave the pointer stale; the removal makes the
        // destination good for one arrival.
        const Vec3 position = *destination;
        transport->TransportDestinations().Remove(scene->Path());
        SetToTransportPosition(position);
      }
    }
    m_TransportWatch = transport->LoadSceneSuccess.Subscribe(this, &Self::SetToTransportPosition);
  }
}

void SpritePlayer::OnDisabled() {
  SpriteFight::OnDisabled();
  SetInView(true);
  m_ControlWatch = {};
  m_DirectionWatch = {};
  m_TransportWatch = {};
}

void SpritePlayer::OnDestroyed() {
  SpriteFight::OnDestroyed();
  std::erase_if(s_PlayerList, [this](const Weak<SpritePlayer>& each) { return !each || each.Get() == this; });
  ScenePlayers::Remove(this);
}

void SpritePlayer::OnTransformChanged() {
  SpriteFight::OnTransformChanged();
  ResetCombine(false);
  if (toolkit::SceneLoadingForCircularForm::IsLoading) SnapCamera(false);
}

// Puts the active virtual camera on the player at once, provided it follows this transform. With
// includeInactive the main camera must also be in the player's scene; without it that condition is
// dropped.
void SpritePlayer::SnapCamera(bool includeInactive) {
  const Ptr<Camera> camera = Camera::Main();
  if (!camera) return;
  if (includeInactive && !Same(camera->GetScene(), GetScene())) return;
  const Ptr<display::CameraBrain> brain =
      camera->Owner()->FindInChildren<display::CameraBrain>(includeInactive ? Inactive::Include : Inactive::Skip);
  if (!brain) return;
  const Ptr<display::VirtualCameraBase> active = brain->ActiveVirtualCamera();
  if (!active || !Same(active->Follow(), GetTransform())) return;
  active->UpdateCameraState(brain->defaultWorldUp, 0);
  const Vec3 at = GetTransform()->Position();
  // Only the camera's depth is kept as an offset: a player at z 2 and a raw position at z -10 give
  // z -8.
  active->ForceCameraPosition({at.x, at.y, at.z + active->State().rawPosition.z}, {});
}

// Death

void SpritePlayer::OnHpChange(Ptr<Object>, const int64_t& oldHp, const int64_t& hp) {
  // Replaces the SpriteFight rule: the player dies whatever its uid, and a rise of hit points
  // alone does not revive it.
  if (oldHp > 0 && hp < 1) SetActive(false);
}

void SpritePlayer::SetActive(bool state) {
  if (!state) ++m_DeathTime;
  SpriteFight::SetActive(state);
  // The mark is 1 after a death and 0 after a revival; RevertLastPosition reads it, so a death
  // still counts when the scene is entered again.
  if (RevertPosition()) SetDeathPreference(state ? 0 : 1);
}

void SpritePlayer::SetDeathPreference(int32_t value) {
  engine::Preferences::SetInt(m_DeathPrefsKey, value);
  engine::Preferences::Flush();
}

// Position

void SpritePlayer::RevertLastPosition() {
  if (!Owner() || !IsAwake()) return;
  const Ptr<Scene> scene = GetScene();
  const std::string path = scene ? scene->Path() : std::string();
  if (SceneManager::GetSceneTid(path) != SceneCode::SHIP) {
    if (m_RevertPosition) return;
    if (!m_Combine2DInitialized) {
      RoutineUtility::EndOfFrameRun(
          Weak<SpritePlayer>(this), [this] { RevertLastPosition(); }, "SpritePlayer.RevertLastPosition");
      return;
    }
    if (const Ptr<SpritePositionSaveToLocal> local = Owner()->FindComponent<SpritePositionSaveToLocal>())
      local->LoadLastPosition();
    // Comes after the loading so that the birth position wins over the saved one; clearing the
    // mark makes this happen once per death.
    if (engine::Preferences::GetInt(m_DeathPrefsKey) > 0 && Active()) {
      SetPosition(BirthPosition());
      SetDeathPreference(0);
    }
  }
  m_RevertPosition = true;
}

void SpritePlayer::SetToTransportPosition(Vec3 position) {
  const Ptr<Scene> scene = GetScene();
  if (!scene || AssetManager::CurrentScene() != scene->Path()) return;
  // Tries again frame by frame until there is ground; the scene check above ends this when another
  // scene becomes current.
  if (!Combine2D()) {
    RoutineUtility::DelayOneFrame(
        Weak<SpritePlayer>(this), [this, position] { SetToTransportPosition(position); }, "SpritePlayer.OnCreated");
    return;
  }
  SetPosition(position);
  // Outside the SHIP scene this stops RevertLastPosition from putting the saved position over the
  // destination.
  m_RevertPosition = true;
}

bool SpritePlayer::OnSafeGround() const { return static_cast<bool>(Combine2D()); }

void SpritePlayer::SaveLastPosition() {
  if (const Ptr<SpritePositionSaveToLocal> local = Owner()->FindComponent<SpritePositionSaveToLocal>())
    local->SaveLastPosition();
}

void SpritePlayer::SetTreeEnabled(bool enabled) {
  const Ptr<display::BehaviourTree> tree = BehaviorTree();
  if (!tree) return;
  if (enabled) {
    tree->SetEnabled(true);
    tree->Restart();
  } else {
    tree->SetEnabled(false);
  }
}

Subscription SpritePlayer::OnRenderStateChange(Action handler) {
  return SpriteBase::OnRenderStateChange.Subscribe([handler](Ptr<SpriteBase>, bool) { handler(); });
}

// Layer

void SpritePlayer::SetCombine2D(Ptr<TilemapColliderCombine2D> combine) {
  const Ptr<TilemapColliderCombine2D> old = Combine2D();
  SpriteFight::SetCombine2D(combine);
  if (m_AllowLayerReplace && combine) LayerReplace(Root() ? Root() : Owner(), combine->LayerMappingMap());
  if (!Same(old, Combine2D())) OnCombine2DChange.Raise();
  // Ground may be missing just while the player passes from one piece to the next, so the loss is
  // judged a frame later, and the player goes back only if there is still none.
  if (!combine && m_RevertPosition && m_Combine2DInitialized) {
    RoutineUtility::DelayOneFrame(
        Weak<SpritePlayer>(this),
        [this] {
          if (!Combine2D()) SetPosition(BirthPosition());
        },
        "SpritePlayer.Combine2D");
  }
}

void SpritePlayer::SetAutoLayerReplaceState(bool state) {
  if (state == m_AllowLayerReplace) return;
  m_AllowLayerReplace = state;
  if (state)
    if (const Ptr<TilemapColliderCombine2D> combine = Combine2D())
      LayerReplace(Root() ? Root() : Owner(), combine->LayerMappingMap());
}

// Each object is mapped once per call: with 8 to 9 and 9 to 10, one on layer 8 ends on 9. Layer 0
// and layers without a mapping stay, yet their children are still visited.
void SpritePlayer::LayerReplace(Ptr<SceneObject> root, const OrderedMap<int32_t, int32_t>& mapping) {
  if (!root || mapping.Empty()) return;
  if (root->Layer() != 0)
    if (const int32_t* to = mapping.Find(root->Layer())) root->SetLayer(*to);
  for (const Ptr<SceneObject>& child : root->Children()) LayerReplace(child, mapping);
}

// Control

Vec3 SpritePlayer::MoveDirectionOf(uint32_t controlType, Vec2 direction) {
  // Opposite controls cancel out: Left with Right gives x 0, while Right with Up gives (1, 1), not
  // normalized.
  Vec2 d{static_cast<float>(Has(controlType, PlayerControlType::Right)) -
             static_cast<float>(Has(controlType, PlayerControlType::Left)),
         static_cast<float>(Has(controlType, PlayerControlType::Up)) -
             static_cast<float>(Has(controlType, PlayerControlType::Down))};
  // The finer direction only replaces a control that is pressed: Right with (0.6, 0.8) gives (0.6,
  // 0.8, 0), but with no control the result stays zero.
  if (!IsZero(d) && !IsZero(direction)) d = direction;
  return {d.x, d.y, 0};
}

void SpritePlayer::ControlTypeChange() {
  if (const Ptr<PlayerControlManager> control = PlayerControlManager::Instance())
    m_ControlType = control->ControlType();
  // While a fired ability is waiting, the old direction stays; OnAbilityFire applies the new one.
  if (!WaitForAbility()) ResetMoveDirection();
}

void SpritePlayer::OnAbilityFire(Ptr<fight_scene::container::Ability>) {
  m_AbilityWatch = {};
  // Another ability may still be waiting, in which case the watch moves on to it.
  if (!WaitForAbility()) ResetMoveDirection();
}

// Returns true for the first waiting ability that is not passive and, as a side effect, watches
// its firing; one watch is held at a time, so assigning drops the former.
bool SpritePlayer::WaitForAbility() {
  if (!Fight()) return false;
  for (const Ref<fight_scene::container::Ability>& ability : Fight()->FiredAbilityList()) {
    if (!ability || ability->isPassivity || !ability->WaitingState()) continue;
    m_AbilityWatch = ability->FireEvent.Subscribe(this, &Self::OnAbilityFire);
    return true;
  }
  return false;
}

void SpritePlayer::ResetMoveDirection() {
  if (!Fight()) return;
  const Ptr<PlayerControlManager> control = PlayerControlManager::Instance();
  Fight()->SetMoveDirection(MoveDirectionOf(m_ControlType, control ? control->Direction() : Vec2{}));
}

DESCRIBE(SpritePlayer, "Project.Fight.Sprite").Field(FIELD(waitRevertPosition)).Field(FIELD(buff));

}  // namespace project
