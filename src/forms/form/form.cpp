/*
 * Takes a form through opening, showing, hiding and closing, raising each stage's event before its
 * virtual hook. One flag bars a second opening, and another bars closing until the opening steps
 * have run. Opening ends in Show and closing starts with Hide; visibility is the canvas's enabled
 * state.
 */
#include "forms/form/form.h"

#include "display/ui/canvas.h"
#include "display/ui/canvas_raycaster.h"
#include "forms/form/form_manager.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/drawer/attributes.h"

namespace forms {

DESCRIBE(Form, "Orvanta.UI")
    .With(Requires<Canvas, CanvasRaycaster>())
    .Field(FIELD(m_Layer), FormLayerAttribute())
    .Field(FIELD(m_SafeRoot))
    .Field(FIELD(m_CloseOnSceneChange));

bool Form::IsVisible() const { return FindComponent<Canvas>()->Enabled(); }

void Form::SetIsVisible(bool visible) {
  if (visible == IsVisible()) return;
  FindComponent<Canvas>()->SetEnabled(visible);
  VisibleChange(this);
}

void Form::SetLayer(int32_t layer) {
  // Stored before the event, so handlers already read the new layer. A change from -1 to 3 raises
  // nothing; one from 3 to 5 passes both.
  const int32_t oldLayer = std::exchange(m_Layer, layer);
  if (oldLayer != layer && oldLayer >= 0) FormLayerChanged(this, oldLayer, layer);
}

void Form::Open(const Any& data) {
  if (std::exchange(m_IsOpen, true)) return Log::Error("界面{0}已经打开，不允许再次打开！", Name());
  Guard([&] {
    SetIsVisible(false);
    m_OpenFinished = false;
    FormOpen(this);
    OnOpen(data);
    // Set before Show, so OnShow may already close the form.
    m_OpenFinished = true;
    Show(data, true);
  });
}

void Form::Close() {
  if (!m_OpenFinished) return Log::Error("界面{0}开启流程中不允许关闭！", Name());
  if (!std::exchange(m_IsOpen, false)) return;
  Guard([&] {
    // Hide guards its own steps: if OnHide throws, FormClose and OnClose still run.
    Hide(true);
    FormClose(this);
    OnClose();
  });
}

void Form::Show(const Any& data, bool isOpen) {
  Guard([&] {
    SetIsVisible(true);
    FormShow(this);
    OnShow(data, isOpen);
  });
}

void Form::Hide(bool isClose) {
  Guard([&] {
    SetIsVisible(false);
    FormHide(this);
    OnHide(isClose);
  });
}

void Form::OnCreated() {
  Guard([&] { FormAwake(this); });
  AssetManager::SceneLoadCompleted.Add(this, &Self::OnSceneLoadCompleted);
}

void Form::OnDestroyed() {
  // Guarded apart from the removal below, so a handler that throws does not leave the form
  // subscribed.
  Guard([&] { FormDestroy(this); });
  AssetManager::SceneLoadCompleted.Remove(this, &Self::OnSceneLoadCompleted);
}

void Form::OnSceneLoadCompleted(const std::string& oldScene, const std::string& newScene) {
  if (m_CloseOnSceneChange && m_IsOpen && newScene == AssetManager::CurrentScene()) FormManager::Close(Name());
}

void Form::Guard(const std::function<void()>& steps) const {
  try {
    steps();
  } catch (const std::exception& error) {
    Log::Error("{0}: {1}", ToString(), error.what());
  }
}

}  // namespace forms
