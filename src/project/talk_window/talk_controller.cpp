#include "project/talk_window/talk_controller.h"

#include "forms/form/form.h"
#include "forms/form/form_manager.h"
#include "orvanta/utility/base_utility.h"
#include "orvanta/utility/routine_utility.h"
#include "rules/base/data_sync_manager.h"
#include "rules/table/sprites.schema.h"
#include "rules/table/talks.schema.h"
#include "rules/talk/talk_manager.h"

namespace project {

DESCRIBE(TalkController, "Project.Talk")
    .Field(FIELD(currentTalkIdStorage))
    .Field(FIELD(printerEffect))
    .Field(FIELD(isForceTalkProvider))
    .Field(FIELD(audioEvent))
    .Method(METHOD(NextTalk))
    .Method(METHOD(OverTalk))
    .Method(METHOD(FormClose));

namespace {

int64_t SpriteType(Tid spriteId) {
  const RowPtr<SpriteTable> sprite = SpriteTable::Get(spriteId);
  return sprite ? sprite->type : 0;
}

}  // namespace

bool TalkController::IsPlayerLine(int64_t talkId) {
  const RowPtr<NpcTalkTable> talk = NpcTalkTable::Get(talkId);
  return SpriteType(talk ? talk->sprite : 0) == SpriteTypeCode::PLAYER;
}

void TalkController::OnCreated() {
  if (const Ptr<TalkController> existing = s_Instance; existing && !s_Instance.Is(this)) {
    Log::Error("对话控制器[{0}]只允许存在一个！", BaseUtility::GetPath(existing->Owner()));
  }
  s_Instance = this;
}

void TalkController::OnEnabled() {
  m_Login = DataSyncManager::LoginSuccessEvent.Subscribe(this, &Self::OnLoginChanged);
}

void TalkController::OnDisabled() {
  m_Login = {};
  const Ptr<Form> form = Owner()->FindInParents<Form>(Inactive::Include);
  if (form && !form->IsOpen()) FinishLastLine();
  m_FinishingTalkId = 0;
  SetCurrent(0);
}

// A talk belongs to its login: when that is lost, as when another device takes the account over, the window closes
// and finishes nothing, for the next login may find the talk's tasks elsewhere than this one left them.
void TalkController::OnLoginChanged() {
  const Ptr<DataSyncManager> sync = DataSyncManager::Instance();
  if (!sync || sync->LoginSuccess()) return;
  m_FinishingTalkId = m_CurrentTalkId;
  FormClose();
}

// However the window is closed on the last line of a chain (its cross, the back key, a scene change), the line has
// been read: it is finished as a tap would finish it, so that a story or a task that waits for it goes on.
void TalkController::FinishLastLine() {
  const int64_t talkId = m_CurrentTalkId;
  const RowPtr<NpcTalkTable> talk = NpcTalkTable::Get(talkId);
  const Ptr<TalkManager> talks = TalkManager::Instance();
  if (!talk || !talk->next.empty() || !talks || talks->IsTalked(talkId) || talkId == m_FinishingTalkId) return;
  talks->AsyncOverTalk(talkId, [](Tid overed, bool) { OverTalkCallBack(overed); });
}

void TalkController::OnDestroyed() {
  SetCurrent(0);
  if (s_Instance.Is(this)) s_Instance = nullptr;
}

bool TalkController::IsForceTalk() const {
  const Ptr<DataProvider> provider = isForceTalkProvider;
  const Ptr<Boolean> value = provider ? Cast<Boolean>(provider->Value()) : nullptr;
  return value && value->Value();
}

bool TalkController::IsOptionsExist() const {
  const RowPtr<NpcTalkTable> talk = NpcTalkTable::Get(m_CurrentTalkId);
  return talk && !talk->next.empty() && IsPlayerLine(talk->next[0]);
}

void TalkController::SetCurrent(int64_t talkId) {
  m_CurrentTalkId = talkId;
  if (const Ptr<DPStorageForInt64> storage = currentTalkIdStorage) storage->SetValue(talkId);
}

void TalkController::PlayAudio() {
  if (const Ptr<SoundEmitter> audio = audioEvent) audio->Post();
}

void TalkController::ShowLine(int64_t talkId) {
  PlayAudio();
  SetCurrent(talkId);
}

bool TalkController::EnterChain(int64_t talkId, bool audioAlways) {
  if (talkId == 0) {
    FormClose();
    return false;
  }
  if (audioAlways || talkId != m_CurrentTalkId) PlayAudio();
  SetCurrent(talkId);
  return true;
}

bool TalkController::EnterStartTalkId(int64_t spriteId) {
  const Ptr<TalkManager> talks = TalkManager::Instance();
  return EnterChain(talks ? talks->GetTalkStartId(spriteId, TalkTypeCode::TALK_START) : 0, /*audioAlways=*/false);
}

bool TalkController::EnterGeneralStartTalk(int64_t spriteId) {
  const Ptr<TalkManager> talks = TalkManager::Instance();
  return EnterChain(talks ? talks->GetTalkStartId(spriteId, TalkTypeCode::TALK_CONTROL) : 0, /*audioAlways=*/true);
}

bool TalkController::EnterTaskStartTalk(int64_t spriteId, int64_t taskId) {
  int32_t index = -1;
  const Tid talkId = TalkManager::GetTaskTalkStartId(spriteId, taskId, index);
  if (talkId == 0) return false;
  ShowLine(talkId);
  return true;
}

void TalkController::EnterNPCActivatedTalk(int64_t targetTalkId) {
  if (targetTalkId == 0) {
    Log::Error("没有配置强制对话编号");
    return FormClose();
  }
  ShowLine(targetTalkId);
}

void TalkController::NextTalk() {
  const Ptr<TalkManager> talks = TalkManager::Instance();
  if (!talks) return;
  m_FinishingTalkId = m_CurrentTalkId;
  talks->AsyncOverTalk(m_CurrentTalkId, {this, &Self::OnOver});
}

void TalkController::OnOver(int64_t talkId, bool ok) {
  OverTalkCallBack(talkId);
  const Ptr<TalkManager> talks = TalkManager::Instance();
  const Tid next = talks ? talks->GetNextTalkId(talkId) : 0;
  if (next == 0) return;  // the chain ends on this line; the window's quit button closes it
  if (!ok) {
    return Log::Error(
        "有下一句对话，但是完成当前对话[{0}]失败，可能是因为当前对话配置的【开始任务、完成任务、完成任务投入】执行失败",
        talkId);
  }
  if (!IsRunning()) return;  // closed meanwhile: there is no window to show the next line in
  if (!currentTalkIdStorage.Lock() || IsPlayerLine(next)) return;  // the player's options come next
  ShowLine(next);
}

void TalkController::EnterTargetTalk(int64_t targetTalkId) { EnterTargetTalk(m_CurrentTalkId, targetTalkId); }

void TalkController::EnterTargetTalk(int64_t currentTalk, int64_t targetTalkId) {
  const Ptr<TalkManager> talks = TalkManager::Instance();
  if (!talks) return FormClose();
  talks->AsyncOverTalk(currentTalk,
                       {this, [this, targetTalkId](Tid talkId, bool ok) { OnTargetOver(talkId, ok, targetTalkId); }});
}

void TalkController::OnTargetOver(int64_t talkId, bool ok, int64_t targetTalkId) {
  OverTalkCallBack(talkId);
  if (!ok || targetTalkId == 0 || !currentTalkIdStorage.Lock()) return FormClose();
  ShowLine(targetTalkId);
}

void TalkController::OverTalk() {
  const Ptr<TalkManager> talks = TalkManager::Instance();
  if (!talks) return;
  m_FinishingTalkId = m_CurrentTalkId;
  talks->AsyncOverTalk(m_CurrentTalkId, {});
}

void TalkController::FormClose() {
  const Ptr<Form> form = Owner()->FindInParents<Form>(Inactive::Include);
  if (!form) return;
  RoutineUtility::EndOfFrameRun(this, [name = form->Name()] { FormManager::Close(name); }, "TalkController.FormClose");
}

}  // namespace project
