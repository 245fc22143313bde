#include "project/bound/camera/grow_when_tall_in_world.h"
#include "display/render/screen.h"
#include "project/common.h"
#include "support/engine/engine_test.h"

namespace project {
namespace {

class GrowWhenTallInWorldTest : public EngineTest {
 protected:
  void TearDown() override {
    Screen::SetSize(1280, 720);
    EngineTest::TearDown();
  }
};

// As large as the screen's own words grow: only on a window taller than the upright reference leaves room for, back as
// the window widens or the growth is switched off, and over the scale that it was given.
TEST_F(GrowWhenTallInWorldTest, GrowsAsTheScreensWordsDoAndKeepsItsOwnScale) {
  const Ref<SceneObject> words = SceneObject::Create("Words");
  words->GetTransform()->SetLocalScale({2, 2, 1});
  const Ptr<GrowWhenTallInWorld> grow = words->AddComponent<GrowWhenTallInWorld>();

  const struct {
    int width, height;
    float growth;
  } cases[] = {{1280, 720, 1},
               {360, 800, 1280.0f / 720},
               {450, 800, 1280.0f / 720},
               {800, 800, 1},
               {1280, 420, 1},
               {640, 960, 1.5f},
               {1280, 720, 1}};
  for (const auto& [width, height, growth] : cases) {
    SCOPED_TRACE(testing::Message() << width << " by " << height);
    Screen::SetSize(width, height);
    StepFrames();
    EXPECT_FLOAT_EQ(grow->Growth(), growth);
    EXPECT_FLOAT_EQ(words->GetTransform()->LocalScale().x, 2 * growth);
    EXPECT_FLOAT_EQ(words->GetTransform()->LocalScale().y, 2 * growth);
    EXPECT_FLOAT_EQ(words->GetTransform()->LocalScale().z, 1);
  }
  Screen::SetSize(360, 800);
  StepFrames();
  grow->SetEnabled(false);
  EXPECT_FLOAT_EQ(words->GetTransform()->LocalScale().x, 2);
}

// A window folded away to nothing, or a reference of no size, leaves it as authored rather than scaled by a division by
// zero.
TEST_F(GrowWhenTallInWorldTest, ASideOfNoSizeLeavesItAsAuthored) {
  const Ref<SceneObject> words = SceneObject::Create("Words");
  const Ptr<GrowWhenTallInWorld> grow = words->AddComponent<GrowWhenTallInWorld>();
  EXPECT_FLOAT_EQ(grow->GrowthFor({0, 800}), 1);
  EXPECT_FLOAT_EQ(grow->GrowthFor({360, 0}), 1);
  grow->screenReference = {0, 720};
  EXPECT_FLOAT_EQ(grow->GrowthFor({360, 800}), 1);
  grow->screenReference = {1280, 0};
  EXPECT_FLOAT_EQ(grow->GrowthFor({360, 800}), 1);
}

}  // namespace
}  // namespace project
