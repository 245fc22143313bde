/*
 * Chooses one of several values by testing conditions in list order, and chooses again whenever a
 * change is reported.
 */
#include "binding/base/value_types.h"

namespace binding {

/// The value of the first entry whose condition holds; none if no condition does.
class DPDataByCondition : public DataProvider {
  REFLECTED(DPDataByCondition);

 public:
  struct Condition {
    RECORD(Condition);

    Input<Boolean> conditionDataProvider;
    Input<> valueDataProvider;
  };

 private:
  std::string typeName;
  std::vector<Condition> conditions{1};

  const TypeInfo& Type() const override { return ValueTypeNamed(typeName); }

  Ref<Object> Initialize() override {
    // Entries behind the chosen one are included, because a change in any condition can move the
    // choice.
    for (const Condition& entry : conditions) {
      Follow(entry.conditionDataProvider);
      Follow(entry.valueDataProvider);
      Watch(entry.conditionDataProvider);
    }
    for (const Condition& entry : conditions) {
      // A condition without a value counts as false. With none, false, true, the third entry is
      // chosen, and its value is returned even if that is null.
      if (entry.conditionDataProvider.Or(false)) return entry.valueDataProvider.Value();
    }
    return nullptr;
  }
  void OnValueChange() override { ReDoInitialize(); }
};

DESCRIBE(DPDataByCondition, "Tarnwick.DataProvider").Field(FIELD(typeName)).Field(FIELD(conditions));
DESCRIBE(DPDataByCondition::Condition, "Tarnwick.DataProvider.DPDataByCondition")
    .Field(FIELD(conditionDataProvider))
    .Field(FIELD(valueDataProvider));

}  // namespace binding
