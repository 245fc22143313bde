/*
 * Checks how any_value messages become runtime objects and go back again. ProtobufUtility picks
 * the class by a type code, and DSAnyValue keeps such a code as its id beside the object it holds.
 * The first tests go through the whole list of kinds and codes, the later ones through single
 * cases: scalars, narrowing, refused values, unknown ids, nesting, updates in place, equality and
 * recycling. A refusal shows either as an exception or as an empty result with a log line, and the
 * tests tell the two apart.
 */
#include "rules/common.h"
#include "rules/protobuf/collection.pb.h"
#include "rules/structure/value_kinds.h"
#include "support/rules/structure_fixture.h"

namespace rules {
namespace {

using Code = DataStructureCode;

class AnyValueTest : public StructureTest {
 protected:
  // Takes the code from the object's class alone, so a value that came in under a secondary code
  // goes out under the main code of its kind. A null value throws in ToCode.
  static pb::any_value ByClass(Ptr<Object> value) {
    return ProtobufUtility::Encode(ProtobufUtility::ToCode(value), value);
  }

  /// An integer within lists, `levels` of any_value in all.
  static pb::any_value Nested(int levels) {
    // Level 1 is the bare integer and each pass wraps one more list around it, so Nested(3) is 7
    // inside two lists.
    pb::any_value value = Written<pb::any_value>("id: 2 int64_value: 7");
    for (int level = 1; level < levels; ++level) {
      pb::any_value_array array;
      *array.add_value() = value;
      value = Packed(Code::ANY_VALUE_ARRAY, array);
    }
    return value;
  }
};

TEST_F(AnyValueTest, EveryCodeWithAMessageComesBackAsItWent) {
  for (const ValueKind& kind : ValueKind::All()) {
    // Kinds without a message name have no payload to fill.
    if (kind.messageName.empty()) continue;
    const auto payload = NewMessage(kind.messageName);
    int64_t next = -3;
    Fill(*payload, 2, next);
    for (const int64_t code : kind.codes) {
      SCOPED_TRACE(code);
      const pb::any_value message = Packed(code, *payload);
      EXPECT_SAME_MESSAGE(DSAnyValue::New(message)->ToProtobuf(), message);
      const Ref<Object> value = ProtobufUtility::Decode(message);
      // Several codes can share a class, so ToCode can only answer with the first of them, whereas
      // Encode must keep the code it is given.
      EXPECT_EQ(ProtobufUtility::ToCode(value), kind.codes.front());
      EXPECT_SAME_MESSAGE(ProtobufUtility::Encode(code, value), message);
    }
  }
}

TEST_F(AnyValueTest, OnlyMessagesOfTheProtocolAndThreeRecordsHaveNoKind) {
  for (const auto& [code, name] : DataStructureCode::CodeNameMap()) {
    // Both ranges include their ends and rest on the numeric order of the codes: a new code
    // numbered inside one is expected to have no kind, and one outside them must have a kind.
    const bool refused = code == Code::DS_BILLBOARD_CACHE || code == Code::DS_TAKE_OVER || code == Code::DS_ANY_VALUE ||
                         (code >= Code::S2C && code <= Code::NET_SHIP_BASE_INFO) ||
                         (code >= Code::ROLE_LOGIN && code <= Code::TARNWICK_LOGIN);
    EXPECT_EQ(!ValueKind::OfCode(code), refused) << name;
  }
}

TEST_F(AnyValueTest, ScalarsTravelInTheirOwnFieldsUnderTheirMainCode) {
  // Codes of the same kind are written under one id: 3 and TIMESTAMP both come out as id 2.
  const std::tuple<int64_t, Ref<Object>, std::string> cases[] = {
      {3, Int64::New(5), "id: 2 int64_value: 5"},
      {Code::TIMESTAMP, Int64::New(-1), "id: 2 int64_value: -1"},
      {Code::DOUBLE, Double::New(0.1), "id: 6 double_value: 0.1"},
      {Code::BOOL, Boolean::New(true), "id: 7 bool_value: true"},
      {Code::LOCK, String::New("a"), R"(id: 9 string_value: "a")"},
  };
  for (const auto& [code, value, text] : cases) {
    pb::any_value message = ProtobufUtility::Encode(code, value);
    EXPECT_EQ(message.ShortDebugString(), text);
    // Puts the first code back in place of the main one, to show that reading accepts it too: id 3
    // with 5 still gives an Int64 of 5.
    message.set_id(code);
    EXPECT_TRUE(value->Equals(ProtobufUtility::Decode(message))) << text;
  }
  // A null scalar is written as an id without a value, unlike a null collection, which throws.
  EXPECT_EQ(ProtobufUtility::Encode(Code::STRING, nullptr).ShortDebugString(), "id: 9");
}

TEST_F(AnyValueTest, VectorsAreHeldAsNarrowScalars) {
  // 4294967301 is 2^32 + 5, so just the 5 is left in 32 bits, while -2 fits as it is.
  const auto wide = Written<pb::vector_int>("x: 4294967301 y: -2");
  EXPECT_EQ(Cast<Vector2Int>(ProtobufUtility::Decode(Packed(Code::VECTOR_INT, wide)))->Value(), (Vec2i{5, -2}));
  // The blue of 0 is the default of its field, so the expected text has no z.
  EXPECT_SAME_MESSAGE(ByClass(Color::New({0.5f, 1, 0, 0.25f})),
                      Packed(Code::COLOR, Written<pb::color>("x: 0.5 y: 1 w: 0.25")));
}

TEST_F(AnyValueTest, RefusesWhatItCannotWrite) {
  // A class without a code gives 0 and a log line, and a code without an extension type gives an
  // empty result and a log line; neither throws.
  EXPECT_EQ(ProtobufUtility::ToCode(Byte::New(4)), 0);
  EXPECT_TRUE(log.Contains("数据[4]的数据类型[Orvanta.DataStructure.Byte]没有被支持！"));
  EXPECT_FALSE(ProtobufUtility::ToAny(Code::DS_ANY_VALUE, Int64::New(1)));
  EXPECT_TRUE(log.Contains("数据结构[1308<1>]没有导出扩展类型！"));

  // Here the code is good but the object is not: a wrong class, even just of the list's elements,
  // is a CastError, and an absent collection is an AbsentError.
  EXPECT_THROW(ProtobufUtility::ToAny(Code::INT64, Double::New()), CastError);
  EXPECT_THROW(ProtobufUtility::ToAny(Code::DS_TASK, DSEntity::New()), CastError);
  EXPECT_THROW(ProtobufUtility::ToAny(Code::INT_ARRAY, List<Double>::New()), CastError);
  EXPECT_THROW(ProtobufUtility::ToAny(Code::INT_ANY_VALUE_MAP, List<Object>::New()), CastError);
  EXPECT_THROW(ProtobufUtility::ToAny(Code::INT_MAP, nullptr), AbsentError);
  EXPECT_THROW(ProtobufUtility::ToAny(Code::ANY_VALUE_ARRAY, nullptr), AbsentError);
  EXPECT_THROW(ProtobufUtility::ToCode(nullptr), AbsentError);

  // An element without a code is logged by both steps, and the collection refuses the hole as one without a value.
  const auto odd = List<Object>::New(std::vector<Ref<Object>>{Int64::New(1), Byte::New(4)});
  EXPECT_THROW(ByClass(odd), AbsentError);
  EXPECT_TRUE(log.Contains("数据结构[0<4>]没有导出扩展类型！"));

  const auto circle = List<Object>::New();
  // The list holds itself, so writing it has to end in an error instead of going down for ever.
  // Clearing it afterwards drops the reference it has to itself.
  circle->AddItem(circle);
  EXPECT_THROW(ByClass(circle), InvalidMessageError);
  circle->Clear();
}

// The runtime's Resource and the record DSResource share one code and must write the same message.
TEST_F(AnyValueTest, ResourcesBuffsAndMixedCollectionsSurviveByTheirClass) {
  const auto resource = Resource::New(1, 2, 3);
  resource->SetExtra(1, int64_t{4});
  const auto stack = Written<pb::resource>("uid: 1 tid: 2 count: 3 extra {key: 1 value {id: 2 int64_value: 4}}");
  const auto buff = Written<pb::buff>("tid: 1 start: 2 life: 3");
  EXPECT_SAME_MESSAGE(ByClass(resource), Packed(Code::DS_RESOURCE, stack));
  EXPECT_SAME_MESSAGE(ByClass(DSResource::New(stack)), Packed(Code::DS_RESOURCE, stack));
  EXPECT_SAME_MESSAGE(ByClass(Buff::New(1, 2, 3)), Packed(Code::DS_BUFF, buff));

  pb::any_value_array array;
  *array.add_value() = Packed(Code::DS_RESOURCE, stack);
  // An entry with nothing set has to keep its place between the other two.
  array.add_value();
  *array.add_value() = Packed(Code::INT_ANY_VALUE_MAP, Filled<pb::int_any_value_map>());
  const pb::any_value message = Packed(Code::ANY_VALUE_ARRAY, array);
  EXPECT_SAME_MESSAGE(ByClass(DSExtensionAnyValueArray::New(array)->Members().Value), message);
  EXPECT_SAME_MESSAGE(ByClass(ProtobufUtility::Decode(message)), message);
}

TEST_F(AnyValueTest, AnUnknownIdDropsThatValueAlone) {
  // Key 1 has an id that no kind knows and is left out, while key 2 stays, hence "2=5".
  const auto map = Written<pb::int_any_value_map>(
      "value {key: 1 value {id: 999 int64_value: 1}} value {key: 2 value {id: 2 int64_value: 5}}");
  EXPECT_EQ(Contents(Cast<ICollection>(ProtobufUtility::Decode(Packed(Code::DYNAMIC_PROPERTY_MAP, map)))), "2=5");

  const auto value = DSAnyValue::New(map.value().at(1));
  EXPECT_FALSE(value->Held());
  // The id outlives the value it came with: the 1 is gone, but 999 is still written back.
  EXPECT_EQ(value->ToProtobuf().ShortDebugString(), "id: 999");
}

TEST_F(AnyValueTest, BadBytesRowsAndNestingChangeNothing) {
  const auto value = DSAnyValue::New(Nested(ValueNesting::kMaxDepth));
  const Ref<Object> held = value->Held();
  EXPECT_THROW(value->FromProtobuf(Nested(ValueNesting::kMaxDepth + 1)), InvalidMessageError);
  // The byte 0xFF announces a further byte that never comes, so it can't be parsed as a message.
  EXPECT_THROW(value->FromProtobuf(Written<pb::any_value>(R"(id: 122 value: "\377")")), InvalidMessageError);
  EXPECT_TRUE(Same(value->Held(), held));
  EXPECT_SAME_MESSAGE(value->ToProtobuf(), Nested(ValueNesting::kMaxDepth));

  // Each row pairs a class name with a message name that do not go together, so reading any of the
  // four ids must throw and leave the old id in place.
  InstallTable<DataStructureTable>(R"({
    "1": {"tid": 1, "csharp_type": "DSNothing", "protobuf_type": "letter"},
    "2": {"tid": 2, "csharp_type": "DSLetter", "protobuf_type": "nothing"},
    "3": {"tid": 3, "csharp_type": "DSLetter", "protobuf_type": "tracker"},
    "4": {"tid": 4, "csharp_type": "DSTakeOver", "protobuf_type": "letter"}})");
  for (int id = 1; id <= 4; ++id) EXPECT_THROW(value->FromProtobuf(Packed(id, pb::buff())), Error) << id;
  EXPECT_EQ(value->Id(), Code::ANY_VALUE_ARRAY);
}

TEST_F(AnyValueTest, ACollectionUpdatedInPlaceIsTheOneThatIsWritten) {
  pb::any_value_array array;
  *array.add_value() = Packed(Code::INT_ARRAY, Written<pb::int_array>("value: 1"));
  const auto values = DSExtensionAnyValueArray::New(array);
  *array.mutable_value(0) = Packed(Code::INT_MAP, Filled<pb::int_map>());
  // The element changes from a list to a map within the same record, so what is written must come
  // from the new value and not from the one read first.
  EXPECT_SAME_MESSAGE(values->FromProtobuf(array)->ToProtobuf(), array);
}

TEST_F(AnyValueTest, EqualsByIdAndHeldValueAndClearValueKeepsTheId) {
  const pb::any_value five = Written<pb::any_value>("id: 2 int64_value: 5");
  const auto one = DSAnyValue::New(five), other = DSAnyValue::New(five);
  // The two hold separate objects, so the equality below is one of value and not of identity.
  ASSERT_FALSE(Same(one->Held(), other->Held()));
  EXPECT_TRUE(one->Equals(other));
  // Ids 2 and 3 both hold an Int64 of 5, yet they differ, because the id counts as well.
  EXPECT_FALSE(one->Equals(DSAnyValue::New(Written<pb::any_value>("id: 3 int64_value: 5"))));
  EXPECT_FALSE(one->Equals(DSAnyValue::New(Written<pb::any_value>("id: 2 int64_value: 6"))));

  one->ClearValue();
  EXPECT_FALSE(one->GetMember("Value"));
  EXPECT_EQ(Cast<Int64>(one->GetMember("Id"))->Value(), 2);
  // Member names are matched by case.
  EXPECT_FALSE(one->GetMember("id"));
}

TEST_F(AnyValueTest, RecyclesItsValueOnceUnlessThatWasTaken) {
  const pb::any_value message = Packed(Code::INT_INT_ARRAY_MAP, Filled<pb::int_int_array_map>());
  const auto value = DSAnyValue::New(message);
  const Ref<Object> held = value->Held();
  // Life goes up by one with a recycle, so life + 1 shows that it happened once and not twice.
  const int32_t life = held->Life();
  value->Recycle();
  EXPECT_EQ(held->Life(), life + 1);
  // Unwrap hands the value over to the caller, and it comes out unrecycled.
  EXPECT_FALSE(IsRecycled(DSAnyValue::New(message)->Unwrap()));
}

}  // namespace
}  // namespace rules

// The thread sanitizer's deadlock detector hangs past 64 held locks, and a deeply nested value holds one a level.
extern "C" const char* __tsan_default_options() { return "detect_deadlocks=0"; }
