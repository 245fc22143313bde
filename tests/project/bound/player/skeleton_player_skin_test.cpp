/*
 * Checks a data renderer that dresses a UI skeleton from suit, head and body tids looked up in the
 * skin table. The fixture binds the renderer to three stores, starts its listening and runs it
 * once; after that, Wear() writes a store and lets the renderer react. The cases cover a suit
 * hiding and returning the parts, tids of the wrong part, a suit without a skin name, skins
 * missing from the skeleton and a source whose value is replaced.
 */
#include "binding/provider/storage/storage.h"
#include "display/skeleton/ui_skeleton.h"
#include "engine/assets/assets.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/project/player_look.h"
#include "support/rules/tables.h"

namespace project {
namespace {

using binding::DPStorage;

/// A figure in a form dressed by the renderer, with a cap as the default head.
class PlayerSkinOnAForm : public binding::BindingTest {
 protected:
  void SetUp() override {
    // Some rows are odd on purpose of the cases below: 7 is a cap filed under BODY, 8 is a suit
    // with an empty skin name, and 9 names a gown that the skeleton data lacks.
    InstallGameContent(R"(
table SkinStoreTable
  1  skin="head1" skin_part=SkinPartCode.HEAD
  2  skin="body1" skin_part=SkinPartCode.BODY
  5  skin="shirt" skin_part=SkinPartCode.BODY
  6  skin="suit" skin_part=SkinPartCode.SUIT
  7  skin="cap" skin_part=SkinPartCode.BODY
  8  skin="" skin_part=SkinPartCode.SUIT
  9  skin="gown" skin_part=SkinPartCode.BODY
)");
    WriteLook(content);
    BindingTest::SetUp();
    for (Ptr<DPStorage>* store : {&suit, &head, &body})
      *store = binding::AddBound<DPStorage>("Tarnwick.DataProvider.DPStorageForInt64");
    figure = SceneObject::Create("Figure")->AddComponent<display::UISkeleton>(
        [](display::UISkeleton& made) { made.SetData(engine::Assets::Require<display::SkeletonData>("look")); });
    renderer = binding::AddBound<DataRenderer>("Project.Tarnwick.DataRenderer.DRSkeletonGraphicPlayerSkin",
                                               {{"suitDataProvider", Ptr<binding::DataProvider>(suit)},
                                                {"headDataProvider", Ptr<binding::DataProvider>(head)},
                                                {"bodyDataProvider", Ptr<binding::DataProvider>(body)},
                                                {"defaultHeadSkinName", std::string("cap")}},
                                               figure->Owner());
    // Listening is opened first so that later store changes are heard, and Do() then gives the
    // first dressing, once initialising has ended.
    renderer->OpenEventListen();
    WaitUntil([&] { return renderer->Initialized(); });
    renderer->Do();
    StepFrames(3);
  }
  void Wear(Ptr<DPStorage> store, int64_t tid) {
    store->SetValue(tid);
    StepFrames(3);
  }

  engine::TempContent content;
  Ptr<DPStorage> suit, head, body;
  Ptr<display::UISkeleton> figure;
  Ptr<DataRenderer> renderer;
};

TEST_F(PlayerSkinOnAForm, ASuitReplacesThePartsAndThePartsComeBackWithoutIt) {
  EXPECT_EQ(ShownIn(*figure, kHeadSlot), "cap");
  Wear(body, 5);
  EXPECT_EQ(ShownIn(*figure, kBodySlot), "shirt");
  Wear(suit, 6);
  EXPECT_EQ(LookOf(*figure), "suit suit suit");
  // Here a suit of 0 does undress: the head returns to the default cap, as no head was chosen, and
  // the body to the shirt that its store still holds.
  Wear(suit, 0);
  EXPECT_EQ(ShownIn(*figure, kHeadSlot), "cap");
  EXPECT_EQ(ShownIn(*figure, kBodySlot), "shirt");
  EXPECT_EQ(ShownIn(*figure, kBagSlot), "bag");  // the suit's bag went with it: the data's default shows

  // A tid of the wrong part keeps the default and says so; a suit of the wrong part changes nothing.
  Wear(head, 2);
  EXPECT_EQ(TakeErrors().size(), 1u);
  EXPECT_EQ(ShownIn(*figure, kHeadSlot), "cap");
  Wear(suit, 7);
  // TakeErrors() also empties the list, so this counts only the error of the wrong suit and not
  // that of the wrong head before it.
  EXPECT_EQ(TakeErrors().size(), 1u);
  EXPECT_EQ(ShownIn(*figure, kBodySlot), "shirt");
}

TEST_F(PlayerSkinOnAForm, ASuitThatNamesNoSkinStillTakesThePartsOff) {
  Wear(body, 5);
  ASSERT_EQ(LookOf(*figure), "cap shirt bag");
  // Suit 8 counts as a suit, so even the default cap comes off, but it has no skin to put on. What
  // remains is the look of the skeleton data itself.
  Wear(suit, 8);
  EXPECT_EQ(LookOf(*figure), "head body bag");
  Wear(suit, 6);
  Wear(suit, 8);  // keeps the suit it wore
  EXPECT_EQ(LookOf(*figure), "suit suit suit");
}

// A part's source rebuilt with another value dresses the figure again at once; a skin the skeleton lacks keeps what
// was worn and says so.
TEST_F(PlayerSkinOnAForm, ARebuiltSourceRedressesAndAMissingSkinKeepsThePiece) {
  // This source is a given provider rather than a store, because the test needs to replace the
  // whole value object. It gets its own figure and renderer, with no suit or head provider at all.
  const Ptr<binding::GivenProvider> given = binding::Given(Int64::New(5));
  const Ptr<display::UISkeleton> other = SceneObject::Create("Other")->AddComponent<display::UISkeleton>(
      [](display::UISkeleton& made) { made.SetData(engine::Assets::Require<display::SkeletonData>("look")); });
  const auto dressing = binding::AddBound<DataRenderer>(
      "Project.Tarnwick.DataRenderer.DRSkeletonGraphicPlayerSkin",
      {{"bodyDataProvider", Ptr<binding::DataProvider>(given)}, {"defaultHeadSkinName", std::string("cap")}},
      other->Owner());
  dressing->OpenEventListen();
  WaitUntil([&] { return dressing->Initialized(); });
  dressing->Do();
  StepFrames(3);
  ASSERT_EQ(ShownIn(*other, kBodySlot), "shirt");
  // Give() swaps the Int64 for a new one, so a renderer that listened only to the old object would
  // go on showing the shirt.
  given->Give(Int64::New(2));
  StepFrames(3);
  EXPECT_EQ(ShownIn(*other, kBodySlot), "body") << "body1 shows the plain body";

  // Back on the fixture's figure: the gown cannot be found, so the shirt stays. The single error
  // counted below also shows that the replaced source above raised none.
  Wear(body, 5);
  Wear(body, 9);
  EXPECT_EQ(ShownIn(*figure, kBodySlot), "shirt");
  EXPECT_EQ(TakeErrors().size(), 1u);
}

}  // namespace
}  // namespace project
