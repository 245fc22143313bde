/*
 * Binds the unlock task provider to sprites of different ids and expects the first entry of the
 * row's task list, or 0.
 */
#include "project/bound/shell/shell_fixture.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_living_kinds.h"
#include "support/rules/tables.h"

namespace project {
namespace {

using FacilityUnlock = ShellSpriteTest;

TEST_F(FacilityUnlock, AFacilitysUnlockTaskIsTheFirstOfItsRow) {
  InstallGameContent(R"(
table FacilityInfoTable
  40  unlock_task=[900, 901]
  41
)");
  const struct {
    int64_t spriteId;
    int64_t task;
    const char* what;
  } cases[] = {{40, 900, "the first task"}, {41, 0, "a facility that no task unlocks"}, {0, 0, "no facility"}};
  int32_t uid = 0;
  for (const auto& each : cases) {
    // Sprites of earlier cases remain, so each gets a uid of its own.
    const Ptr<SpriteAlive> sprite = AddSprite(++uid, {}, each.spriteId);
    Step();
    EXPECT_EQ(Shown<Int64>(AddBound("Project.Tarnwick.DataProvider.DPFacilityUnlockTask", {{"spriteAlive", sprite}})),
              each.task)
        << each.what;
  }
}

}  // namespace
}  // namespace project
