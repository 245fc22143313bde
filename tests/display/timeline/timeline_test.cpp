/*
 * Plays timelines written as JSON into temporary content and compares what happened, in order,
 * with an expected list. A test stages a scene whose director plays that timeline and whose child
 * is bound to the track "actor", then calls Play and steps frames of a quarter second. Mixers,
 * signal handlers and the director's events append to one shared list of strings, so their order
 * relative to one another is checked as well. Mistakes in the JSON are checked through the error
 * log instead.
 */
#include "display/common.h"
#include "display/timeline/timeline_director.h"
#include "engine/assets/scenes.h"
#include "support/base/clean_slate.h"
#include "support/engine/engine_test.h"
#include "support/engine/temp_content.h"

namespace display {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

std::vector<std::string> s_Story;
// The list is a global that outlives the fixture, so notes left by one test would otherwise turn
// up in the next.
ON_EACH_TEST(TimelineNotes) { s_Story.clear(); }
std::vector<std::string> TakeStory() { return std::exchange(s_Story, {}); }

class WordClip : public TimelineClip {
  REFLECTED(WordClip);

 public:
  std::string word;
};
DESCRIBE(WordClip, "Test").Field(FIELD(word));

class WordMixer : public TimelineMixer {
  void OnStart() override { s_Story.push_back("start"); }
  void OnStop() override { s_Story.push_back("stop"); }
  void OnDestroy() override { s_Story.push_back("destroy"); }
  void OnFrame() override {
    for (const MixerInput& input : Inputs()) {
      // An input at weight zero leaves no note, so "b" is missing from the first test's story at
      // 0.25, where its ease-in still stands at 0.
      if (input.weight > 0)
        s_Story.push_back(Format("{0} {1} at {2}", input.Playable<WordClip>().word, input.weight, input.time));
    }
  }
};

class WordTrack : public TimelineTrack {
  REFLECTED(WordTrack);

  std::vector<const TypeInfo*> ClipTypes() const override { return {&TypeOf<WordClip>()}; }
  Ref<TimelineMixer> CreateMixer() override { return Make<WordMixer>(); }
};
DESCRIBE(WordTrack, "Test");

class Stagehand : public Component {
  REFLECTED(Stagehand);

  void Ring() { s_Story.push_back("ring"); }
  // Called by a signal, this stops and replays the director while it is still working through that
  // frame's signals.
  void Restart() {
    FindInParents<TimelineDirector>()->Stop();
    FindInParents<TimelineDirector>()->Play();
  }
};
DESCRIBE(Stagehand, "Test").Method(METHOD(Ring)).Method(METHOD(Restart));

class TimelineTest : public EngineTest {
 protected:
  // The outer text goes through Format, so its own braces are doubled; the tracks come in as an
  // argument and keep single ones.
  void WriteTracks(std::string_view tracks) { content.Write("a.timeline", Format(R"({{"tracks": [{0}]}})", tracks)); }

  /// The tracks called "actor" are bound to the director's child.
  void Stage(std::string_view tracks) {
    WriteTracks(tracks);
    content.Write("a.scene", R"({"objects": {"Stage": {
      "components": {"TimelineDirector": {"timeline": "a", "bindings": [["actor", "Actor"]]}},
      "children": {"Actor": {"components": {"Stagehand": {}}}}}}})");
    director = Scenes::Load("a")->Roots().at(0)->FindComponent<TimelineDirector>();
    actor = director->Owner()->Child(0);
    director->OnPlayed.Add([] { s_Story.push_back("played"); });
    director->OnPaused.Add([] { s_Story.push_back("paused"); });
    director->OnStopped.Add([] { s_Story.push_back("stopped"); });
  }

  // A quarter is exact in binary, so times summed over frames print as 0.25 or 2.75 without a
  // rounding tail.
  static void StepQuarters(int count) { StepFrames(count, 0.25); }

  TempContent content;
  Weak<TimelineDirector> director;
  Weak<SceneObject> actor;
};

TEST_F(TimelineTest, GivesMixersWeightsAndLocalTimes) {
  Stage(R"({"$type": "WordTrack", "name": "actor", "clips": [
    {"word": "a", "duration": 0.75, "easeOut": 0.5}, {"word": "b", "start": 0.25, "duration": 0.75, "easeIn": 0.5, "clipIn": 2}]})");
  // The latest clip end counts: "a" ends at 0.75 and "b" at 0.25 + 0.75 = 1.
  EXPECT_EQ(director->Duration(), 1);
  director->Play();
  StepQuarters(6);
  // At 0.5, "a" is halfway through its ease-out and "b" halfway through its ease-in, and the local
  // time of "b" is 2 + (0.5 - 0.25) = 2.25. Time 1 still gets its frame, "b 1 at 2.75", before the
  // mixer stops.
  EXPECT_THAT(TakeStory(), ElementsAre("start", "played", "a 1 at 0", "a 1 at 0.25", "a 0.5 at 0.5", "b 0.5 at 2.25",
                                       "b 1 at 2.5", "b 1 at 2.75", "stop", "destroy", "stopped"));
}

TEST_F(TimelineTest, PausesResumesAndStopsWithItsObject) {
  // Two tracks make two mixers; the second has no clips, so it shows only in the doubled "start",
  // "stop" and "destroy".
  Stage(R"({"$type": "WordTrack", "name": "actor", "clips": [{"word": "a", "duration": 9}]}, {"$type": "WordTrack"})");
  director->Resume();
  director->Stop();
  director->Play();
  director->Play();
  StepQuarters(1);
  director->Pause();
  StepQuarters(3);
  EXPECT_EQ(director->GetState(), TimelineDirector::State::Paused);
  director->Play();
  StepQuarters(1);
  director->Owner()->SetActive(false);
  director->Play();
  // The early Resume and Stop, the second Play and the Play on an inactive object leave no note.
  // The three paused frames don't move the time, so 0 is followed by 0.25. Both mixers stop before
  // either is destroyed.
  EXPECT_THAT(TakeStory(), ElementsAre("start", "start", "played", "a 1 at 0", "paused", "played", "a 1 at 0.25",
                                       "stop", "stop", "destroy", "destroy", "stopped"));
}

TEST_F(TimelineTest, SignalsFireOnceAndMayRestartTheDirector) {
  Stage(R"({"$type": "SignalTrack", "name": "actor", "signals": [
    [0.4, "Stagehand:Restart"], [0, "Stagehand:Ring"], [0.3, "Stagehand:Ring"], [0.5, "Stagehand:Ring"]]})");
  director->Play();
  StepQuarters(4);
  // Signals fire by time, not in the order listed. The frame at 0.5 passes 0.3, which rings, then
  // 0.4, which restarts the director; that drops the ring due at 0.5, and the last frame rings at
  // 0 of the new run.
  EXPECT_THAT(TakeStory(), ElementsAre("played", "ring", "ring", "stopped", "played", "ring"));
  EXPECT_TRUE(director->IsPlaying());
  EXPECT_THAT(log.Errors(), IsEmpty());
}

TEST_F(TimelineTest, ASignalWithNothingBoundToReceiveItIsReported) {
  Stage(R"({"$type": "SignalTrack", "name": "extra", "signals": [[0, "Stagehand:Ring"]]})");
  director->Play();
  StepQuarters(1);
  EXPECT_THAT(log.Errors(), ElementsAre(HasSubstr(R"(no track "actor")"),
                                        HasSubstr("Nothing is bound that can receive the signal Stagehand:Ring")));
}

TEST_F(TimelineTest, ActivatesAndAnimates) {
  content.Write("slide.clip", R"({"objects": {".": {"position.x": [[0, 0], [0.4, 8]]}}})");
  Stage(
      R"({"$type": "ActivationTrack", "name": "actor", "afterwards": "Revert", "clips": [{"start": 0.25, "duration": 0.5}]},
    {"$type": "AnimationTrack", "name": "actor", "clips": [{"clip": "slide"},
      {"clip": {"objects": {".": {"position.x": [[0, 20]]}}}, "start": 0.5, "duration": 0.5, "easeIn": 0.5}]})");
  director->Play();
  // The first frame shows time 0. At 0.25 the slide is at 8 * 0.25 / 0.4 = 5; at 0.75 the second
  // clip has half the weight, giving (8 + 20) / 2 = 14, and the activation clip has just ended. At
  // 1 the timeline ends and "Revert" makes the actor active again.
  for (const auto [active, x] : {std::pair{false, 0}, {true, 5}, {true, 8}, {false, 14}, {true, 20}, {true, 20}}) {
    StepQuarters(1);
    EXPECT_EQ(actor->ActiveSelf(), active) << x;
    EXPECT_NEAR(actor->GetTransform()->LocalPosition().x, x, 1e-4);
  }
  EXPECT_FALSE(director->IsPlaying());
}

TEST_F(TimelineTest, ReportsABindingWithoutATrack) {
  Stage(R"({"$type": "WordTrack", "name": "actress"})");
  director->Play();
  EXPECT_THAT(log.Errors(), ElementsAre(HasSubstr(R"(a.timeline has no track "actor")")));
}

TEST_F(TimelineTest, RefusesMistakesAndSaysWhere) {
  const std::pair<std::string, std::string> cases[] = {
      {R"({"$type": "SignalTrack", "name": "bell", "signals": [[1, "Stagehand:Rign"]]})",
       R"(bell: Stagehand has no method "Rign")"},
      {R"({"$type": "WordTrack", "clips": [{"$type": "ActivationClip", "duration": 1}]})", "takes no ActivationClip"},
      {R"({"$type": "WordTrack", "clips": [{"wrod": "a"}]})", "tracks[0]: [0]: field wrod"},
      {R"({"$type": "WordTrack", "clips": [{"word": "a"}]})", "needs a duration"},
      {R"({"$type": "ActivationTrack", "clips": [{"duration": 1, "easeIn": 1}]})", "is on or off"},
      {"null", "tracks[0]"},
  };
  for (const auto& [tracks, message] : cases) {
    WriteTracks(tracks);
    log.Clear();
    EXPECT_FALSE(Assets::Load<Timeline>("a"));
    // Exactly one error per mistake, naming both the file and the place or reason.
    EXPECT_THAT(log.Errors(), ElementsAre(testing::AllOf(HasSubstr("a.timeline"), HasSubstr(message))));
  }
}

}  // namespace
}  // namespace display
