// The talk window open over a game whose character 1 has a start line, and talks that end without a server:
//
//     class TalkStart : public TalkWindowTest {};
//     TEST_F(TalkStart, ...) { EXPECT_TRUE(Controller().EnterStartTalkId(1)); }
#pragma once

#include "project/common.h"
#include "project/talk_window/talk_controller.h"
#include "support/engine/temp_content.h"
#include "support/rules/game_logic_test.h"

namespace project {

/// Character 1 opens 10, then says 11; the player answers 12, and 13 follows, or 14, which leads to no line. 20 is a
/// line of its own and 30 a task's start line. Tasks 5 and 6 have 30 with character 1, and 7 with another.
class TalkWindowTest : public GameLogicTest {
 protected:
  std::string BaseContent() const override;
  /// Opens "talk": its "Controller" is the talk controller, storing the talk shown in "/Talk".
  void SetUp() override;
  /// The game's services besides the assets and the forms.
  virtual std::vector<const TypeInfo*> MoreServices() const { return {}; }

  static TalkController& Controller() { return *TalkController::Instance(); }

  TempContent content;
};

}  // namespace project
