#pragma once

#include "support/project/tables.h"
#include "support/tarnwick/logic_test.h"

namespace project {

/// LogicTest, with the tables that the packer derives for the game.
class GameLogicTest : public tarnwick::LogicTest {
 protected:
  CompiledContent InstallText(std::string_view text) override { return InstallGameContent(text); }
};

}  // namespace project
