/*
 * Defines occasions on which renderers are fired, and registers each for a single renderer and for
 * several. An occasion is a template over SingleTrigger or MultipleTrigger: it catches an input, a
 * callback or a hook of the component, and ends in React or in a loop of its own over
 * ForEachRenderer. Either way the renderers come from the base's Renderers, so an occasion seldom
 * needs to know which form it has. Those that attach themselves to something in Initialize detach
 * again in Dispose.
 */
#include "binding/trigger/trigger.h"

#include "binding/renderer/slider.h"
#include "display/ui/graphics/image.h"
#include "forms/form/form.h"
#include "forms/ui_extension/drag.h"
#include "orvanta/thread/thread_manager.h"

namespace binding {

DESCRIBE(FiringTrigger, "Tarnwick.RendererTrigger");
DESCRIBE(SingleTrigger, "Tarnwick.RendererTrigger")
    .Field(FIELD(dataRenderer), "数据渲染器对象", DataRendererAttribute{});
DESCRIBE(MultipleTrigger, "Tarnwick.RendererTrigger")
    .Field(FIELD(dataRenderers), "数据渲染器对象", DataRendererAttribute{});

void FiringTrigger::ForEachRenderer(const std::function<void(DataRenderer&)>& visit) const {
  // The span looks straight into the trigger's own field, so a visit must not add to or remove
  // from that list.
  for (const Weak<DataRenderer>& renderer : Renderers()) {
    if (renderer) visit(*renderer);
  }
}

namespace {

/// Keeps its renderers listening for as long as it is enabled.
template <class Base>
class EventListener : public Base {
  REFLECTED(EventListener);

  void Initialize() override {
    this->ForEachRenderer([](DataRenderer& renderer) {
      // Listening starts before the first Do, which then shows the present value without waiting
      // for a change.
      renderer.OpenEventListen();
      renderer.Do();
    });
  }

  void Dispose() override { this->ForEachRenderer(&DataRenderer::CloseEventListen); }
};

/// An invisible image that covers the form, behind all else in it.
Ptr<SceneObject> AddClickMask(Ptr<SceneObject> form) {
  const Ptr<SceneObject> mask = SceneObject::Create("Mask", form);
  mask->SetLayer(form->Layer());
  // As the first sibling it lies behind the form's other children, so it gets only the clicks that
  // they do not take.
  mask->SetSiblingIndex(0);
  mask->AddComponent<RectTransform>()->Stretch();
  // Fully transparent, yet still an Image, which gives clicks something to hit.
  mask->AddComponent<Image>()->SetColor({0, 0, 0, 0});
  return mask;
}

template <class Base>
class ByClickOutOfForm : public ByClick<Base> {
  REFLECTED(ByClickOutOfForm);

  // Gives null outside a form. The mask is made on the first call and reused after that.
  Ptr<SceneObject> ClickTarget() override {
    const Ptr<Form> form = this->template FindInParents<Form>();
    if (!form) return nullptr;
    if (!m_Mask) m_Mask = AddClickMask(form->Owner());
    return m_Mask;
  }

  // Weak, because the mask belongs to the form's object; if it has been destroyed, the next
  // ClickTarget makes another.
  Weak<SceneObject> m_Mask;
};

template <class Base>
class ByDragBegin : public Base, public Drag::IDragBeginHandler {
  REFLECTED(ByDragBegin);

  void Begin(Ptr<SceneObject>) override {
    // The handler can be called on a disabled component, so the check has to be made here.
    if (this->Enabled()) this->React();
  }
};

template <class Base>
class ByDrop : public Base, public Drag::IDragSuccessHandler {
  REFLECTED(ByDrop);

  void Handle(Ptr<SceneObject>) override {
    // DRTemplateLoadForDrag calls Handle on the handler it finds without asking whether it is
    // enabled.
    if (this->Enabled()) this->React();
  }
};

template <class Base>
class BySliderFilled : public Base {
  REFLECTED(BySliderFilled);

  static void Describe(DescriptionOf<Self> type) { type.With(Requires<DRSlider>()); }

  Ptr<DRSlider> SliderRenderer() const { return this->template FindComponent<DRSlider>(); }
  // Needs no null check, since the description requires a DRSlider on the object.
  void Initialize() override { SliderRenderer()->RegisterFilledCallback({this, &Self::OnFilled}); }
  void Dispose() override {
    // The slider may be gone before the trigger, and its list of callbacks with it. The callback
    // is built anew from the same pair, because removal goes by equality.
    if (SliderRenderer()) SliderRenderer()->UnRegisterFilledCallback({this, &Self::OnFilled});
  }
  void OnFilled() { this->React(); }
};

/// Fires from a hook of the component, where a renderer may do better to wait until the scene has stopped changing.
template <class Base>
class HookTrigger : public Base {
  REFLECTED(HookTrigger);

 protected:
  // Runs the renderer at once, or with `async` hands its Do to the ThreadManager together with
  // this scene's handle. If there is no manager, an asynchronous firing is dropped.
  void Fire(DataRenderer& renderer, ProfilerTag tag) {
    if (!async) return renderer.Do();
    if (const Ptr<ThreadManager> threads = ThreadManager::Instance()) {
      threads->Do(&renderer, nullptr, this->SceneHandle(), &DataRenderer::Do, tag);
    }
  }

 private:
  static void Describe(DescriptionOf<Self> type) { type.Field(FIELD(async)); }

  bool async = false;
};

/// A renderer that was not ready for it gets a second chance when the trigger itself initialises.
template <class Base>
class WhenEnabled : public HookTrigger<Base> {
  REFLECTED(WhenEnabled);

  void OnEnabled() override {
    Base::OnEnabled();
    if (std::is_same_v<Base, SingleTrigger>) m_InitializeList.clear();
    this->ForEachRenderer([this](DataRenderer& renderer) {
      this->Fire(renderer, "RTEngineEnable.OnEnabled");
      // Asked right after Fire, so with `async` on it tells of the renderer's state now and not of
      // whether Do has run.
      if (!renderer.Initialized()) m_InitializeList.push_back(&renderer);
    });
  }

  void Initialize() override {
    // Emptying the list first gives each entry just one more Do. That call is direct, whatever
    // `async` says.
    for (const Weak<DataRenderer>& renderer : std::exchange(m_InitializeList, {})) {
      if (renderer) renderer->Do();
    }
  }

  std::vector<Weak<DataRenderer>> m_InitializeList;
};

template <class Base>
class WhenDisabled : public HookTrigger<Base> {
  REFLECTED(WhenDisabled);

  void OnDisabled() override {
    // Holds the base's step back until the renderers have been fired, and runs it even if one of
    // them throws.
    ScopeExit release([this] { Base::OnDisabled(); });
    this->ForEachRenderer([this](DataRenderer& renderer) { this->Fire(renderer, "RTEngineDisable.OnDisabled"); });
  }
};

// Taking the occasion as a template lets one line in the table below register both of its forms.
template <template <class> class Occasion>
void DescribeTriggers(const std::string& single, const std::string& multiple) {
  DescribeAs<Occasion<SingleTrigger>>("Tarnwick.RendererTrigger." + single);
  DescribeAs<Occasion<MultipleTrigger>>("Tarnwick.RendererTrigger." + multiple);
}

}  // namespace

ON_LOAD(Triggers) {
  DescribeTriggers<EventListener>("RTEventListener", "RTEventListenerMultiple");
  DescribeTriggers<ByStatus>("RTEventStatus", "RTEventStatusMultiple");
  DescribeTriggers<ByClick>("RTInputClick", "RTInputClickMultiple");
  DescribeTriggers<ByClickOutOfForm>("RTInputClickForOutOfForm", "RTInputClickMultipleForOutOfForm");
  DescribeTriggers<ByDoubleClick>("RTInputDoubleClick", "RTInputDoubleClickMultiple");
  DescribeTriggers<ByDragBegin>("RTInputDragBegin", "RTInputDragBeginMultiple");
  DescribeTriggers<ByDrop>("RTInputDrag", "RTInputDragMultiple");
  DescribeTriggers<BySliderFilled>("RTSliderFilled", "RTSliderFilledMultiple");
  DescribeTriggers<WhenEnabled>("RTEngineEnable", "RTEngineEnableMultiple");
  DescribeTriggers<WhenDisabled>("RTEngineDisable", "RTEngineDisableMultiple");
}

}  // namespace binding
