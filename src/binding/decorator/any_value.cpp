// Decorators that take a value of any class, or none.
#include "binding/base/value_types.h"
#include "binding/decorator/decorator.h"

namespace binding {

class DDAssertNull : public DataDecoratorOf<Boolean, Object> {
  REFLECTED(DDAssertNull);

  Input<> dataProvider;

  Ref<Object> Initialize() override {
    Follow(dataProvider);
    return dataProvider ? Boolean::New(!dataProvider.Value()) : nullptr;
  }
  void OnFollowedChange() override { Publish(!dataProvider.Value()); }
  // Only a rebuild's outcome counts, not the gap in its middle.
  void ReInitializing(Ptr<DataProvider>) override {}
  void ReInitializingEnd(Ptr<DataProvider>) override { OnFollowedChange(); }
};
DESCRIBE(DDAssertNull, "Tarnwick.DataDecorator").Field(FIELD(dataProvider));

/// Whether two values are equal. The values are followed anew at each answer, so that a source that rebuilds with
/// another value object is still heard when that one changes.
class DDAssertObject : public ComputedDecorator<Boolean, Object> {
  REFLECTED(DDAssertObject);

  Input<> sourceDataProvider;
  Input<> targetDataProvider;
  /// The answer when both are missing.
  bool allowNull = false;

  void Subscribe() override {
    Follow(sourceDataProvider);
    Follow(targetDataProvider);
  }
  void OnFollowedChange() override { Refresh(); }
  bool Compute() override {
    if (!sourceDataProvider != !targetDataProvider) return false;
    const Ptr<Object> source = Track(sourceDataProvider.Value()), target = Track(targetDataProvider.Value());
    return source || target ? AreEqual(source, target) : allowNull;
  }
};
DESCRIBE(DDAssertObject, "Tarnwick.DataDecorator")
    .Field(FIELD(sourceDataProvider))
    .Field(FIELD(targetDataProvider))
    .Field(FIELD(allowNull));

/// Passes its source's value on if that is of the named class.
class DDAnyToTargetType : public DecoratorFrom<Object> {
  REFLECTED(DDAnyToTargetType);

  Input<> dataProvider;
  std::string typeName;
  /// Otherwise give 0, false or the empty text, where the class has such a value.
  bool baseTypeNotNull = false;

  const TypeInfo& Type() const override { return ValueTypeNamed(typeName); }

  Ref<Object> Initialize() override {
    Follow(dataProvider);
    const Ptr<Object> value = dataProvider.Value();
    if (value && Fits(value->GetTypeInfo())) return value;
    Watch(dataProvider);
    const Types basic = TypesOf<Int64, Double, Boolean, String>();
    return baseTypeNotNull && std::ranges::count(basic, &Type()) ? Cast<Object>(Type().Create()) : nullptr;
  }
  void OnValueChange() override { ReDoInitialize(); }

  bool Fits(const TypeInfo& source) const {
    return source.IsA(Type()) || FitsCollection(source.FindGeneric<List>(), Type().FindGeneric<List>()) ||
           FitsCollection(source.FindGeneric<Dictionary>(), Type().FindGeneric<Dictionary>());
  }
  /// A collection of any key or any element stands for those of particular ones.
  static bool FitsCollection(const TypeInfo* source, const TypeInfo* target) {
    if (!source || !target) return false;
    for (size_t i = 0; i < target->ArgumentCount(); ++i) {
      const TypeInfo& wanted = target->Argument(i);
      if (wanted != source->Argument(i) && wanted != TypeOf<Object>() && wanted != TypeOf<Any>()) return false;
    }
    return true;
  }
};
DESCRIBE(DDAnyToTargetType, "Tarnwick.DataDecorator")
    .Field(FIELD(dataProvider))
    .Field(FIELD(typeName))
    .Field(FIELD(baseTypeNotNull));

}  // namespace binding
