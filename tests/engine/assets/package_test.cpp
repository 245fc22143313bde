/*
 * Runs the package updater against a site that is only a temporary folder reached through a file
 * address. The fixture seals a small built-in version, Publish puts a newer one on the site, Check
 * compares the two, and the download the check hands out brings over what is missing. TextOf then
 * shows which version the asset loader sees, and Restart shows what survives a new start. The last
 * test puts an HTTP server that does not answer in place of the site, to shut down during a
 * transfer.
 */
#include "engine/assets/package.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/text/text.h"
#include "engine/device/device.h"
#include "engine/frame/application.h"
#include "engine/sdk/http.h"
#include "support/engine/engine_test.h"
#include "support/engine/http_server.h"
#include "support/engine/temp_content.h"

namespace engine {
namespace {

class Package : public EngineTest {
 protected:
  // The three files must be written before the folder is sealed, as they are the version that
  // updates are measured against. The offline switch is static and RefusesABadPublication turns it
  // on, so it is turned off for each test here.
  Package() {
    content.Write("same.txt", "same");
    content.Write("news.txt", "old");
    content.Write("Table.bytes", "old tables");
    SealPackage(content.Root(), 1);
    AssetPackage::SetOffline(false);
    AssetPackage::SetDownloadAddress(FileUrl(site.Root()));
  }

  // The list is the whole new version rather than a change to the old one: a file left out of it
  // is gone once the version takes effect. The version is put together in a folder of its own that
  // goes when this returns.
  void Publish(std::initializer_list<std::pair<const char*, const char*>> files) {
    const TempFolder version;
    for (const auto& [path, bytes] : files) version.Write(path, bytes);
    SealPackage(version.Root(), 1);
    PublishPackage(version.Root(), site.Root(), 1);
  }

  // Waits for the check to end, which it also does by failing, so a caller that cares asks
  // Failed().
  Ref<UpdateCheck> Check() {
    Ref<UpdateCheck> check = AssetPackage::CheckForUpdate(FileUrl(site / "Linux/versions_1.json"));
    EXPECT_TRUE(StepUntil([&] { return check->IsDone(); }));
    return check;
  }

  // Waits for either ending. It can be called again on the same download after a Retry.
  static bool Succeeds(Ptr<PackageDownload> download) {
    EXPECT_TRUE(StepUntil([&] { return download->IsDone(); }));
    return !download->Failed();
  }

  // A missing asset reads as "none", so texts can be joined and compared in one go, as in
  // "samenone".
  static std::string TextOf(std::string_view name) {
    const Ref<TextAsset> text = Assets::Load<TextAsset>(name);
    return text ? text->Bytes() : "none";
  }

  // Unloads first, so that later loads go by what the new initialization finds. One Advance has to
  // be enough to finish it.
  static void Restart() {
    Assets::UnloadAll();
    const Ref<Operation> initialization = AssetPackage::Initialize();
    AssetPackage::Advance();
    EXPECT_TRUE(initialization->IsDone());
  }

  TempContent content;
  TempFolder site;
};

TEST_F(Package, DownloadsOnlyWhatChangedAndKeepsItOverARestart) {
  Publish({{"same.txt", "same"}, {"news.txt", "fresh"}, {"copy.txt", "fresh"}, {"Binary_1/Table.bytes", "tables"}});
  const Ref<UpdateCheck> check = Check();
  // "fresh" is 5 bytes and "tables" 6. copy.txt has the same bytes as news.txt and counts once,
  // and same.txt is there already.
  EXPECT_EQ(check->DownloadSize(), 11);
  // While something is left to download, a check alone changes nothing that loads.
  EXPECT_EQ(TextOf("news"), "old");

  const Ref<PackageDownload> download = check->Download();
  EXPECT_TRUE(Succeeds(download));
  EXPECT_EQ(download->Progress(), 1);
  EXPECT_EQ(TextOf("news"), "fresh");
  EXPECT_EQ(ReadFile(Device::DownloadFolder() / "Binary_1/Table.bytes"), "tables");
  EXPECT_THAT(VersionFile::Read(Device::DownloadFolder() / "versions.json").data.at(0).file,
              testing::HasSubstr("_v1_"));

  Restart();
  // "same" was never downloaded and "copy" was, so one version draws on both places.
  EXPECT_EQ(TextOf("same") + TextOf("copy"), "samefresh");
  EXPECT_EQ(Check()->DownloadSize(), 0);

  // Back to the built-in tables: the downloaded ones must not stay in the way.
  Publish({{"Binary_1/Table.bytes", "old tables"}});
  EXPECT_TRUE(Succeeds(Check()->Download()));
  EXPECT_EQ(ReadFile(Device::DownloadFolder() / "Binary_1/Table.bytes"), "old tables");
}

TEST_F(Package, AVersionWithNothingToDownloadTakesEffectAtTheCheck) {
  // The bytes are those of the built-in same.txt: files are matched by content and not by name.
  // news.txt is not in this version, hence "none".
  Publish({{"renamed.txt", "same"}});
  EXPECT_EQ(Check()->DownloadSize(), 0);
  EXPECT_EQ(TextOf("renamed") + TextOf("news"), "samenone");
}

TEST_F(Package, ATamperedFileFailsTheDownloadUntilARetryGetsTheRealOne) {
  Publish({{"a.txt", "first"}, {"news.txt", "fresh"}});
  // The site keeps each file under the hash of its content, so other bytes under that name no
  // longer match it.
  site.Write("Linux/Files/" + ContentHash("fresh"), "forged");
  const Ref<PackageDownload> download = Check()->Download();
  int endings = 0;
  download->OnCompleted.Add([&] { ++endings; });
  EXPECT_FALSE(Succeeds(download));
  // One of two files arrived, 5 of 10 bytes.
  EXPECT_EQ(download->Progress(), 0.5f);
  // A version takes effect whole or not at all: a.txt arrived, yet it is not to be seen after the
  // restart.
  Restart();
  EXPECT_EQ(TextOf("a") + TextOf("news"), "noneold");

  site.Write("Linux/Files/" + ContentHash("fresh"), "fresh");
  std::filesystem::remove(site / "Linux/Files" / ContentHash("first"));  // not fetched twice
  download->Retry();
  EXPECT_TRUE(Succeeds(download));
  // One ending for the failure and one for the retry.
  EXPECT_EQ(endings, 2);
  EXPECT_EQ(TextOf("a") + TextOf("news"), "firstfresh");
}

TEST_F(Package, RefusesABadPublication) {
  // Nothing is published yet, so there is no version file to read.
  EXPECT_TRUE(Check()->Failed());

  // The version file carries the true hash of the manifest, so a refusal can only come from the
  // name, path or hash passed in.
  const auto publishAs = [&](std::string name, std::string path, std::string hash) {
    const std::string manifest = Manifest{{{path, "id", 1, hash}}}.ToString();
    site.Write("Linux/" + name, manifest);
    site.Write("Linux/versions_1.json", VersionFile{{{name, ContentHash(manifest)}}}.ToString());
    return Check();
  };
  // The plain case passes, which shows that the refusals after it are due to the one value each of
  // them changes.
  EXPECT_FALSE(publishAs("manifest_v1_a.json", "fine.txt", ContentHash("x"))->Failed());
  EXPECT_TRUE(publishAs("manifest_v1_a.json", "Binary_1/../../preferences.json", ContentHash("x"))->Failed());
  EXPECT_TRUE(publishAs("manifest_v1_a.json", "fine.txt", "../../preferences.json")->Failed());
  EXPECT_TRUE(publishAs("../manifest_v1_a.json", "fine.txt", ContentHash("x"))->Failed());
  EXPECT_THROW(publishAs("Binary_1/Table.bytes", "fine.txt", ContentHash("x"))->Download(), Error);

  Publish({{"news.txt", "fresh"}});
  AssetPackage::SetOffline(true);
  EXPECT_TRUE(Check()->Failed());
}

TEST_F(Package, FallsBackOnItsOwnContentWhenTheDownloadedIsDamaged) {
  Publish({{"news.txt", "fresh"}});
  EXPECT_TRUE(Succeeds(Check()->Download()));
  // Spoils the manifest, whose name has to be looked up in versions.json, and leaves the
  // downloaded news.txt as it was.
  WriteFile(Device::DownloadFolder() / VersionFile::Read(Device::DownloadFolder() / "versions.json").data.at(0).file,
            "{");

  Restart();
  EXPECT_EQ(TextOf("news"), "old");
  EXPECT_TRUE(log.Contains("is damaged"));
  // The fetched file is still there, so the check finds nothing to download and brings the version
  // back by itself.
  EXPECT_EQ(Check()->DownloadSize(), 0);
  EXPECT_EQ(TextOf("news"), "fresh");
}

TEST_F(Package, AShutdownMidDownloadLetsGoOfTheTransfer) {
  Publish({{"news.txt", "fresh"}});
  const Ref<UpdateCheck> check = Check();
  std::mutex mutex;
  std::condition_variable changed;
  bool asked = false;
  bool released = false;
  // Answers only once let go: till then the download hangs on it, as on a site that stalls.
  HttpServer stalling([&](const HttpServer::Request&) {
    std::unique_lock lock(mutex);
    asked = true;
    changed.notify_all();
    changed.wait(lock, [&] { return released; });
    return HttpServer::Reply(503, "");
  });
  // Set after the check, which still read from the folder, so that only the download meets the
  // stalling server.
  AssetPackage::SetDownloadAddress(stalling.Url());
  const Ref<PackageDownload> download = check->Download();
  ASSERT_FALSE(download->IsDone());
  {
    std::unique_lock lock(mutex);
    // The shutdown has to come while a request is under way, so wait until the server has been
    // asked.
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return asked; }));
  }
  // A shutdown that waits on the transfer would wait out the site's stall; the watch lets go after a while, so that
  // such a fault fails the test rather than hanging it.
  bool shutDown = false;
  bool stalled = false;
  std::thread watch([&] {
    std::unique_lock lock(mutex);
    stalled = !changed.wait_for(lock, std::chrono::seconds(15), [&] { return shutDown; });
    // Set on both outcomes, since the handler waits for it even when the shutdown was quick.
    released = true;
    changed.notify_all();
  });
  Application::Shutdown();
  {
    const std::scoped_lock lock(mutex);
    shutDown = true;
    changed.notify_all();
  }
  // The watch writes stalled, so it is read only after the join.
  watch.join();
  EXPECT_FALSE(stalled);
}

}  // namespace
}  // namespace engine
