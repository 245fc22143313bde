// The name tip that floats at the sprite the player stands at.
#include "project/fight/sprite/sprite_tips.h"
#include "orvanta/asset/asset_manager.h"
#include "project/data_provider/dp_sprite_interaction_instance_id.h"
#include "project/fight/sprite/sprite_interaction_info.h"
#include "project/fight/sprite/sprite_linked_kinds.h"
#include "project/scene/scene_manager.h"

namespace project {

namespace {

// The uid counts within one scene, so the scene has to match as well. Without a scene manager,
// being in a scene is enough.
bool IsCurrentTarget(const SpriteAlive& sprite) {
  if (sprite.uidInScene != DPSpriteInteractionInstanceId::SpriteUidInInteraction()) return false;
  const Ptr<Scene> scene = sprite.GetScene();
  return scene && (!SceneManager::Instance() || scene->Handle() == SceneManager::CurrentScene());
}

void SetRenderers(Ptr<SceneObject> tip, bool enabled) {
  // Switches the renderers and leaves the objects' active state alone; those under inactive
  // children are included.
  for (const Ptr<Renderer>& each : tip->FindAllInChildren<Renderer>(Inactive::Include)) each->SetEnabled(enabled);
}

}  // namespace

void SpriteNameTip::OnEnabled() {
  m_Sprite = FindComponent<SpriteAlive>();
  m_InteractionChange =
      DPSpriteInteractionInstanceId::OnSpriteInInteractionChange.Subscribe(this, &Self::OnInteractionChange);
}

void SpriteNameTip::OnInteractionChange() {
  const Ptr<SpriteAlive> sprite = m_Sprite;
  if (sprite && IsCurrentTarget(*sprite)) {
    SetNameTipRenderState(true);
  } else if (m_RenderState) {
    SetNameTipRenderState(false);
  }
}

// Records the wish first and then acts on it: nothing more during a load, a switch of the
// renderers once the tip exists, and otherwise the start of the load. Even a call with false loads
// the tip, which then stays hidden.
void SpriteNameTip::SetNameTipRenderState(bool state) {
  m_RenderState = state;
  if (m_LoadingState) return;  // the load applies the last state asked for
  if (const Ptr<SceneObject> tip = m_TipObject) {
    SetRenderers(tip, state);
    return;
  }
  // For a call that comes before OnEnabled has found the sprite.
  if (!m_Sprite) m_Sprite = FindComponent<SpriteAlive>();
  const Ptr<SpriteAlive> sprite = m_Sprite;
  const Ptr<Transform> parent = tipPoint                   ? Ptr<Transform>(tipPoint)
                                : sprite && sprite->Root() ? sprite->Root()->GetTransform()
                                                           : GetTransform();
  // Set before the request, so that a callback arriving at once can clear it again.
  m_LoadingState = true;
  AssetManager::InstantiateAssetAsync(nameTipTemplate, Callback<void(Ptr<SceneObject>)>(this, &Self::OnTipLoaded),
                                      parent->Owner());
}

void SpriteNameTip::OnTipLoaded(Ptr<SceneObject> tip) {
  // Here and below, an early return leaves m_LoadingState set, so later calls record their state
  // and start no second load.
  if (!tip) return;
  const Ptr<SpriteNameReceiver> receiver = tip->FindInChildren<SpriteNameReceiver>(Inactive::Include);
  if (!receiver) {
    // The tip is never asked for again.
    Log::Error("预制体[{0}]未包含组件：SpriteNameReceiver", tip->Name());
    DestroyNow(tip);
    return;
  }
  const Ptr<SpriteAlive> sprite = m_Sprite;
  if (sprite && receiver->spriteUid) receiver->spriteUid->SetValue(int64_t{sprite->uidInScene});
  if (const Ptr<SpriteBuilding> building = As<SpriteBuilding>(sprite); building && receiver->entityId)
    receiver->entityId->SetValue(building->EntityUid()->Value());
  tip->GetTransform()->SetLocalPosition({});
  tip->SetActive(true);
  // Uses the state last asked for, which may have changed during the load.
  SetRenderers(tip, m_RenderState);
  m_TipObject = tip;
  // From here on SetNameTipRenderState works on the tip directly.
  m_LoadingState = false;
}

// A null sprite, or one without a name tip, is passed over silently.
void SpriteNameTipExtension::SetNameTipRenderState(Ptr<SpriteBase> sprite, bool state) {
  if (!sprite) return;
  if (const Ptr<SpriteNameTip> tip = sprite->FindComponent<SpriteNameTip>()) tip->SetNameTipRenderState(state);
}

DESCRIBE(SpriteNameTip, "Project.Runtime.Fight.Sprite.Extension").Field(FIELD(tipPoint)).Field(FIELD(nameTipTemplate));

}  // namespace project
