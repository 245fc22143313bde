// The game on a data folder that two copies share, or on a device whose storage is full.
#include <unistd.h>

#include "base/text/text.h"
#include "server/sample/sample_fixture.h"
#include "support/whole/small_disk.h"

namespace server {
namespace {

constexpr std::string_view kTakenOver = "Your account has logged in on another device.";

// Each asks for the agreement: the first is held before it answers until the second has asked too, as on a busy
// machine the second may start only once the first's answer is kept, and then asks nothing.
TEST_F(Sample, TwoCopiesStartedAtOnceOnANewFolderBothStartAndTheLaterLoginTakesOver) {
  ChildProcess first = Start("wait Accept\n" + Reach("first_asks.png") + "wait seconds 3\n" + std::string(kAccept) +
                             "click Play\nwait Aboard/Then/GoAshore\n" + Reach("playing.png") +
                             Format("wait text \"{0}\" in Lost\n", kTakenOver) +
                             "expect gone text \"You were disconnected from the server.\"\n"
                             "screenshot build/screenshots/taken_over_on_one_folder.png\n");
  ChildProcess second = Start("wait Accept\n" + Reach("second_asks.png") + std::string(kAccept) + "wait Play\n");
  Await("first_asks.png", first);
  first.Pause();
  Await("second_asks.png", second);
  first.Resume();
  ExpectSuccess(std::move(second));
  Await("playing.png", first);
  // A third copy on the folder logs in while the first plays.
  ExpectSuccess(Start("click Play\nwait Aboard/Then/GoAshore\n"));
  ExpectSuccess(std::move(first));
}

TEST_F(Sample, ACopyTakenOverAsItLoadsTheGameSaysSo) {
  // The first copy takes its account back at once, as the second still loads the scene of its own login.
  ChildProcess first = Start(std::string(kAccept) + "click Play\nwait Aboard/Then/GoAshore\n" + Reach("playing.png") +
                             "wait Sign/Play\nclick Play\nwait gone Sign/Play\nwait Aboard/Then/GoAshore\n");
  Await("playing.png", first);
  ChildProcess second =
      Start(Format("click Play\nwait text \"{0}\" in Lost\nwait seconds 1\n"
                   "expect text \"{0}\" in Lost\n"
                   "screenshot build/screenshots/taken_over_as_it_loads.png\n"
                   "click Play\nwait gone Sign/Play\nwait Aboard/Then/GoAshore\n",
                   kTakenOver));
  ExpectSuccess(std::move(second));
  ExpectSuccess(std::move(first));
}

// The mate's talk is open as another device takes the account over: the talk goes with the login, and the next login
// finds none open; a talk begun then goes on as any other.
TEST_F(Sample, ATakeOverClosesTheTalkThatWasOpen) {
  ChildProcess first = Start(std::string(kAccept) +
                             "click Play\nwait text \"Aboard your ship\"\nwait gone Loading\nwait over Mate\n"
                             "wait seconds 1\nclick Mate\nwait Box/Words\n" +
                             Reach("talking.png") + Format("wait text \"{0}\" in Lost\n", kTakenOver) +
                             "wait seconds 1\nexpect gone Box\n"
                             "click Play\nwait gone Sign/Play\nwait Aboard/Then/GoAshore\nwait seconds 1\n"
                             "expect gone Box\nclick Mate\nwait Box/Words\nclick Box\nwait seconds 2\n");
  Await("talking.png", first);
  folder.Write("other/device-id", ReadFile(folder / "device/device-id"));
  ExpectSuccess(Start(std::string(kAccept) + "click Play\nwait Aboard/Then/GoAshore\n", "other"));
  ExpectSuccess(std::move(first));
}

// The night falls over the mate's first task: the screen goes black and her call from the bow shows, as another device
// takes the account over. The cut goes with the login: the next login plays the night again, which goes on to the
// lantern as it does without a take-over.
TEST_F(Sample, ATakeOverInTheDarkOfAStoryLetsTheNextLoginPlayItAgain) {
  ChildProcess first =
      Start(std::string(kAccept) +
            "click Play\nwait text \"Aboard your ship\"\nwait gone Loading\nwait over Mate\nwait seconds 1\n"
            "click Mate\nwait text \"Aye, what needs doing?\" in Options\nclick text \"Aye, what needs doing?\"\n"
            "wait text \"Nightfall\" in Chapter\nwait Quit\nclick Quit\nwait gone Box\n"
            "wait text \"Come to the bow\" in Box\n" +
            Reach("night.png") + Format("wait text \"{0}\" in Lost\n", kTakenOver) +
            "wait seconds 1\nexpect gone Box\n"
            "screenshot build/screenshots/taken_over_in_the_dark.png\n"
            "click Play\nwait gone Sign/Play\nwait text \"Come to the bow\" in Box\n"
            "screenshot build/screenshots/night_again_after_a_take_over.png\n"
            "wait Quit\nclick Quit\nwait gone Box\nwait text \"Light the lantern\" in Chapter\nwait seconds 1.5\n"
            // The deck and its own buttons are back, as after a night with no take-over.
            "expect Lantern/Out\nexpect Aboard/Then/GoAshore\nexpect Aboard/Then/SeaMap\n"
            "screenshot build/screenshots/deck_after_the_night_again.png\n"
            // The mask that the night drew takes no tap.
            "click Mate\nwait text \"I'll light it.\" in Options\n");
  Await("night.png", first);
  folder.Write("other/device-id", ReadFile(folder / "device/device-id"));
  ExpectSuccess(Start(std::string(kAccept) + "click Play\nwait Aboard/Then/GoAshore\n", "other"));
  ExpectSuccess(std::move(first));
}

/// The game's command, as the shell of OnASmallDisk runs it.
std::string Command(const std::vector<std::string>& arguments) {
  std::string command = ShellQuoted(Format("{0}/bin/island", ISLAND_BINARY_DIR));
  for (const std::string& argument : arguments) command += " " + ShellQuoted(argument);
  return command + "\n";
}

class FullDisk : public Sample {
 protected:
  /// The game's commands on a small disk, or a skipped test where none can be mounted.
  void Play(std::string_view commands) {
    ChildProcess shell("/usr/bin/unshare", OnASmallDisk(folder / "disk", "16m", commands));
    const int code = shell.Wait();
    if (code == 125 || (code != 0 && shell.Output().starts_with("unshare: "))) {
      GTEST_SKIP() << "No file system of the test's own can be mounted here:\n" << shell.Output();
    }
    EXPECT_EQ(code, 0) << shell.Output();
  }
};

TEST_F(FullDisk, AtTheFirstStartTheAgreementSaysSoAtEachAccept) {
  const Path script = Script(
      "expect error \"No space left on device\"\n"
      "click Accept\n"
      "wait text \"the device's storage is full\" in Error\n"
      "expect Agreement/Then\n"
      "screenshot build/screenshots/full_disk_agreement.png\n"
      "wait gone Error/Then/Banner\n"
      "click Accept\n"
      "wait text \"Free some space.\" in Error\n");
  Play("fill\nexec " + Command(Arguments(script, "disk/device")));
}

TEST_F(FullDisk, WhilePlayingALanguageThatCannotBeKeptIsSaidSoAndTheGameGoesOn) {
  const Path first = Script(std::string(kAccept) + "click Play\nwait Aboard/Then/GoAshore\n");
  const Path full = Script(
      // What the game keeps as it logs in cannot be written either.
      "click Play\nexpect error \"No space left on device\"\n" +
      std::string(kToTheFarm.substr(kToTheFarm.find('\n') + 1)) +
      "click Hud/Settings\n"
      "wait text \"English\" in Current\n"
      "click 2nd Languages/Choose\n"
      "wait Switch\n"
      "click Switch\n"
      "wait text \"Not saved: the device's storage is full.\" in Error\n"
      "expect text \"English\" in Current\n"
      "screenshot build/screenshots/full_disk_language.png\n"
      "wait seconds 1\n"
      "expect Hud/Settings\n");
  Play(Command(Arguments(first, "disk/device")) + "fill\nexec " + Command(Arguments(full, "disk/device")));
}

}  // namespace
}  // namespace server
