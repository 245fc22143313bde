/*
 * Builds one node for each class of a long list, with nothing configured, and takes them together
 * through showing, switching off and on, a few frames and destruction. Errors gather along the way
 * and are read once at the end, where a single message is expected.
 */
#include "project/common.h"
#include "project/ui/list/item_list.h"
#include "support/binding/screen_test.h"

namespace project {
namespace {

class UnconfiguredWidgets : public ScreenTest {};

// A failure shows the unexpected message but not the class it came from; trying the list in parts
// finds it. The classes share one screen, so they also run beside each other.
TEST_F(UnconfiguredWidgets, NoneFailsWithNothingSet) {
  // Each name is used as a component key of the template, some short and some with a dotted
  // prefix. A class added here must bear having its fields empty, or its message has to join the
  // expected ones in the order in which it is reported.
  const std::vector<std::string> classes{"ItemListViewForInt64",
                                         "ContainerResUidListDataSource",
                                         "InteractionRepeater",
                                         "Project.Function.NoticeControl",
                                         "SubObjectLoader",
                                         "TopDisplay",
                                         "CanvasGroupResetOnDisable",
                                         "LayoutGroupRefreshOnNextFrame",
                                         "RawImageScroller",
                                         "RectTransformAsLastSibling",
                                         "Project.UI.Line",
                                         "LineForBezier",
                                         "LineForDummy",
                                         "BuildLineForIsometricForUI",
                                         "UITemporaryStyleConfig",
                                         "InsectResUidListDataSource",
                                         "SodaMakerFormulaListDataSource",
                                         "SodaMakerFormulaList",
                                         "BagResourceList",
                                         "DefaultResourceIconCreator",
                                         "ResourceIconCreatorForToolBall",
                                         "SceneIconController",
                                         "SceneIconControllerForToolBall",
                                         "SceneIconStarController",
                                         "UiPar",
                                         "DPItemViewIndex",
                                         "ImageAspectRatioFitter",
                                         "ImagePreserveAspect",
                                         "ImageUserSpriteSize",
                                         "Project.UI.ResourceProcess.Block",
                                         "Project.UI.ResourceProcess.BlockContainer",
                                         "Project.UI.ResourceProcess.BlockGroup",
                                         "Project.UI.ResourceProcess.DragForResourceProcess",
                                         "Project.UI.BubbleGame.BubbleGame",
                                         "Project.UI.BubbleGame.BubbleGenerator",
                                         "Project.UI.BubbleGame.Bubble",
                                         "Project.UI.BubbleGame.BubbleShake",
                                         "Project.UI.BubbleGame.GameControl",
                                         "Project.UI.BubbleGame.ProgressBarControl"};
  std::string children;
  for (size_t i = 0; i < classes.size(); ++i) {
    // Doubled braces come out as single ones, and the comma is left out before the first part. For
    // i = 1 this adds ,"Part1": {"components": {"RectTransform": {},
    // "ContainerResUidListDataSource": {}}}.
    children += Format(R"({0}"Part{1}": {{"components": {{"RectTransform": {{}}, "{2}": {{}}}}}})", i ? "," : "", i,
                       classes[i]);
  }
  Show(children);
  for (size_t i = 0; i < classes.size(); ++i) {
    const Ptr<SceneObject> part = Node(Format("Part{0}", i));
    // Show has brought the parts up once already; this adds a disabling and a second enabling, in
    // which a class may touch what it failed to find the first time.
    part->SetActive(false);
    part->SetActive(true);
  }
  // Gives work that was put off to a later frame the chance to run while the parts still exist.
  Step(3);
  for (size_t i = 0; i < classes.size(); ++i) Destroy(Node(Format("Part{0}", i)));
  // Lets the destruction finish before the errors are taken, so those reported while going away
  // count too.
  Step();
  // Only the bag list says what it lacks.
  EXPECT_THAT(TakeErrors(), testing::ElementsAre("序列化字段不应为空！"));
}

}  // namespace
}  // namespace project
