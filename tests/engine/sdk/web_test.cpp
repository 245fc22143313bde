/*
 * Checks downloads over HTTP and from files, then the HTML and ZIP helpers. The fixture runs a
 * small server whose answers depend on the path, and tests reach it either through Fetch, which
 * returns the response directly, or through a WebRequest, which finishes as frames are stepped.
 * The download tests without the fixture use file addresses and fork child processes, to race for
 * one target or to live under a file size limit. A saved file must be whole or left as it was,
 * with no partial file beside it.
 */
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <future>
#include <thread>

#include "engine/sdk/html_text.h"
#include "engine/sdk/web_request.h"
#include "engine/sdk/zip_reader.h"
#include "engine/sdk/zip_writer.h"
#include "support/base/temp_folder.h"
#include "support/engine/engine_test.h"
#include "support/engine/http_server.h"

namespace engine {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class WebTest : public EngineTest {
 protected:
  std::string Answer(const HttpServer::Request& request) {
    // Sends back what arrived, under a refusal status, so a test can check both the request and
    // that the body of a refusal can be read.
    if (request.path == "/echo") return HttpServer::Reply(400, request.head + "|" + request.body);
    if (request.path == "/page") return HttpServer::Reply(200, "<p>Notice</p>");
    if (request.path == "/moved") return HttpServer::Reply(302, "", "Location: /page\r\n");
    if (request.path == "/to-file") return HttpServer::Reply(302, "", "Location: " + FileUrl(secret) + "\r\n");
    // Only the first 58 characters of the reply are sent, which the client must treat as a
    // failure.
    if (request.path == "/cut") return HttpServer::Reply(200, "half of it").substr(0, 58);
    // Blocks until a test sets the promise. A promise gives out its future only once, so a test
    // can ask for this path a single time.
    if (request.path == "/stalled") released.get_future().wait();
    return HttpServer::Reply(404, "missing");
  }

  // The order of these members matters: secret is written into folder, and the server's handler
  // uses secret and released. The server is therefore built last and destroyed first.
  TempFolder folder;
  const Path secret = folder.Write("a secret", "kept");
  std::promise<void> released;
  HttpServer server{[this](const HttpServer::Request& request) { return Answer(request); }};
};

TEST_F(WebTest, APostIsAnsweredInALaterFrameWithTheBodyOfARefusal) {
  const Ref<WebRequest> request = WebRequest::Post(server.Url("/echo"), "{\"a\":1}", "application/json");
  // No frame has been stepped yet, so there is no response to read, and asking for it throws.
  EXPECT_THROW(request->Response(), AbsentError);
  ASSERT_TRUE(StepUntil([&] { return request->IsDone(); }));

  EXPECT_TRUE(request->Failed());
  EXPECT_EQ(request->Response().status, 400);
  EXPECT_THAT(request->Response().body, AllOf(testing::StartsWith("POST"), HasSubstr("Content-Type: application/json"),
                                              testing::EndsWith("|{\"a\":1}")));
}

TEST_F(WebTest, AnAnswerThatArrivedBetweenFramesIsDelivered) {
  const Ref<WebRequest> request = WebRequest::Get(server.Url("/page"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // long enough to arrive before the next frame
  ASSERT_TRUE(StepUntil([&] { return request->IsDone(); }));
  EXPECT_EQ(request->Response().body, "<p>Notice</p>");
}

TEST_F(WebTest, OnlyTheCallerCanNameAFile) {
  EXPECT_EQ(Fetch({FileUrl(secret)}).body, "kept");
  EXPECT_EQ(Fetch({server.Url("/moved")}).body, "<p>Notice</p>");
  // A file address works when the caller passes it, but not when a server redirects to it. The
  // other two are an unsupported scheme and a file that does not exist. The error names the
  // address that was asked for, even after a redirect.
  for (const std::string& url : {server.Url("/to-file"), std::string("ftp://127.0.0.1/"), FileUrl(folder / "none")}) {
    const HttpResponse response = Fetch({url});
    EXPECT_EQ(response.status, 0);
    EXPECT_THAT(response.error, HasSubstr(url));
  }
}

TEST_F(WebTest, ADownloadReplacesItsFileOnlyWhenItIsWhole) {
  // One answer breaks off and the other is a complete 404 with a body of its own. Neither may
  // replace the file.
  for (const char* path : {"/cut", "/missing"}) {
    EXPECT_FALSE(Fetch({.url = server.Url(path), .saveTo = secret}).Succeeded());
    EXPECT_EQ(ReadFile(secret), "kept");
  }
  EXPECT_TRUE(Fetch({.url = server.Url("/page"), .saveTo = secret}).Succeeded());
  EXPECT_EQ(ReadFile(secret), "<p>Notice</p>");
  EXPECT_THAT(ListFiles(folder.Root()), ElementsAre("a secret"));
}

// Two copies of the game starting on one new folder both copy the same file there, each from two threads here.
TEST(Download, ManyAtOnceToOneFileEachSucceedAndLeaveItWhole) {
  TempFolder folder;
  std::string bytes(size_t{4} << 20, '\0');
  // The first term repeats every 256 bytes, and the second shifts it by one for each 4 KiB block:
  // byte 0 is 0 but byte 4096 is 1. A block written in the place of its neighbour would thus show.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 4096);
  const Path source = folder.Write("source", bytes);
  for (int round = 0; round < 12; ++round) {
    // The folder is new in each round, so the downloads also race to create it.
    const Path target = folder / Format("round-{0}/copy", round);
    // Children report on ready and then wait on go, which the parent writes once both have
    // reported.
    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int copy = 0; copy < 2; ++copy) {
      if (const pid_t child = fork(); child != 0) {
        children.push_back(child);
        continue;
      }
      char byte = 0;
      // Announces this process, then blocks until the parent gives the start.
      const bool started = write(ready[1], &byte, 1) == 1 && read(go[0], &byte, 1) == 1;
      // What a download reports as done is read at once, as the loader reads the copied tables.
      const auto download = [&] {
        return Fetch({.url = FileUrl(source), .saveTo = target}).Succeeded() && ReadFile(target) == bytes;
      };
      bool second = false;
      std::thread other([&] { second = download(); });
      const bool first = started && download();
      // Joining comes before second is read, since the other thread writes it.
      other.join();
      // Leaves without running destructors or exit handlers, so the child neither touches the
      // parent's folder nor carries on with the test.
      _exit(first && second ? 0 : 1);
    }
    // Both wait at the start line, so that neither finds the other's copy already made.
    char started = 0;
    for (int copy = 0; copy < 2; ++copy) ASSERT_EQ(read(ready[0], &started, 1), 1);
    // Two bytes, one for each child to read.
    ASSERT_EQ(write(go[1], "go", 2), 2);
    for (const pid_t child : children) {
      int status = 0;
      waitpid(child, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
    }
    for (const int end : {ready[0], ready[1], go[0], go[1]}) close(end);
    EXPECT_EQ(ReadFile(target), bytes) << "round " << round;
    EXPECT_THAT(ListFiles(target.parent_path()), ElementsAre("copy")) << "round " << round;
  }
}

/// What a download of `source` into `folder` answers in a process of its own that may store no file over 4 KiB.
std::string ErrorWhereFilesHoldFourKibibytes(const Path& source, const TempFolder& folder) {
  const pid_t child = fork();
  if (child == 0) {
    // By default this signal ends a process that writes past its limit. Ignored, it lets the write
    // fail with an error that the download can report.
    signal(SIGXFSZ, SIG_IGN);
    // Lowering the hard limit as well cannot be undone by an ordinary process, which is one reason
    // to do it in a child.
    const rlimit small{.rlim_cur = 4096, .rlim_max = 4096};
    setrlimit(RLIMIT_FSIZE, &small);
    // The child shares no memory with its parent, so the message travels through a file, itself
    // short enough for the limit.
    WriteFile(folder / "error", Fetch({.url = FileUrl(source), .saveTo = folder / "copy"}).error);
    _exit(0);
  }
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  std::string error = ReadFile(folder / "error");
  // Removed so that a listing of the folder shows only what the download left.
  std::filesystem::remove(folder / "error");
  return error;
}

// A file that cannot be written says why, as the system does: a full storage is told from a name it refuses.
TEST(Download, ThatCannotBeKeptSaysTheSystemsReason) {
  TempFolder folder;
  const Path source = folder.Write("source", std::string(size_t{1} << 20, 'x'));
  // A name of 300 characters is longer than the 255 bytes that common file systems allow.
  EXPECT_THAT(Fetch({.url = FileUrl(source), .saveTo = folder / std::string(300, 'n')}).error,
              HasSubstr(": File name too long"));
  EXPECT_THAT(ErrorWhereFilesHoldFourKibibytes(source, folder),
              testing::EndsWith("cannot store the answer: File too large"));
  EXPECT_THAT(ListFiles(folder.Root()), ElementsAre("source")) << "no part file is left behind";
}

// The last bytes of an answer reach the storage only when its file is flushed: a flush that fails is a failure too,
// and leaves no short copy in place of the whole.
TEST(Download, WhoseLastBytesCannotBeStoredFails) {
  TempFolder folder;
  // The size is 4196 bytes, 100 more than the limit, so the failure concerns only the tail.
  const Path source = folder.Write("source", std::string(4096 + 100, 'x'));
  EXPECT_THAT(ErrorWhereFilesHoldFourKibibytes(source, folder), HasSubstr(": File too large"));
  EXPECT_THAT(ListFiles(folder.Root()), ElementsAre("source"));
}

TEST_F(WebTest, ASilentServerTimesOut) {
  EXPECT_EQ(Fetch({.url = server.Url("/stalled"), .timeout = std::chrono::seconds(1)}).status, 0);
  // Lets the server's handler return. Without this it would still be waiting when the fixture is
  // torn down.
  released.set_value();
}

TEST(HtmlToText, KeepsWhatAReaderSees) {
  // Spaces and line breaks collapse into one space, while block tags and br start a new line.
  // References that name no valid character, such as &#0; or anything above 10FFFF, stay as
  // written. An unclosed tag or script swallows the rest.
  const std::pair<const char*, const char*> cases[] = {
      {"<!DOCTYPE html><title>x</title><H1>News</H1>\n <p>a  <b>b</b>\nc<br>d</p>", "News\na b c\nd"},
      {"a<script>if (1<b) x()</script><!-- <p> -->b<style>p{}</STYLE>", "ab"},
      {"1 < 2 &amp; &#23707;&#x5C7F; &bad; &#0; &", "1 < 2 & 岛屿 &bad; &#0; &"},
      {"&#x10FFFF;&#x110000;", "\U0010FFFF&#x110000;"},
      {"a<b unclosed", "a"},
      {"a<script>unclosed", "a"},
  };
  for (const auto& [html, text] : cases) EXPECT_EQ(HtmlToText(html), text);
}

TEST(ZipReader, RefusesDamage) {
  const TempFolder folder;
  WriteZip(folder / "a.zip", {{"dir/b.txt", "payload"}, {"empty", ""}});
  const ZipReader whole(folder / "a.zip");
  EXPECT_EQ(whole.Entries()[0].name, "dir/b.txt");
  EXPECT_EQ(whole.Read(whole.Entries()[0]), "payload");
  EXPECT_EQ(whole.Read(whole.Entries()[1]), "");

  std::string bytes = ReadFile(folder / "a.zip");
  // The length is unchanged, so the archive still opens. The damage shows on reading, when the
  // content no longer matches its stored checksum.
  bytes[bytes.find("payload")] = 'P';
  const ZipReader flipped(folder.Write("flipped.zip", bytes));
  EXPECT_THAT([&] { flipped.Read(flipped.Entries()[0]); }, testing::ThrowsMessage<Error>(HasSubstr("dir/b.txt")));
  // A ZIP archive keeps its directory at the end, so 50 bytes lack it and opening already fails.
  EXPECT_THAT([&] { ZipReader(folder.Write("cut.zip", bytes.substr(0, 50))); },
              testing::ThrowsMessage<Error>(HasSubstr("cut.zip")));

  // An entry that claims far more than it holds is refused when its bytes run out.
  bytes = ReadFile(folder / "a.zip");
  // Overwrites four bytes, lowest first, with 00 00 00 20, which is 0x20000000 or 512 MiB. The
  // offsets are those of the uncompressed size in the local header and in the directory entry, so
  // both tell the same lie.
  const auto claim = [&](std::string_view signature, size_t offset) {
    const size_t at = bytes.find(signature) + offset;
    for (int i = 0; i < 4; ++i) bytes[at + i] = i == 3 ? '\x20' : '\0';
  };
  claim("PK\x03\x04", 22);
  claim("PK\x01\x02", 24);
  const ZipReader boastful(folder.Write("boastful.zip", bytes));
  EXPECT_EQ(boastful.Entries()[0].size, uint64_t{1} << 29);
  // Linux gives this figure in KiB, and it is a peak that never falls, so the difference is how
  // far the read raised it.
  const auto peakBytes = [] {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024;
  };
  const long before = peakBytes();
  EXPECT_THAT([&] { boastful.Read(boastful.Entries()[0]); }, testing::ThrowsMessage<Error>(HasSubstr("dir/b.txt")));
  // Filling a buffer of the claimed 512 MiB up front would go far beyond this bound of 64 MiB.
  EXPECT_LT(peakBytes() - before, 64 << 20);
}

}  // namespace
}  // namespace engine
