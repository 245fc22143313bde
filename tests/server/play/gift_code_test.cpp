// A gift code on the settings screen, redeemed through the local server and its loopback service.
#include "binding/provider/storage/storage.h"
#include "orvanta/localization/localization_manager.h"
#include "rules/network/network_settings.h"
#include "rules/table/text.schema.h"
#include "support/binding/binding_test.h"
#include "support/server/served_client.h"

namespace server {
namespace {

using namespace small_game;

// Redeems one listed and one unlisted code through the bound renderer and checks the message and
// the disabled state after each. The client plays against `gifts`, whose tables hold the code, and
// sends redemptions to the port that this server prints.
class GiftCodeScreen : public ServedClientTest {
 protected:
  void SetUp() override {
    constexpr std::string_view kGreeting = "Redeeming gift codes on 127.0.0.1:";
    // The greeting must be in the output before it is searched: `find` would otherwise give npos,
    // and the port would be cut from the wrong place.
    gifts.Process().AwaitOutput(kGreeting);
    const std::string output = gifts.Process().Output();
    const std::string port = output.substr(output.find(kGreeting) + kGreeting.size());
    StartClient(gifts.Port());
    // `stoi` stops at the first character that is not a digit, so output after the port does no
    // harm.
    NetworkSettings::Current().giftCodeService = "http://127.0.0.1:" + ToText(std::stoi(port));
    LocalizationManager::Instance()->AddRawString(TranslateCode::GIFT_CODE_SUCCESS, "Redeemed!");
  }

  // Port 0 leaves the choice of a free port to the system, hence the reading of it in `SetUp`.
  LocalServer gifts{SmallGame() + "\ntable GiftCodeTable\n  1  code=\"SPRING\"\n", {"--redemption-port", "0"}};
};

TEST_F(GiftCodeScreen, ACodeIsRedeemedOrRefusedAndTheButtonComesBack) {
  ASSERT_TRUE(LogIn());
  const Ref<String> code = String::New("SPRING");
  const Ptr<binding::DPStorageForString> message = binding::AddBound<binding::DPStorageForString>("DPStorageForString");
  const Ptr<binding::DPStorageForBool> disabled = binding::AddBound<binding::DPStorageForBool>("DPStorageForBool");
  const Ptr<DataRenderer> redeem = binding::AddBound<DataRenderer>(
      "Project.Tarnwick.DataProvider.DRGiftCodeGet", {{"codeDataProvider", binding::Given(code)},
                                                      {"errorDataProvider", Ptr<DataProvider>(message)},
                                                      {"disableStateDataProvider", Ptr<DataProvider>(disabled)}});
  const auto shown = [&] { return binding::Shown<String>(message); };
  const auto off = [&] { return binding::Shown<Boolean>(disabled); };

  redeem->Do();
  // No frame runs between `Do` and this check, so the button must go off within the call itself.
  EXPECT_TRUE(off());
  ASSERT_TRUE(WaitUntil([&] { return !shown().empty(); }));
  EXPECT_EQ(shown(), "Redeemed!");
  EXPECT_FALSE(off());

  // The renderer was bound to this same String, so the new value reaches it without binding again.
  code->SetValue("WINTER");
  redeem->Do();
  // The first answer may still be showing, and an empty message is no answer yet; the wait passes
  // over both.
  ASSERT_TRUE(WaitUntil([&] { return shown() != "Redeemed!" && !shown().empty(); }));
  EXPECT_EQ(shown(), "This gift code is not valid");
  EXPECT_FALSE(off());
}

}  // namespace
}  // namespace server
