/*
 * Checks the text form in which objects are stored: an envelope naming a library, a type and a
 * value, where the value is itself text. The tests compare exact output, send values through
 * Encode and Decode and back, and feed in texts that have to be refused. A helper decodes with the
 * base type as the wanted one, so that the class can only come from the text.
 */
#include "rules/common.h"
#include "rules/interface_implement/sqlite_object_codec_implement.h"
#include "rules/structure/task_utility.h"
#include "support/rules/structure_fixture.h"

namespace rules {
namespace {

// Holds the codec under test and the round trip that most of these checks go through.
class ObjectCodecTest : public StructureTest {
 protected:
  /// Decoded without knowing its class.
  template <class T>
  Ref<T> Stored(const Ref<T>& value) {
    return codec->Decode(codec->Encode(value), TypeOf<Object>()).template Get<Ref<T>>();
  }

  const Ref<IDataCodec> codec = Make<SqliteObjectCodecImplement>();
};

TEST_F(ObjectCodecTest, WritesEnvelopesWithinEnvelopes) {
  // A missing value is stored as an empty text and read back as a missing value, without an
  // envelope.
  EXPECT_EQ(codec->Encode({}), "");
  EXPECT_FALSE(codec->Decode("", TypeOf<Int64>()).HasValue());
  EXPECT_EQ(codec->Encode(Int64::New(5)), R"({"assembly":"base","type":"long","value":"5"})");
  EXPECT_EQ(codec->Decode(codec->Encode(int64_t{5}), TypeOf<int64_t>()).Get<int64_t>(), 5);
  EXPECT_TRUE(codec->Encode(List<Int64>::New(std::vector{1, 2, 3})).ends_with(R"("value":"[1,2,3]"})"));
  // Every level of nesting escapes the quotes again: those of the record's field name have one
  // backslash, those of the envelope inside the field three. The space after the field's colon
  // belongs to the stored text.
  EXPECT_EQ(codec->Encode(DSServerEqualize::New()),
            R"({"assembly":"project","type":"Project.Structure.DSServerEqualize","value":"{\"Reason\": )"
            R"(\"{\\\"assembly\\\":\\\"base\\\",\\\"type\\\":\\\"long\\\",\\\"value\\\":\\\"0\\\"}\"}"})");
}

TEST_F(ObjectCodecTest, RebuildsScalarsCollectionsAndRecords) {
  // The strings include one that looks like a list and one that is empty; both must come back as
  // strings. The numbers include the lowest long and a byte above 127.
  const std::vector<Ref<Object>> scalars = {String::New("\"a\\\n岛\""), String::New("[]"),  String::New(""),
                                            Double::New(0.1),           Boolean::New(true), Vector2Int::New({1, -2}),
                                            Int64::New(INT64_MIN),      Byte::New(200)};
  const auto mixed = Stored(List<Object>::New(scalars));
  for (int index = 0; const Ref<Object>& scalar : scalars)
    EXPECT_TRUE(scalar->Equals(mixed->GetItem(index++))) << index;
  EXPECT_EQ(Contents(Stored(List<Double>::New(std::vector{1.5, -2.0}))), "0=1.5 1=-2");
  // Count is called on the result, so an empty list has to come back as a list and not as null.
  EXPECT_EQ(Stored(List<Int64>::New())->Count(), 0);

  const auto entity = Filled<pb::entity>();
  EXPECT_SAME_MESSAGE(Stored(DSEntity::New(entity))->ToProtobuf(), entity);
  const auto task = Filled<pb::task>();
  EXPECT_SAME_MESSAGE(TaskUtility::ToTask(Stored(TaskUtility::NewTask(task))), task);
}

TEST_F(ObjectCodecTest, FallsBackOnTheWantedTypeAndRefusesWhatDoesNotFit) {
  EXPECT_TRUE(Int64::New(5)->Equals(
      codec->Decode(R"({"assembly": "project", "type": "Gone", "value": "5"})", TypeOf<Int64>())));
  // A type is looked for only in the library that the text names, which must exist.
  EXPECT_EQ(codec->Decode(R"({"assembly": "project", "type": "long", "value": "5"})", TypeOf<double>()).Get<double>(),
            5);
  // In turn: no envelope at all, a number with a letter behind it, an unknown type whose value is
  // no complete list either, a library that does not exist, and no library named.
  for (const char* text :
       {"5", R"({"assembly": "base", "type": "long", "value": "5x"})",
        R"({"assembly": "base", "type": "Gone", "value": "[1"})",
        R"({"assembly": "gone", "type": "long", "value": "5"})", R"({"type": "long", "value": "5"})"}) {
    EXPECT_THROW(codec->Decode(text, TypeOf<List<Int64>>()), Error) << text;
  }

  const auto circle = List<Object>::New();
  // A list that contains itself has no finite text, so encoding must end in an error and not
  // recurse for ever. Clearing it afterwards stops the list from holding itself.
  circle->AddItem(circle);
  EXPECT_THROW(codec->Encode(circle), Error);
  circle->Clear();
}

}  // namespace
}  // namespace rules
