/*
 * Shows the chosen option and, on a click, opens a list of all options copied from an authored
 * template. Open adds a blocker that catches clicks outside the list, then fills the copy with one
 * toggle per option, and last fits it to the screen. Picking an option or clicking the blocker
 * leads to Close, which discards both objects and leaves the template for the next time.
 */
#include "display/ui/widgets/dropdown.h"

#include "display/render/screen.h"
#include "display/ui/canvas.h"
#include "display/ui/canvas_raycaster.h"
#include "display/ui/graphics/image.h"
#include "display/ui/ui_update.h"
#include "display/ui/widgets/button.h"
#include "display/ui/widgets/scroll_rect.h"
#include "engine/scene/instantiate.h"

namespace display {
namespace {

constexpr int32_t kListOrder = 30000;
/// More than any screen shows of a canvas.
constexpr float kBlockerSize = 100000;

void LiftAbove(SceneObject& object, const Canvas& root, int32_t order) {
  const Ptr<Canvas> canvas = object.FindOrAddComponent<CanvasRaycaster>()->FindComponent<Canvas>();
  canvas->overrideSorting = true;
  canvas->sortingLayer = root.sortingLayer;
  canvas->sortingOrder = order;
}

// A list hanging below, with anchors at 0, pivot at 1 and y at -2, goes above, with anchors at 1,
// pivot at 0 and y at 2. A second call restores the first state.
void MirrorVertically(RectTransform& rect) {
  const Vec2 min = rect.AnchorMin(), max = rect.AnchorMax();
  rect.SetAnchors({min.x, 1 - max.y}, {max.x, 1 - min.y});
  rect.SetPivot({rect.Pivot().x, 1 - rect.Pivot().y});
  rect.SetAnchoredPosition(rect.AnchoredPosition() * Vec2{1, -1});
}

/// At once for the eye and the pointer, but safely for the click that is still being delivered to it.
void Dismiss(Ptr<SceneItem> item) {
  if (!item) return;
  item->Owner()->SetActive(false);
  Destroy(item->Owner());
}

}  // namespace

DESCRIBE(Dropdown, "Engine")
    .Field(FIELD(caption))
    .Field(FIELD(list))
    .Field(FIELD(item))
    .Field(FIELD_AS(m_Options, "options"))
    .Field(FIELD_AS(m_Value, "value"));

void Dropdown::SetOptions(std::vector<std::string> options) {
  // Items of an open list carry indexes into the former options, so the list goes first.
  Close();
  m_Options = std::move(options);
  // Brings the value back into range without raising OnValueChanged.
  ShowValue();
}

void Dropdown::SetValue(int32_t index) {
  index = Allowed(index);
  // Compares after clamping: with three options, 7 becomes 2, and nothing is raised if 2 was
  // already chosen.
  if (std::exchange(m_Value, index) == index) return;
  ShowValue();
  OnValueChanged.Raise(index);
}

int32_t Dropdown::Allowed(int32_t index) const {
  return m_Options.empty() ? 0 : Clamp(index, 0, static_cast<int32_t>(m_Options.size()) - 1);
}

void Dropdown::ShowValue() {
  m_Value = Allowed(m_Value);
  if (caption) caption->SetText(m_Options.empty() ? "" : m_Options[m_Value]);
}

void Dropdown::Open() {
  if (IsOpen() || !IsRunning() || !Canvas::Of(this) || m_Options.empty()) return;
  // The item has to lie below the list's own object, because AddList looks for its counterpart
  // inside the copy.
  if (!list || !item || Same(item->Owner(), list->Owner()) || !item->Owner()->IsWithin(list->Owner())) {
    return Log::Error("{0} needs a list with an item in it", *this);
  }
  AddBlocker();
  AddList();
  FitList();
}

void Dropdown::Close() {
  // The members are emptied first, so closing twice finds nothing to dismiss.
  Dismiss(std::exchange(m_Blocker, {}));
  Dismiss(std::exchange(m_OpenList, {}));
}

void Dropdown::AddBlocker() {
  m_Blocker = SceneObject::Create("Blocker", Owner());
  // One order below the list: clicks on the list reach its items, and those beside it reach the
  // blocker.
  LiftAbove(*m_Blocker, Canvas::Of(this)->Root(), kListOrder - 1);
  RectTransform::Of(m_Blocker)->SetSizeDelta({kBlockerSize, kBlockerSize});
  m_Blocker->AddComponent<Image>()->SetColor({});
  m_Blocker->AddComponent<Button>()->OnClick.Add(this, &Self::Close);
}

void Dropdown::AddList() {
  const Ptr<SceneObject> copy = Instantiate(list->Owner(), list->Owner()->Parent());
  m_OpenList = RectTransform::Of(copy);
  const std::vector<Ptr<Toggle>> toggles = list->FindAllInChildren<Toggle>(Inactive::Include);
  // The copy holds its toggles in the same order, so the item's place among the originals finds
  // its twin. This must happen before AddItem adds more toggles.
  const auto place = std::ranges::find(toggles, item.Get(), &Ptr<Toggle>::Get) - toggles.begin();
  const Ptr<Toggle> model = copy->FindAllInChildren<Toggle>(Inactive::Include)[place];

  for (int32_t index = 0; index < std::ssize(m_Options); ++index) AddItem(*model, index);
  // Gone at once, so that FitList does not measure the model along with the real items.
  DestroyNow(model->Owner());
  LiftAbove(*copy, Canvas::Of(this)->Root(), kListOrder);
  copy->SetActive(true);
}

void Dropdown::AddItem(const Toggle& model, int32_t index) {
  const Ptr<SceneObject> object = Instantiate(model.Owner(), model.Owner()->Parent());
  object->SetActive(true);
  if (Ptr<UIText> label = object->FindInChildren<UIText>(Inactive::Include)) label->SetText(m_Options[index]);
  const Ptr<Toggle> toggle = object->FindComponent<Toggle>();
  // Set before the handler is added, so marking the current option does not count as picking it.
  toggle->SetOn(index == m_Value);
  toggle->OnValueChanged.Add(this, [this, index] {
    // Closed first, so handlers of OnValueChanged find the list already dismissed.
    Close();
    SetValue(index);
  });
}

void Dropdown::FitList() {
  // The new items have no settled sizes until layout has run, and the sums below read them.
  UIUpdate::Flush();
  RectTransform& rect = *m_OpenList;
  if (Ptr<ScrollRect> scroll = rect.FindComponent<ScrollRect>(); scroll && scroll->content) {
    const float unused = scroll->ViewRect()->Size().y - scroll->content->Size().y;
    // A view of 300 over content of 120 leaves 180 unused, and the list shrinks by that much.
    if (unused > 0) rect.SetSize(Axis::Vertical, rect.Size().y - unused);
  }
  auto overhang = [&] {
    const float bottom = rect.LocalToScreen(rect.LocalRect().Min()).y,
                top = rect.LocalToScreen(rect.LocalRect().Max()).y;
    // Pixels past the bottom or top of the screen, whichever is more: a bottom at -40 gives 40,
    // and a list that fits gives 0.
    return std::max({0.f, -bottom, top - Screen::Size().y});
  };
  const float asAuthored = overhang();
  if (asAuthored == 0) return;
  MirrorVertically(rect);
  // Turned back only if the other side is worse; on a tie it stays mirrored.
  if (overhang() > asAuthored) MirrorVertically(rect);
}

void Dropdown::OnPointerClick(PointerEvent& event) {
  if (IsUsable()) Open();
}

void Dropdown::OnEnabled() {
  // The authored list serves only as a template, so it is hidden while its copies are shown.
  if (list) list->Owner()->SetActive(false);
  Selectable::OnEnabled();
}

void Dropdown::OnDisabled() {
  Selectable::OnDisabled();
  Close();
}

}  // namespace display
