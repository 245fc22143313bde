#include "display/ui/ui_update.h"

#include "base/system/fresh_start.h"

#include "display/ui/canvas.h"
#include "display/ui/graphic.h"
#include "engine/frame/frame.h"

namespace display {
namespace {

std::vector<Weak<Graphic>> s_DirtyGraphics;
bool s_Updating = false;

std::vector<Weak<RectTransform>> LayOut() {
  Canvas::FitActiveToScreen();
  return Layout::Settle();
}

}  // namespace

constinit Event<> UIUpdate::OnBeforeRender;
constinit Event<std::span<const Weak<RectTransform>>> UIUpdate::OnLayoutComplete;

ON_LOAD(UIUpdate) { Frame::On(Phase::Layout, &UIUpdate::RunFrame); }
ON_FRESH_START(UIUpdate) {
  UIUpdate::workDone = {};
  // A live graphic in the queue stays: it is marked queued, and would never be queued again, drawing its old mesh for
  // good (a mask that a fresh start clears, for one, would stay black).
  std::erase_if(s_DirtyGraphics, [](const Weak<Graphic>& graphic) { return !graphic; });
}

void UIUpdate::Flush() {
  if (s_Updating) return;
  const ScopedValue updating(s_Updating, true);
  LayOut();
  RebuildMeshes();
}

void UIUpdate::RunFrame() {
  Guarded([] { OnBeforeRender.Raise(); });
  const ScopedValue updating(s_Updating, true);
  const std::vector<Weak<RectTransform>> rebuilt = LayOut();
  Guarded([&] { OnLayoutComplete.Raise(rebuilt); });
  RebuildMeshes();
}

void UIUpdate::Queue(Graphic& graphic) {
  if (!std::exchange(graphic.m_Queued, true)) s_DirtyGraphics.emplace_back(&graphic);
}

void UIUpdate::RebuildMeshes() {
  // What a build marks dirty again waits for the next frame.
  for (const Weak<Graphic>& graphic : std::exchange(s_DirtyGraphics, {})) {
    if (!graphic) continue;
    graphic->m_Queued = false;
    if (graphic->IsRunning()) Guarded([&] { graphic->GetMesh(); });
  }
}

}  // namespace display
