/*
 * Measures the screen and publishes its size and safe area to FormManager in canvas units. The
 * first root to be created registers itself and measures at once; after that, OnUpdate measures
 * again when the safe area changes and refits the open forms. SetResolution stretches a newly
 * placed form over the root and insets its safe root by the latest figures.
 */
#include "forms/form/form_root.h"

#include "display/render/screen.h"
#include "display/ui/canvas.h"
#include "display/ui/ui_update.h"
#include "forms/form/form_manager.h"
#include "orvanta/drawer/attributes.h"

namespace forms {
namespace {

constexpr float kAspectTolerance = 0.01f;
/// In canvas units: a smaller margin is only the rounding of the divisions.
constexpr float kSmallestMargin = 0.05f;

float SnapMargin(float margin) { return std::abs(margin) < kSmallestMargin ? 0 : margin; }

}  // namespace

DESCRIBE(FormRoot, "Orvanta.UI")
    .With(Requires<Canvas, CanvasScaler>())
    .Field(FIELD(m_Layer), "默认层级", FormLayerAttribute())
    .Field(FIELD(m_NarrowestResolution), "最窄分辨率");

void FormRoot::OnCreated() {
  // The reference is weak, so a new root can register once the old one is destroyed.
  if (s_Instance) return Log::Error("FormRoot只允许存在一个！");
  s_Instance = this;
  FormManager::DefaultLayer = m_Layer;
  Initialize();
}

void FormRoot::Initialize() {
  RectTransform& rect = *RectTransform::Of(this);
  Canvas& canvas = *FindComponent<Canvas>();
  CanvasScaler& scaler = *FindComponent<CanvasScaler>();
  const Vec2 screen = Screen::Size();
  const bool matchesSide = scaler.mode == CanvasScaler::Mode::MatchWidthOrHeight;
  const float aspect = screen.y / screen.x;

  // 1 follows the height, 0 the width. Against 1280x720, or 0.5625, a 2400x1080 screen has 0.45
  // and gets 1, while 1024x768 has 0.75 and gets 0.
  if (matchesSide) scaler.match = aspect <= m_NarrowestResolution.y / m_NarrowestResolution.x ? 1 : 0;
  canvas.FitToScreen();  // it may wake after this component does
  UIUpdate::Flush();
  // Read only after the fit and the flush, so that it reflects the match chosen above.
  const float scale = canvas.ScaleFactor();
  if (matchesSide && std::abs(aspect - rect.Size().y / rect.Size().x) > kAspectTolerance) rect.SetSize(screen / scale);

  s_SafeArea = Screen::SafeArea();
  s_SafeSize = s_SafeArea.Size() / scale;
  FormManager::SafeOffset = s_SafeArea.Min() / scale;
  FormManager::ScreenResolution = screen;
  FormManager::Resolution = rect.Size();
}

void FormRoot::OnUpdate() {
  if (!Same(s_Instance, this) || Screen::SafeArea() == s_SafeArea) return;
  Initialize();
  for (Ptr<Form> form : FormManager::AllForms()) FitSafeRoot(*form);
}

void FormRoot::SetResolution(Ptr<RectTransform> rect) {
  // A form's own scaler serves only to try the form out alone. Nested canvases scale with the root.
  if (const Ptr<CanvasScaler> scaler = rect->FindComponent<CanvasScaler>()) DestroyNow(scaler);
  rect->SetLocalScale(Vec3::One());
  rect->SetLocalPosition({});
  rect->Stretch();
  if (const Ptr<Form> form = rect->FindComponent<Form>()) FitSafeRoot(*form);
}

void FormRoot::FitSafeRoot(const Form& form) {
  if (!form.SafeRoot()) return;
  // Negative values move the corner inwards. With a root 1280 wide, a safe width of 1200 and an
  // offset of 40, x is 40 - 80 = -40.
  const Vec2 upperRight = FormManager::SafeOffset - (FormManager::Resolution - s_SafeSize);
  form.SafeRoot()->SetOffsets(FormManager::SafeOffset, {SnapMargin(upperRight.x), SnapMargin(upperRight.y)});
}

}  // namespace forms
