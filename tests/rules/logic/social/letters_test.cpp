/*
 * Runs the letter units through short step scripts and checks what they store, count and refuse.
 * SetUp delivers table letters 1 and 2, then writes one letter holding three of resource 11, so a
 * test begins with three letters. On hands one letter id to six letter units at once, and ErrorOn
 * builds on it to read the refusal. State carries over between the calls of a test, so their order
 * matters.
 */
#include "rules/common.h"
#include "rules/structure/records/player.h"
#include "support/rules/feature_test.h"

namespace rules::logic {
namespace {

// Written letters are numbered upwards from here. A number is not used again after its letter is
// deleted: the third gets kFirstWritten + 2 although the first is gone.
constexpr int64_t kFirstWritten = -2'147'483'648;
constexpr std::string_view kFavorite = "F_LETTER_SET_FAVORITE CAPACITY=2";
constexpr std::string_view kTake = "F_LETTER_ATTACHMENT_RECEIVE\nRESOURCE_HANDLE_OUTPUT CONTAINER=0";

class Letters : public FeatureTest {
 protected:
  void SetUp() override {
    StartFeature(R"(AVAILABLE_LETTER_LIST LETTER_LIST FAVORITE_LETTER_LIST LETTER_RECEIVE_TIME_MAP
                      LETTER_VIEW_STATUS_MAP LETTER_RESOURCE_STATUS_MAP LETTER_TASK_STATUS_MAP)",
                 R"(
table LetterInfoTable
  Parcel = 1  resources=TenGold
  Errand = 2  quest=Gate
  Thanks = 3  condition=[Gate]
table CounterTable
  ErrandRead = 8001  type=LETTER_READ link=[Errand]
)");
    ASSERT_TRUE(On(1, "F_LETTER_ADD") && On(2, "F_LETTER_ADD"));
    Write({{11, 3}});
  }

  /// Runs steps whose client parameter is that letter's id.
  bool On(Any letter, std::string_view steps) {
    using Code = ComputeUnitCode;
    // With the same parameter for all six units, a script can use whichever it needs. Any also
    // lets a test pass a wrong type, such as true.
    Values params;
    for (const Tid unit : {Code::F_LETTER_ADD, Code::F_LETTER_READ, Code::F_LETTER_SET_FAVORITE, Code::F_LETTER_DELETE,
                           Code::F_LETTER_ATTACHMENT_RECEIVE, Code::F_LETTER_TASK_RECEIVE}) {
      params.emplace_back(unit, letter);
    }
    return Try(steps, {}, params);
  }
  /// -1 if it succeeds.
  int64_t ErrorOn(Any letter, std::string_view steps) { return On(letter, steps) ? -1 : ErrorId(); }
  void Write(CountMap attachments) {
    ASSERT_TRUE(Try("F_LETTER_NORMAL_ADD TITLE=given.1 CONTENT=given.2 RESOURCES=given.3",
                    {std::string("Found"), std::string("on the beach"), attachments}));
  }
  Numbers Marked(Named mark) { return Get<FlagMap>(mark).Keys(); }
};

TEST_F(Letters, ArriveOnceAndOnlyWhenDue) {
  // 0 stands for a refusal without a code of its own, which is why ErrorOn marks success with -1.
  EXPECT_EQ(ErrorOn(1, "F_LETTER_ADD"), 0);
  EXPECT_EQ(ErrorOn(3, "F_LETTER_ADD"), ErrorCode::F_LETTER_ADD_CONDITION_NOT_FULFILL);
  EXPECT_EQ(ErrorOn(4, "F_LETTER_ADD"), ErrorCode::F_LETTER_ADD_LETTER_INFO_NOT_FOUND);
  EXPECT_EQ(ErrorOn(true, "F_LETTER_ADD"), ErrorCode::F_LETTER_ADD_CLIENT_PARAM_NOT_INT64);

  Write({});
  ASSERT_TRUE(On(kFirstWritten, "F_LETTER_DELETE"));
  Write({});
  EXPECT_EQ(Get<Counts>(Prop::LETTER_RECEIVE_TIME_MAP).Keys(), (Numbers{1, 2, kFirstWritten + 1, kFirstWritten + 2}));
  const DSLetterData& letter = Get<List<DSLetter>>(Prop::LETTER_LIST).back()->Members();
  EXPECT_EQ(letter.Title->Value() + " " + letter.Content->Value(), "Found on the beach");
}

TEST_F(Letters, AreReadAndGiveTheirTaskOnce) {
  ASSERT_TRUE(On(2, "F_LETTER_READ") && On(2, "F_LETTER_TASK_RECEIVE"));
  EXPECT_EQ(Counted("ErrandRead"), 1);
  EXPECT_TRUE(Tasks().GetTask(Id("Gate")));
  // Letter 2 has been read already, 3 has not arrived, and -5 is unknown.
  EXPECT_FALSE(On(2, "F_LETTER_READ") || On(3, "F_LETTER_READ") || On(-5, "F_LETTER_READ"));
  EXPECT_EQ(ErrorOn(2, "F_LETTER_TASK_RECEIVE"), ErrorCode::F_LETTER_TASK_RECEIVE_TASK_HAS_RECEIVED);
  // A written letter has no row in LetterInfoTable, so there is no quest to look up.
  EXPECT_EQ(ErrorOn(kFirstWritten, "F_LETTER_TASK_RECEIVE"), ErrorCode::F_LETTER_TASK_RECEIVE_LETTER_INFO_NOT_FOUND);
}

TEST_F(Letters, GiveTheirAttachmentsOnce) {
  ASSERT_TRUE(On(1, kTake) && On(kFirstWritten, kTake));
  EXPECT_EQ(ErrorOn(1, kTake), ErrorCode::F_LETTER_ATTACHMENT_RECEIVE_ATTACHMENT_HAS_RECEIVED);
  EXPECT_EQ(Owned("Gold"), 10);

  Write({});
  Write({{11, 4}});
  // A deleted letter can arrive anew, and its attachment with it: Gold ends at 10 + 10 = 20.
  ASSERT_TRUE(On(1, "F_LETTER_DELETE") && On(1, "F_LETTER_ADD"));
  ASSERT_TRUE(Try("F_LETTER_ATTACHMENT_RECEIVE_FOR_ALL\nRESOURCE_HANDLE_OUTPUT CONTAINER=0") && RunAgain());
  EXPECT_EQ(Owned("Gold"), 20);
  // Three from the letter of SetUp and four from the one written here.
  EXPECT_EQ(Owned("Wood"), 7);
  // Taking everything marks the letters that gave something as viewed. Absent are kFirstWritten,
  // which was taken singly, and kFirstWritten + 1, which held nothing.
  EXPECT_EQ(Marked(Prop::LETTER_VIEW_STATUS_MAP), (Numbers{1, kFirstWritten + 2}));
}

TEST_F(Letters, ADeletedFavoriteFreesItsPlace) {
  ASSERT_TRUE(On(1, kFavorite) && On(kFirstWritten, kFavorite));
  EXPECT_EQ(ErrorOn(2, kFavorite), ErrorCode::F_LETTER_SET_FAVORITE_FULL);
  // Marking letter 1 a second time takes its mark away, which leaves letter 2 alone.
  ASSERT_TRUE(On(kFirstWritten, "F_LETTER_DELETE") && On(2, kFavorite) && On(1, kFavorite));
  EXPECT_EQ(Stored(Prop::FAVORITE_LETTER_LIST), "[2]");
  EXPECT_EQ(ErrorOn(kFirstWritten, "F_LETTER_DELETE"), ErrorCode::F_LETTER_DELETE_LETTER_NOT_FOUND_IN_LIST);
}

}  // namespace
}  // namespace rules::logic
