/*
 * Plays flip-books with time fed in by hand, and checks the shown sprite and the completion events
 * after each move. The fixture writes sprite files and the atlases that list them; a renderer on a
 * sprite then gathers a named animation from several atlases. That book is disabled, so its
 * position changes through the direct calls in the test, while the image version at the end runs
 * on stepped frames.
 */
#include "toolkit/frame_animation/frame_animation.h"
#include "base/text/text.h"
#include "support/toolkit/component_test.h"

namespace toolkit {
namespace {

using testing::ElementsAre;

class FlipBooks : public ComponentTest {
 protected:
  void WriteAtlas(const std::string& name, const std::vector<std::string>& sprites) {
    for (const std::string& sprite : sprites) {
      content.Write(sprite + ".svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>)");
    }
    // The separator closes one file name and opens the next, so sprites a and b give ["a.svg",
    // "b.svg"].
    content.Write(name + ".spriteatlasv2", "{\"sprites\": [\"" + Join(sprites, ".svg\", \"") + ".svg\"]}");
  }
};

// The number at the end of a sprite's name sets its place, whatever the atlas, the separator or
// the leading zeros: 01, 2, 3, 10.
TEST_F(FlipBooks, AFlipBookPlaysItsNumberedSpritesInOrder) {
  WriteAtlas("first", {"walk_10", "walk_01", "star", "007"});
  WriteAtlas("second", {"walk-2", "walk3", "run7"});
  const auto book = Add<FrameAnimationRenderer>(R"("SpriteRenderer": {}, "FrameAnimationRenderer": {"enabled": false,
      "spriteAtlas": ["first", "", "missing", "second"], "defaultAnimName": "run", "frameRate": 2})");
  const auto shown = [&] { return book->GetSpriteRenderer()->sprite ? book->GetSpriteRenderer()->sprite->Name() : ""; };
  std::vector<float> overTimes;
  book->OnCompleted.Add([&](float overTime) { overTimes.push_back(overTime); });
  // Set before Settle, so "walk" and not the default "run" is the first animation shown.
  book->SetAnimationName("walk");
  Settle();

  std::vector<std::string> frames{shown()};
  for (int i = 0; i < 5; ++i) {
    book->UpdateAnimation(0.5f);
    frames.push_back(shown());
  }
  EXPECT_THAT(frames, ElementsAre("walk_01", "walk-2", "walk3", "walk_10", "walk_10", "walk_10"));
  // Four frames at 2 a second last 2 s. The fourth update lands on 2 s, 0 s over; the fifth
  // reports the 0.5 s beyond it.
  EXPECT_THAT(overTimes, ElementsAre(0, 0.5f));

  book->isLoop = true;
  // The 5 is a time in seconds: 5 + 1.5 = 6.5 s, which in a 2 s loop is 0.5 s, the second frame.
  book->SetAnimation("walk", 5);
  book->UpdateAnimation(1.5f);
  EXPECT_EQ(shown(), "walk-2");
  book->UpdateAnimation(-1.5f);
  EXPECT_EQ(shown(), "walk-2") << "time does not run back";
  book->JumpToTime(-1);
  EXPECT_EQ(shown(), "walk_01");
  book->TimeScale = 2;
  // Four frames at 2 a second take 2 s, halved by the time scale.
  EXPECT_EQ(book->Duration(), 1);
  book->SetAnimationName("star");
  EXPECT_EQ(shown(), "");
  book->UpdateAnimation(0.5f);
  EXPECT_EQ(shown(), "") << "nor does an animation that is not there";

  const auto image = Add<Image>(R"("Image": {}, "FrameAnimationImageRenderer": {"spriteAtlas": ["first"],
      "defaultAnimName": "walk", "randomStartFrame": true})");
  // The start frame is random, so the test waits for one of the two frames instead of expecting it
  // at a given step.
  StepUntil([&] { return image->GetSprite() && image->GetSprite()->Name() == "walk_10"; });
}

}  // namespace
}  // namespace toolkit
