/*
 * Checks the wardrobe's two halves together: a handler that turns a selected skin tid into values
 * of four preview stores, and a preview that dresses a UI skeleton from those same stores.
 * Select() drives the whole path from selection to stores to figure, while some tests write a
 * store directly to reach the preview alone. Held() reads the stores and LookOf() the figure, so
 * that a test can tell which half did what.
 */
#include "binding/provider/storage/storage.h"
#include "display/skeleton/ui_skeleton.h"
#include "engine/assets/assets.h"
#include "project/base/global_variable.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/project/player_look.h"
#include "support/rules/tables.h"

namespace project {
namespace {

using binding::DPStorage;

// Id of the global variable for the worn head. It is declared with 0, and the handler gets it as
// variableIdForHead.
constexpr int64_t kWornHead = 93401;

/// A wardrobe: four preview stores, the selection, and a figure that shows the preview with a cap as its default head.
class Wardrobe : public binding::BindingTest {
 protected:
  void SetUp() override {
    // Tid 7 is a proper head by its part, but its skin "nowhere" does not exist in the look, so it
    // passes the table lookup and fails only at the figure.
    InstallGameContent(R"(
table SkinStoreTable
  1  skin="head1" skin_part=SkinPartCode.HEAD
  2  skin="body1" skin_part=SkinPartCode.BODY
  5  skin="shirt" skin_part=SkinPartCode.BODY
  6  skin="suit" skin_part=SkinPartCode.SUIT
  7  skin="nowhere" skin_part=SkinPartCode.HEAD
  8  skin="head1" skin_part=SkinPartCode.BAG
)");
    WriteLook(content);
    BindingTest::SetUp();
    GlobalVariable::Declare(kWornHead, Int64::New(0));
    for (Ptr<DPStorage>* store : {&suit, &head, &body, &bag, &selected})
      *store = binding::AddBound<DPStorage>("Tarnwick.DataProvider.DPStorageForInt64");
    const Ptr<SceneObject> form = SceneObject::Create("Wardrobe");
    // The handler never gets the figure, only the selection and the stores; what it decides can be
    // seen in the stores alone.
    const auto handler = binding::AddBound<DataControl>("Project.Tarnwick.DataRenderer.DCHandleSelectSkinChange",
                                                        {{"dpSelectSkinTid", Ptr<binding::DataProvider>(selected)},
                                                         {"variableIdForHead", kWornHead},
                                                         {"dpStorageForHead", Ptr<binding::DataProvider>(head)},
                                                         {"dpStorageForBody", Ptr<binding::DataProvider>(body)},
                                                         {"dpStorageForBag", Ptr<binding::DataProvider>(bag)},
                                                         {"dpStorageForSuit", Ptr<binding::DataProvider>(suit)}},
                                                        form);
    figure = SceneObject::Create("Figure", form)->AddComponent<display::UISkeleton>([](display::UISkeleton& made) {
      made.SetData(engine::Assets::Require<display::SkeletonData>("look"));
    });
    // Only the head has a default name here. An unset body or bag therefore has no skin to fall
    // back to, and what the figure shows for them comes from its own data or from what it wore
    // before.
    const auto preview = binding::AddBound<DataControl>("Project.Tarnwick.DataControl.DCPlayerSkinPreview",
                                                        {{"suitSkinDataProvider", Ptr<binding::DataProvider>(suit)},
                                                         {"headSkinDataProvider", Ptr<binding::DataProvider>(head)},
                                                         {"bodySkinDataProvider", Ptr<binding::DataProvider>(body)},
                                                         {"bagSkinDataProvider", Ptr<binding::DataProvider>(bag)},
                                                         {"defaultHeadSkinName", std::string("cap")}},
                                                        figure->Owner());
    // Initialising may wait for the frame's budget.
    WaitUntil([&] { return handler->Initialized() && preview->Initialized(); });
    StepFrames(3);
  }
  void Select(int64_t tid) {
    selected->SetValue(tid);
    StepFrames(3);
  }
  // Needs a store that holds an Int64; the cast result is used without a check.
  static int64_t Held(Ptr<DPStorage> store) { return Cast<Int64>(store->Value())->Value(); }

  engine::TempContent content;
  Ptr<DPStorage> suit, head, body, bag, selected;
  Ptr<display::UISkeleton> figure;
};

TEST_F(Wardrobe, ASuitEmptiesThePartsAndAPartTheSuit) {
  EXPECT_EQ(LookOf(*figure), "cap body bag") << "the default head, and the figure's own body and bag";
  // Choosing suit 6 fills the suit store, and choosing shirt 5 then sets that store back to 0 and
  // the body store to 5. The head returns to the default cap, since no head was ever chosen.
  Select(6);
  EXPECT_EQ(Held(suit), 6);
  EXPECT_EQ(LookOf(*figure), "suit suit suit");
  Select(5);
  EXPECT_EQ(Held(suit), 0);
  EXPECT_EQ(Held(body), 5);
  EXPECT_EQ(LookOf(*figure), "cap shirt bag");
  EXPECT_EQ(Cast<Int64>(GlobalVariable::GetVariable(kWornHead))->Value(), 0) << "a skin not owned is only previewed";

  // Written past the handler, straight into the store. With the suit also at 0, the body has
  // neither a skin nor a default name, so the shirt stays on.
  body->SetValue(int64_t{0});
  StepFrames(3);
  EXPECT_EQ(LookOf(*figure), "cap shirt bag") << "a 0 from outside changes nothing";
  // Tid 2 is filed under BODY, so it does not fit the bag store.
  bag->SetValue(int64_t{2});
  StepFrames(3);
  EXPECT_EQ(LookOf(*figure), "cap shirt bag") << "a body skin in the bag store is refused; without default names the "
                                                 "parts keep what they showed";
  // Exactly one error is expected for the whole test: the refused bag. The earlier body of 0 must
  // not have been reported.
  EXPECT_THAT(TakeErrors(), testing::ElementsAre("皮肤提供器给出的数据错误"))
      << "a part without a name is no missing skin";
}

TEST_F(Wardrobe, ASkinThatTheFigureLacksLeavesThePartAsItWas) {
  Select(5);
  // The store keeps 7 even though the figure cannot show it, so store and figure differ from here
  // on. The head stays the cap that was on, and the error names the skin.
  Select(7);
  EXPECT_EQ(Held(head), 7);
  EXPECT_EQ(LookOf(*figure), "cap shirt bag");
  EXPECT_THAT(TakeErrors(), testing::ElementsAre(testing::EndsWith("的皮肤[nowhere]不存在！")));
}

TEST_F(Wardrobe, AFigureWithoutDataIsDressedOnceItHasOne) {
  const Ref<display::SkeletonData> data = figure->Data();
  figure->SetData(nullptr);
  ASSERT_FALSE(figure->GetSkeleton());
  Select(6);
  // The suit was chosen while there was no skeleton to put it on. Nothing is selected again, so
  // the preview has to dress the figure because its data arrived.
  figure->SetData(data);
  StepFrames(3);
  EXPECT_EQ(LookOf(*figure), "suit suit suit");
}

}  // namespace
}  // namespace project
