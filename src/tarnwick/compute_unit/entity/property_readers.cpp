// Units that copy one property of the entity into memory.
#include "tarnwick/compute_unit/base/package_unit.h"

namespace tarnwick {
namespace {

template <class T>
class DynamicPropertyReader : public ComputeUnit {
 public:
  explicit DynamicPropertyReader(int64_t output) : m_Output(output) {}

 private:
  Status Run(ComputeUnitParam& param) override {
    param.SetMemory(m_Output, ToPlain(param.GetDynamicProperty<T>(DynamicPropertyCode::ANY)));
    return Success;
  }

  const int64_t m_Output;
};

#define DYNAMIC_READER(Name, NAME, ...)                                                                         \
  DeclareUnit<DynamicPropertyReader<__VA_ARGS__>>(#Name, ComputeUnitCode::NAME, OutputMemoryCode::NAME##_VALUE) \
      .Uses({DynamicPropertyCode::ANY})

ON_LOAD(DynamicPropertyReaders) {
  DYNAMIC_READER(CUDynamicPropertyForBool, DYNAMIC_PROPERTY_FOR_BOOL, Boolean);
  DYNAMIC_READER(CUDynamicPropertyForBoolArray, DYNAMIC_PROPERTY_FOR_BOOL_ARRAY, List<Boolean>);
  DYNAMIC_READER(CUDynamicPropertyForInt64, DYNAMIC_PROPERTY_FOR_INT64, Int64);
  DYNAMIC_READER(CUDynamicPropertyForInt64Array, DYNAMIC_PROPERTY_FOR_INT64_ARRAY, List<Int64>);
  DYNAMIC_READER(CUDynamicPropertyForDouble, DYNAMIC_PROPERTY_FOR_DOUBLE, Double);
  DYNAMIC_READER(CUDynamicPropertyForDoubleArray, DYNAMIC_PROPERTY_FOR_DOUBLE_ARRAY, List<Double>);
  DYNAMIC_READER(CUDynamicPropertyForString, DYNAMIC_PROPERTY_FOR_STRING, String);
  DYNAMIC_READER(CUDynamicPropertyForStringArray, DYNAMIC_PROPERTY_FOR_STRING_ARRAY, List<String>);
  DYNAMIC_READER(CUDynamicPropertyForResource, DYNAMIC_PROPERTY_FOR_RESOURCE, Resource);
  DYNAMIC_READER(CUDynamicPropertyForResourceArray, DYNAMIC_PROPERTY_FOR_RESOURCE_ARRAY, List<Resource>);
  DYNAMIC_READER(CUDynamicPropertyForInt64Int64Map, DYNAMIC_PROPERTY_FOR_INT64_INT64_MAP, Dictionary<int64_t, Int64>);
  DYNAMIC_READER(CUDynamicPropertyForInt64BoolMap, DYNAMIC_PROPERTY_FOR_INT64_BOOL_MAP, Dictionary<int64_t, Boolean>);
  DYNAMIC_READER(CUDynamicPropertyForInt64StringMap, DYNAMIC_PROPERTY_FOR_INT64_STRING_MAP,
                 Dictionary<int64_t, String>);
  DYNAMIC_READER(CUDynamicPropertyForInt64DoubleMap, DYNAMIC_PROPERTY_FOR_INT64_DOUBLE_MAP,
                 Dictionary<int64_t, Double>);
}
#undef DYNAMIC_READER

template <class T>
class StaticPropertyReader : public ComputeUnit {
 public:
  StaticPropertyReader(int64_t staticId, int64_t output) : m_StaticId(staticId), m_Output(output) {}

 private:
  Status Run(ComputeUnitParam& param) override {
    param.SetMemory(m_Output, param.RequireStaticValue<T>(m_StaticId));
    return Success;
  }

  const int64_t m_StaticId, m_Output;
};

#define STATIC_READER(Name, TYPE, T)                                                       \
  DeclareUnit<StaticPropertyReader<T>>(#Name, ComputeUnitCode::STATIC_PROPERTY_FOR_##TYPE, \
                                       PropertyCode::STATIC_PROPERTY_FOR_##TYPE##_##TYPE,  \
                                       OutputMemoryCode::STATIC_PROPERTY_FOR_##TYPE##_VALUE)

ON_LOAD(StaticPropertyReaders) {
  STATIC_READER(CUStaticPropertyForBool, BOOL, bool);
  STATIC_READER(CUStaticPropertyForBoolArray, BOOL_ARRAY, std::vector<bool>);
  STATIC_READER(CUStaticPropertyForInt64, INT64, int64_t);
  STATIC_READER(CUStaticPropertyForInt64Array, INT64_ARRAY, std::vector<int64_t>);
  STATIC_READER(CUStaticPropertyForDouble, DOUBLE, double);
  STATIC_READER(CUStaticPropertyForDoubleArray, DOUBLE_ARRAY, std::vector<double>);
  STATIC_READER(CUStaticPropertyForString, STRING, std::string);
  STATIC_READER(CUStaticPropertyForStringArray, STRING_ARRAY, std::vector<std::string>);
}
#undef STATIC_READER

}  // namespace
}  // namespace tarnwick
