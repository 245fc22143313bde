/*
 * Tracks the task bonuses of two collection books. Derive sorts the entries whose tasks are not
 * yet Over into pending or claimable, separately for each kind of bonus. Complete then moves a
 * task's entries from pending to claimable, and Over removes them from claimable, each with its
 * own event. The availability queries look only at the claimable maps, by the task that the table
 * row names.
 */
#include "project/singletons/task_books/bonus_books.h"

#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_manager.h"
#include "rules/table/fishing.schema.h"
#include "rules/table/soda_making.schema.h"

namespace project {

DESCRIBE(FishBook, "Project.Singletons");
DESCRIBE(SodaFormulaBook, "Project.Singletons");

Event<Ptr<Task>>& TaskCompleteEventOfTasks() { return TaskHandleAutoComplete::TaskCompleteEvent; }

namespace {

/// Sorts the book's level bonuses (a level row with a task) and challenge bonuses (a challenge's own task) whose tasks
/// are not yet Over.
template <class Book, class LevelTable, class ChallengeTable>
void SortLevelsAndChallenges(const Ptr<TaskManager>& tasks) {
  for (const LevelTable& level : LevelTable::Get()) {
    // A row with task 0 has no bonus, and one whose task is Over has already been claimed.
    if (level.relate_task != 0 && !tasks->IsOver(level.relate_task)) {
      Book::Kinds().Sort(Book::kLevel, level.relate_task, level.tid);
    }
  }
  for (const ChallengeTable& challenge : ChallengeTable::Get()) {
    if (challenge.tid != 0 && !tasks->IsOver(challenge.tid)) {
      Book::Kinds().Sort(Book::kChallenge, challenge.tid, challenge.tid);
    }
  }
}

/// The level bonus of that row of the book's level table may be claimed.
template <class Book, class LevelTable>
bool LevelBonusAvailable(Tid levelTableTid) {
  // False for an unknown row, and also once the task is Over, since its entries have then left the
  // claimable map.
  const auto row = LevelTable::Get(levelTableTid);
  return row && Book::Kinds()[Book::kLevel].claimable.Contains(row->relate_task);
}

}  // namespace

// Expects a task that is not Over; the callers leave those out.
void BonusKinds::Sort(size_t kind, Tid taskTid, Tid entry) {
  BonusKind& bonus = m_Kinds[kind];
  auto& map = TaskCounts(TaskCounting::AtComplete, taskTid) ? bonus.claimable : bonus.pending;
  // Entries may share a task: levels 3 and 4 with task 900 are kept as 900 to [3, 4], and are
  // announced and moved together.
  map[taskTid].push_back(entry);
}

bool BonusKinds::AnyPending() const {
  return std::ranges::any_of(m_Kinds, [](const BonusKind& kind) { return !kind.pending.Empty(); });
}

bool BonusKinds::AnyClaimable() const {
  return std::ranges::any_of(m_Kinds, [](const BonusKind& kind) { return !kind.claimable.Empty(); });
}

// False when no kind has the task pending, so a completion reported again announces nothing.
bool BonusKinds::Complete(Tid taskTid) {
  return Move(taskTid, &BonusKind::pending, &BonusKind::claimable, &BonusKind::available);
}

// Without a target map the entries are dropped. A task that is still pending is not matched.
bool BonusKinds::Over(Tid taskTid) { return Move(taskTid, &BonusKind::claimable, nullptr, &BonusKind::claimed); }

bool BonusKinds::Move(Tid taskTid, Entries BonusKind::* from, Entries BonusKind::* to,
                      Event<Tid>* BonusKind::* announce) {
  bool matched = false;
  // The search goes on after a match, because several kinds may hold the same task.
  for (BonusKind& kind : m_Kinds) {
    std::vector<Tid>* found = (kind.*from).Find(taskTid);
    if (!found) continue;
    matched = true;
    // A copy, because the removal destroys the list in the map, and with moveFirst that happens
    // before the announcements.
    const std::vector<Tid> entries = *found;
    const auto move = [&] {
      (kind.*from).Remove(taskTid);
      // Replaces a list that the target map may already hold for this task.
      if (to) (kind.*to)[taskTid] = entries;
    };
    // Unless the kind moves first, the announcement comes before the entries move, so that a handler still finds them
    // where they were.
    if (kind.moveFirst) move();
    for (const Tid entry : entries) (*(kind.*announce))(entry);
    if (!kind.moveFirst) move();
  }
  return matched;
}

// Keeps the events and the move order of each kind, so that Sort can fill the maps again.
void BonusKinds::Clear() {
  for (BonusKind& kind : m_Kinds) {
    kind.pending.Clear();
    kind.claimable.Clear();
  }
}

BonusKinds& FishBook::Kinds() {
  // Sort picks a row by its index, so the rows must keep the order of the kind constants. Only the
  // challenge kind moves first: its handlers find the entry claimable when it is announced, while
  // those of the other kinds still find it pending.
  static BonusKinds kinds({
      {&OnHeaviestBonusAvailable, &OnHeaviestBonusClaimed, false, {}, {}},
      {&OnFirstCatchBonusAvailable, &OnFirstCatchBonusClaimed, false, {}, {}},
      {&OnLevelBonusAvailable, &OnLevelBonusClaimed, false, {}, {}},
      {&OnChallengeBonusAvailable, &OnChallengeBonusClaimed, true, {}, {}},
  });
  return kinds;
}

void FishBook::Derive() {
  const Ptr<TaskManager> tasks = TaskManager::Instance();
  for (const FishTable& fish : FishTable::Get()) {
    // The two tasks are tested apart, so a fish whose first catch is claimed can still have its
    // heaviest bonus open.
    if (!tasks->IsOver(fish.get_biggest_quest)) Kinds().Sort(kHeaviest, fish.get_biggest_quest, fish.tid);
    if (!tasks->IsOver(fish.get_first_quest)) Kinds().Sort(kFirstCatch, fish.get_first_quest, fish.tid);
  }
  SortLevelsAndChallenges<FishBook, FishBookLevelTable, FishChallengeTable>(tasks);
  Subscribe();
}

bool FishBook::IsLevelBonusAvailable(Tid levelTableTid) {
  return LevelBonusAvailable<FishBook, FishBookLevelTable>(levelTableTid);
}

bool FishBook::IsHeaviestBonusAvailable(Tid fishResTid) {
  const auto row = FishTable::Get(fishResTid);
  // The claimable map is keyed by task, so the fish's row is needed to get from the fish to its
  // task.
  return row && Kinds()[kHeaviest].claimable.Contains(row->get_biggest_quest);
}

bool FishBook::IsFirstCatchBonusAvailable(Tid fishResTid) {
  const auto row = FishTable::Get(fishResTid);
  return row && Kinds()[kFirstCatch].claimable.Contains(row->get_first_quest);
}

BonusKinds& SodaFormulaBook::Kinds() {
  // The same rule of order as for the fish book, with two kinds: level first, then challenge.
  static BonusKinds kinds({
      {&OnLevelBonusAvailable, &OnLevelBonusClaimed, false, {}, {}},
      {&OnChallengeBonusAvailable, &OnChallengeBonusClaimed, true, {}, {}},
  });
  return kinds;
}

void SodaFormulaBook::Derive() {
  const Ptr<TaskManager> tasks = TaskManager::Instance();
  // This book has no bonuses for single entries, so the shared sorting covers all its kinds.
  SortLevelsAndChallenges<SodaFormulaBook, SodaBookLevelTable, SodaChallengeTable>(tasks);
  Subscribe();
}

bool SodaFormulaBook::IsLevelBonusAvailable(Tid levelTableTid) {
  return LevelBonusAvailable<SodaFormulaBook, SodaBookLevelTable>(levelTableTid);
}

}  // namespace project
