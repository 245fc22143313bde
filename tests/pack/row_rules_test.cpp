#include "pack/row_rules.h"

#include "pack/common.h"
#include "pack/packer.h"
#include "support/base/temp_folder.h"
#include "support/common.h"

namespace pack {
namespace {

using testing::HasSubstr;

/// The story would leave out a point of a kind that it does not know, or a parameter that its kind has no field for,
/// and wait on a talk that is not there.
TEST(StoryPoints, AMisspeltKindOrParameterIsRefusedWithItsRow) {
  struct Case {
    const char* node;
    /// Empty where the node packs.
    const char* message;
  };
  const Case cases[] = {
      {R"({customType: "Project.Story.Point.StoryPointTalk", parameters: {"talkId": "7201"}})", ""},
      {R"({customType: "Project.Story.Point.StoryPointTalks", parameters: {"talkId": "7201"}})",
       "story.table:3: StoryTable row 601: customType: there is no story point "
       "\"Project.Story.Point.StoryPointTalks\"; the nearest: Project.Story.Point.StoryPointTalk"},
      {R"({customType: "Project.Story.Point.StoryPointTalk", parameters: {"talkID": "7201"}})",
       "story.table:3: StoryTable row 601: StoryPointTalk has no parameter \"talkID\"; the nearest: talkId"},
      {R"({customType: "Project.Story.Point.StoryPointTalk", parameters: {"talkId": "7202"}})",
       "story.table:3: StoryTable row 601: StoryPointTalk talkId=7202: NpcTalkTable has no row 7202"},
      {R"({customType: "Project.Story.Point.StoryPointTalk", parameters: {"talkId": "seven"}})",
       "story.table:3: StoryTable row 601: StoryPointTalk talkId=seven: expected a whole number"},
  };
  for (const auto& [node, message] : cases) {
    TempFolder folder;
    folder.Write("content/story.table", Format("# The first chapter.\ntable StoryTable\n  601  nodes=[[{0}]]\n"
                                               "table NpcTalkTable\n  7201  content=0\n",
                                               node));
    const std::string_view expected = message;
    try {
      PackContent(folder / "content", folder / "package");
      EXPECT_TRUE(expected.empty()) << node;
    } catch (const ContentError& error) {
      EXPECT_THAT(error.what(), HasSubstr(expected)) << node;
      EXPECT_FALSE(expected.empty()) << error.what();
    }
  }
}

/// The game counts a talk to one first talk, and offers a conversation to each character that speaks in it.
TEST(Conversations, ATalkThatLeadsIntoAnotherConversationIsRefused) {
  const std::string twoTalks =
      "table NpcTalkTable\n"
      "  71  content=0 next=[72]\n  72  content=0 front=[71]\n"
      "  81  content=0 next=[82]\n  82  content=0 front=[81]";
  struct Case {
    const char* talks;
    /// Empty where they pack.
    const char* message;
  };
  const Case cases[] = {
      {"", ""},
      // A line that two first talks share, a line that leads on into another conversation, and one that leads on to
      // another's first talk.
      {"  91  content=0 next=[72]",
       "talks.table:6: the talk 91 leads on to 72, which the talks that start with 71 and with 91 both lead to"},
      {"  91  content=0 next=[92]\n  92  content=0 front=[91] next=[82]",
       "talks.table:7: the talk 92 leads on to 82, which the talks that start with 81 and with 91 both lead to"},
      {"  91  content=0 next=[81]",
       "talks.table:6: the talk 91 leads on to 81, which the talks that start with 81 and with 91 both lead to"},
  };
  for (const auto& [extra, message] : cases) {
    TempFolder folder;
    folder.Write("content/talks.table", Format("{0}\n{1}\n", twoTalks, extra));
    const std::string_view expected = message;
    try {
      PackContent(folder / "content", folder / "package");
      EXPECT_TRUE(expected.empty()) << extra;
    } catch (const ContentError& error) {
      EXPECT_THAT(error.what(), HasSubstr(expected)) << extra;
      EXPECT_FALSE(expected.empty()) << error.what();
    }
  }
}

}  // namespace
}  // namespace pack
