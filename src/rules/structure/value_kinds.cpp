/*
 * Builds and indexes the table that tells, for a structure code, how a runtime value is written
 * into a pb::any_value and, where a kind has its own way, read back. A factory for each family of
 * values makes the entries, ListValueKinds gathers them, and the first lookup files them by code,
 * class and class name. Record and wrapper kinds share one writer, which finds its message through
 * the kind it is given. Mixed collections instead call back into ProtobufUtility for their
 * elements. ValueNesting, apart from the table, limits how deep such values may nest.
 */
#include "rules/structure/value_kinds.h"

#include "rules/protobuf/collection.pb.h"
#include "rules/protobuf/entity.pb.h"
#include "rules/structure/protobuf_utility.h"
#include "rules/structure/records/extensions.h"
#include "rules/structure/resource_utility.h"
#include "rules/structure/tarnwick_utility.h"
#include "rules/table/structure.schema.h"

namespace rules {
namespace {

using Codes = std::vector<int64_t>;

// The number of ValueNesting objects alive on this thread. Being per thread, it needs no lock, and
// work on one thread does not use up the depth of another.
thread_local int s_ValueDepth = 0;

// Scalars: each has a field of its own, and an absent one is its default.

void SetScalar(pb::any_value& message, int64_t value) { message.set_int64_value(value); }
void SetScalar(pb::any_value& message, double value) { message.set_double_value(value); }
void SetScalar(pb::any_value& message, bool value) { message.set_bool_value(value); }
void SetScalar(pb::any_value& message, const std::string& value) { message.set_string_value(value); }

// `Field` is the getter that the reader calls, while the writer finds its setter by the overload
// of SetScalar for the value's C++ type. The two have to name the same field: for Double, the
// double overload sets `double_value`, and `Field` is `&pb::any_value::double_value`.
template <class S, auto Field>
ValueKind ScalarKind(Codes codes) {
  // No `messageName` is given, because the value sits directly in a field of the any_value and not
  // in a serialized message.
  return {
      .codes = std::move(codes),
      .classes = {&TypeOf<S>()},
      .className = TypeOf<S>().FullName(),
      .write = [](auto&, Ptr<Object> value, pb::any_value& message) { SetScalar(message, ValueOf(Cast<S>(value))); },
      .read = [](const pb::any_value& message) -> Ref<Object> { return S::New((message.*Field)()); },
  };
}

// Vectors and colours: they go by the name of the record with their message, but are held as the narrower scalars.

auto Components(Vec2& v) { return std::tie(v.x, v.y); }
auto Components(Vec2i& v) { return std::tie(v.x, v.y); }
auto Components(Vec3& v) { return std::tie(v.x, v.y, v.z); }
auto Components(Vec3i& v) { return std::tie(v.x, v.y, v.z); }
auto Components(Rgba& v) { return std::tie(v.r, v.g, v.b, v.a); }

// The components go over in order, so an Rgba's r, g, b and a become x, y, z and w. The vector is
// taken by value because Components binds references to a modifiable object.
template <class T, class M>
M VectorToMessage(T vector) {
  const auto components = Components(vector);
  M message;
  message.set_x(std::get<0>(components));
  message.set_y(std::get<1>(components));
  // The message type decides how many components travel. For one with just x and y, both
  // conditions are false at compile time, and no third element is asked of a tuple that has two.
  if constexpr (requires { message.z(); }) message.set_z(std::get<2>(components));
  if constexpr (requires { message.w(); }) message.set_w(std::get<3>(components));
  return message;
}

template <class T, class M>
T VectorFromMessage(const M& message) {
  T vector;
  // The const is on the tuple and not on what its references point to, so the assignments below
  // write into `vector`.
  const auto components = Components(vector);
  std::get<0>(components) = message.x();
  std::get<1>(components) = message.y();
  if constexpr (requires { message.z(); }) std::get<2>(components) = message.z();
  if constexpr (requires { message.w(); }) std::get<3>(components) = message.w();
  return vector;
}

// S is the class that holds the value at run time, R the record that lends its name and its
// message. Vector2 with DSVector is thus found by class as Vector2 but by name as DSVector, and
// the class DSVector itself is not filed. T and M follow from S and R.
template <class S, class R, class T = S::ValueType, class M = R::MessageType>
ValueKind VectorKind(int64_t code) {
  return {
      .codes = {code},
      .classes = {&TypeOf<S>()},
      .className = TypeOf<R>().Name(),
      .messageName = R::kMessageName,
      .write =
          [](auto&, Ptr<Object> value, pb::any_value& message) {
            message.set_value(SerializeMessage(VectorToMessage<T, M>(Cast<S>(value)->Value())));
          },
      .read = [](const pb::any_value& message) -> Ref<Object> {
        return S::New(VectorFromMessage<T>(ParseMessage<M>(message.value())));
      },
  };
}

// Records and collections.

void CheckValueClass(const ValueKind& kind, Ptr<Object> value) {
  // Compares the exact class, by the identity of its TypeInfo, so a class derived from a listed
  // one is refused. The error names the first listed class as the one expected, which is why the
  // factories put the main class in front.
  const TypeInfo& type = value->GetTypeInfo();
  if (std::ranges::count(kind.classes, &type) == 0) ThrowBadCast(type.Id(), kind.classes.front()->Id());
}

// Serves records and wrappers alike, since the kind supplies both the accepted classes and the
// name of the message. The class is checked first because the payload is chosen by the kind, not
// by the value, and their fields have to match.
void WriteMirrored(const ValueKind& kind, Ptr<Object> value, pb::any_value& message) {
  CheckValueClass(kind, value);
  const std::unique_ptr<Message> payload = NewMessage(kind.messageName);
  WriteMessage(value, *payload);
  message.set_value(SerializeMessage(*payload));
}

// Sets no reader; ResourceKind adds one for its own case.
template <class R>
ValueKind RecordKind(int64_t code) {
  return {{code}, {&TypeOf<R>()}, TypeOf<R>().Name(), R::kMessageName, &WriteMirrored};
}

// Files the kind under the class of the collection that W wraps, since that is what gets written,
// but under the name of W itself. Several codes may share one wrapper, as INT_ARRAY and SERVERS
// do.
template <class W>
ValueKind WrapperKind(Codes codes) {
  return {
      std::move(codes), {&TypeOf<typename W::CollectionType>()}, TypeOf<W>().Name(), W::kMessageName, &WriteMirrored};
}

// Either a DSResource or a Resource can be written, but reading gives a Resource. The second class
// is appended, so DSResource stays the one that a failed cast names.
ValueKind ResourceKind(int64_t code) {
  ValueKind kind = RecordKind<DSResource>(code);
  kind.classes.push_back(&TypeOf<Resource>());
  kind.read = [](const pb::any_value& message) -> Ref<Object> {
    return ResourceUtility::NewResource(ParseMessage<pb::resource>(message.value()));
  };
  return kind;
}

// Accepts a runtime Buff beside its record. Unlike ResourceKind, it sets no reader.
ValueKind BuffKind(int64_t code) {
  ValueKind kind = RecordKind<DSBuff>(code);
  kind.classes.push_back(&TypeOf<Buff>());
  return kind;
}

// Mixed collections: any list or dictionary will do, and each element carries its own code.

pb::any_value MixedElement(Ptr<Object> element) {
  if (!element) return {};  // no row has id 0, so this reads back as nothing
  // Such a record already stands for a whole any_value with its own code, so it goes in as it is
  // and is not wrapped a second time.
  if (const auto record = As<DSAnyValue>(element)) return record->ToProtobuf();
  // One that has no kind is logged twice over and leaves the collection with a hole that it cannot hold.
  std::optional<pb::any_value> message = ProtobufUtility::ToAny(ProtobufUtility::ToCode(element), element);
  if (!message) throw AbsentError(Format("A {0} has no any_value to stand in a collection", element->GetTypeInfo()));
  return std::move(*message);
}

// Takes a list of any element class, so there is no check against `kind.classes`. A list of an
// Int64, a null and a String gives three entries, the middle one empty, and positions are kept.
// The payload is set last: if an element throws, `message` has not been given a partial array.
void WriteMixedList(const ValueKind&, Ptr<Object> value, pb::any_value& message) {
  pb::any_value_array array;
  for (const Ref<Object>& element : Cast<ICollectionList>(value)) *array.add_value() = MixedElement(element);
  message.set_value(SerializeMessage(array));
}

// Works as WriteMixedList does, with the keys read as int64_t. A null element keeps its key, with
// an empty any_value under it.
void WriteMixedMap(const ValueKind&, Ptr<Object> value, pb::any_value& message) {
  pb::int_any_value_map map;
  for (const auto& [key, element] : Cast<ICollectionDictionary>(value)) {
    (*map.mutable_value())[key.Get<int64_t>()] = MixedElement(element);
  }
  message.set_value(SerializeMessage(map));
}

/// `View` is what the wrapper hands to its reader.
template <class W, class View>
ValueKind MixedKind(Codes codes, decltype(ValueKind::write) write) {
  // The wrapper's collection class stays first and `View` is added, so a lookup by class finds
  // this kind from either. The writer replaces WriteMirrored, whose exact class check would refuse
  // other lists and dictionaries.
  ValueKind kind = WrapperKind<W>(std::move(codes));
  kind.classes.push_back(&TypeOf<View>());
  kind.write = write;
  return kind;
}

// Codes with the same representation share an entry, so a further code of that sort goes into an
// existing list, while a new message needs an entry of its own. VECTOR_INT and VECTOR_NON_NEG_INT
// look alike but differ: the first is held as a Vector2Int, the second as its record.
std::vector<ValueKind> ListValueKinds() {
  using C = DataStructureCode;
  return {
      // 3, 4, 5 and 8 have no names.
      ScalarKind<Int64, &pb::any_value::int64_value>({C::INT64,
                                                      3,
                                                      4,
                                                      5,
                                                      C::MILLISECOND,
                                                      C::SECOND,
                                                      C::TIME_OUT,
                                                      C::TIMESTAMP,
                                                      C::LOCK_TIME,
                                                      C::ROLE_ID,
                                                      C::SERVER_ID,
                                                      C::NODE_ID,
                                                      C::SERVER_NOTICE_ID,
                                                      C::SERVER_EQUALIZE_ID,
                                                      C::RESOURCE_CONTAINER_TID,
                                                      C::RESOURCE_UID,
                                                      C::RESOURCE_COUNT,
                                                      C::RESOURCE_TID,
                                                      C::NET_OS_TYPE,
                                                      C::NET_RES_CHANGE_TYPE}),
      ScalarKind<Double, &pb::any_value::double_value>({C::DOUBLE}),
      ScalarKind<Boolean, &pb::any_value::bool_value>({C::BOOL}),
      ScalarKind<String, &pb::any_value::string_value>({C::STRING, 8, C::LOCK, C::CHANNEL_ID, C::CHANNEL_UID}),

      VectorKind<Vector2, DSVector>(C::VECTOR),
      VectorKind<Vector2Int, DSVectorInt>(C::VECTOR_INT),
      VectorKind<Vector3, DSVector3>(C::VECTOR3),
      VectorKind<Vector3Int, DSVector3Int>(C::VECTOR3_INT),
      VectorKind<Color, DSColor>(C::COLOR),

      ResourceKind(C::DS_RESOURCE),
      BuffKind(C::DS_BUFF),
      RecordKind<DSVectorNonNegInt>(C::VECTOR_NON_NEG_INT),
      RecordKind<DSAccount>(C::ACCOUNT),
      RecordKind<DSAccountInfo>(C::DS_ACCOUNT_INFO),
      RecordKind<DSDevice>(C::DS_DEVICE),
      RecordKind<DSBillboardCacheKey>(C::BILLBOARD_CACHE_KEY),
      RecordKind<DSBillboardCacheSingle>(C::BILLBOARD_CACHE_SINGLE),
      RecordKind<DSAnimal>(C::DS_ANIMAL),
      RecordKind<DSInsectData>(C::DS_INSECT_DATA),
      RecordKind<DSInsectWorkData>(C::DS_INSECT_WORK_DATA),
      RecordKind<DSExpressOrder>(C::DS_EXPRESS_ORDER),
      RecordKind<DSTimeBoundOrder>(C::DS_TIME_BOUND_ORDER),
      RecordKind<DSTimeBoundOrderChallenge>(C::DS_TIME_BOUND_ORDER_CHALLENGE),
      RecordKind<DSSellTaskline>(C::DS_SELL_TASKLINE),
      RecordKind<DSLetter>(C::DS_LETTER),
      RecordKind<DSServerNotice>(C::DS_SERVER_NOTICE),
      RecordKind<DSServerEqualize>(C::DS_SERVER_EQUALIZE),
      RecordKind<DSTracker>(C::DS_TRACKER),
      RecordKind<DSCuttingEdgeTechnology>(C::DS_CUTTING_EDGE_TECHNOLOGY),
      RecordKind<DSResourceContainer>(C::DS_RESOURCE_CONTAINER),
      RecordKind<DSResourceCurrencyContainer>(C::DS_RESOURCE_CURRENCY_CONTAINER),
      RecordKind<DSSceneResource>(C::DS_SCENE_RESOURCE),
      RecordKind<DSTask>(C::DS_TASK),
      RecordKind<DSFlowRunning>(C::DS_FLOW_RUNNING),
      RecordKind<DSEntity>(C::DS_ENTITY),

      MixedKind<DSExtensionAnyValueArray, List<Object>>({C::ANY_VALUE_ARRAY}, &WriteMixedList),
      MixedKind<DSExtensionIntAnyValueMap, Dictionary<int64_t, Object>>({C::INT_ANY_VALUE_MAP, C::DYNAMIC_PROPERTY_MAP},
                                                                        &WriteMixedMap),
      WrapperKind<DSExtensionBoolArray>({C::BOOL_ARRAY}),
      WrapperKind<DSExtensionIntArray>({C::INT_ARRAY, C::SERVERS, C::RESOURCE_TID_LIST, C::RESOURCE_UID_LIST}),
      WrapperKind<DSExtensionFloatArray>({C::FLOAT_ARRAY}),
      WrapperKind<DSExtensionStringArray>({C::STRING_ARRAY}),
      WrapperKind<DSExtensionIntMap>({C::INT_MAP, C::SERVER_ROLE, C::RESOURCE_TID_COUNT, C::RESOURCE_UID_COUNT,
                                      C::RESOURCE_COMPOSE_DYNAMIC_FORMULA_TARGET_MAP}),
      WrapperKind<DSExtensionIntBoolMap>({C::INT_BOOL_MAP}),
      WrapperKind<DSExtensionIntFloatMap>({C::INT_FLOAT_MAP}),
      WrapperKind<DSExtensionIntStringMap>({C::INT_STRING_MAP}),
      WrapperKind<DSExtensionIntBoolArrayMap>({C::INT_BOOL_ARRAY_MAP}),
      WrapperKind<DSExtensionIntIntArrayMap>({C::INT_INT_ARRAY_MAP}),
      WrapperKind<DSExtensionIntIntBoolMapMap>({C::INT_INT_BOOL_MAP_MAP}),
      WrapperKind<DSExtensionIntIntMapMap>({C::INT_INT_MAP_MAP, C::RESOURCE_COMPOSE_DYNAMIC_FORMULA_MAP}),
      WrapperKind<DSExtensionIntMapArray>({C::INT_MAP_ARRAY}),
      WrapperKind<DSExtensionIntVector2Map>({C::INT_VECTOR2_MAP}),
      WrapperKind<DSExtensionIntVector2IntMap>({C::INT_VECTOR2_INT_MAP}),
      WrapperKind<DSExtensionIntVector3Map>({C::INT_VECTOR3_MAP}),
      WrapperKind<DSExtensionIntVector3IntMap>({C::INT_VECTOR3_INT_MAP}),
      WrapperKind<DSExtensionIntVector2sMap>({C::INT_VECTOR2S_MAP}),
      WrapperKind<DSExtensionIntVector2IntsMap>({C::INT_VECTOR2_INTS_MAP}),
      WrapperKind<DSExtensionIntVector3sMap>({C::INT_VECTOR3S_MAP}),
      WrapperKind<DSExtensionIntVector3IntsMap>({C::INT_VECTOR3_INTS_MAP}),
      WrapperKind<DSExtensionResources>({C::RESOURCES}),
      WrapperKind<DSExtensionIntResourceMap>({C::INT_RESOURCE_MAP}),
      WrapperKind<DSExtensionResourceContainerMap>({C::RESOURCE_CONTAINER_MAP}),
      WrapperKind<DSExtensionCurrencyContainerMap>({C::CURRENCY_CONTAINER_MAP}),
      WrapperKind<DSExtensionSceneResources>({C::SCENE_RESOURCES}),
      WrapperKind<DSExtensionSceneResourcesMap>({C::SCENE_RESOURCES_MAP}),
      WrapperKind<DSExtensionTaskMap>({C::TASK_MAP}),
      WrapperKind<DSExtensionEntityMap>({C::ENTITY_MAP}),
      WrapperKind<DSExtensionBuffArray>({C::BUFF_ARRAY}),
      WrapperKind<DSExtensionBuffArrayArray>({C::BUFF_ARRAY_ARRAY}),
      WrapperKind<DSExtensionLetters>({C::LETTERS}),
      WrapperKind<DSExtensionServerNoticeInfo>({C::SERVER_NOTICE_INFO}),
      WrapperKind<DSExtensionServerEqualizeInfo>({C::SERVER_EQUALIZE_INFO}),
      WrapperKind<DSExtensionTrackers>({C::TRACKERS}),
      WrapperKind<DSExtensionCuttingEdgeTechnologyMap>({C::CUTTING_EDGE_TECHNOLOGY_MAP}),
      WrapperKind<DSExtensionCultivateSlotAnimMap>({C::CULTIVATE_SLOT_ANIM_MAP}),
      WrapperKind<DSExtensionExpressIndexOrderMap>({C::EXPRESS_INDEX_ORDER_MAP}),
      WrapperKind<DSExtensionSellTasklines>({C::SELL_TASKLINES}),
  };
}

// The maps point into `all`, so an index has to stay where it was built: the maps of a copy would
// still point into the first one's vector. Being const, `all` does not reallocate under them.
struct ValueKindIndex {
  ValueKindIndex() {
    for (const ValueKind& kind : all) {
      // `emplace` keeps the entry that is already there. Should two kinds list the same code,
      // class or name, the one earlier in ListValueKinds wins, without an error.
      for (const int64_t code : kind.codes) byCode.emplace(code, &kind);
      for (const TypeInfo* type : kind.classes) byClass.emplace(type, &kind);
      byClassName.emplace(kind.className, &kind);
    }
  }

  // Initialized before the constructor's body runs, which fills the maps from it.
  const std::vector<ValueKind> all = ListValueKinds();
  std::unordered_map<int64_t, const ValueKind*> byCode;
  std::unordered_map<const TypeInfo*, const ValueKind*> byClass;
  std::unordered_map<std::string_view, const ValueKind*> byClassName;
};

const ValueKindIndex& TheValueKinds() {
  // Built at the first call, and by one thread even if several arrive together. Its destructor
  // does not run at exit, so pointers to kinds stay valid for code that runs during shutdown.
  [[clang::no_destroy]] static const ValueKindIndex index;
  return index;
}

// One lookup for the three maps, whatever their key; null when the key is not filed.
const ValueKind* FindKind(const auto& kinds, const auto& key) {
  const auto found = kinds.find(key);
  return found == kinds.end() ? nullptr : found->second;
}

}  // namespace

// The span looks into the lasting index, so callers may keep it.
std::span<const ValueKind> ValueKind::All() { return TheValueKinds().all; }

const ValueKind* ValueKind::OfCode(int64_t code) { return FindKind(TheValueKinds().byCode, code); }

// Looks for exactly this class, by the address of its TypeInfo; base classes are not tried.
const ValueKind* ValueKind::OfClass(const TypeInfo& type) { return FindKind(TheValueKinds().byClass, &type); }

// Scalars are filed under FullName() and the other kinds under Name(), so the name has to come in
// the form that its kind uses.
const ValueKind* ValueKind::OfClassName(std::string_view className) {
  return FindKind(TheValueKinds().byClassName, className);
}

ValueNesting::ValueNesting() {
  // The check comes before the increment because a constructor that throws gets no destructor
  // call: a count already raised would stay too high on this thread. The object that brings the
  // count from kMaxDepth - 1 to kMaxDepth still passes, and the next one throws.
  if (s_ValueDepth == kMaxDepth) throw InvalidMessageError(Format("any_value nests more than {0} deep", kMaxDepth));
  ++s_ValueDepth;
}

// Runs during stack unwinding too, so an exception from deep inside a value brings the count back
// to where it was.
ValueNesting::~ValueNesting() { --s_ValueDepth; }

}  // namespace rules
