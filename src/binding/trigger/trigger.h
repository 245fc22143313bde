// What a trigger fires: one renderer, or in the forms whose names say "Multiple", several in order.
#pragma once

#include "binding/base/reactions.h"
#include "binding/common.h"

namespace binding {

class FiringTrigger : public Reaction<RendererTrigger> {
  REFLECTED(FiringTrigger);

 protected:
  virtual std::span<const Weak<DataRenderer>> Renderers() const = 0;

  /// Skips those that are unset, or gone by their turn.
  void ForEachRenderer(const std::function<void(DataRenderer&)>& visit) const;
  void React() override { ForEachRenderer(&DataRenderer::Do); }
};

class SingleTrigger : public FiringTrigger {
  REFLECTED(SingleTrigger);

 public:
  Weak<DataRenderer> dataRenderer;

 protected:
  std::span<const Weak<DataRenderer>> Renderers() const override { return {&dataRenderer, 1}; }
};

class MultipleTrigger : public FiringTrigger {
  REFLECTED(MultipleTrigger);

 public:
  std::vector<Weak<DataRenderer>> dataRenderers;

 protected:
  std::span<const Weak<DataRenderer>> Renderers() const override { return dataRenderers; }
};

}  // namespace binding
