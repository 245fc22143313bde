#pragma once

#include "binding/common.h"
#include "engine/scene/component.h"

namespace binding {

/// The binding layer, as the logic runtime drives it.
class DataBinding {
 public:
  /// Once, before any binding component exists.
  static void InitializeOnLoad();
  /// A step of InitializeOnLoad that a later part of the layer adds from its ON_LOAD; steps run in the order added.
  static void AddInitializeStep(void (*step)());
  /// The part of that which checks the relied fields of the four families.
  static void InitializeRelyHandlers();
  /// Once a frame, in the late pass: providers, controls, renderers, triggers, and then the recycling of old values.
  static void LateUpdate();
};

/// Marks the object that holds a screen's providers.
class DataLogic : public Component {
  REFLECTED(DataLogic);

 public:
  /// For messages.
  static std::string GetPath(Ptr<const Component> component, bool sibling = true, bool ignoreForm = false);
};

}  // namespace binding
