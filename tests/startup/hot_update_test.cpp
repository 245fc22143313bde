/*
 * Runs the update check and the download against a local HTTP server and compares the events they
 * raise, in order. A test usually seals the installed content, publishes a package into `site`,
 * opens the login screen and steps frames until an awaited event comes. Handlers turn each static
 * event into a word according to its flag at that moment, so a single list shows starts, failures
 * and results.
 */
#include "startup/hot_update.h"

#include "engine/assets/package.h"
#include "engine/device/preferences.h"
#include "startup/fake_runtime.h"
#include "support/base/heard_events.h"
#include "support/engine/http_server.h"
#include "support/startup/startup_fixture.h"

namespace startup {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class HotUpdateTest : public StartupTest {
 protected:
  HotUpdateTest() {
    Hear(HotUpdate::CheckingUpdateOver, [this] { events.push_back(HotUpdate::IsCheckingUpdate() ? "found" : "over"); });
    // Raised both when a check starts and when it fails; only the flag tells the two apart.
    Hear(HotUpdate::DownloadVersionsFailure,
         [this] { events.push_back(HotUpdate::IsDownloadVersionsFailure() ? "check failed" : "checking"); });
    Hear(HotUpdate::DownloadFilesFailure,
         [this] { events.push_back(HotUpdate::IsDownloadFilesFailure() ? "download failed" : "downloading"); });
  }

  void OpenLoginScreen(bool hasCode = false) {
    CodeRuntime::Install<FakeRuntime>(hasCode);
    Boot();
    SceneObject::Create("Update")->AddComponent<HotUpdate>()->hotUpdateUrl = server.Url("/");
  }

  /// Offers the application's content, with `news` in one more file, as the update for a build.
  void Publish(int forBuild, std::string_view news) {
    const TempFolder package;
    std::filesystem::copy(content.Root(), package.Root());
    if (!news.empty()) package.Write("news.txt", news);
    // Sealed in a copy, so the installed content keeps its own number: with content sealed as 4,
    // `forBuild` must be 4 for the update to be offered, not 9.
    SealPackage(package.Root(), 9);
    PublishPackage(package.Root(), site.Root(), forBuild);
  }

  std::vector<std::string> EventsUntil(std::string_view last) {
    // Looks only at the newest event, then empties the list, so the next call sees just what came
    // after.
    EXPECT_TRUE(StepUntil([&] { return !events.empty() && events.back() == last; }));
    return std::exchange(events, {});
  }

  TempFolder site;
  std::atomic<bool> siteIsDown = false;
  // Declared after `site` and `siteIsDown`, which its handler reads, so it is destroyed before
  // them.
  HttpServer server{[this](const HttpServer::Request& request) {
    const auto bytes = siteIsDown ? std::nullopt : ReadFileIfExists(site / request.path.substr(1));
    return HttpServer::Reply(bytes ? 200 : 404, bytes.value_or(""));
  }};
  std::vector<std::string> events;
};

TEST_F(HotUpdateTest, ABuildWithItsCodeIsDoneInTheFirstFrame) {
  OpenLoginScreen(/*hasCode=*/true);
  // All three flags start out true, before anything has been checked or has failed.
  EXPECT_TRUE(HotUpdate::IsCheckingUpdate() && HotUpdate::IsDownloadVersionsFailure() &&
              HotUpdate::IsDownloadFilesFailure());
  StepFrames();
  EXPECT_FALSE(HotUpdate::DownloadAsync());
  EXPECT_THAT(events, ElementsAre("over"));
}

TEST_F(HotUpdateTest, ThePreferenceSwitchesTheCheckOff) {
  OpenLoginScreen();
  // Set before any frame is stepped: the check is skipped outright, without a "checking".
  Preferences::SetInt("HotUpdate", 1);
  EXPECT_THAT(EventsUntil("over"), ElementsAre("over"));
}

TEST_F(HotUpdateTest, NothingNewEndsTheCheck) {
  SealPackage(content.Root(), 4);
  // The numbers differ, 9 against 4, but the files do not, so nothing is offered.
  Publish(4, "");
  OpenLoginScreen();
  EXPECT_THAT(EventsUntil("over"), ElementsAre("checking", "over"));
  EXPECT_EQ(HotUpdate::GetDownloadSize(), 0);
  // Once the game has started, the package's steps no longer fill its log.
  EXPECT_FALSE(log.Contains("Starting the update check"));
}

TEST_F(HotUpdateTest, AnEmptyVersionFileStandsForBuildOne) {
  Publish(1, "news");
  // With no entry to take a number from, the build counts as 1, which is what the update was
  // published for.
  content.Write("versions.json", "");
  OpenLoginScreen();
  EXPECT_THAT(EventsUntil("found"), ElementsAre("checking", "found"));
}

TEST_F(HotUpdateTest, AnUpdateOfOneByteIsOffered) {
  SealPackage(content.Root(), 4);
  Publish(4, "n");
  OpenLoginScreen();
  EXPECT_THAT(EventsUntil("found"), ElementsAre("checking", "found"));
  // Only news.txt differs, and it holds one byte.
  EXPECT_EQ(HotUpdate::GetDownloadSize(), 1);
}

// The package is offline until its versions are read; a check may be asked for before that.
TEST_F(HotUpdateTest, ACheckTakesThePackageOnline) {
  SealPackage(content.Root(), 4);
  Publish(4, "news");
  OpenLoginScreen();
  EventsUntil("found");
  AssetPackage::SetOffline(true);
  HotUpdate::DownloadVersionsAsync();
  EXPECT_THAT(EventsUntil("found"), ElementsAre("checking", "found"));
  EXPECT_FALSE(AssetPackage::IsOffline());
}

TEST_F(HotUpdateTest, BothStepsCanFailAndBeRetried) {
  SealPackage(content.Root(), 4);
  Publish(4, "news");
  siteIsDown = true;
  OpenLoginScreen();
  EXPECT_THAT(EventsUntil("check failed"), ElementsAre("checking", "check failed"));

  siteIsDown = false;
  HotUpdate::DownloadVersionsAsync();
  // A second request during a running check joins it: "checking" is heard once.
  HotUpdate::DownloadVersionsAsync();
  EXPECT_THAT(EventsUntil("found"), ElementsAre("checking", "found"));
  EXPECT_EQ(HotUpdate::GetDownloadSize(), 4);

  siteIsDown = true;
  const Ref<PackageDownload> download = HotUpdate::DownloadAsync();
  EXPECT_THAT(EventsUntil("download failed"), ElementsAre("downloading", "download failed"));

  siteIsDown = false;
  // The retry resumes the download object that failed, so a caller's reference stays good.
  EXPECT_TRUE(Same(HotUpdate::DownloadAsync(), download));
  EXPECT_THAT(EventsUntil("over"), ElementsAre("downloading", "over"));
  EXPECT_EQ(Assets::Require<TextAsset>("news.txt")->Text(), "news");
  // An unreachable site is an expected outcome, so neither failure is logged as an error.
  EXPECT_THAT(log.Errors(), IsEmpty());
}

}  // namespace
}  // namespace startup
