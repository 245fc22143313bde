/*
 * Runs the engine's outside services against local implementations and checks what they record or
 * answer. Analytics, store events and crash reports go to journal files in the device's data
 * folder, which the tests read back line by line. The local store instead takes scripted outcomes
 * and hands its answers to callbacks once frames are stepped. Services are reached through their
 * shared Get or Install, so a later Install changes what Get returns.
 */
#include "base/text/text.h"
#include "engine/device/device.h"
#include "engine/sdk/analytics.h"
#include "engine/sdk/crash_reporter.h"
#include "engine/sdk/journal.h"
#include "engine/sdk/platform.h"
#include "engine/sdk/store.h"
#include "support/engine/engine_test.h"

namespace engine {
namespace {

using testing::ElementsAre;
using testing::EndsWith;

using ServicesTest = EngineTest;

// One element for each journal line. Most checks compare only how a line ends, which leaves
// whatever precedes the event's own data out of the test.
std::vector<std::string> JournalLines(std::string_view name) {
  return SplitLines(ReadFile(Device::DataFolder() / name));
}

TEST_F(ServicesTest, OnlyWebAddressesAreOpened) {
  const auto platform = Platform::Install<LocalPlatform>();
  // Refused in turn are an empty link, a local file, something shaped like an option, an address
  // with a space, a script and a scheme without a host.
  for (const char* link : {"", "file:///etc/passwd", "--help", "https://a.test/ b", "javascript:x", "http://"}) {
    EXPECT_FALSE(Platform::Get()->OpenLink(link)) << link;
  }
  EXPECT_TRUE(Platform::Get()->OpenLink("HTTPS://a.test/?b=1&c=2"));
  // The single entry shows that refused links are not recorded and that the accepted one keeps its
  // spelling, capitals included.
  EXPECT_THAT(platform->openedLinks, ElementsAre("HTTPS://a.test/?b=1&c=2"));
}

TEST_F(ServicesTest, AnalyticsEventsCarryTheSuperPropertiesOfTheirMoment) {
  const auto analytics = Analytics::Get();
  analytics->Login("7");
  // INT64_MAX has no exact form as a double, so finding every digit in the journal shows that
  // integers are not rounded on the way.
  analytics->SetSuperProperties({{"lv", int64_t{1}}, {"uid", INT64_MAX}});
  // An event's own lv wins over the super property of that name. Its line break must be written as
  // an escape, or the event would spread over two journal lines.
  analytics->Track("first", {{"ids", std::vector<int64_t>{1, 2}}, {"lv", "own\n"}});
  // Setting again merges: lv becomes 2, uid stays, and the event already tracked keeps its old
  // values.
  analytics->SetSuperProperties({{"lv", int64_t{2}}});
  analytics->Track("second", {});

  EXPECT_THAT(
      JournalLines(Analytics::kLocalFile),
      ElementsAre(
          EndsWith(R"("user":"7","event":"first","properties":{"lv":"own\n","uid":9223372036854775807,"ids":[1,2]}})"),
          EndsWith(R"("event":"second","properties":{"lv":2,"uid":9223372036854775807}})")));
}

// Tracking by itself begins with the start of the game, told once however often it is turned on.
TEST_F(ServicesTest, AutomaticTrackingTellsOfTheStartOnce) {
  const auto analytics = Analytics::Get();
  analytics->EnableAutoTrack();
  analytics->EnableAutoTrack();
  EXPECT_THAT(JournalLines(Analytics::kLocalFile), ElementsAre(testing::HasSubstr(R"("event":"app_start")")));
}

TEST_F(ServicesTest, TheStoresLogMergesAndClearsCommonProperties) {
  const auto events = StoreEventLog::Get();
  events->AddCommonProperties(R"({"lv":1,"coins":5})");
  events->ClearCommonProperty("lv");
  events->LogEvent("buy", ToJson({{"ok", true}}));
  // The text is not complete JSON. The event is still logged, with the common properties alone,
  // and one error is reported.
  events->LogEvent("broken", "[");

  EXPECT_THAT(JournalLines(StoreEventLog::kLocalFile),
              ElementsAre(EndsWith(R"({"coins":5,"ok":true}})"), EndsWith(R"({"coins":5}})")));
  EXPECT_EQ(log.Errors().size(), 1);
}

TEST_F(ServicesTest, ErrorsReachTheCrashLogWhichStaysBounded) {
  // Fills the log with 5 MiB first. A single line remains afterwards, so the oversized content was
  // dropped when the error was added.
  AppendToJournal(CrashReporter::kLocalFile, std::string(5 << 20, 'x'));
  CrashReporter::RegisterLogCallback();
  // A second registration must not write each error twice.
  CrashReporter::RegisterLogCallback();
  Log::Warning("passing");
  // The byte 0xFF cannot occur in UTF-8, and the log holds the replacement character in its place.
  Log::Error("bad \xFF byte");
  EXPECT_THAT(JournalLines(CrashReporter::kLocalFile),
              ElementsAre(EndsWith(R"("level":"error","text":"bad � byte"})")));
}

TEST_F(ServicesTest, TheStoreAnswersLaterAsScriptedAndRemembersItsAccount) {
  const auto store = Store::Install<LocalStore>();
  // Scripted outcomes are used up in order: the first login is cancelled and has no name, the
  // second finds the script empty and succeeds. The compliance codes work alike, 1100 first and
  // then 500.
  store->loginOutcomes = {StoreLogin::Outcome::Cancelled};
  store->complianceCodes = {1100};
  std::vector<std::string> answers;
  const auto askAccount = [&] {
    Store::Get()->CurrentAccount(
        [&](const std::optional<StoreAccount>& account) { answers.push_back(account ? "in" : "out"); });
  };

  store->SetComplianceCallback([&](int32_t code, const std::string&) { answers.push_back(ToText(code)); });
  for (int attempt = 0; attempt < 2; ++attempt) {
    store->Login({"basic_info"}, [&](const StoreLogin& login) { answers.push_back(login.account.name); });
    askAccount();
    store->StartCompliance("user");
  }
  // A newly installed store still answers "in", so the account outlives the store object that
  // logged in.
  Store::Install<LocalStore>();
  askAccount();
  Store::Get()->Logout();
  askAccount();

  // Nothing is answered within the call itself. When the answers do come, they keep the order of
  // the calls and the state of each moment: "in" is told although the logout was asked for before
  // the frame.
  EXPECT_THAT(answers, testing::IsEmpty());
  StepFrames();
  EXPECT_THAT(answers, ElementsAre("", "out", "1100", "Islander", "in", "500", "in", "out"));
  EXPECT_THAT(store->checkedUsers, ElementsAre("user", "user")) << "each check is kept for the test to read";
}

TEST_F(ServicesTest, PaymentsCountTowardsTheLimit) {
  const auto store = Store::Install<LocalStore>();
  store->paymentLimit = 1000;
  std::vector<std::string> answers;
  const auto check = [&](int64_t amount) {
    store->CheckPaymentLimit(
        amount, [&](const PaymentCheck& result) { answers.push_back(ToText(result.status)); },
        [&](const std::string& message) { answers.push_back(message); });
  };
  store->SubmitPayment(600, [&] { answers.push_back("paid"); }, nullptr);
  // With 600 paid, 400 reaches exactly 1000 and is allowed, while 401 would make 1001 and is not.
  check(400);
  check(401);
  // Set before any answer is delivered, yet only the check made after it fails, through the second
  // callback.
  store->paymentError = "offline";
  check(1);
  StepFrames();
  EXPECT_THAT(answers, ElementsAre("paid", "1", "0", "offline"));
}

}  // namespace
}  // namespace engine
