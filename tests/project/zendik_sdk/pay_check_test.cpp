#include "engine/sdk/store.h"
#include "project/common.h"
#include "support/engine/pointer_input.h"
#include "support/engine/ui_test.h"
#include "support/tarnwick/screen_test.h"

namespace project {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

std::string s_Ran;

/// Notes the name of its object.
class TopUpNote : public ValueRenderer {
  REFLECTED(TopUpNote);

  void Execute() override { s_Ran += Owner()->Name(); }
};
DESCRIBE(TopUpNote, "Tests");

class PayCheckTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Show(R"("TopUp": {"components": {"TopUpNote": {}}}, "Amount": {"components": {"DPStorageForInt64": {}}},
            "Button": {"components": {"Image": {}, "RTInputClickForCheckPayAmount": {"dataRenderer": "/TopUp",
                "dataProvider": "/Amount"}}})");
  }

  void Pay(int64_t amount) {
    Part<DPStorage>("Amount").SetValue(amount);
    Click(Node("Button"));
    Step();
    Step();
  }
  static std::string Ran() { return std::exchange(s_Ran, ""); }

  const std::shared_ptr<LocalStore> store = Store::Install<LocalStore>();
};

TEST_F(PayCheckTest, TheTopUpRunsOnlyWithinTheLimitAndIsThenSubmittedInHundredths) {
  store->paymentLimit = 900;
  Pay(6);
  EXPECT_EQ(Ran(), "TopUp");
  EXPECT_THAT(store->payments, ElementsAre(600));

  Pay(6);  // 1200 in all is above the limit
  EXPECT_EQ(Ran(), "");
  EXPECT_THAT(store->payments, ElementsAre(600));

  store->paymentError = "offline";
  Pay(1);
  EXPECT_EQ(Ran(), "");
  EXPECT_THAT(store->payments, ElementsAre(600));
}

TEST_F(PayCheckTest, NothingToPayRunsAtOnceAndADisabledControlDoesNothing) {
  store->paymentError = "never asked";
  Pay(0);
  EXPECT_EQ(Ran(), "TopUp");
  Pay(-3);
  EXPECT_EQ(Ran(), "TopUp");
  EXPECT_THAT(store->payments, IsEmpty());

  store->paymentError.reset();
  Part<RendererTrigger>("Button").SetEnabled(false);
  Pay(6);
  EXPECT_EQ(Ran(), "");
  EXPECT_THAT(store->payments, IsEmpty());
}

}  // namespace
}  // namespace project
