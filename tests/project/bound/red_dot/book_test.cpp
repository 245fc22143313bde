/*
 * Checks the red dots of the fish, soda and answer books, of the shelf that holds the books and of
 * the menu above it. The tests raise the books' static events directly, and the nodes turn these
 * into states that pass up to their parents, where Strong outweighs Weak. Nodes exist for table
 * rows, so the small tables in the fixture decide which lookups succeed. The shelf also depends on
 * the book manager being initialized before an unlock is raised.
 */
#include "project/bound/red_dot/books.h"
#include "project/bound/red_dot/new_items.h"
#include "project/bound/red_dot/red_dot_data_manager.h"
#include "project/common.h"
#include "project/singletons/crafting/soda_formula.h"
#include "project/singletons/task_books/bonus_books.h"
#include "project/singletons/task_books/books.h"
#include "rules/table/books.schema.h"
#include "support/orvanta/runtime_fixture.h"
#include "support/rules/tables.h"

namespace project {
namespace {

using State = IRedDot::State;

class BookDots : public RuntimeTest {
 protected:
  void SetUp() override {
    // Level 12 has relate_task=0 and so gets no node under the fish book. Pages 51 and 52 share
    // type 41 and page 53 has type 42, which lets a test raise an event for a page of the wrong
    // type.
    InstallGameContent(R"(
table WorldBookTable
  1007
  1008
table FishTable
  1
  2
table FishBookLevelTable
  11  relate_task=5
  12  relate_task=0
table FishChallengeTable
  13
table SodaBookLevelTable
  21
table SodaChallengeTable
  22
table SodaMakerProduceExtraInfoTable
  31
table AnswerBookPageTypeTable
  41
  42
table AnswerBookPageAdditionalInfoTable
  51  type=41
  52  type=41
  53  type=42
)");
    // This flag is static and outlives a test, so it is cleared before the manager starts.
    // TearDown clears it again, so that a later test does not find the books ready.
    WorldBookManager::Initialized = false;
    Start<RedDotDataManager>();
  }
  void TearDown() override { WorldBookManager::Initialized = false; }
};

// Each reward leaf follows its book's events for its own id, at the strength of its kind.
TEST_F(BookDots, RewardLeavesFollowTheirBooksEvents) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas below may capture nothing. They name their return
    // type because each Get returns its own node type, and a deduced type would not convert to
    // this pointer.
    Ptr<RedDotBase> (*get)(Tid);
    // The events are held by reference, since the nodes listen to the static events themselves and
    // a copy would reach none of them.
    Event<Tid>& available;
    Event<Tid>& claimed;
    Tid id;
    State shown;
  };
  const Case cases[] = {
      {"fish level", [](Tid id) -> Ptr<RedDotBase> { return RedDotFishBookLevelTaskCompleted::Get(id); },
       FishBook::OnLevelBonusAvailable, FishBook::OnLevelBonusClaimed, 11, State::Strong},
      {"fish challenge", [](Tid id) -> Ptr<RedDotBase> { return RedDotFishChallengeCompleted::Get(id); },
       FishBook::OnChallengeBonusAvailable, FishBook::OnChallengeBonusClaimed, 13, State::Strong},
      {"heaviest", [](Tid id) -> Ptr<RedDotBase> { return RedDotHeaviestFishBonusComplete::Get(id); },
       FishBook::OnHeaviestBonusAvailable, FishBook::OnHeaviestBonusClaimed, 1, State::Weak},
      {"first catch", [](Tid id) -> Ptr<RedDotBase> { return RedDotFishFirstCatchBonusComplete::Get(id); },
       FishBook::OnFirstCatchBonusAvailable, FishBook::OnFirstCatchBonusClaimed, 2, State::Weak},
      {"soda level", [](Tid id) -> Ptr<RedDotBase> { return RedDotSodaBookLevelBonusAvailable::Get(id); },
       SodaFormulaBook::OnLevelBonusAvailable, SodaFormulaBook::OnLevelBonusClaimed, 21, State::Strong},
      {"soda challenge", [](Tid id) -> Ptr<RedDotBase> { return RedDotSodaChallengeCompleted::Get(id); },
       SodaFormulaBook::OnChallengeBonusAvailable, SodaFormulaBook::OnChallengeBonusClaimed, 22, State::Strong},
      {"product", [](Tid id) -> Ptr<RedDotBase> { return RedDotSodaFormulaProductBonusAvailable::Get(id); },
       SodaFormula::OnProductBonusAvailable, SodaFormula::OnProductBonusClaimed, 31, State::Weak},
      {"page guide", [](Tid id) -> Ptr<RedDotBase> { return RedDotAnswerBookPageGuideBonusAvailable::Get(id); },
       AnswerBook::OnPageGuideBonusAvailable, AnswerBook::OnPageGuideBonusClaimed, 51, State::Strong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Ptr<RedDotBase> dot = c.get(c.id);
    ASSERT_TRUE(dot);
    EXPECT_FALSE(c.get(999)) << "no row, no node";
    EXPECT_EQ(dot->RedDotState(), State::None);
    // Raised first for an id that is not the node's own, such as 1011 for level 11, to show that a
    // node filters by id before it reacts.
    c.available.Raise(c.id + 1000);
    EXPECT_EQ(dot->RedDotState(), State::None) << "another id";
    c.available.Raise(c.id);
    EXPECT_EQ(dot->RedDotState(), c.shown);
    c.claimed.Raise(c.id);
    EXPECT_EQ(dot->RedDotState(), State::None);
  }
  // The page guide follows each event once; the others keep following.
  AnswerBook::OnPageGuideBonusAvailable.Raise(51);
  EXPECT_EQ(RedDotAnswerBookPageGuideBonusAvailable::Get(51)->RedDotState(), State::None);
  FishBook::OnLevelBonusAvailable.Raise(11);
  EXPECT_EQ(RedDotFishBookLevelTaskCompleted::Get(11)->RedDotState(), State::Strong);
}

TEST_F(BookDots, TheFishBookHoldsItsRowsAndAStrongRewardOutweighsAWeakOne) {
  const Ptr<RedDotEntryForFishBook> book = RedDotEntryForFishBook::Get();
  EXPECT_EQ(RedDotAnyFishCollectionCompleted::Get()->ChdNodes().size(), 2u);
  EXPECT_EQ(RedDotAnyFishBookLevelTaskCompleted::Get()->ChdNodes().size(), 1u) << "a level without a task has no node";
  // Fish 1 has a row and so has its two reward nodes; fish 3 has none, and the lookup gives null.
  EXPECT_EQ(RedDotFishCollectionComplete::Get(1)->ChdNodes().size(), 2u);
  EXPECT_FALSE(RedDotFishCollectionComplete::Get(3));

  FishBook::OnHeaviestBonusAvailable.Raise(1);
  EXPECT_EQ(book->RedDotState(), State::Weak);
  FishBook::OnLevelBonusAvailable.Raise(11);
  EXPECT_EQ(book->RedDotState(), State::Strong);
  // Claiming the level reward takes away the Strong state alone. The heaviest reward of fish 1 is
  // still open, so the book falls back to Weak and not to None.
  FishBook::OnLevelBonusClaimed.Raise(11);
  EXPECT_EQ(book->RedDotState(), State::Weak);

  const Ptr<RedDotAnswerBookPageTypeAnyPageGuideBonusAvailable> pages =
      RedDotAnswerBookPageTypeAnyPageGuideBonusAvailable::Get(41);
  EXPECT_EQ(pages->ChdNodes().size(), 2u);
  EXPECT_FALSE(RedDotAnswerBookPageTypeAnyPageGuideBonusAvailable::Get(43));
  AnswerBook::OnPageGuideBonusAvailable.Raise(53);
  EXPECT_EQ(pages->RedDotState(), State::None) << "a page of another type";
  AnswerBook::OnPageGuideBonusAvailable.Raise(52);
  EXPECT_EQ(pages->RedDotState(), State::Strong);
}

TEST_F(BookDots, TheShelfTakesBooksOnceItsManagerIsReady) {
  const Ptr<RedDotEntryForWorldBook> shelf = RedDotEntryForWorldBook::Get();
  EXPECT_TRUE(shelf->ChdNodes().empty());
  // This unlock comes too early and is dropped, not kept for later: the shelf is still empty after
  // the manager reports ready, until the soda book is raised again.
  WorldBookManager::OnBookUnlocked.Raise(WorldBookCode::SODA_BOOK);
  EXPECT_TRUE(shelf->ChdNodes().empty()) << "not before the manager is ready";

  WorldBookManager::OnInitialized.Raise();
  WorldBookManager::OnBookUnlocked.Raise(WorldBookCode::BIOGRAPHY_BOOK);
  EXPECT_TRUE(shelf->ChdNodes().empty()) << "a book without an entry";
  WorldBookManager::OnBookUnlocked.Raise(WorldBookCode::SODA_BOOK);
  ASSERT_EQ(shelf->ChdNodes().size(), 1u);
  // The shelf holds the soda book's own entry node and no copy of it, so the level reward raised
  // next reaches the shelf through it.
  EXPECT_EQ(shelf->ChdNodes()[0].Get(), RedDotEntryForSodaBook::Get().Get());
  SodaFormulaBook::OnLevelBonusAvailable.Raise(21);
  EXPECT_EQ(shelf->RedDotState(), State::Strong);

  // The new mark is set before the unlock. The fish book has no reward open in this test, so its
  // Weak state comes from that mark.
  RedDotWorldBookIsNew::MarkWorldBookNew(WorldBookCode::FISH_BOOK);
  WorldBookManager::OnBookUnlocked.Raise(WorldBookCode::FISH_BOOK);
  EXPECT_EQ(shelf->ChdNodes().size(), 2u);
  EXPECT_EQ(RedDotEntryForFishBook::Get()->RedDotState(), State::Weak) << "a new book";

  // The result is a getter that is empty for a book without an entry, so it has to be tested
  // before it is called.
  EXPECT_TRUE(RedDotEntryForWorldBook::GetRedDotFuncByTid(WorldBookCode::ANSWER_BOOK));
  EXPECT_EQ(RedDotEntryForWorldBook::GetRedDotFuncByTid(WorldBookCode::ANSWER_BOOK)()->RedDotState(), State::None);
  EXPECT_FALSE(RedDotEntryForWorldBook::GetRedDotFuncByTid(WorldBookCode::ACHIEVEMENTS_BOOK));

  const Ptr<RedDotEntryForMenu> menu = RedDotEntryForMenu::Get();
  EXPECT_EQ(menu->ChdNodes().size(), 3u) << "the shelf and the billboards; no friend entity";
  EXPECT_EQ(menu->ChdNodes()[0].Get(), shelf.Get());
  // The soda level reward was not claimed, so its Strong state rises through the shelf to the
  // menu.
  EXPECT_EQ(menu->RedDotState(), State::Strong);

  // After shutdown the answer book, which does have an entry, is no longer added, while the two
  // books already on the shelf stay.
  WorldBookManager::OnShutdown.Raise();
  WorldBookManager::OnBookUnlocked.Raise(WorldBookCode::ANSWER_BOOK);
  EXPECT_EQ(shelf->ChdNodes().size(), 2u) << "no longer followed once the manager is down";
}

}  // namespace
}  // namespace project
