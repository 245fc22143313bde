#include "display/ui/layout/layout.h"

#include "display/ui/layout/layout_group.h"
#include "display/ui/layout/size_fitter.h"
#include "display/ui/ui_update.h"

namespace display {
namespace {

/// One round lays out, and a second finds nothing left to do. More are needed only where hooks resize things.
constexpr int kMaxRounds = 8;

/// Rectangles waiting for one pass on one axis, by their depth in the tree.
class RectQueue {
 public:
  RectQueue(Axis axis, bool LayoutNote::* flag) : m_Axis(axis), m_Flag(flag) {}

  bool IsEmpty() const { return std::ranges::all_of(m_Levels, &Level::empty); }

  void Push(RectTransform& rect) {
    if (std::exchange(rect.Note(m_Axis).*m_Flag, true)) return;
    size_t depth = 0;
    for (Ptr<SceneObject> above = rect.Owner()->Parent(); above; above = above->Parent()) ++depth;
    if (m_Levels.size() <= depth) m_Levels.resize(depth + 1);
    m_Levels[depth].emplace_back(&rect);
  }

  // Each level is visited once, so these end whatever `visit` pushes. What it pushes ahead of the walk is visited too.

  void DrainUpwards(const auto& visit) {
    for (size_t depth = m_Levels.size(); depth-- > 0;) Drain(depth, visit);
  }
  void DrainDownwards(const auto& visit) {
    for (size_t depth = 0; depth < m_Levels.size(); ++depth) Drain(depth, visit);
  }

 private:
  using Level = std::vector<Weak<RectTransform>>;

  void Drain(size_t depth, const auto& visit) {
    for (const Ref<RectTransform> rect : std::exchange(m_Levels[depth], {})) {
      if (!rect) continue;
      rect->Note(m_Axis).*m_Flag = false;
      if (rect->IsRunning()) Guarded([&] { visit(*rect); });
    }
  }

  Axis m_Axis;
  bool LayoutNote::* m_Flag;
  std::vector<Level> m_Levels;
};

LayoutGroup* GroupOn(Ptr<RectTransform> rect) {
  LayoutGroup* group = rect ? rect->parts.layoutGroup.Get() : nullptr;
  return group && group->IsRunning() ? group : nullptr;
}

/// The layout that is due on one axis: sizes are worked out from the leaves up, then room is dealt out from the top
/// down.
class AxisWork {
 public:
  explicit AxisWork(Axis axis)
      : m_Axis(axis),
        m_ToMeasure(axis, &LayoutNote::awaitsMeasuring),
        m_ToArrange(axis, &LayoutNote::awaitsArranging) {}

  bool IsDone() const { return m_ToMeasure.IsEmpty() && m_ToArrange.IsEmpty(); }

  void Add(RectTransform& rect) {
    m_ToMeasure.Push(rect);
    if (GroupOn(&rect)) m_ToArrange.Push(rect);
  }

  void Run(OrderedSet<Weak<RectTransform>>& rebuilt) {
    m_ToMeasure.DrainUpwards([&](RectTransform& rect) {
      if (RunFitter(rect)) rebuilt.Add(&rect);
      TellParent(rect);
    });
    m_ToArrange.DrainDownwards([&](RectTransform& rect) {
      if (GroupOn(&rect) && GroupOn(&rect)->ApplyIfStale(m_Axis)) rebuilt.Add(&rect);
    });
  }

 private:
  bool RunFitter(RectTransform& rect) const {
    if (!SizeFitter::Fits(rect, m_Axis)) return false;
    rect.parts.fitter->ApplyLayout(m_Axis);
    return true;
  }

  void TellParent(RectTransform& rect) {
    const Ptr<RectTransform> parent = rect.ParentRect();
    LayoutGroup* group = GroupOn(parent);
    if (group && LayoutGroup::IsMember(rect) && group->Reconsider(rect, m_Axis) && parent) Add(*parent);
  }

  Axis m_Axis;
  RectQueue m_ToMeasure;
  RectQueue m_ToArrange;
};

AxisWork s_Work[] = {AxisWork(Axis::Horizontal), AxisWork(Axis::Vertical)};

/// The answer that counts, of those given for one of the three sizes.
struct Opinion {
  void Hear(float size, int sizePriority) {
    if (!std::isfinite(size) || size < 0 || sizePriority < priority) return;
    value = std::exchange(priority, sizePriority) < sizePriority ? size : std::max(value, size);
  }

  float value = 0;
  int priority = std::numeric_limits<int>::min();
};

}  // namespace

LayoutSizes Layout::Measure(RectTransform& rect, Axis axis) {
  std::optional<LayoutSizes>& kept = rect.Note(axis).measured;
  if (kept) return *kept;

  ++UIUpdate::workDone.layouts;
  Opinion min, preferred, flexible;
  for (Ptr<ILayoutElement> element : rect.FindComponents<ILayoutElement>()) {
    if (!Cast<Component>(element)->Enabled()) continue;
    const LayoutSizes sizes = element->MeasureLayout(axis);
    min.Hear(sizes.min, element->LayoutPriority());
    preferred.Hear(sizes.preferred, element->LayoutPriority());
    flexible.Hear(sizes.flexible, element->LayoutPriority());
  }
  const LayoutSizes sizes{min.value, std::max(min.value, preferred.value), flexible.value};
  if (rect.IsRunning()) kept = sizes;  // on an inactive object, nobody would report a change
  return sizes;
}

void Layout::MarkDirty(Ptr<RectTransform> rect) {
  if (!rect) return;
  Ptr<RectTransform> affected = rect;
  do {
    for (Axis axis : kAxes) affected->Note(axis).measured.reset();
    affected = affected->ParentRect();
  } while (GroupOn(affected));

  if (!rect->IsRunning() || !(rect->parts.fitter || GroupOn(rect) || GroupOn(rect->ParentRect()))) return;
  for (AxisWork& work : s_Work) work.Add(*rect);
}

std::vector<Weak<RectTransform>> Layout::Settle() {
  OrderedSet<Weak<RectTransform>> rebuilt;
  for (int round = 0; round < kMaxRounds && !std::ranges::all_of(s_Work, &AxisWork::IsDone); ++round) {
    for (AxisWork& work : s_Work) work.Run(rebuilt);
  }
  return {rebuilt.begin(), rebuilt.end()};
}

}  // namespace display
