/*
 * Checks how messages are read from and written to the protobuf wire format, compared, merged and
 * created by name. The main test runs a table of examples both ways: bytes are read and compared
 * with a message parsed from text, and that message is written and compared with the bytes. The
 * others take up what a table cannot show: bad bytes, negative zero, unknown fields and the order
 * of map entries. Saved bytes are compared as bytes, so equal maps must be written alike however
 * they were filled.
 */
#include "rules/protobuf/message.h"
#include "rules/common.h"

#include <google/protobuf/text_format.h>

#include "rules/protobuf/collection.pb.h"
#include "rules/protobuf/envelope.pb.h"
#include "rules/protobuf/value.pb.h"

namespace rules {
namespace {

// The values are ints so that bytes above 127 can be listed without casts; each is narrowed to one
// char.
std::string BytesOf(const std::vector<int>& values) { return {values.begin(), values.end()}; }

// One message in protobuf's text format beside its bytes on the wire.
struct WireExample {
  const char* type;
  const char* text;
  std::vector<int> bytes;
  bool alsoWritten = true;  // false where the bytes are a shorter or older form, which we only read
};

TEST(Message, KnownEncodings) {
  // A tag is the field number times 8 plus the wire type: 8 is field 1 as a varint, 10 is field 1
  // with a length. In 245, 78 the low seven bits come first, 117 + 78 * 128 = 10101. A negative
  // number takes ten bytes. A map entry leaves out a key or value that is zero, so 0 to 0 is {10,
  // 0}, but an empty message as value is still written as 18, 0. Entries read but not written
  // repeat a key, where the last one holds, or give list elements one by one.
  const WireExample examples[] = {
      {"any_value", "id: 2 int64_value: 5", {8, 2, 32, 5}},
      {"any_value", "", {}},
      {"resource", "tid: 5 count: 1", {8, 5, 24, 1}},
      {"animal", "state: 10101", {96, 245, 78}},
      {"entity", "children: [1, 2] entities: [3]", {42, 2, 1, 2, 58, 1, 3}},
      {"buff_array_array", "value {}", {10, 0}},
      {"scene_resource", "position {}", {18, 0}},
      {"c2s", R"(cmd: 1003 seq: 5 data: "\xAB\xCD")", {0x08, 0xEB, 0x07, 0x10, 0x05, 0x1A, 0x02, 0xAB, 0xCD}},
      {"s2c", R"(cmd: 1 seq: 2 status: true data: "a")", {0x08, 1, 0x10, 2, 0x18, 1, 0x22, 1, 'a'}},
      {"net_login",
       "os_type: android device {} reconnect: true packet_loss: true",
       {0x28, 1, 0x42, 0, 0x58, 1, 0x60, 1}},
      {"int_vector2s_map", "value {key: 5 value {}}", {10, 4, 8, 5, 18, 0}},
      {"int_bool_array_map", "value {key: 3 value {value: [true, false, true]}}", {10, 9, 8, 3, 18, 5, 10, 3, 1, 0, 1}},
      {"int_bool_array_map", "value {key: 4 value {}}", {10, 4, 8, 4, 18, 0}},
      {"int_map_array", "value {} value {value {key: 1 value: 2}}", {10, 0, 10, 6, 10, 4, 8, 1, 16, 2}},
      {"int_map", "value {key: -1 value: 5}", {10, 13, 8, 255, 255, 255, 255, 255, 255, 255, 255, 255, 1, 16, 5}},
      {"letter", "id: -2147483648", {8, 128, 128, 128, 128, 248, 255, 255, 255, 255, 1}},
      {"int_array", "value: [5, 6, 7]", {8, 5, 8, 6, 10, 1, 7}, false},
      {"int_map", "value {key: 0 value: 0}", {10, 0}},
      {"int_map", "value {key: 7 value: 2}", {10, 4, 8, 7, 16, 1, 10, 4, 8, 7, 16, 2}, false},
      {"int_map", "value {key: 0 value: 9}", {10, 2, 16, 9}},
      {"int_float_map", "value {key: 3 value: 0}", {10, 2, 8, 3}},
      {"int_string_map", "value {key: 3 value: \"\"}", {10, 2, 8, 3}},
      {"int_bool_map", "value {key: 0 value: true}", {10, 2, 16, 1}},
      {"int_any_value_map", "value {key: 0 value {}}", {10, 2, 18, 0}},
      {"int_any_value_map", "value {key: 6 value {}}", {10, 2, 8, 6}, false},
      {"sell_taskline", "tasks {key: 0 value: 0}", {26, 0}},
      {"int_resource_map", "value {key: 1 value {}}", {10, 2, 8, 1}, false},
      {"int_vector2_map", "value {key: 0 value {}}", {10, 2, 18, 0}},
      {"int_int_bool_map_map", "value {key: 1 value {value {key: 2}}}", {10, 8, 8, 1, 18, 4, 10, 2, 8, 2}},
      {"int_int_array_map", "value {key: 1 value {value: [5, 6]}}", {10, 8, 8, 1, 18, 4, 8, 5, 8, 6}, false},
      {"int_int_array_map",
       "value {key: 7 value {value: [2]}}",
       {10, 7, 8, 7, 18, 3, 10, 1, 1, 10, 7, 8, 7, 18, 3, 10, 1, 2},
       false},
      {"insect_data", "is_sleeping: true sleep_time: 5", {16, 1, 24, 5}},
      {"insect_data", "work_efficiency_map {key: 3 value: 1.5}", {130, 1, 11, 8, 3, 17, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}},
      {"insect_work_data",
       "work_building_distance_list: [1.5, 2.5]",
       {34, 16, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 0, 0, 0, 0, 0, 0, 4, 0x40}},
      {"insect_work_data",
       "work_building_distance_list: [1.5, 2.5]",
       {33, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 33, 0, 0, 0, 0, 0, 0, 4, 0x40},
       false},
  };
  for (const auto& [type, text, bytes, alsoWritten] : examples) {
    SCOPED_TRACE(std::string(type) + " " + text);
    auto expected = NewMessage(type);
    // NewMessage gives null for a name it does not know, so a mistyped example stops the test
    // here.
    ASSERT_TRUE(expected && google::protobuf::TextFormat::ParseFromString(text, expected.get()));
    auto read = NewMessage(type);
    MergeMessage(*read, BytesOf(bytes));
    EXPECT_TRUE(MessagesEqual(*read, *expected)) << MessageToString(*read);
    if (alsoWritten) EXPECT_EQ(SerializeMessage(*expected), BytesOf(bytes));
  }
}

TEST(Message, BadBytesThrowAndNameTheType) {
  // In turn: a tag without its value, a length of 5 with one byte left, a field 6 whose single
  // byte is 0xFF, the wire type 7 that does not exist, field number 0, and the end of a group that
  // was not begun.
  const std::vector<int> faults[] = {{8}, {18, 5, 1}, {50, 1, 0xFF}, {15}, {0}, {12}};
  for (const auto& bytes : faults) {
    EXPECT_THAT([&] { ParseMessage<pb::any_value>(BytesOf(bytes)); },
                testing::ThrowsMessage<InvalidMessageError>(testing::HasSubstr("any_value")));
  }
}

TEST(Message, MergingKeepsWhatTheBytesLeaveOut) {
  auto value = ParseMessage<pb::any_value>(BytesOf({8, 2, 32, 5}));
  // The bytes hold field 1 alone, so the id goes from 2 to 3 and the 5 stays. JSON writes 64-bit
  // numbers as strings.
  MergeMessage(value, BytesOf({8, 3}));
  EXPECT_EQ(MessageToString(value), R"({"id":"3","int64Value":"5"})");
}

TEST(Message, EqualityGoesByBitsTypeAndUnknownFields) {
  pb::vector a, b;
  b.set_x(-0.0);
  // x is 0.0 in one and -0.0 in the other. The == of doubles would call them equal, and would call
  // the two NaNs below different.
  EXPECT_FALSE(MessagesEqual(a, b));
  a.set_x(std::nan(""));
  b.set_x(std::nan(""));
  EXPECT_TRUE(MessagesEqual(a, b));
  EXPECT_FALSE(MessagesEqual(pb::vector(), pb::vector_int()));

  // 56 is the tag of field 7, which any_value does not know. The field is kept, written after the
  // known ones, and counts in a comparison.
  auto newer = ParseMessage<pb::any_value>(BytesOf({56, 1, 8, 2}));
  EXPECT_EQ(SerializeMessage(newer), BytesOf({8, 2, 56, 1}));
  EXPECT_FALSE(MessagesEqual(newer, ParseMessage<pb::any_value>(BytesOf({8, 2}))));
}

// -0.0 equals the default 0.0, so it is neither written nor merged over another value, in a field or a map entry;
// but equality goes by bits, and tells it from +0.0.
TEST(Message, NegativeZeroIsTheDefault) {
  pb::any_value value;
  value.set_id(7);
  value.set_double_value(-0.0);
  EXPECT_EQ(SerializeMessage(value), BytesOf({8, 7}));
  // The size must leave out the same field as the writing does, or a length written from it would
  // not match the bytes.
  EXPECT_EQ(value.ByteSizeLong(), 2u);
  auto read = ParseMessage<pb::any_value>(SerializeMessage(value));
  EXPECT_FALSE(std::signbit(read.double_value()));
  // The sign is lost on the way through the bytes, so what was read differs from what was written.
  EXPECT_FALSE(MessagesEqual(read, value));

  pb::any_value five;
  five.set_double_value(5);
  five.MergeFrom(value);
  EXPECT_EQ(five.double_value(), 5);

  pb::int_float_map map;
  (*map.mutable_value())[3] = -0.0;
  // The entry itself stays, with its key 3; its value is left out, as +0.0 would be.
  EXPECT_EQ(SerializeMessage(map), BytesOf({10, 2, 8, 3}));
  pb::int_float_map positive;
  (*positive.mutable_value())[3] = 0.0;
  // The two maps differ by bits and yet give the same bytes, so equal bytes do not prove equal
  // messages.
  EXPECT_FALSE(MessagesEqual(map, positive));
  EXPECT_EQ(SerializeMessage(map), SerializeMessage(positive));
}

TEST(Message, MapsAreEqualWhateverTheirOrder) {
  pb::int_map a, b;
  for (int64_t key : {5, -1, 900}) (*a.mutable_value())[key] = key;
  for (int64_t key : {900, 5, -1}) (*b.mutable_value())[key] = key;
  EXPECT_TRUE(MessagesEqual(a, b));
  (*b.mutable_value())[5] = 6;
  EXPECT_FALSE(MessagesEqual(a, b));
  (*b.mutable_value())[5] = 5;
  (*b.mutable_value())[0] = 0;
  // The added entry is 0 to 0, the value that a lookup of a missing key might give too. The maps
  // must still differ, since one has an entry more.
  EXPECT_FALSE(MessagesEqual(a, b));
}

TEST(Message, IsCreatedByEitherFormOfItsName) {
  // The test above uses short names; here the name carries its package and must lead to the same
  // type.
  EXPECT_EQ(NewMessage("Project.Protobuf.s2c")->GetDescriptor(), pb::s2c::descriptor());
  EXPECT_EQ(NewMessage("no_such_message"), nullptr);
}

TEST(Message, MapsAreReadInKeyOrder) {
  pb::int_map map;
  for (int64_t key : {5, -1, 900, 0, 17}) (*map.mutable_value())[key] = key * 2;
  std::vector<int64_t> values;
  // The keys are ordered as signed numbers, -1, 0, 5, 17, 900, and the values are their doubles.
  for (auto [key, value] : SortedByKey(map.value())) values.push_back(value);
  EXPECT_THAT(values, testing::ElementsAre(-2, 0, 10, 34, 1800));
}

// So that equal messages give equal bytes, as what is saved and compared is bytes: each entry is written alone in
// its turn, whatever the order in which the map was filled or holds its entries.
TEST(Message, MapsAreWrittenInKeyOrder) {
  std::string ordered;
  for (int64_t key = -20; key <= 20; ++key) {
    pb::int_map one;
    (*one.mutable_value())[key] = key * 3;
    // A map is a repeated field on the wire, so single-entry messages joined end to end are the
    // bytes of the whole map. This gives the expected bytes without relying on the order in which
    // a larger map is written.
    ordered += SerializeMessage(one);
  }
  pb::int_map map;
  // Filled from 20 down to -20, against the expected order, so that writing the entries in the
  // order of insertion would fail.
  for (int64_t key = 20; key >= -20; --key) (*map.mutable_value())[key] = key * 3;
  EXPECT_EQ(SerializeMessage(map), ordered);
}

}  // namespace
}  // namespace rules
