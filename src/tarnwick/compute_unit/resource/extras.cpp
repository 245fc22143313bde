// Units that read and write the extra properties of a resource in memory.
#include "tarnwick/compute_unit/base/held_amount.h"
#include "tarnwick/compute_unit/base/package_unit.h"
#include "tarnwick/compute_unit/resource/resource_steps.h"

namespace tarnwick {
namespace {

// The three shapes of an extra. Each says how it goes to memory, also when it is absent, and what stores it.

template <class T>
struct OneExtra {
  using Plain = T;
  using Stored = Scalar<T>;

  // An absent string becomes an empty Any, so a reader can tell it from a stored empty string. For
  // the other types the value is always wrapped as a T, so an absent extra cannot be told apart in
  // that way.
  static Any ToMemory(const Ref<Object>& extra) {
    return extra || !std::is_same_v<T, std::string> ? Any(ValueOf(Cast<Stored>(extra))) : Any();
  }
};

// A list of scalars, which memory holds as a plain vector. An absent extra gives an empty Any,
// while a stored list without elements gives an empty vector.
template <class T>
struct ListExtra {
  using Plain = std::vector<T>;
  using Stored = List<Scalar<T>>;

  static Any ToMemory(const Ref<Object>& extra) {
    if (!extra) return {};
    Plain values;
    // Each element is unwrapped in order, so the vector has the values themselves and later
    // changes to it do not reach the resource.
    for (const Ref<Object>& element : Cast<ICollectionList>(extra)) values.push_back(Cast<Scalar<T>>(element)->Value());
    return values;
  }
};

// Like ListExtra, with int64_t keys: absent gives an empty Any, and a stored map without entries
// gives an empty map.
template <class T>
struct MapExtra {
  using Plain = OrderedMap<int64_t, T>;
  using Stored = Dictionary<int64_t, Scalar<T>>;

  static Any ToMemory(const Ref<Object>& extra) {
    if (!extra) return {};
    Plain values;
    for (const auto& [key, element] : Cast<ICollectionDictionary>(extra)) {
      // Entries are added in the order in which the stored dictionary hands them out.
      values.Add(key.template Get<int64_t>(), Cast<Scalar<T>>(element)->Value());
    }
    return values;
  }
};

// The shape alone decides what type reaches memory, so a step that reads PROPERTY must expect that
// shape's Plain type or, for some shapes, an empty Any.
template <class Shape>
class ExtractExtra : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto extraId = Read<int64_t>(param, role::PROPERTY_ID);
    const auto resource = RequireInput<Ref<Resource>>(param, role::RESOURCE);
    // Written even when the extra is absent, so no value from an earlier step stays there. An
    // absent extra is therefore a success and not a failure.
    param.SetMemory(role::PROPERTY, Shape::ToMemory(resource->GetExtra(extraId)));
    return Success;
  }
};

/// An extra that is there keeps its object. An input that is not fed sets it to 0, or empties it.
template <class Shape>
class SetExtra : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto extraId = Read<int64_t>(param, role::PROPERTY_ID);
    const auto resource = RequireInput<Ref<Resource>>(param, role::RESOURCE);
    const auto value = Read<typename Shape::Plain>(param, role::VALUE);
    // The value is changed inside the stored object, so whoever else holds a reference to that
    // object sees the new value. Replacing the object would cut them off.
    if (const auto extra = Cast<typename Shape::Stored>(resource->GetExtra(extraId))) {
      extra->SetValue(value);
    } else {
      // Only an absent extra gets a new object, built from the plain value in the form the shape
      // stores.
      resource->SetExtra(extraId, Shape::Stored::New(value));
    }
    return Success;
  }
};

// The kind completes both names: "Int64Array" gives CUResourceHandleExtractForPropertyToInt64Array
// and CUResourceHandleSetForPropertyToInt64Array. The compiler does not check that kind, shape and
// tids belong together, and since both tids have one type, swapping them would go unnoticed.
template <class Shape>
void DeclareExtraUnits(const std::string& kind, Tid extractTid, Tid setTid) {
  DeclareUnit<ExtractExtra<Shape>>("CUResourceHandleExtractForPropertyTo" + kind, extractTid);
  DeclareUnit<SetExtra<Shape>>("CUResourceHandleSetForPropertyTo" + kind, setTid);
}

// Each call declares a pair of units, one to extract and one to set, that share a shape, so what
// one writes the other can read back. Bool, double, int64_t and string come in all three shapes,
// the vectors only as single values.
ON_LOAD(ExtraUnits) {
  using Code = ComputeUnitCode;

  DeclareExtraUnits<OneExtra<bool>>("Bool", Code::RESOURCE_HANDLE_EXTRACT_FOR_PROPERTY_TO_BOOL,
                                    Code::RESOURCE_HANDLE_SET_FOR_PROPERTY_TO_BOOL);
  DeclareExtraUnits<OneExtra<double>>("Double", Code::RESOURCE_HANDLE_EXTRACT_FOR_PROPERTY_TO_DOUBLE,
                                      Code::RESOURCE_HANDLE_SET_FOR_PROPERTY_TO_DOUBLE);
  DeclareExtraUnits<OneExtra<int64_t>>("Int64", Code::RESOURCE_HANDLE_EXTRACT_FOR_PROPERTY_TO_INT64,
                                       Code::RESOURCE_HANDLE_SET_FOR_PROPERTY_TO_INT64);
  DeclareExtraUnits<OneExtra<std::string>>("String", Code::RESOURCE_HANDLE_EXTRACT_FOR_PROPERTY_TO_STRING,
                                           Code::RESOURCE_HANDLE_SET_FOR_PROPERTY_TO_STRING);
  DeclareExtraUnits<OneExtra<Vec2>>("Vector2", Code::RESOURCE_HANDLE_EXTRACT_FOR_PROPERTY_TO_VECTOR2,
                                    Code::RESOURCE_HANDLE_SET_FOR_PROPERTY_TO_VECTOR2);
  DeclareExtraUnits<OneExtra<Vec2i>>("Vector2Int", Code::RESOURCE_HANDLE_EXTRACT_FOR_PROPERTY_TO_VECTOR2_INT,
                                     Code::RESOURCE_HANDLE_SET_FOR_PROPERTY_TO_VECTOR2_INT);
  DeclareExtraUnits<OneExtra<Vec3>>("Vector3", Code::RESOURCE_HANDLE_EXTRACT_FOR_PROPERTY_TO_VECTOR3,
                                    Code::RESOURCE_HANDLE_SET_FOR_PROPERTY_TO_VECTOR3);
  DeclareExtraUnits<OneExtra<Vec3i>>("Vector3Int", Code::RESOURCE_HANDLE_EXTRACT_FOR_PROPERTY_TO_VECTOR3_INT,
                                     Code::RESOURCE_HANDLE_SET_FOR_PROPERTY_TO_VECTOR3_INT);
  DeclareExtraUnits<ListExtra<bool>>("BoolArray", Code::RESOURCE_HANDLE_EXTRACT_FOR_PROPERTY_TO_BOOL_ARRAY,
                                     Code::RESOURCE_HANDLE_SET_FOR_PROPERTY_TO_BOOL_ARRAY);
  DeclareExtraUnits<ListExtra<double>>("DoubleArray", Code::RESOURCE_HANDLE_EXTRACT_FOR_PROPERTY_TO_DOUBLE_ARRAY,
                                       Code::RESOURCE_HANDLE_SET_FOR_PROPERTY_TO_DOUBLE_ARRAY);
  DeclareExtraUnits<ListExtra<int64_t>>("Int64Array", Code::RESOURCE_HANDLE_EXTRACT_FOR_PROPERTY_TO_INT64_ARRAY,
                                        Code::RESOURCE_HANDLE_SET_FOR_PROPERTY_TO_INT64_ARRAY);
  DeclareExtraUnits<ListExtra<std::string>>("StringArray", Code::RESOURCE_HANDLE_EXTRACT_FOR_PROPERTY_TO_STRING_ARRAY,
                                            Code::RESOURCE_HANDLE_SET_FOR_PROPERTY_TO_STRING_ARRAY);
  DeclareExtraUnits<MapExtra<bool>>("Int64BoolMap", Code::RESOURCE_HANDLE_EXTRACT_FOR_PROPERTY_TO_INT64_BOOL_MAP,
                                    Code::RESOURCE_HANDLE_SET_FOR_PROPERTY_TO_INT64_BOOL_MAP);
  DeclareExtraUnits<MapExtra<double>>("Int64DoubleMap", Code::RESOURCE_HANDLE_EXTRACT_FOR_PROPERTY_TO_INT64_DOUBLE_MAP,
                                      Code::RESOURCE_HANDLE_SET_FOR_PROPERTY_TO_INT64_DOUBLE_MAP);
  DeclareExtraUnits<MapExtra<int64_t>>("Int64Int64Map", Code::RESOURCE_HANDLE_EXTRACT_FOR_PROPERTY_TO_INT64_INT64_MAP,
                                       Code::RESOURCE_HANDLE_SET_FOR_PROPERTY_TO_INT64_INT64_MAP);
  DeclareExtraUnits<MapExtra<std::string>>("Int64StringMap",
                                           Code::RESOURCE_HANDLE_EXTRACT_FOR_PROPERTY_TO_INT64_STRING_MAP,
                                           Code::RESOURCE_HANDLE_SET_FOR_PROPERTY_TO_INT64_STRING_MAP);
}

/// Its output lists the uid of the resource if that was worn down, and is empty if it had too little left.
class CUResourceHandleDurabilityReduce : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto amount = Read<int64_t>(param, role::VALUE);
    const auto resource = RequireInput<Ref<Resource>>(param, role::RESOURCE);
    // This is the object stored in the resource and not a copy, which is why no SetExtra follows
    // once the amount is taken.
    const Ref<Int64> durability = Cast<Int64>(resource->GetExtra(ResourcePropertyCode::DURABILITY));
    // A resource without a durability is a different case from one with too little: it fails
    // before UID_LIST is written.
    if (!durability) return Fail();
    if (!TakeIfHeld(durability, amount)) {
      // Written before the refusal, because a flow may go on after it. A later step that reads
      // UID_LIST then finds an empty list instead of a uid left by an earlier step.
      param.SetMemory(role::UID_LIST, std::vector<Uid>());
      return Refuse(role::DURABILITY_DEFICIENCY);
    }
    // A list even for one resource, so that the output has the same type in both outcomes.
    param.SetMemory(role::UID_LIST, std::vector{resource->Uid()});
    return Success;
  }
};
COMPUTE_UNIT(CUResourceHandleDurabilityReduce, ComputeUnitCode::RESOURCE_HANDLE_DURABILITY_REDUCE);

}  // namespace
}  // namespace tarnwick
