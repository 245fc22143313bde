/*
 * Connects the world book's reward leaves to the singletons that grant the rewards, and builds the
 * containers above them. Each leaf gets its table, its two queries and its two events from one
 * macro line, and RedDotBonusLeaf does the rest. The book entries collect leaves by table row, and
 * RedDotEntryForWorldBook collects the entries of unlocked books as the manager starts and as
 * books are unlocked. The menu's entry stands above that, beside friends and the billboards.
 */
#include "project/bound/red_dot/books.h"

#include "project/bound/red_dot/new_items.h"
#include "project/bound/red_dot/social.h"
#include "project/singletons/crafting/soda_formula.h"
#include "project/singletons/task_books/bonus_books.h"
#include "project/singletons/task_books/books.h"
#include "rules/table/books.schema.h"
#include "rules/table/fishing.schema.h"
#include "rules/table/soda_making.schema.h"

namespace project {

// The rewards: which singleton answers and raises, and which table names the ids.
#define RED_DOT_BONUS_SOURCE(Leaf, Table, Book, Query, Events, ClaimedQuery)  \
  bool Leaf::Exists(Tid tid) { return bool(Table::Get(tid)); }                \
  bool Leaf::IsAvailable(Tid tid) { return Book::Is##Query##Available(tid); } \
  bool Leaf::IsClaimed(Tid tid) { return ClaimedQuery; }                      \
  Event<Tid>& Leaf::Available() { return Book::On##Events##Available; }       \
  Event<Tid>& Leaf::Claimed() { return Book::On##Events##Claimed; }

// The names are pasted together: here Exists reads FishBookLevelTable, IsAvailable calls
// FishBook::IsLevelBonusAvailable, and the events are FishBook::OnLevelBonusAvailable and
// OnLevelBonusClaimed. A last argument of false makes the leaf subscribe whatever has been claimed
// before; the two lines with a real query leave a reward already claimed without subscriptions.
RED_DOT_BONUS_SOURCE(RedDotFishBookLevelTaskCompleted, FishBookLevelTable, FishBook, LevelBonus, LevelBonus, false)
RED_DOT_BONUS_SOURCE(RedDotFishChallengeCompleted, FishChallengeTable, FishBook, ChallengeBonus, ChallengeBonus, false)
RED_DOT_BONUS_SOURCE(RedDotHeaviestFishBonusComplete, FishTable, FishBook, HeaviestBonus, HeaviestBonus, false)
RED_DOT_BONUS_SOURCE(RedDotFishFirstCatchBonusComplete, FishTable, FishBook, FirstCatchBonus, FirstCatchBonus, false)
RED_DOT_BONUS_SOURCE(RedDotSodaBookLevelBonusAvailable, SodaBookLevelTable, SodaFormulaBook, LevelBonus, LevelBonus,
                     false)
RED_DOT_BONUS_SOURCE(RedDotSodaChallengeCompleted, SodaChallengeTable, SodaFormulaBook, ChallengeBonus, ChallengeBonus,
                     false)
RED_DOT_BONUS_SOURCE(RedDotSodaFormulaProductBonusAvailable, SodaMakerProduceExtraInfoTable, SodaFormula, ProductBonus,
                     ProductBonus, SodaFormula::IsProductBonusClaimed(tid))
RED_DOT_BONUS_SOURCE(RedDotAnswerBookPageGuideBonusAvailable, AnswerBookPageAdditionalInfoTable, AnswerBook,
                     PageGuideBonus, PageGuideBonus, AnswerBook::IsPageGuideBonusClaimed(tid))

#undef RED_DOT_BONUS_SOURCE

bool RedDotEntryForSodaBook::Initialize() {
  // One leaf for each formula row and each level row. The soda challenges are not among the
  // children; they have a container of their own.
  AddEachRow<SodaMakerProduceExtraInfoTable, RedDotSodaFormulaProductBonusAvailable>();
  AddEachRow<SodaBookLevelTable, RedDotSodaBookLevelBonusAvailable>();
  AddNode(RedDotWorldBookIsNew::Get(WorldBookCode::SODA_BOOK), true);
  return true;
}

bool RedDotEntryForFishBook::Initialize() {
  // The page leads down to the catch rewards of single fish: page, any fish, one fish, then its
  // two reward leaves.
  AddNode(RedDotFishBookPage::Get(), false);
  AddNode(RedDotAnyFishBookLevelTaskCompleted::Get(), false);
  AddNode(RedDotWorldBookIsNew::Get(WorldBookCode::FISH_BOOK), true);
  return true;
}

bool RedDotEntryForColleBook::Initialize() {
  // The same leaf class serves the collection books listed in this table and, below, the book that
  // holds them, told apart by tid.
  AddEachRow<CollectionBookAdditionalInfoTable, RedDotWorldBookIsNew>();
  AddNode(RedDotWorldBookIsNew::Get(WorldBookCode::COLLE_BOOK), true);
  return true;
}

bool RedDotAnyFishCollectionCompleted::Initialize() { return AddEachRow<FishTable, RedDotFishCollectionComplete>(); }

bool RedDotFishCollectionComplete::Initialize() {
  // Without this check an unknown fish id would give an empty node instead of none.
  if (!FishTable::Get(param())) return false;
  // Both leaves are keyed by the fish's tid and show Weak, while the level leaves under the same
  // book entry show Strong.
  AddNode(RedDotHeaviestFishBonusComplete::Get(param()), false);
  AddNode(RedDotFishFirstCatchBonusComplete::Get(param()), false);
  return true;
}

bool RedDotAnyFishBookLevelTaskCompleted::Initialize() {
  // Levels without a related task get no leaf: rows with relate_task 0, 7 and 9 give two children.
  return AddEachRow<FishBookLevelTable, RedDotFishBookLevelTaskCompleted>(
      [](const auto& row) { return row.relate_task != 0; });
}

bool RedDotAnyFishChallengeCompleted::Initialize() {
  return AddEachRow<FishChallengeTable, RedDotFishChallengeCompleted>();
}

bool RedDotAnySodaChallengeCompleted::Initialize() {
  return AddEachRow<SodaChallengeTable, RedDotSodaChallengeCompleted>();
}

bool RedDotAnswerBookPageTypeAnyPageGuideBonusAvailable::Initialize() {
  if (!AnswerBookPageTypeTable::Get(param())) return false;
  // Only pages of this node's type count: for type 2, pages of types 1, 2 and 2 give two leaves.
  return AddEachRow<AnswerBookPageAdditionalInfoTable, RedDotAnswerBookPageGuideBonusAvailable>(
      [this](const auto& row) { return row.type == param(); });
}

// Returns a function and not a node, so asking whether a book has an entry creates nothing. The
// lambdas capture nothing, which lets them convert to the plain function pointer, and each
// converts its node to RedDotBase so that they share one signature. A new book with dots needs a
// case here; callers must test for null before calling.
RedDotEntryForWorldBook::EntryFactory RedDotEntryForWorldBook::GetRedDotFuncByTid(Tid bookTid) {
  switch (bookTid) {
    case WorldBookCode::SODA_BOOK:
      return [] { return Ptr<RedDotBase>(RedDotEntryForSodaBook::Get()); };
    case WorldBookCode::FISH_BOOK:
      return [] { return Ptr<RedDotBase>(RedDotEntryForFishBook::Get()); };
    case WorldBookCode::COLLE_BOOK:
      return [] { return Ptr<RedDotBase>(RedDotEntryForColleBook::Get()); };
    case WorldBookCode::ANSWER_BOOK:
      return [] { return Ptr<RedDotBase>(RedDotEntryForAnswerBook::Get()); };
    default:
      return nullptr;
  }
}

bool RedDotEntryForWorldBook::Initialize() {
  // Subscribed before the check below, so the node fills itself whether it is made before or after
  // the manager starts.
  m_OnInitialized = WorldBookManager::OnInitialized.Subscribe(this, [this] { OnManagerInitialized(); });
  // Shutdown ends only the unlock events. The children stay until the next start replaces them.
  m_OnShutdown = WorldBookManager::OnShutdown.Subscribe(this, [this] { m_OnBookUnlocked.End(); });
  // When the manager is already running, its start event has passed, and without this call the
  // node would stay empty until the next start.
  if (WorldBookManager::Initialized) OnManagerInitialized();
  return true;
}

void RedDotEntryForWorldBook::OnManagerInitialized() {
  // This runs at every start of the manager, so the children of the previous run go first and do
  // not pile up beside the new ones.
  ReleaseChildren(*this);
  for (const Tid book : WorldBookManager::UnlockedBookTidList()) {
    if (const EntryFactory factory = GetRedDotFuncByTid(book)) AddNode(factory(), false);
  }
  // Assigned anew at each start, since the shutdown handler ends it. Books unlocked before this
  // point are in the list read above, and later ones arrive here.
  m_OnBookUnlocked = WorldBookManager::OnBookUnlocked.Subscribe(this, [this](Tid book) {
    if (const EntryFactory factory = GetRedDotFuncByTid(book)) AddNode(factory(), true);
  });
  // The adds in the loop pass false, and the state is settled once here, also when no unlocked
  // book has an entry.
  UpdateState();
}

// The unlock subscription may be unstarted or already ended by a shutdown at this point.
void RedDotEntryForWorldBook::OnRelease() {
  m_OnInitialized.End();
  m_OnShutdown.End();
  m_OnBookUnlocked.End();
}

bool RedDotEntryForMenu::Initialize() {
  AddNode(RedDotEntryForWorldBook::Get(), false);
  AddNode(RedDotFriend::Get(), false);
  // The billboard entries are keyed nodes; 0 is also the key their controls use, so menu and
  // controls ask for the same id.
  AddNode(RedDotForBillboardLevelEntry::Get(0), false);
  AddNode(RedDotForBillboardSellEntry::Get(0), false);
  return true;
}

// Every concrete node class declared in the header has its line here, while the shared templates
// have none.
RED_DOT_NODE(RedDotFishBookLevelTaskCompleted);
RED_DOT_NODE(RedDotFishChallengeCompleted);
RED_DOT_NODE(RedDotHeaviestFishBonusComplete);
RED_DOT_NODE(RedDotFishFirstCatchBonusComplete);
RED_DOT_NODE(RedDotSodaBookLevelBonusAvailable);
RED_DOT_NODE(RedDotSodaChallengeCompleted);
RED_DOT_NODE(RedDotSodaFormulaProductBonusAvailable);
RED_DOT_NODE(RedDotAnswerBookPageGuideBonusAvailable);
RED_DOT_NODE(RedDotEntryForSodaBook);
RED_DOT_NODE(RedDotEntryForFishBook);
RED_DOT_NODE(RedDotEntryForColleBook);
RED_DOT_NODE(RedDotEntryForAnswerBook);
RED_DOT_NODE(RedDotFishBookPage);
RED_DOT_NODE(RedDotAnyFishCollectionCompleted);
RED_DOT_NODE(RedDotFishCollectionComplete);
RED_DOT_NODE(RedDotAnyFishBookLevelTaskCompleted);
RED_DOT_NODE(RedDotAnyFishChallengeCompleted);
RED_DOT_NODE(RedDotAnySodaChallengeCompleted);
RED_DOT_NODE(RedDotAnswerBookPageTypeAnyPageGuideBonusAvailable);
RED_DOT_NODE(RedDotEntryForWorldBook);
RED_DOT_NODE(RedDotEntryForMenu);

}  // namespace project
