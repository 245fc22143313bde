#include "support/base/clean_slate.h"
#include "support/base/heard_events.h"
#include "support/base/sandbox.h"
#include "support/common.h"

namespace {

/// Every test starts as a new game does: what the modules and the fixtures keep is dropped before it.
class StartsFresh : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { base::CleanSlate(); }
  void OnTestEnd(const testing::TestInfo&) override { base::EndHearing(); }
};

}  // namespace

int main(int argc, char** argv) {
  base::EnterSandbox();
  testing::InitGoogleMock(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new StartsFresh);
  return RUN_ALL_TESTS();
}
