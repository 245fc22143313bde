// How much soda the bag gained last.
#include "binding/base/data_binding.h"
#include "project/bound/general/provider_space.h"

namespace project {

/// The size of the amount's last rise; 0 until it first rises. A fall moves the baseline only. A rebuild of the
/// amount's provider keeps the shown value.
class DPBagSodaChange : public DataProviderOf<Int64> {
  REFLECTED(DPBagSodaChange);

  Input<Int64> dataProvider;
  /// -1 until an amount is seen.
  int64_t m_OldValue = -1;

  Ref<Object> Initialize() override {
    if (!dataProvider) return Int64::New(0);
    dataProvider.Provider()->RegisterDoInitialize(this);
    if (const Ptr<Int64> amount = dataProvider.Value()) {
      RegisterChangeEvent(amount);
      m_OldValue = amount->Value();
    }
    return Int64::New(0);
  }
  void Dispose() override {
    if (dataProvider) dataProvider.Provider()->UnRegisterDoInitialize(this);
  }

  void OnEachValueChange(const ValueChange& change) override {
    if (Same(change.obj, dataProvider.Value()) && change.value.Is<int64_t>()) Apply(change.value.int64Value());
  }
  void ReInitializing(Ptr<DataProvider>) override {}
  void ReDoInitializeFrom(Ptr<DataProvider>) override {
    const Ptr<Int64> amount = dataProvider.Value();
    if (!amount || !Result()) return;
    if (m_OldValue == -1) m_OldValue = amount->Value();
    RegisterChangeEvent(amount);
    Apply(amount->Value());
  }

  void Apply(int64_t amount) {
    if (m_OldValue < amount) Publish(amount - m_OldValue);
    m_OldValue = amount;
  }
};
DESCRIBE(DPBagSodaChange, kProviderSpace).Field(FIELD(dataProvider));

}  // namespace project
