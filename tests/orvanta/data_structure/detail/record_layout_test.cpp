/*
 * Checks how a RecordLayout makes, copies and clears the members of a plain struct that it is
 * given by pointer. Identity, here Uid and the open Note, moves apart from the values of the
 * members that the layout makes.
 */
#include "orvanta/data_structure/detail/record_layout.h"
#include "orvanta/common.h"
#include "orvanta/data_structure/record.h"
#include "orvanta/data_structure/scalar.h"

namespace orvanta {
namespace {

struct TagData {
  int64_t Uid = 0;
  Ref<Int64> Count;
  Ref<Object> Note;  ///< Open: the struct holds whatever it is given.
  RECORD_FIELDS(Uid, Count, Note)
};

class RecordLayoutTest : public testing::Test {
 protected:
  TagData Made(int64_t uid, int64_t count) const {
    TagData data;
    // Count is null until this call, and the line that sets its value goes through it.
    layout.CreateMembers(&data);
    data.Uid = uid;
    data.Count->SetValue(count);
    data.Note = String::New("note " + ToText(uid));
    return data;
  }

  const RecordLayout layout = RecordLayout::Of<TagData>();
};

TEST_F(RecordLayoutTest, ACopyTakesKeysAndOpenMembersUnlessBothKeysAreSetAndDiffer) {
  // Own key, other key, and whether the copy is taken. 0 stands for no key; 7 from 8 is refused
  // and leaves both Uid and Note alone.
  const std::tuple<int64_t, int64_t, bool> cases[] = {
      {0, 0, true}, {0, 7, true}, {7, 0, true}, {7, 7, true}, {7, 8, false}};
  for (const auto& [own, other, allowed] : cases) {
    TagData data = Made(own, 1);
    const TagData source = Made(other, 2);
    const Ref<Int64> count = data.Count;
    const Ref<Object> note = data.Note;
    EXPECT_EQ(layout.TakeIdentity(&data, &source), allowed) << own << " from " << other;
    EXPECT_EQ(data.Uid, allowed ? other : own);
    EXPECT_TRUE(Same(data.Note, allowed ? source.Note : note));
    // The members that the struct makes stay its own; CopyMembers gives them the values.
    EXPECT_TRUE(Same(data.Count, count));
    EXPECT_EQ(data.Count->Value(), 1);
  }
  TagData data = Made(3, 1);
  const TagData source = Made(3, 2);
  layout.CopyMembers(&data, &source);
  EXPECT_EQ(data.Count->Value(), 2);
  EXPECT_FALSE(Same(data.Count, source.Count));
  layout.ClearIdentity(&data);
  EXPECT_EQ(data.Uid, 0);
  EXPECT_FALSE(data.Note);
  EXPECT_TRUE(data.Count);
}

}  // namespace
}  // namespace orvanta
