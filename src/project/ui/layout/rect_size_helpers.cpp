// Components that make one rectangle follow the size of another.
#include "orvanta/drawer/attributes.h"
#include "project/ui/layout/rect_size_changer.h"

namespace project {

DESCRIBE(RectSizeChanger, "Project");

/// Takes on the changer's width and height, up to a limit.
class RectSizeChangeListener : public Component {
  REFLECTED(RectSizeChangeListener);

  Weak<RectSizeChanger> changer;
  bool setWidth = true;
  bool hasMaxWidth = false;
  float maxWidth = 0;
  bool setHeight = true;
  bool hasMaxHeight = false;
  float maxHeight = 0;

  void OnCreated() override {
    if (changer) changer->OnSizeChanged.Add(this, &Self::Apply);
  }
  void OnFirstFrame() override {
    // Reads the size directly, so that the start does not depend on whether the changer's first
    // announcement came after the subscription.
    if (changer) Apply(changer->GetRectTransform()->LocalRect());
  }
  void Apply(Rect source) {
    // A limit counts only with its switch on: a source 300 wide with `maxWidth` 200 gives 200, or
    // 300 when `hasMaxWidth` is off.
    if (setWidth) Resize(Axis::Horizontal, hasMaxWidth ? std::min(source.width, maxWidth) : source.width);
    if (setHeight) Resize(Axis::Vertical, hasMaxHeight ? std::min(source.height, maxHeight) : source.height);
  }
  void Resize(Axis axis, float size) {
    const Ptr<RectTransform> rect = RectTransform::Of(this);
    // A side that already has the size is not written again, so a repeated announcement changes
    // nothing.
    if (rect && Along(rect->Size(), axis) != size) rect->SetSize(axis, size);
  }
};

DESCRIBE(RectSizeChangeListener, "Project")
    .Field(FIELD(changer))
    .Field(FIELD(setWidth))
    .Field(FIELD(hasMaxWidth))
    .Field(FIELD(maxWidth), ShowInspectorAttribute("hasMaxWidth", {true}))
    .Field(FIELD(setHeight))
    .Field(FIELD(hasMaxHeight))
    .Field(FIELD(maxHeight), ShowInspectorAttribute("hasMaxHeight", {true}));

/// Scales its object as the changer's size compares to a reference.
class RectScaleController : public Component {
  REFLECTED(RectScaleController);

  Weak<RectSizeChanger> parent;
  Vec2 referenceSize{100, 100};

  void OnCreated() override {
    if (parent) parent->OnSizeChanged.Add(this, &Self::Apply);
  }
  void Apply(Rect source) {
    // A size of 150 by 50 against the reference of 100 by 100 gives the scale 1.5 by 0.5, and z
    // keeps its value. FiniteOrZero is there for a reference side of 0, whose quotient is not
    // finite.
    GetTransform()->SetLocalScale(ToVec3(FiniteOrZero(source.Size() / referenceSize), GetTransform()->LocalScale().z));
  }
};

DESCRIBE(RectScaleController, "Project").Field(FIELD(parent)).Field(FIELD(referenceSize));

/// Answers for another layout element, and can insist on the size that the other only prefers.
class LayoutElementForceMin : public UIComponent, public ILayoutElement {
  REFLECTED(LayoutElementForceMin);

  Weak<Component> component;
  Weak<RectSizeChanger> sizeChanger;
  bool replaceWidth = false;
  bool replaceHeight = false;

  LayoutSizes MeasureLayout(Axis axis) override {
    if (!Wrapped()) return {0, 0, 0};
    LayoutSizes sizes = Wrapped()->MeasureLayout(axis);
    // A wrapped element with minimum 20 and preferred 80 then reports 80 for both, so the
    // preferred size becomes the least it asks for. The other values pass through unchanged.
    if (axis == Axis::Horizontal ? replaceWidth : replaceHeight) sizes.min = sizes.preferred;
    return sizes;
  }
  int LayoutPriority() const override { return Wrapped() ? Wrapped()->LayoutPriority() : 1; }

  void OnCreated() override {
    // The announced rectangle is not used; it only prompts a new layout, in which the wrapped
    // element is measured again.
    if (sizeChanger) sizeChanger->OnSizeChanged.Add(this, &Self::MarkDirty);
  }
  void OnEnabled() override { MarkDirty(); }
  void OnDisabled() override { MarkDirty(); }
  void MarkDirty() { Layout::MarkDirty(GetRectTransform()); }
  // A `component` that points back at this element counts as none, since MeasureLayout and
  // LayoutPriority would otherwise call themselves without end.
  Ptr<ILayoutElement> Wrapped() const { return Same(component, this) ? nullptr : As<ILayoutElement>(component); }
};

DESCRIBE(LayoutElementForceMin, "Project")
    .Field(FIELD(component), ComponentLimitByTypeAttribute{{&TypeOf<ILayoutElement>}})
    .Field(FIELD(sizeChanger))
    .Field(FIELD(replaceWidth))
    .Field(FIELD(replaceHeight));

/// Gives another rectangle as many whole units as fit into this one.
class RectTransformSizeControllerForUnit : public UIComponent {
  REFLECTED(RectTransformSizeControllerForUnit);

  Weak<RectTransform> rectTransform;
  float unitWidth = 0;
  float unitHeight = 0;

  void OnFirstFrame() override { OnRectChanged(); }
  void OnRectChanged() override {
    FitUnits(Axis::Horizontal, unitWidth);
    FitUnits(Axis::Vertical, unitHeight);
  }
  void FitUnits(Axis axis, float unit) {
    // A unit of 0 or less leaves that axis alone, which also keeps the division below from meeting
    // a zero.
    if (!rectTransform || unit <= 0) return;
    // A width of 350 with units of 100 holds 3.5 of them, cut to 3, so the other rectangle becomes
    // 300 wide; less than one unit gives 0.
    rectTransform->SetSize(axis, unit * std::trunc(Along(GetRectTransform()->Size(), axis) / unit));
  }
};

DESCRIBE(RectTransformSizeControllerForUnit, "Project")
    .Field(FIELD(rectTransform))
    .Field(FIELD(unitWidth))
    .Field(FIELD(unitHeight));

/// Makes its parent as large as itself plus a margin, and collapses it when disabled.
class ParentTransformSizeUseThis : public UIComponent {
  REFLECTED(ParentTransformSizeUseThis);

  bool useWidth = true;
  // A margin added to this rectangle's own width, not a width in itself; `height` works likewise.
  float width = 0;
  bool useMinWidth = true;
  float minWidth = 0;
  bool useHeight = true;
  float height = 0;
  bool useMinHeight = true;
  float minHeight = 0;

  void OnEnabled() override { OnRectChanged(); }
  // The zero size goes straight to the parent, past the margins and minimums, so that the sides in
  // use collapse fully.
  void OnDisabled() override { ResizeParent({}); }
  void OnRectChanged() override {
    const Vec2 size = GetRectTransform()->SizeDelta() + Vec2{width, height};
    // A side without a minimum is compared with itself and so stays as it is. With a margin of 10
    // and a minimum of 100, a width of 80 gives 100 and one of 120 gives 130.
    ResizeParent(Max(size, {useMinWidth ? minWidth : size.x, useMinHeight ? minHeight : size.y}));
  }
  void ResizeParent(Vec2 size) {
    const Ptr<RectTransform> parent = GetRectTransform()->ParentRect();
    if (!parent) return;
    // Both sides are set in one call, so a side that is not in use is handed its present value
    // back.
    parent->SetSizeDelta({useWidth ? size.x : parent->SizeDelta().x, useHeight ? size.y : parent->SizeDelta().y});
    Layout::MarkDirty(parent);
  }
};

DESCRIBE(ParentTransformSizeUseThis, "Project.Base")
    .Field(FIELD(useWidth))
    .Field(FIELD(width))
    .Field(FIELD(useMinWidth))
    .Field(FIELD(minWidth))
    .Field(FIELD(useHeight))
    .Field(FIELD(height))
    .Field(FIELD(useMinHeight))
    .Field(FIELD(minHeight));

}  // namespace project
