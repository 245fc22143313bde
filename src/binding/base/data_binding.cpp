/*
 * Ties the binding layer to the logic runtime, which is given InitializeOnLoad and LateUpdate as
 * its entry points. Loading prepares the rendering base, runs the added steps and then checks the
 * relied fields; each late update drains the four families in a fixed order. The two components at
 * the end adjust other components on or below their object: one makes consumers initialise at
 * once, the other makes providers keep their values.
 */
#include "binding/base/data_binding.h"

#include "binding/base/data_consumer.h"
#include "binding/base/data_rendering.h"
#include "orvanta/utility/base_utility.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace binding {

ON_LOAD(BindingOfTheLogicRuntime) {
  TarnwickManager::SetBinding(&DataBinding::InitializeOnLoad, &DataBinding::LateUpdate);
}

namespace {

std::vector<void (*)()>& InitializeSteps() {
  // Built on the first call, so a step can be added during static initialisation, whichever source
  // file comes first.
  static std::vector<void (*)()> steps;
  return steps;
}

}  // namespace

void DataBinding::AddInitializeStep(void (*step)()) { InitializeSteps().push_back(step); }

void DataBinding::InitializeOnLoad() {
  DataRendering::InitializeOnLoad();
  for (void (*step)() : InitializeSteps()) step();
  InitializeRelyHandlers();
}

void DataBinding::InitializeRelyHandlers() {
  for (TypeGetter family :
       {&TypeOf<DataProvider>, &TypeOf<DataControl>, &TypeOf<DataRenderer>, &TypeOf<RendererTrigger>}) {
    DataRendering::InitializeRelyHandler(family());
  }
}

void DataBinding::LateUpdate() {
  // The order matters: events that a provider's handler queues for a later family are delivered in
  // this same frame, while one queued for a family whose turn has passed waits for the next.
  DataProvider::Family().LateUpdateForDoEvent();
  DataControl::Family().LateUpdateForDoEvent();
  DataRenderer::Family().LateUpdateForDoEvent();
  RendererTrigger::Family().LateUpdateForDoEvent();
  // Last, because the events delivered above can still carry old values.
  DataProvider::RecycleQueued();
}

DESCRIBE(DataLogic, "Tarnwick").With(OnePerObject{});

std::string DataLogic::GetPath(Ptr<const Component> component, bool sibling, bool ignoreForm) {
  return BaseUtility::GetPath(component, sibling, ignoreForm);
}

/// The renderers, triggers and controls on its object initialise in their first frame, however busy that is.
class ForbidAsyncInitialize : public Component {
  REFLECTED(ForbidAsyncInitialize);

  void OnEnabled() override {
    for (Ptr<DataConsumer> consumer : FindComponents<DataConsumer>()) {
      if (Is<DataRenderer>(consumer)) {
        dataRenderers.push_back(consumer);
      } else if (Is<RendererTrigger>(consumer)) {
        rendererTriggers.push_back(consumer);
      } else if (Is<DataControl>(consumer)) {
        dataControls.push_back(consumer);
      } else {
        // Consumers of further families are left as they are.
        continue;
      }
      // RequestInitialize looks at this when it is called, so a consumer whose turn is already
      // deferred stays deferred.
      consumer->SetForbidAsyncInitialize(true);
    }
  }
  void OnDisabled() override {
    for (auto* list : {&dataRenderers, &rendererTriggers, &dataControls}) {
      // The exchange leaves the list empty, so enabling again collects afresh.
      for (const Ref<DataConsumer>& consumer : std::exchange(*list, {})) consumer->SetForbidAsyncInitialize(false);
    }
  }

  // Strong, so that one that is destroyed first can still be taken off its family's list.
  std::vector<Ref<DataConsumer>> dataRenderers, rendererTriggers, dataControls;
};
DESCRIBE(ForbidAsyncInitialize, "Package.Tarnwick").With(OnePerObject{});

/// The providers on and below its object keep their values when their last dependent leaves.
class ForbidDataProviderAutoDispose : public Component {
  REFLECTED(ForbidDataProviderAutoDispose);

  void OnCreated() override { m_Subscription = DataRendering::OnInitialize.Subscribe(this, &Self::OnInitialize); }
  void OnInitialize(Ptr<DataRendering> dataRendering) {
    Ptr<DataProvider> provider = As<DataProvider>(dataRendering);
    // The event is shared by all DataRendering components, hence the test of both type and place.
    // Providers that announced themselves before this component was created are not reached.
    if (provider && provider->Owner()->IsWithin(Owner())) provider->SetAutoDispose(false);
  }

  Subscription m_Subscription;
};
DESCRIBE(ForbidDataProviderAutoDispose, "Package.Tarnwick").With(OnePerObject{});

}  // namespace binding
