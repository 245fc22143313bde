// Controls that keep a storage in step with a value.
#include "binding/base/data_consumer.h"
#include "binding/base/value_types.h"
#include "binding/provider/storage/storage.h"
#include "engine/frame/frame.h"
#include "orvanta/utility/routine_utility.h"

namespace binding {

class DCSynchronizer : public DataControl, public ISourceDataType {
  REFLECTED(DCSynchronizer);

  std::string typeName;
  Input<> fromDataProvider;
  Weak<DPStorage> toDataProvider;

  /// Unlike a provider's, a synchronizer's type name may leave out the module: then the whole text is the full name.
  Types SourceType() const override {
    const TypeInfo* type = TypeRegistry::Find(typeName);
    return {type ? type : &TypeOf<Object>()};
  }

  void Initialize() override {
    Watch(fromDataProvider);
    toDataProvider->SetValue(fromDataProvider.Value());
  }

  void OnEachValueChange(const ValueChange& change) override { toDataProvider->SetBoxedValue(change.value.GetValue()); }
};
DESCRIBE(DCSynchronizer, "Tarnwick.DataControl")
    .Implements<ISourceDataType>()
    .Field(FIELD(typeName))
    .Relied(FIELD(fromDataProvider))
    .Relied(FIELD(toDataProvider));

/// Stores what the source was before its latest change, also when that came while the control was not watching.
class DCStoreOldValue : public DataControl {
  REFLECTED(DCStoreOldValue);

  Input<> sourceDataProvider;
  Weak<DPStorage> targetDataProvider;

  void Initialize() override {
    const Any lastSeen = std::exchange(m_LastValue, sourceDataProvider->GetValue());
    if (lastSeen.HasValue() && !sourceDataProvider->Equals(lastSeen)) targetDataProvider->SetBoxedValue(lastSeen);
    Watch(sourceDataProvider);
  }

  void OnEachValueChange(const ValueChange& change) override {
    if (change.oldValue == change.value) return;
    // The value it now has, not the one stored: a change missed while not watching is then caught up as the value
    // before it, rather than as the one before that.
    m_LastValue = change.value.GetValue();
    targetDataProvider->SetBoxedValue(change.oldValue.GetValue());
  }

  Any m_LastValue;
};
DESCRIBE(DCStoreOldValue, "Tarnwick.DataControl").Relied(FIELD(sourceDataProvider)).Relied(FIELD(targetDataProvider));

/// Lowers a flag at the end of the second frame after it was raised.
class DCStorageBooleanAutoReset : public DataControl {
  REFLECTED(DCStorageBooleanAutoReset);

  Input<Boolean, DPStorageForBool> storage;

  void Initialize() override {
    Watch(storage);
    OnValueChange();
  }

  void OnValueChange() override {
    if (*storage) ScheduleReset();
  }

  void Dispose() override { ScheduleReset(); }

  /// Without an owner: the storage may outlive the control, and must not stay raised.
  void ScheduleReset() {
    m_ResetFrame = Frame::Count() + 1;
    RoutineUtility::EndOfFrameRun(
        nullptr, [self = Ref<Self>(this)] { self->Reset(); }, "DCStorageBooleanAutoReset.Reset", 2);
  }

  void Reset() {
    if (storage && Frame::Count() >= m_ResetFrame) storage.Provider()->SetValue(false);
  }

  int64_t m_ResetFrame = 0;
};
DESCRIBE(DCStorageBooleanAutoReset, "Tarnwick.DataControl").Relied(FIELD(storage));

namespace {

/// Brings a stored number back to a limit whenever `Beyond(number, limit)`.
template <class T, class Beyond>
class StorageLimit : public DataControl {
  REFLECTED(StorageLimit);

  static void Describe(DescriptionOf<Self> type) { type.Relied(FIELD(storage)); }

  virtual PlainOf<T> Limit() const = 0;

  void Initialize() override {
    WatchInputs();
    OnValueChange();
  }

  void OnValueChange() override {
    if (Beyond()(*storage, Limit())) storage->SetValue(Limit());
  }

  Input<T, DPStorageFor<T>> storage;
};

template <class T, class Beyond>
class ProvidedLimit : public StorageLimit<T, Beyond> {
  REFLECTED(ProvidedLimit);

  static void Describe(DescriptionOf<Self> type) { type.Relied(FIELD(dataProvider)); }
  PlainOf<T> Limit() const override { return *dataProvider; }

  Input<T> dataProvider;
};

template <class T, class Beyond>
class CustomLimit : public StorageLimit<T, Beyond> {
  REFLECTED(CustomLimit);

  static void Describe(DescriptionOf<Self> type) { type.Field(FIELD(targetValue)); }
  PlainOf<T> Limit() const override { return targetValue; }

  PlainOf<T> targetValue = 0;
};

template <class T, class Beyond>
void DescribeLimits(const std::string& provided, const std::string& custom) {
  DescribeAs<ProvidedLimit<T, Beyond>>("Tarnwick.DataControl." + provided);
  DescribeAs<CustomLimit<T, Beyond>>("Tarnwick.DataControl." + custom);
}

}  // namespace

ON_LOAD(StorageLimits) {
  DescribeLimits<Int64, std::greater<>>("DCStorageInt64MaxLimit", "DCStorageInt64MaxLimitCustom");
  DescribeLimits<Int64, std::less<>>("DCStorageInt64MinLimit", "DCStorageInt64MinLimitCustom");
  DescribeLimits<Double, std::greater<>>("DCStorageDoubleMaxLimit", "DCStorageDoubleMaxLimitCustom");
  DescribeLimits<Double, std::less<>>("DCStorageDoubleMinLimit", "DCStorageDoubleMinLimitCustom");
}

}  // namespace binding
