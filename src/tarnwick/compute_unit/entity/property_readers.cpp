// Units that copy one property of the entity into memory.
#include "tarnwick/compute_unit/base/package_unit.h"

namespace tarnwick {
namespace {

/// Its output is VALUE.
template <class T>
class DynamicPropertyReader : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    // Reads the property as T, one of the library's object types, and stores what ToPlain makes of
    // it, so that later units find plain values in memory, as they do after StaticPropertyReader.
    param.SetMemory(role::VALUE, ToPlain(param.GetDynamicProperty<T>(DynamicPropertyCode::ANY)));
    return Success;
  }
};

/// "CUDynamicPropertyForInt64" is DYNAMIC_PROPERTY_FOR_INT64.
template <class T>
void DeclareDynamicReader(std::string_view type) {
  // The finished name also picks the unit's number, so each suffix must fit an existing code:
  // "Int64Array" gives CUDynamicPropertyForInt64Array, which is DYNAMIC_PROPERTY_FOR_INT64_ARRAY.
  DeclareNamed<DynamicPropertyReader<T>>(ComputeUnitCode::Numbers(), Format("CUDynamicPropertyFor{0}", type))
      .Uses({DynamicPropertyCode::ANY});
}

ON_LOAD(DynamicPropertyReaders) {
  DeclareDynamicReader<Boolean>("Bool");
  DeclareDynamicReader<List<Boolean>>("BoolArray");
  DeclareDynamicReader<Int64>("Int64");
  DeclareDynamicReader<List<Int64>>("Int64Array");
  DeclareDynamicReader<Double>("Double");
  DeclareDynamicReader<List<Double>>("DoubleArray");
  DeclareDynamicReader<String>("String");
  DeclareDynamicReader<List<String>>("StringArray");
  DeclareDynamicReader<Resource>("Resource");
  DeclareDynamicReader<List<Resource>>("ResourceArray");
  DeclareDynamicReader<Dictionary<int64_t, Int64>>("Int64Int64Map");
  DeclareDynamicReader<Dictionary<int64_t, Boolean>>("Int64BoolMap");
  DeclareDynamicReader<Dictionary<int64_t, String>>("Int64StringMap");
  DeclareDynamicReader<Dictionary<int64_t, Double>>("Int64DoubleMap");
}

/// Copies the static value whose role is its type's name, BOOL or INT64_ARRAY, to its output VALUE.
template <class T>
class StaticPropertyReader : public ComputeUnit {
 public:
  explicit StaticPropertyReader(Role value) : m_Value(value) {}

 private:
  Status Run(ComputeUnitParam& param) override {
    // Whatever role the value is read from, it goes out as VALUE, so a later unit need not know
    // which reader ran. Static values are read as plain types and need no ToPlain.
    param.SetMemory(role::VALUE, param.RequireStaticValue<T>(m_Value));
    return Success;
  }

  const Role m_Value;
};

/// "CUStaticPropertyForInt64" is STATIC_PROPERTY_FOR_INT64.
template <class T>
void DeclareStaticReader(std::string_view type, Role value) {
  DeclareNamed<StaticPropertyReader<T>>(ComputeUnitCode::Numbers(), Format("CUStaticPropertyFor{0}", type), value);
}

ON_LOAD(StaticPropertyReaders) {
  // Type and role must agree on each line, since the reader asks for the value under this role as
  // exactly this type. The compiler does not check the pair.
  DeclareStaticReader<bool>("Bool", role::BOOL);
  DeclareStaticReader<std::vector<bool>>("BoolArray", role::BOOL_ARRAY);
  DeclareStaticReader<int64_t>("Int64", role::INT64);
  DeclareStaticReader<std::vector<int64_t>>("Int64Array", role::INT64_ARRAY);
  DeclareStaticReader<double>("Double", role::DOUBLE);
  DeclareStaticReader<std::vector<double>>("DoubleArray", role::DOUBLE_ARRAY);
  DeclareStaticReader<std::string>("String", role::STRING);
  DeclareStaticReader<std::vector<std::string>>("StringArray", role::STRING_ARRAY);
}

}  // namespace
}  // namespace tarnwick
