/*
 * Measures what a list form costs the UI when nothing changes and when one label does. The idle
 * figure counts the layouts and meshes done in a second frame, after the first has built the form.
 * The change figure times one new text among many elements against the same among few, again after
 * a first frame, so that building the form is not counted.
 */
#include "display/common.h"
#include "display/ui/canvas.h"
#include "display/ui/graphics/image.h"
#include "display/ui/layout/layout_element.h"
#include "display/ui/layout/linear_group.h"
#include "display/ui/layout/size_fitter.h"
#include "display/ui/ui_text.h"
#include "display/ui/ui_update.h"
#include "engine/frame/frame.h"
#include "support/figure.h"

namespace display {
namespace {

// The row itself, its icon and its two labels, so 1,000 elements make 250 rows; the list and the
// form are not counted.
constexpr int kElementsInRow = 4;

template <class Group>
Ptr<SceneObject> AddControllingGroup(std::string name, Ptr<SceneObject> parent) {
  const Ptr<Group> group = SceneObject::Create(std::move(name), parent)->AddComponent<Group>();
  for (Axis axis : kAxes) group->SetControls(axis, true);
  return group->Owner();
}

/// One long list, as high as its rows, each of which lays out an icon and two labels. Returns a label in the middle.
Ptr<UIText> AddListForm(int elements) {
  const Ptr<SceneObject> form = SceneObject::Create("Form")->AddComponent<Canvas>()->Owner();
  const Ptr<SceneObject> list = AddControllingGroup<VerticalGroup>("List", form);
  // The height is left at 0 because the size fitter sets it from the rows.
  RectTransform::Of(list)->SetSizeDelta({800, 0});
  list->AddComponent<SizeFitter>()->SetFit(Axis::Vertical, Fit::Preferred);

  for (int i = 0; i < elements / kElementsInRow; ++i) {
    const Ptr<SceneObject> row = AddControllingGroup<HorizontalGroup>("Row", list);
    row->AddComponent<Image>();
    const Ptr<SceneObject> icon = SceneObject::Create("Icon", row)->AddComponent<Image>()->Owner();
    icon->AddComponent<LayoutElement>()->SetSizes(Axis::Horizontal, {.preferred = 32});
    SceneObject::Create("Name", row)->AddComponent<UIText>()->SetText(Format("椰子 Coconut {0}", i));
    SceneObject::Create("Count", row)->AddComponent<UIText>()->SetText("×1");
  }
  return list->Child(list->ChildCount() / 2)->FindInChildren<UIText>();
}

FIGURE("ui.idle", 0) {
  AddListForm(1000);
  Frame::Step();
  const UIUpdate::Work before = UIUpdate::workDone;
  Frame::Step();
  return static_cast<double>(UIUpdate::workDone.layouts - before.layouts + UIUpdate::workDone.meshes - before.meshes);
}

FIGURE("ui.change", 2) {
  // Each change makes the label wider or narrower, and moves its neighbour.
  auto changer = [](Ptr<UIText> label) {
    return [label, longer = false]() mutable {
      // Flips on each call, so no call sets the text that the label already has.
      label->SetText((longer = !longer) ? "A much longer name" : "Short");
      UIUpdate::RunFrame();
    };
  };
  // Both lists stay in the scene, so each timed update runs with the other list idle beside it.
  const Ptr<UIText> amongMany = AddListForm(5000), amongFew = AddListForm(100);
  Frame::Step();
  return Ratio(changer(amongMany), changer(amongFew));
}

}  // namespace
}  // namespace display
