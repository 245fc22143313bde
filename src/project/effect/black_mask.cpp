/*
 * Steps a full-screen fade through its phases from OnUpdate: fade in, run the effects, wait until
 * they report finished, fade out, tell the trigger. StartBlackMask claims the manager for one
 * trigger, and a non-null m_Trigger is what marks a sequence as running until Over or Lift clears
 * it. An effect talks back only through its finished flag, set at once or from a later callback,
 * and the manager polls that flag. BlackMaskPrevent suspends the stepping from outside, while
 * DRBlackMaskTrigger starts a sequence and keeps a hold until it hears the end.
 */
#include "project/effect/black_mask.h"

#include "base/system/fresh_start.h"
#include "engine/frame/frame.h"
#include "engine/scene/transform.h"
#include "forms/form/form.h"
#include "forms/form/form_name.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/task/task_manager.h"
#include "orvanta/utility/base_utility.h"
#include "project/base/holds.h"
#include "project/base/single_instance.h"
#include "project/fight/sprite/sprite_base.h"
#include "project/scene/scene_manager.h"
#include "rules/table/counters.schema.h"

namespace project {

// A run belongs to the login that began it: the story or the effects behind a mask that a lost login cut will not
// finish, and the next login begins its own.
ON_FRESH_START(BlackMaskRun) {
  // EndBlackMask would not do here: it releases a forever sequence but still waits for the effects
  // to finish, and those may now never answer.
  if (const Ptr<BlackMaskManager> mask = BlackMaskManager::Instance()) mask->Lift();
}

DESCRIBE(BlackMaskEffectBase, "Project.Effect");

void BlackMaskManager::OnCreated() {
  if (AlreadyHeld(s_Instance, "黑幕管理器[{0}]只允许存在一个！")) return;
  s_Instance = this;
}

void BlackMaskManager::OnDestroyed() {
  // The identity check keeps a rejected duplicate from clearing the registered manager when the
  // duplicate is destroyed.
  if (s_Instance.Is(this)) s_Instance = nullptr;
}

// Scaled to match the millisecond fade durations, so a frame time of 2.5 becomes 2500.
float BlackMaskManager::Now() { return static_cast<float>(Frame::Time() * 1000); }

bool BlackMaskManager::Begin(IBlackMaskTrigger* trigger, Effects effects, bool forever, bool quiet) {
  if (!trigger) return false;
  // Only a different trigger is refused. The same one may call again, which replaces its effects
  // and begins the fade-in anew.
  if (m_Trigger && m_Trigger != trigger) {
    if (!quiet) Log::Error("黑幕效果执行中触发了另一个黑幕");
    return false;
  }
  m_Trigger = trigger;
  // m_Trigger is a raw pointer and cannot show that its object is gone. For a trigger that is a
  // component, this weak handle lets Over find out; for a plain one the cast gives null.
  m_TriggerOwner = dynamic_cast<Component*>(trigger);
  m_Effects = std::move(effects);
  m_Forever = forever;
  m_StartTime = Now();
  m_PlayFadeIn = true;
  m_InEffect = true;
  // Raised after the state is set, so a listener already sees Running() and InEffect() as true.
  BlackMaskStart();
  return true;
}

bool BlackMaskManager::StartBlackMask(IBlackMaskTrigger* trigger, Effects effects, bool forever, bool quiet) {
  return Begin(trigger, std::move(effects), forever, quiet);
}

bool BlackMaskManager::StartBlackMask(IBlackMaskTrigger* trigger, Effects effects, float customFadeInTime,
                                      float customFadeOutTime, bool forever, bool quiet) {
  // The custom times are stored only after Begin accepts, so a refused call cannot change the
  // fades of the sequence that runs. A negative time falls back to the manager's own in OnUpdate.
  if (!Begin(trigger, std::move(effects), forever, quiet)) return false;
  m_CustomFadeInTime = customFadeInTime;
  m_CustomFadeOutTime = customFadeOutTime;
  return true;
}

void BlackMaskManager::EndBlackMask() {
  // Nothing fades here. Clearing the flag lets a later OnUpdate pass its forever check, and the
  // effects must still be finished before the fade-out begins.
  if (!m_Forever) return;
  m_Forever = false;
  m_InEffect = true;
}

// Returns the unclamped fraction, while the colour uses the clamped one. With a duration of 1000
// and a start at 4000, time 4250 gives 0.25 and a quarter of the way to `to`; time 5100 gives 1.1,
// the colour rests exactly on `to`, and the caller goes on because the result is not below 1.
float BlackMaskManager::Fade(float duration, Rgba from, Rgba to) {
  const Ptr<Graphic> graphic = targetGraphic;
  // Handled apart because the division below needs a duration other than zero.
  if (duration == 0) {
    if (graphic) graphic->SetColor(to);
    return 1;
  }
  const float t = (Now() - m_StartTime) / duration;
  const float clamped = std::clamp(t, 0.0f, 1.0f);
  if (graphic) {
    graphic->SetColor({from.r + (to.r - from.r) * clamped, from.g + (to.g - from.g) * clamped,
                       from.b + (to.b - from.b) * clamped, from.a + (to.a - from.a) * clamped});
  }
  return t;
}

void BlackMaskManager::OnUpdate() {
  if (!m_Trigger) return;
  // A component destroyed while on the list would otherwise hold the mask for good.
  m_PreventShowComponentList.RemoveIf([](const Weak<Component>& each) { return !each; });
  if (!m_PreventShowComponentList.Empty()) {
    // A negative start time means "not started": the next fade step takes the current time
    // instead, so a fade held halfway begins again from its first colour.
    m_StartTime = -1;
    return;
  }
  if (m_PlayFadeIn) {
    if (m_StartTime < 0) m_StartTime = Now();
    const float duration = m_CustomFadeInTime >= 0 ? m_CustomFadeInTime : fadeInTime;
    if (duration != 0) {
      if (const Ptr<Graphic> graphic = targetGraphic) graphic->SetRaycastTarget(true);
    }
    if (Fade(duration, transparentColor, blackColor) < 1) return;
    // The fade-in state is closed before the effects run, so the next update goes on to the
    // waiting phase, and the fade-out will take a fresh start time.
    m_StartTime = -1;
    m_CustomFadeInTime = -1;
    m_InEffect = false;
    m_PlayFadeIn = false;
    const Effects effects = m_Effects;  // an effect may start another sequence
    for (const Weak<BlackMaskEffectBase>& effect : effects) {
      if (effect) effect->Execute();
    }
    // The finished flags are first read on the next update, so even effects that finish at once
    // leave the screen black for a frame.
    return;
  }
  // Tested before the effects: a forever sequence stays black even when all of them are finished,
  // until EndBlackMask.
  if (m_Forever) return;
  // A destroyed effect can no longer finish, and would otherwise keep the screen black.
  if (std::ranges::any_of(m_Effects, [](const Weak<BlackMaskEffectBase>& each) { return each && !each->Finished(); }))
    return;
  m_InEffect = true;
  if (m_StartTime < 0) m_StartTime = Now();
  const float duration = m_CustomFadeOutTime >= 0 ? m_CustomFadeOutTime : fadeOutTime;
  if (Fade(duration, blackColor, transparentColor) < 1) return;
  Over();
}

void BlackMaskManager::Over() {
  m_InEffect = false;
  if (const Ptr<Graphic> graphic = targetGraphic) graphic->SetRaycastTarget(false);
  // The sequence still runs while its trigger hears that it is over, so a start from there is another trigger's.
  const bool ownerGone = m_TriggerOwner.IsSet() && !m_TriggerOwner;
  // A trigger that was never a component has no owner set and is still told. One whose component
  // was destroyed is skipped, since its raw pointer no longer leads anywhere.
  if (!ownerGone) m_Trigger->OnBlackMaskOver();
  const Effects effects = Forget();
  for (const Weak<BlackMaskEffectBase>& effect : effects) {
    // The flags are cleared so that the effects can serve again; one left true would let the next
    // sequence fade out without waiting for it.
    if (effect) effect->SetFinished(false);
  }
  // Raised last, when Running() is already false, so a listener can start a sequence of its own.
  BlackMaskOver();
}

void BlackMaskManager::Lift() {
  if (!m_Trigger) return;
  if (const Ptr<Graphic> graphic = targetGraphic) graphic->SetColor(transparentColor);
  for (const Weak<BlackMaskEffectBase>& effect : Forget()) {
    if (effect) effect->ResetState();
  }
  // Listeners of the event still hear the end, although the trigger does not.
  BlackMaskOver();
}

BlackMaskManager::Effects BlackMaskManager::Forget() {
  m_InEffect = m_PlayFadeIn = m_Forever = false;
  if (const Ptr<Graphic> graphic = targetGraphic) graphic->SetRaycastTarget(false);
  m_StartTime = -1;
  m_CustomFadeInTime = -1;
  m_CustomFadeOutTime = -1;
  m_Trigger = nullptr;
  m_TriggerOwner = nullptr;
  // The list is moved out, so the callers can walk it after the state is cleared without touching
  // a sequence started meanwhile.
  return std::exchange(m_Effects, {});
}

DESCRIBE(BlackMaskManager, "Project.Effect")
    .Field(FIELD(targetGraphic))
    .Field(FIELD(blackColor))
    .Field(FIELD(transparentColor))
    .Field(FIELD(fadeInTime))
    .Field(FIELD(fadeOutTime));

// The effect stays unfinished, and the screen black, until the callback brings the answer to this
// report.
void BlackMaskEffectFinishSceneLogic::Execute() {
  TaskCounterManager::Instance()->SetMax(CounterTypeCode::COMPLETE_SCENE_LOGIC, 1,
                                         {this,
                                          [this](bool success) {
                                            // A refused report must not keep the screen black.
                                            if (!success)
                                              Log::Error(
                                                  "The scene logic behind the black mask could not be completed: {0}",
                                                  BaseUtility::GetPath(Owner()));
                                            SetFinished(true);
                                          }},
                                         {sceneLogicTid});
}

DESCRIBE(BlackMaskEffectFinishSceneLogic, "Project.Effect").Field(FIELD(sceneLogicTid));

void BlackMaskEffectFinishSceneLogicMultiple::Execute() {
  // Reset before the first report goes out; a count left from an earlier run would finish the
  // effect too soon.
  m_SuccessCount = 0;
  // With no ids there would be no answer to count, and the mask would wait forever.
  if (sceneLogicTids.empty()) {
    SetFinished(true);
    return;
  }
  for (const int64_t tid : sceneLogicTids) {
    TaskCounterManager::Instance()->SetMax(CounterTypeCode::COMPLETE_SCENE_LOGIC, 1, {this, &Self::OnReported}, {tid});
  }
}

// The count takes in answers, not successes: for three ids, two successes and one refusal bring it
// to 3 and finish the effect.
void BlackMaskEffectFinishSceneLogicMultiple::OnReported(bool success) {
  if (!success)
    Log::Error("The scene logic behind the black mask could not be completed: {0}", BaseUtility::GetPath(Owner()));
  // A refusal counts, so that the mask still fades out once every report is in.
  if (++m_SuccessCount >= sceneLogicTids.size()) SetFinished(true);
}

DESCRIBE(BlackMaskEffectFinishSceneLogicMultiple, "Project.Effect").Field(FIELD(sceneLogicTids));

void BlackMaskEffectOverTask::Execute() {
  if (taskTid == 0) {
    Log::Error("黑幕中完成任务的编号为空，{0}", BaseUtility::GetPath(Owner()));
    SetFinished(true);
    return;
  }
  const Ptr<TaskManager> tasks = TaskManager::Instance();
  // A task that is already over needs no request, so the effect finishes within Execute.
  if (tasks->IsOver(taskTid)) {
    SetFinished(true);
    return;
  }
  tasks->AsyncOver({this, &Self::OnOver}, taskTid, Uid{0});
}

void BlackMaskEffectOverTask::OnOver(bool success) {
  if (!success) Log::Error("黑幕中完成任务失败，{0}", BaseUtility::GetPath(Owner()));
  // Set after a failure too, because the mask waits for this flag and not for the result.
  SetFinished(true);
}

DESCRIBE(BlackMaskEffectOverTask, "Project.Effect").Field(FIELD(taskTid));

void BlackMaskEffectOverTaskMultiple::Execute() {
  const Ptr<TaskManager> tasks = TaskManager::Instance();
  const TaskTids tids(taskTid);
  // The whole list is asked about and completed in one call with one answer, so no count is kept.
  // An empty list finishes at once.
  if (taskTid.empty() || tasks->IsOver(tids)) {
    SetFinished(true);
    return;
  }
  tasks->AsyncOver({this, &Self::OnOver}, tids);
}

void BlackMaskEffectOverTaskMultiple::OnOver(bool success) {
  if (!success) Log::Error("黑幕中完成任务失败，{0}", BaseUtility::GetPath(Owner()));
  SetFinished(true);
}

DESCRIBE(BlackMaskEffectOverTaskMultiple, "Project.Effect").Field(FIELD(taskTid));

void BlackMaskEffectOpenForm::OnEnabled() {
  // Turns the asset's GUID into the object name that OnFormClose compares with.
  m_FormName = FormNameOfTemplate(formName);
  // Subscribed once and kept until destruction, so a close is heard even while this component is
  // disabled, and enabling again adds no second subscription.
  if (!m_FormClose) m_FormClose = FormManager::FormClose.Subscribe(this, &Self::OnFormClose);
}

void BlackMaskEffectOpenForm::OnDestroyed() { m_FormClose = {}; }

void BlackMaskEffectOpenForm::Execute() {
  // A second run while the form is still open must not open it again.
  if (m_isOpenByThis) return;
  if (const Ptr<binding::DRFormOpen> handler = formOpenHandler) handler->Do();
  m_isOpenByThis = true;
}

void BlackMaskEffectOpenForm::OnFormClose(Ptr<Form> form) {
  // Closes of other forms, and of this one when the effect did not open it, must not finish the
  // effect. Clearing the flag below makes it ready to open the form again.
  if (!m_isOpenByThis || !form || form->Owner()->Name() != m_FormName) return;
  m_isOpenByThis = false;
  SetFinished(true);
}

DESCRIBE(BlackMaskEffectOpenForm, "Project.Effect").Field(FIELD(formName)).Field(FIELD(formOpenHandler));
DESCRIBE(BlackMaskEffectOpenForceTalk, "Project.Effect");

void BlackMaskEffectSetSpritePosition::Execute() {
  const Ptr<Transform> target = targetTransform;
  if (!target) {
    // Logged and finished: waiting for a target that is not there would keep the screen black.
    Log::Error("[黑幕中逻辑-设置精灵全局位置]目标变换组件不存在: {0}", BaseUtility::GetPath(Owner()));
    SetFinished(true);
    return;
  }
  target->SetPosition(targetPosition);
  SetFinished(true);
}

DESCRIBE(BlackMaskEffectSetSpritePosition, "Project.Effect").Field(FIELD(targetTransform)).Field(FIELD(targetPosition));

void BlackMaskEffectSetSpritePositionOffset::Execute() {
  const Ptr<SceneManager> scenes = SceneManager::Instance();
  const Ptr<SpriteBase> player = scenes ? As<SpriteBase>(scenes->GetPlayer()) : nullptr;
  if (!player) {
    Log::Error("[黑幕中逻辑-设置玩家偏移位置]执行时未找到玩家对象: {0}", BaseUtility::GetPath(Owner()));
    SetFinished(true);
    return;
  }
  // The offset is relative to where the player stands, so runs add up: from x 10 with an offset of
  // 3, the first gives 13 and the second 16.
  player->SetPosition(player->Position() + offset);
  SetFinished(true);
}

DESCRIBE(BlackMaskEffectSetSpritePositionOffset, "Project.Effect").Field(FIELD(offset));

void BlackMaskPrevent::OnEnabled() {
  // Two separate holds are taken, one for the story and one for the mask; OnDisabled has to
  // release both.
  Holds::Add(Holds::Waiting::Story, this);
  if (const Ptr<BlackMaskManager> manager = BlackMaskManager::Instance()) manager->AddToPreventList(this);
}

void BlackMaskPrevent::OnDisabled() {
  Holds::Remove(Holds::Waiting::Story, this);
  if (const Ptr<BlackMaskManager> manager = BlackMaskManager::Instance()) manager->RemoveFromPreventList(this);
}

DESCRIBE(BlackMaskPrevent, "Project.Effect");

void DRBlackMaskTrigger::Execute() {
  const Ptr<BlackMaskManager> manager = BlackMaskManager::Instance();
  // The world's screen carries the manager; a renderer outside it has nothing to start, which is a content fault.
  if (!manager)
    return Log::Error("There is no black mask manager to start the mask: {0}", BaseUtility::GetPath(Owner()));
  // The hold is added only for an accepted start, because a refused one brings no OnBlackMaskOver
  // to remove it. The sequence cannot end before the hold is in place, since the fades advance in
  // OnUpdate.
  if (manager->StartBlackMask(this, m_Effect, fadeInTime, fadeOutTime, false, false))
    Holds::Add(Holds::Waiting::TaskNotice, this);
}

void DRBlackMaskTrigger::OnBlackMaskOver() {
  Holds::Remove(Holds::Waiting::TaskNotice, this);
  if (const Ptr<DPStorageForBool> storage = m_OverStateStorage) {
    // Writing false first gives a real change to true even when an earlier run left the storage
    // true.
    storage->SetValue(false);
    storage->SetValue(true);
  }
}

DESCRIBE(DRBlackMaskTrigger, "Project.Effect")
    .Field(FIELD(m_Effect))
    .Field(FIELD(m_OverStateStorage))
    .Field(FIELD(fadeInTime))
    .Field(FIELD(fadeOutTime));

}  // namespace project
