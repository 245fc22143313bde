/*
 * Feeds the counter manager from the talk map, where each chain start holds a list of finished
 * talks. Listeners sit at two levels: on the map, to catch lists that come and go, and on the
 * lists, to catch new talks. Both paths end in Count.
 */
#include "orvanta/task/counter/task_counter_manager.h"
#include "rules/table/counters.schema.h"
#include "rules/talk/talk_manager.h"

namespace rules {

/// Counts each talk that is over, for a client that keeps its own counters (no server behind the talks). Main thread.
class TaskCounterHandler final : public SingletonOf<TaskCounterHandler> {
  REFLECTED(TaskCounterHandler);

 public:
  int32_t Priority() const override { return kLastPriority; }

 protected:
  // Lists already present get a listener but are not counted; counting starts with what arrives
  // later.
  void Initialize() override {
    if (!Feeds()) return;
    const Ref<TalkMap>& talks = TalkManager::Instance()->GetTalkMap();
    for (const auto& [start, talked] : talks) talked->OnGenericItemAdd.Add(this, &Self::OnTalkItemAdd);
    talks->OnGenericItemAdd.Add(this, &Self::OnTalkAdd);
    talks->OnGenericItemDeleted.Add(this, &Self::OnTalkDeleted);
  }
  void Shutdown() override {
    if (!Feeds()) return;
    const Ref<TalkMap>& talks = TalkManager::Instance()->GetTalkMap();
    talks->OnGenericItemAdd.Remove(this, &Self::OnTalkAdd);
    talks->OnGenericItemDeleted.Remove(this, &Self::OnTalkDeleted);
    for (const auto& [start, talked] : talks) talked->OnGenericItemAdd.Remove(this, &Self::OnTalkItemAdd);
  }

 private:
  // The same question as KeepsOwnCounts, spelled out because TalkManager::ExternalAction is a
  // field and cannot be called.
  static bool Feeds() {
    return TalkManager::ExternalAction && !TalkManager::ExternalAction->HasServer() && TalkManager::Instance();
  }
  // Sets 1 instead of adding, so a talk reported twice still counts once.
  static void Count(Tid talkId) {
    TaskCounterManager::Instance()->SetMax(CounterTypeCode::COMPLETE_NPC_TALK, 1, {}, {talkId});
  }

  // A new list may already hold talks, whose adding this listener could not hear, so they are
  // counted here.
  void OnTalkAdd(Ptr<Object>, const Tid&, const Ref<List<Int64>>& talked) {
    talked->OnGenericItemAdd.Add(this, &Self::OnTalkItemAdd);
    for (const Ref<Int64>& talk : talked) Count(talk->Value());
  }
  void OnTalkDeleted(Ptr<Object>, const Tid&, const Ref<List<Int64>>& talked) {
    talked->OnGenericItemAdd.Remove(this, &Self::OnTalkItemAdd);
  }
  void OnTalkItemAdd(Ptr<Object>, const int&, const Ref<Int64>& talk) { Count(talk->Value()); }
};

DESCRIBE(TaskCounterHandler, "Project.Task");

}  // namespace rules
