#pragma once

#include "display/ui/rect_transform.h"
#include "engine/scene/scene_object.h"
#include "forms/common.h"

namespace forms {

/// A window: the root of a template that FormManager opens. It is invisible until its OnOpen has returned. What a step
/// or a handler throws is logged, and skips the rest of that operation. Main thread.
class Form : public Component {
  REFLECTED(Form);

 public:
  /// That of its object, which is that of its template.
  const std::string& Name() const { return Owner()->Name(); }
  bool IsOpen() const { return m_IsOpen; }
  /// Whether its canvas is enabled. A hidden form stays open, and its components keep running.
  bool IsVisible() const;
  void SetIsVisible(bool visible);
  /// In a template, the band that it prefers, or -1. Once it is open, its place in the drawing order.
  int32_t Layer() const { return m_Layer; }
  void SetLayer(int32_t layer);
  const std::optional<std::string>& Group() const { return m_Group; }
  void SetGroup(std::optional<std::string> group) { m_Group = std::move(group); }
  /// The child that is kept within the screen's safe area, if any.
  Ptr<RectTransform> SafeRoot() const { return m_SafeRoot; }
  bool CloseOnSceneChange() const { return m_CloseOnSceneChange; }

  /// For FormManager, which has placed the form by then.
  void Open(const Any& data);
  /// Refused with an error until an opening has finished.
  void Close();
  void Show(const Any& data = {}, bool isOpen = false);
  void Hide(bool isClose = false);

  static inline Event<Ptr<Form>> FormAwake;
  Event<Ptr<Form>> FormOpen, FormClose, FormShow, FormHide, FormDestroy, VisibleChange;
  /// With the old layer and the new one. Not raised when it had none.
  Event<Ptr<Form>, int32_t, int32_t> FormLayerChanged;

 protected:
  virtual void OnOpen(const Any& data) {}
  /// `isOpen` for the show that ends an opening.
  virtual void OnShow(const Any& data, bool isOpen) {}
  /// `isClose` for the hide that begins a closing.
  virtual void OnHide(bool isClose) {}
  /// The last step of a closing: the form is already in the cache, or about to be destroyed.
  virtual void OnClose() {}

  // A subclass that overrides these calls them.
  void OnCreated() override;
  void OnDestroyed() override;

 private:
  void Guard(const std::function<void()>& steps) const;
  void OnSceneLoadCompleted(const std::string& oldScene, const std::string& newScene);

  int32_t m_Layer = -1;
  Weak<RectTransform> m_SafeRoot;
  bool m_CloseOnSceneChange = true;

  std::optional<std::string> m_Group;
  bool m_IsOpen = false;
  bool m_OpenFinished = false;
};

}  // namespace forms
