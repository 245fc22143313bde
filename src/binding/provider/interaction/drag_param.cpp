// What carries a value from a dragged object to where it is dropped.
#include "binding/base/borrowing_provider.h"
#include "binding/base/value_types.h"
#include "forms/ui_extension/drag.h"

namespace binding {

/// On the dragged side: hands out its source's own object.
class DPDragParamProviderBase : public DataProvider, public Drag::IDragParamProvider {
  REFLECTED(DPDragParamProviderBase);

  Input<> dataProvider;

  // The check is against Type(), which each registered variant supplies, so this one body serves
  // them all.
  Ref<Object> Initialize() override { return RequireValueType(dataProvider.Value(), Type()); }
  // Reads the source at the moment of the call and not this provider's own value. The drag thus
  // gets the source's current object, without the type check that Initialize makes.
  Any GetDragParam() override { return dataProvider.Value(); }
};
DESCRIBE(DPDragParamProviderBase, "Tarnwick.DataProvider")
    .Implements<Drag::IDragParamProvider>()
    .Relied(FIELD(dataProvider), DataProviderByOutputTypeAttribute{});

/// On the receiving side: offers the object that it was last handed. A list of Object passes for any class.
class DPDragParamAcceptorBase : public BorrowingProvider<>, public Drag::IDragParamAcceptor {
  REFLECTED(DPDragParamAcceptorBase);

  // The drag side calls this with what GetDragParam gave. The object itself is taken over, not a
  // copy of its contents.
  void SetDragParam(const Any& value) override {
    const auto param = value.Get<Ref<Object>>();
    // A List<Object> skips the check against Type(), so whoever reads an acceptor can meet such a
    // list even where a narrower class is declared. Anything else has to pass RequireValueType.
    Borrow(Is<List<Object>>(param) ? param : RequireValueType(param, Type()));
  }
};
DESCRIBE(DPDragParamAcceptorBase, "Tarnwick.DataProvider").Implements<Drag::IDragParamAcceptor>();

ON_LOAD(DragParams) {
  // The class above is written once, and Typed supplies the value type for each variant registered
  // here.
  DescribeForValueTypes<Typed<DPDragParamProviderBase>::For>(
      "Tarnwick.DataProvider.DPDragParamProviderFor",
      {"Tarnwick.DataProvider.DPDragParamProvider", "Tarnwick.DataProvider.DPDragParamProviderForBoolean",
       "Tarnwick.DataProvider.DPDragParamProviderForBooleanList", "Tarnwick.DataProvider.DPDragParamProviderForDouble",
       "Tarnwick.DataProvider.DPDragParamProviderForDoubleList", "Tarnwick.DataProvider.DPDragParamProviderForInt64",
       "Tarnwick.DataProvider.DPDragParamProviderForInt64BooleanMap",
       "Tarnwick.DataProvider.DPDragParamProviderForInt64DoubleMap",
       "Tarnwick.DataProvider.DPDragParamProviderForInt64Int64Map",
       "Tarnwick.DataProvider.DPDragParamProviderForInt64List",
       "Tarnwick.DataProvider.DPDragParamProviderForInt64ResourceMap",
       "Tarnwick.DataProvider.DPDragParamProviderForInt64StringMap",
       "Tarnwick.DataProvider.DPDragParamProviderForResource",
       "Tarnwick.DataProvider.DPDragParamProviderForResourceList", "Tarnwick.DataProvider.DPDragParamProviderForString",
       "Tarnwick.DataProvider.DPDragParamProviderForStringList"});
  // These names match the provider's list one for one. A value class added to one list needs its
  // counterpart in the other, or a dragged value of that class has no receiver declared for it.
  DescribeForValueTypes<Typed<DPDragParamAcceptorBase>::For>(
      "Tarnwick.DataProvider.DPDragParamAcceptorFor",
      {"Tarnwick.DataProvider.DPDragParamAcceptor", "Tarnwick.DataProvider.DPDragParamAcceptorForBoolean",
       "Tarnwick.DataProvider.DPDragParamAcceptorForBooleanList", "Tarnwick.DataProvider.DPDragParamAcceptorForDouble",
       "Tarnwick.DataProvider.DPDragParamAcceptorForDoubleList", "Tarnwick.DataProvider.DPDragParamAcceptorForInt64",
       "Tarnwick.DataProvider.DPDragParamAcceptorForInt64BooleanMap",
       "Tarnwick.DataProvider.DPDragParamAcceptorForInt64DoubleMap",
       "Tarnwick.DataProvider.DPDragParamAcceptorForInt64Int64Map",
       "Tarnwick.DataProvider.DPDragParamAcceptorForInt64List",
       "Tarnwick.DataProvider.DPDragParamAcceptorForInt64ResourceMap",
       "Tarnwick.DataProvider.DPDragParamAcceptorForInt64StringMap",
       "Tarnwick.DataProvider.DPDragParamAcceptorForResource",
       "Tarnwick.DataProvider.DPDragParamAcceptorForResourceList", "Tarnwick.DataProvider.DPDragParamAcceptorForString",
       "Tarnwick.DataProvider.DPDragParamAcceptorForStringList"});
}

/// Turns true anew at every successful drop.
class DPDragStatusAcceptor : public DataProviderOf<Boolean>, public Drag::IDragSuccessHandler {
  REFLECTED(DPDragStatusAcceptor);

  Ref<Object> Initialize() override { return Boolean::New(); }
  // Only the fact of the drop counts; the object that is passed in is not used.
  void Handle(Ptr<SceneObject>) override {
    // A drop that comes before this provider has a value is ignored.
    if (!Value()) return;
    // After the first drop the value rests at true, and publishing true again would be no change.
    // Going through false gives each drop its own step: two drops publish false, true, false,
    // true. In the other order the value would come to rest at false.
    Publish(false);
    Publish(true);
  }
};
DESCRIBE(DPDragStatusAcceptor, "Tarnwick.DataProvider").Implements<Drag::IDragSuccessHandler>();

}  // namespace binding
