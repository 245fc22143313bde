#include "project/base/dp_role_uid.h"
#include "project/common.h"
#include "project/singletons/community/billboard.h"
#include "rules/network/commands.h"
#include "rules/protobuf/net_social.pb.h"
#include "support/binding/binding_test.h"
#include "support/binding/screen_test.h"
#include "support/engine/temp_content.h"
#include "support/project/singleton_fixture.h"

namespace project {
namespace {

/// The level board on a screen, as a template wires it: a row for each role that the server's answer lists, and the
/// player's place, counted from 0. What changes it is the board singleton's update.
class LevelBoardScreen : public SingletonTest {
 protected:
  static constexpr Uid kPlayer = 6;

  void SetUp() override {
    binding::PrepareForms(content);
    StartSingletons("", {&TypeOf<AssetManager>(), &TypeOf<FormManager>()});
    DPRoleUid::SetRoleUid(kPlayer);
    LogIn();
    screen = binding::OpenForm(content, "board", R"(
      "Place": {"components": {"DPBillboardLevelPlayerRank": {}}},
      "Rows": {"components": {"RectTransform": {}, "DPBillboardLevelRoleList#roles": {},
          "DRList": {"dataProvider": ":roles", "root": ".", "element": "Row"},
          "RTEventListener": {"dataRenderer": ":DRList"}},
        "children": {"Row": {"active": false, "components": {"RectTransform": {},
          "DPListElementForInt64": {"dataProvider": "..:roles"}}}}})");
    Step(3);
  }

  void Answer(const std::vector<int64_t>& roles) {
    Billboard::UpdateLevelBillboard();
    Expect(Cmd::UpdateBillboardLevel);
    pb::net_billboard_roles_info_for_level_back reply;
    for (const int64_t id : roles) reply.add_roles()->set_role_id(id);
    server.Reply(request, reply);
    Digest();
    Step(3);
  }
  /// The roles of the rows shown, in their order.
  std::vector<int64_t> Rows() const {
    std::vector<int64_t> shown;
    const Ptr<SceneObject> rows = screen->FindChild("Rows");
    for (int i = 0; i < rows->ChildCount(); ++i) {
      const Ptr<SceneObject> row = rows->Child(i);
      if (row->IsActive()) shown.push_back(Shown<Int64>(row->FindComponent<DataProvider>()));
    }
    return shown;
  }
  int64_t Place() const { return Shown<Int64>(screen->FindChild("Place")->FindComponent<DataProvider>()); }

  TempContent content;
  Weak<SceneObject> screen;
};

TEST_F(LevelBoardScreen, TheRowsAndThePlayersPlaceFollowEachAnswer) {
  const struct {
    const char* what;
    std::vector<int64_t> roles;
    int64_t place;
  } cases[] = {
      {"the player fifth", {1, 2, 3, 4, 6, 7}, 4},
      {"fewer rows, the player off the board", {9, 8, 7}, -1},
      {"more rows, the player first", {6, 9, 8, 7, 1, 2}, 0},
      {"an empty board", {}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(Answer(c.roles));
    EXPECT_EQ(Rows(), c.roles);
    EXPECT_EQ(Place(), c.place);
  }
}

}  // namespace
}  // namespace project
