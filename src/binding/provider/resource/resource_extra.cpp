/*
 * Gives bindings access to the extra fields of a resource. One provider takes a resource and a
 * field tid and hands on the object found there, checked against the value type of the form in
 * use; the other supplies an authored field tid as a number.
 */
#include "binding/base/authored_value.h"
#include "binding/base/value_types.h"

namespace binding {

/// One extra field of a resource: its own object, or none if it has no such field.
class DPResourceExtraBase : public DataProvider {
  REFLECTED(DPResourceExtraBase);

  Input<Resource> dataProvider;
  int64_t extraTid = 0;

  // extraTid has to name a field whose value type is Type(), since the object is passed on as it
  // is and not converted.
  Ref<Object> Initialize() override { return RequireValueType(dataProvider->GetExtra(extraTid), Type()); }
};
DESCRIBE(DPResourceExtraBase, "Tarnwick.DataProvider")
    .Relied(FIELD(dataProvider), "目标资源")
    .Field(FIELD(extraTid), "资源扩展数据", ResourceExtraTidAttribute{});

ON_LOAD(ResourceExtras) {
  // The listed names differ only in their suffix, which tells the value type; the first has none.
  DescribeForValueTypes<Typed<DPResourceExtraBase>::For>(
      "Tarnwick.DataProvider.DPResourceExtraFor",
      {"Tarnwick.DataProvider.DPResourceExtra", "Tarnwick.DataProvider.DPResourceExtraForBoolean",
       "Tarnwick.DataProvider.DPResourceExtraForBooleanList", "Tarnwick.DataProvider.DPResourceExtraForDouble",
       "Tarnwick.DataProvider.DPResourceExtraForDoubleList", "Tarnwick.DataProvider.DPResourceExtraForInt64",
       "Tarnwick.DataProvider.DPResourceExtraForInt64BooleanMap",
       "Tarnwick.DataProvider.DPResourceExtraForInt64DoubleMap",
       "Tarnwick.DataProvider.DPResourceExtraForInt64Int64Map", "Tarnwick.DataProvider.DPResourceExtraForInt64List",
       "Tarnwick.DataProvider.DPResourceExtraForInt64ResourceMap",
       "Tarnwick.DataProvider.DPResourceExtraForInt64StringMap", "Tarnwick.DataProvider.DPResourceExtraForResource",
       "Tarnwick.DataProvider.DPResourceExtraForResourceList", "Tarnwick.DataProvider.DPResourceExtraForString",
       "Tarnwick.DataProvider.DPResourceExtraForStringList"});
}

class DPResourceExtraTid : public AuthoredValue<Int64> {
  REFLECTED(DPResourceExtraTid);
};
// The inherited member is value, but it is described under the name extraTid.
DESCRIBE(DPResourceExtraTid, "Tarnwick.DataProvider")
    .Menu("数据提供器/ 资源-扩展数据编号")
    .Field(FIELD_AS(value, "extraTid"), "资源扩展数据", ResourceExtraTidAttribute{});

}  // namespace binding
