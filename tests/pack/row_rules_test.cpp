#include "pack/row_rules.h"

#include "pack/common.h"
#include "pack/packer.h"
#include "support/base/temp_folder.h"
#include "support/common.h"

namespace pack {
namespace {

using testing::HasSubstr;

/// The story would leave out a point of a kind that it does not know, or a parameter that its kind has no field for.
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
  };
  for (const auto& [node, message] : cases) {
    TempFolder folder;
    folder.Write("content/story.table", Format("# The first chapter.\ntable StoryTable\n  601  nodes=[[{0}]]\n", node));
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

}  // namespace
}  // namespace pack
