#include "rules/common.h"
#include "rules/network/network_codec_for_protobuf.h"

#include "base/text/text.h"
#include "rules/protobuf/envelope.pb.h"
#include "rules/protobuf/message.h"

namespace rules {
namespace {

std::string BytesOf(const std::vector<int>& values) { return {values.begin(), values.end()}; }

// The envelope is read by hand, so that its data need not be copied; protobuf's parser says what it must come to.
TEST(ReceivedEnvelope, ReadsWhatProtobufReads) {
  const std::vector<int> forms[] = {
      {},
      {0x08, 0xEA, 0x07, 0x10, 0x05, 0x18, 0x01, 0x22, 0x02, 0xAB, 0xCD},
      {0x22, 0x01, 'x', 0x18, 0x01, 0x08, 0xD1, 0x0F},                     // any order
      {0x22, 0x01, 'a', 0x22, 0x02, 'b', 'c'},                             // the last data holds
      {0x08, 0x01, 0x08, 0x02},                                            // and the last cmd
      {0x18, 0x80, 0x01},                                                  // any non-zero status is true
      {0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01},  // seq -1
      {0x88, 0x00, 0x07, 0x22, 0x00},                                      // a tag written long
      {0x28, 0x09, 0x08, 0x03, 0x22, 0x01, 'z'},                           // an unknown field
      {0x20, 0x01, 0x08, 0x04},                                            // data with another wire type
      {0x22, 0x81, 0x80, 0x80, 0x80, 0x00, 'y'},                           // a length written long
  };
  for (const auto& form : forms) {
    const std::string bytes = BytesOf(form);
    SCOPED_TRACE(ToHex(bytes));
    const auto expected = ParseMessage<pb::s2c>(bytes);
    const auto envelope = ReceivedEnvelope::Decode(bytes);
    EXPECT_EQ(envelope.cmd(), expected.cmd());
    EXPECT_EQ(envelope.seq(), expected.seq());
    EXPECT_EQ(envelope.status(), expected.status());
    EXPECT_EQ(envelope.data(), expected.data());
  }
}

TEST(ReceivedEnvelope, RefusesWhatProtobufRefuses) {
  const std::vector<int> faults[] = {
      {0x08, 0x80}, {0x22, 0x05, 'a'}, {0x22}, {0x0F}, {0x00}, {0x22, 0x81, 0x80, 0x80, 0x80, 0x80, 0x00, 'y'}};
  for (const auto& fault : faults) {
    EXPECT_THROW(ReceivedEnvelope::Decode(BytesOf(fault)), InvalidMessageError) << ToHex(BytesOf(fault));
  }
}

TEST(ReceivedEnvelope, LeavesALargeDataWhereItArrived) {
  std::string bytes = BytesOf({0x08, 0x07, 0x22, 0x80, 0x80, 0x40});
  bytes.resize(bytes.size() + (1 << 20), 'd');
  const char* arrived = bytes.data();
  const ReceivedEnvelope envelope = ReceivedEnvelope::Decode(std::move(bytes));
  EXPECT_EQ(envelope.cmd(), 7);
  ASSERT_EQ(envelope.data().size(), size_t{1} << 20);
  EXPECT_EQ(envelope.data().data(), arrived + 6) << "the data was copied";
}

TEST(ReceivedEnvelope, KeepsItsDataWhenMoved) {
  // Short enough for the string's own buffer, which a move copies.
  ReceivedEnvelope first = ReceivedEnvelope::Decode(BytesOf({0x08, 0x01, 0x22, 0x02, 'o', 'k'}));
  const Any boxed = std::move(first);
  EXPECT_EQ(boxed.Get<ReceivedEnvelope>().data(), "ok");
}

}  // namespace
}  // namespace rules
