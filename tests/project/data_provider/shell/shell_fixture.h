#pragma once

#include "orvanta/localization/localization_manager.h"
#include "orvanta/transaction/transaction_manager.h"
#include "support/tarnwick/binding_test.h"

namespace project {

/// A shell provider by its short name.
inline Ptr<DataProvider> Bound(std::string_view type, FieldValues fields = {}) {
  return AddBound(Format("Project.Tarnwick.DataProvider.{0}", type), fields);
}

template <class T>
auto Elements(Ptr<DataProvider> provider) {
  std::vector<typename T::ValueType> values;
  for (const Ref<T>& element : Cast<List<T>>(provider->Value())->Value()) values.push_back(element->Value());
  return values;
}

/// The binding layer with the texts.
class ShellTest : public BindingTest {
 protected:
  void SetUp() override { Start<TransactionManager, BindingDriver, LocalizationManager>(); }
};

}  // namespace project
