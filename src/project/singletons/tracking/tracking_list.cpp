/*
 * Loads the pinned goals from the preferences, lets one processor per type judge and trim them,
 * and writes the list back when it changed. An addition first asks the type's processor, then
 * joins the list, raises the event and goes to the processor again, which may remove an older
 * entry. Processors call back into AddTracking and RemoveTracking from inside these steps, so
 * loops that remove entries walk a copy or stop after the first removal. The formula processors
 * share one static count, while the task processor follows ChapterTask's events.
 */
#include "project/singletons/tracking/tracking_list.h"

#include <cstdio>

#include "engine/device/preferences.h"
#include "orvanta/utility/routine_utility.h"
#include "project/singletons/crafting/formulas.h"
#include "project/singletons/task_books/chapter_task.h"
#include "rules/table/crafting.schema.h"
#include "rules/table/entities.schema.h"
#include "rules/table/settings.schema.h"
#include "rules/table/tasks.schema.h"
#include "tarnwick/external_action/formula_catalogues.h"

namespace project {

/// The capsule machine's formulas.
class TrackingProcessorForCapsuleFormula : public TrackingProcessorForMachineFormula {
 public:
  TrackingProcessorForCapsuleFormula()
      : TrackingProcessorForMachineFormula(TargetTrackingCode::CAPSULE_FORMULA, EntityCodeCode::CAPSULE_MAKER,
                                           CapsuleFormula::OnProduceCountChanged) {}
};

/// The decoration machine's formulas.
class TrackingProcessorForDecorationFormula : public TrackingProcessorForMachineFormula {
 public:
  TrackingProcessorForDecorationFormula()
      : TrackingProcessorForMachineFormula(TargetTrackingCode::DECORATION_FORMULA, EntityCodeCode::DECORATION_MAKER,
                                           DecorationFormula::OnProduceCountChanged) {}
};

namespace {

/// The stored form, `[{"Type":2,"Value":5}]`, spaces allowed; none for anything else.
std::optional<std::vector<TrackingList::Data>> ParseDataList(std::string_view text) {
  std::string compact;
  for (const char c : text) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') compact += c;
  }
  if (compact.size() < 2 || compact.front() != '[' || compact.back() != ']') return std::nullopt;
  std::vector<TrackingList::Data> list;
  size_t at = 1;
  // The last character is the closing bracket and is left out. For the 22 characters of
  // `[{"Type":2,"Value":5}]`, the entry at 1 takes 20, so `at` becomes 21 and the loop ends. An
  // empty `[]` gives an empty list, not none.
  while (at < compact.size() - 1) {
    long long type = 0, value = 0;
    int read = 0;
    // sscanf reports 2 as soon as both numbers are read, even if the closing brace is missing.
    // Only `%n`, which comes after the brace, shows that the whole entry matched; otherwise `read`
    // stays 0.
    if (std::sscanf(compact.c_str() + at, "{\"Type\":%lld,\"Value\":%lld}%n", &type, &value, &read) != 2 || read == 0) {
      return std::nullopt;
    }
    list.push_back({type, value});
    at += read;
    if (compact[at] == ',') ++at;
  }
  return list;
}

Tid MachineOf(int64_t formula) {
  IResourceComposeStatic* catalogue = GetExternalAction<IResourceComposeStatic>();
  return catalogue ? catalogue->GetEntity(formula) : -1;
}

}  // namespace

DESCRIBE(TrackingList, "Project.Singletons.Tracking");

StateSingletonCore::Preconditions TrackingList::Ready() const { return {&ready::Loaded<TargetTrackingTable>}; }

void TrackingList::Derive() {
  // While this is false, DataList() is none and AddTracking and RemoveTracking return at once, so
  // handlers of the load events below cannot change the list.
  m_DataDeserialized = false;
  // An unreadable record reads as empty; the next change replaces it.
  m_DataList = ParseDataList(Preferences::GetString(kDataListPrefsKey)).value_or(std::vector<Data>{});
  std::erase_if(m_DataList, [](const Data& data) { return !TargetTrackingTable::Get(data.Type); });
  for (const Data& data : std::vector(m_DataList)) OnTrackingAdded(data.Type, data.Value);
  // Must come before the processors are registered: their OnInitialize dereferences DataList() and
  // removes entries, which needs the flag.
  m_DataDeserialized = true;
  if (m_ProcessorMap) return;
  m_ProcessorMap.emplace();
  Register(std::make_unique<TrackingProcessorForTask>());
  // The order decides which formula survives the load: the count is shared, so a valid capsule
  // entry leaves no room for a decoration or conversion entry.
  Register(std::make_unique<TrackingProcessorForCapsuleFormula>());
  Register(std::make_unique<TrackingProcessorForDecorationFormula>());
  Register(std::make_unique<TrackingProcessorForConversionFormula>());
  for (const TargetTrackingTable& row : TargetTrackingTable::Get()) {
    if (!m_ProcessorMap->Contains(row.tid)) Register(std::make_unique<DefaultTrackingProcessor>(row.tid));
  }
}

void TrackingList::Register(std::unique_ptr<TrackingProcessorBase> processor) {
  const int64_t type = processor->TypeTid();
  if (m_ProcessorMap->Contains(type) || !TargetTrackingTable::Get(type)) return;
  // The processor joins the map before it is initialised, because its OnInitialize may add or
  // remove entries and these calls look it up there.
  TrackingProcessorBase& registered = *m_ProcessorMap->Add(type, std::move(processor));
  registered.OnInitialize();
}

void TrackingList::AddTracking(int64_t type, int64_t data, bool saveNow) {
  if (!m_DataDeserialized || !m_ProcessorMap) return;
  const std::unique_ptr<TrackingProcessorBase>* processor = m_ProcessorMap->Find(type);
  // The check may itself change the list: the task processor removes its old entry here. The new
  // one is therefore appended only afterwards.
  if (!processor || !(*processor)->TrackingAddCheck(data)) return;
  m_DataList.push_back({type, data});
  m_DataListChanged = true;
  OnTrackingAdded(type, data);
  (*processor)->OnTrackingAdded({type, data});
  if (saveNow) Save();
}

void TrackingList::RemoveTracking(int64_t type, int64_t data, bool saveNow) {
  if (!m_DataDeserialized) return;
  const auto found = std::ranges::find(m_DataList, Data{type, data});
  if (found == m_DataList.end()) return;
  // Erased before the event and the processor's call, so both find the list without the entry.
  m_DataList.erase(found);
  m_DataListChanged = true;
  OnTrackingRemoved(type, data);
  if (m_ProcessorMap) {
    if (const auto* processor = m_ProcessorMap->Find(type)) (*processor)->OnTrackingRemoved({type, data});
  }
  if (saveNow) Save();
}

void TrackingList::Save() {
  if (!m_DataListChanged) return;
  std::string text = "[";
  for (const Data& data : m_DataList) {
    if (text.size() > 1) text += ",";
    text += "{\"Type\":" + ToText(data.Type) + ",\"Value\":" + ToText(data.Value) + "}";
  }
  Preferences::SetString(kDataListPrefsKey, text + "]");
  Preferences::Flush();
  m_DataListChanged = false;
}

void TrackingList::Release() {
  m_DataDeserialized = false;
  if (m_ProcessorMap) {
    for (const auto& [type, processor] : *m_ProcessorMap) processor->OnShutdown();
  }
  m_DataList.clear();
  // A new start registers its processors afresh, so that none keeps a subscription of the run before.
  m_ProcessorMap.reset();
}

bool TrackingProcessorBase::TrackingAddCheck(int64_t data) {
  const std::vector<TrackingList::Data>* list = TrackingList::DataList();
  return !list || std::ranges::find(*list, TrackingList::Data{TypeTid(), data}) == list->end();
}

int64_t TrackingProcessorForTask::TypeTid() const { return TargetTrackingCode::TASK; }

void TrackingProcessorForTask::OnInitialize() { Start(); }

void TrackingProcessorForTask::Start() {
  if (!ChapterTask::Initialized) {
    // The processor goes with the list's shutdown; a wait of the run before finds another generation.
    RoutineUtility::DelayOneFrame(
        nullptr,
        [this, generation = s_Generation] {
          // The counter is static and the captured value lies in the lambda, so the comparison
          // touches no member of a processor that may be gone.
          if (generation == s_Generation) Start();
        },
        "TrackingProcessorForTask.OnInitialize");
    return;
  }
  bool taken = false;
  // A copy, because RemoveTracking erases from the list itself. Walking it backwards lets the
  // newest running task win: of 3 and 7, added in that order and both running, 7 stays and 3 is
  // removed.
  const std::vector<TrackingList::Data> list = *TrackingList::DataList();
  for (auto entry = list.rbegin(); entry != list.rend(); ++entry) {
    if (entry->Type != TypeTid()) continue;
    if (!taken && ChapterTask::IsRunningTask(entry->Value)) {
      m_TrackingTask = entry->Value;
      taken = true;
    } else {
      TrackingList::RemoveTracking(TypeTid(), entry->Value, true);
    }
  }
  if (!taken) TrackNewTask();
  m_RunningTaskChanged = ChapterTask::OnChapterRunningTaskChanged.Subscribe(
      [this](Tid running, Tid previous, Tid chapter) { OnRunningTaskChanged(running, previous, chapter); });
}

void TrackingProcessorForTask::DropTracked() {
  if (m_TrackingTask == 0) return;
  // The member is 0 before the removal is announced, so a handler that tracks another task at once
  // does not drop this one a second time.
  TrackingList::RemoveTracking(TypeTid(), std::exchange(m_TrackingTask, 0), true);
}

void TrackingProcessorForTask::TrackNewTask() {
  DropTracked();
  const std::vector<Tid> chapters = ChapterTask::GetRunningChapterTides();
  // The running chapter with the greatest tid wins, not the one that started last: of 3 and 1 it
  // takes 3.
  const Tid chapter = chapters.empty() ? 0 : *std::ranges::max_element(chapters);
  if (chapter == 0) return;
  const Tid task = ChapterTask::GetChapterRunningTaskTid(chapter);
  if (task != 0 && !NoAutoTrackingTaskTable::Get(task)) TrackingList::AddTracking(TypeTid(), task, true);
}

// Never refuses. It makes room by dropping the tracked task, so adding the same task again leaves
// one entry, and it notes the new one before AddTracking stores it.
bool TrackingProcessorForTask::TrackingAddCheck(int64_t data) {
  DropTracked();
  m_TrackingTask = data;
  return true;
}

void TrackingProcessorForTask::OnRunningTaskChanged(Tid runningTask, Tid previousTask, Tid) {
  if (runningTask != 0) {
    DropTracked();
    if (!NoAutoTrackingTaskTable::Get(runningTask)) TrackingList::AddTracking(TypeTid(), runningTask, true);
    return;
  }
  // A chapter ended. Only when its last task was the tracked one is another chapter's task looked
  // for; otherwise the tracking stays.
  if (previousTask != m_TrackingTask) return;
  TrackingList::RemoveTracking(TypeTid(), previousTask, true);
  m_TrackingTask = 0;
  TrackNewTask();
}

void TrackingProcessorForTask::OnShutdown() {
  // Ends a Start that still waits for its next frame.
  ++s_Generation;
  m_RunningTaskChanged = {};
  m_TrackingTask = 0;
}

void TrackingProcessorBaseForItem::OnInitialize() {
  const std::vector<TrackingList::Data> list = *TrackingList::DataList();
  for (auto entry = list.rbegin(); entry != list.rend(); ++entry) {
    if (entry->Type != TypeTid()) continue;
    ++m_CurrentCount;
    // RemoveTracking calls OnTrackingRemoved, which takes the count back. With two valid entries
    // the newest makes it 1 and stays; the older makes it 2, is removed, and the count is 1 again.
    if (m_CurrentCount > kMaxCount || !SerializedDataDataCheck(entry->Value)) {
      TrackingList::RemoveTracking(entry->Type, entry->Value, false);
    }
  }
  TrackingList::Save();
  m_ManagedType.Add(TypeTid());
}

void TrackingProcessorBaseForItem::OnTrackingAdded(const TrackingList::Data&) {
  if (++m_CurrentCount <= kMaxCount) return;
  for (const TrackingList::Data& entry : *TrackingList::DataList()) {
    if (!m_ManagedType.Contains(entry.Type)) continue;
    // Entries are appended, so the first managed one is the oldest, perhaps of another formula
    // type. Its removal lowers the shared count from 2 to 1. The loop must end here, since the
    // erase invalidates its iterators.
    TrackingList::RemoveTracking(entry.Type, entry.Value, true);
    return;
  }
}

void TrackingProcessorBaseForItem::OnTrackingRemoved(const TrackingList::Data&) { --m_CurrentCount; }

void TrackingProcessorBaseForItem::OnShutdown() {
  m_CurrentCount = 0;
  m_ManagedType.Clear();
}

void TrackingProcessorForMachineFormula::OnInitialize() {
  TrackingProcessorBaseForItem::OnInitialize();
  // The produced count is not looked at: any change gives the formula up, and for one that is not
  // tracked RemoveTracking does nothing.
  m_ProducedChanged =
      m_Produced.Subscribe([this](Tid formula, int64_t) { TrackingList::RemoveTracking(TypeTid(), formula, true); });
}

void TrackingProcessorForMachineFormula::OnShutdown() {
  TrackingProcessorBaseForItem::OnShutdown();
  m_ProducedChanged = {};
}

bool TrackingProcessorForMachineFormula::TrackingAddCheck(int64_t data) {
  return TrackingProcessorBase::TrackingAddCheck(data) && MachineOf(data) == m_Machine;
}

bool TrackingProcessorForMachineFormula::SerializedDataDataCheck(int64_t id) { return MachineOf(id) == m_Machine; }

int64_t TrackingProcessorForConversionFormula::TypeTid() const { return TargetTrackingCode::CONVERSION_FORMULA; }

bool TrackingProcessorForConversionFormula::TrackingAddCheck(int64_t data) {
  return TrackingProcessorBase::TrackingAddCheck(data) && static_cast<bool>(TwResourceConversionTable::Get(data));
}

bool TrackingProcessorForConversionFormula::SerializedDataDataCheck(int64_t id) {
  return static_cast<bool>(TwResourceConversionTable::Get(id));
}

}  // namespace project
