/*
 * Combines Booleans by and, or and not, and turns changes into pulses. LogicDecorator remembers
 * the latest flag of each operand: Initialize fills the map, and each later change replaces one
 * entry and publishes the combination of them all. Its subclasses supply just the operands and the
 * way to combine them. DDValueChangeState stands apart and ignores what its source holds.
 */
#include "binding/decorator/decorator.h"

namespace binding {

/// These pass on every change, not just a batch's last, so that a pulse survives them.
class LogicDecorator : public DataDecoratorOf<Boolean, Boolean> {
  REFLECTED(LogicDecorator);

 protected:
  virtual std::span<const Input<Boolean>> Operands() const = 0;
  virtual bool Combine(const std::vector<bool>& flags) const = 0;
  /// Whether an operand without a value makes the first result false.
  virtual bool NeedsEveryOperand() const { return true; }

 private:
  void GetDataProviderRelied(ProviderList& list) override {
    // The two calls give iterators of one range only because the span views the decorator's own
    // field; Operands must not return a view of something made per call.
    if (!ignoreNull) list.insert(list.end(), Operands().begin(), Operands().end());
  }

  Ref<Object> Initialize() override {
    // Flags left from an earlier run would otherwise still count in Combine.
    m_ValueMap.Clear();
    bool complete = true;
    for (const Input<Boolean>& operand : Operands()) {
      Follow(operand);
      Watch(operand);
      operand.Value() ? void(m_ValueMap.Set(operand.Value(), *operand)) : void(complete = false);
    }
    // With one operand true and another missing, the flags are just {true}: DDAnd starts false
    // because it is incomplete, DDOr starts true. With no operands at all, DDAnd starts true and
    // DDOr false.
    return Boolean::New((complete || !NeedsEveryOperand()) && Combine(m_ValueMap.Values()));
  }

  void OnEachValueChange(const ValueChange& change) override {
    m_ValueMap.Set(change.obj, change.value.boolValue());
    Publish(Combine(m_ValueMap.Values()));
  }

  bool ignoreNull = false;
  OrderedMap<Weak<Object>, bool> m_ValueMap;
};
DESCRIBE(LogicDecorator, "Tarnwick.DataDecorator").Field(FIELD(ignoreNull));

class DDAnd : public LogicDecorator {
  REFLECTED(DDAnd);

  std::vector<Input<Boolean>> dataProviders;

  std::span<const Input<Boolean>> Operands() const override { return dataProviders; }
  bool Combine(const std::vector<bool>& flags) const override { return std::ranges::count(flags, false) == 0; }
};
DESCRIBE(DDAnd, "Tarnwick.DataDecorator").Field(FIELD(dataProviders));

class DDOr : public LogicDecorator {
  REFLECTED(DDOr);

  std::vector<Input<Boolean>> dataProviders;

  std::span<const Input<Boolean>> Operands() const override { return dataProviders; }
  bool Combine(const std::vector<bool>& flags) const override { return std::ranges::count(flags, true) > 0; }
  bool NeedsEveryOperand() const override { return false; }
};
DESCRIBE(DDOr, "Tarnwick.DataDecorator").Field(FIELD(dataProviders));

class DDNot : public LogicDecorator {
  REFLECTED(DDNot);

  Input<Boolean> dataProvider;

  std::span<const Input<Boolean>> Operands() const override { return {&dataProvider, 1}; }
  // A missing operand leaves flags empty, but Initialize then stops at the completeness test and
  // does not get here.
  bool Combine(const std::vector<bool>& flags) const override { return !At(flags, 0); }
};
DESCRIBE(DDNot, "Tarnwick.DataDecorator").Field(FIELD(dataProvider));

/// Rests at true, and falls and rises once for each batch in which its source changed.
class DDValueChangeState : public DataDecoratorOf<Boolean, Object> {
  REFLECTED(DDValueChangeState);

  Input<> dataProvider;

  Ref<Object> Initialize() override {
    Watch(dataProvider);
    return Boolean::New(true);
  }
  void OnValueChange() override {
    // The order matters: true has to come last, as it is the resting value.
    Publish(false);
    Publish(true);
  }
};
DESCRIBE(DDValueChangeState, "Tarnwick.DataDecorator").Relied(FIELD(dataProvider));

}  // namespace binding
