/*
 * Builds protobuf messages for tests of the structure code: from text, by packing one into an
 * any_value, or by filling every field through reflection. The constructor installs the tables
 * that give each property its structure, so a test body finds them in place. Filled hands one
 * counter by reference through Fill and FillValue, which call each other down the message tree, so
 * numbers do not repeat from one leaf to the next. EXPECT_SAME_MESSAGE then compares two messages
 * by their text.
 */
#pragma once

#include "rules/common.h"
#include "rules/logic/tables.schema.h"
#include "rules/protobuf/entity.pb.h"
#include "rules/protobuf/task.pb.h"
#include "rules/structure/protobuf_utility.h"
#include "rules/structure/records/extensions.h"
#include "rules/table/structure.schema.h"
#include "support/orvanta/transaction_fixture.h"
#include "support/rules/tables.h"

#include <google/protobuf/text_format.h>

namespace rules {

class StructureTest : public TransactionTest {
 protected:
  /// Properties 1 to 3 of resources and of entities are integers; 4 is a mixed list; an entity's 5 is anything.
  StructureTest() {
    InstallGameContent("");
    const std::string rows = R"("1": {"tid": 1, "structure": 2}, "2": {"tid": 2, "structure": 101},
                                "3": {"tid": 3, "structure": 2}, "4": {"tid": 4, "structure": 117})";
    InstallTable<logic::ResourcePropertyTable>('{' + rows + '}');
    // The shared rows carry no braces of their own, so that this table can append a fifth before
    // the object closes; resources have no property 5.
    InstallTable<logic::DynamicPropertyTable>('{' + rows + R"(, "5": {"tid": 5, "structure": 1308}})");
  }

  /// A message from its text form.
  template <class M>
  static M Written(const std::string& text) {
    M message;
    // A text that does not parse fails the test but does not end it: the caller still gets a
    // message.
    EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, &message)) << text;
    return message;
  }

  // The id alone tells a reader how to decode the bytes, so it must name the payload's type;
  // nothing here checks that.
  static pb::any_value Packed(int64_t id, const Message& payload) {
    pb::any_value message;
    message.set_id(id);
    message.set_value(SerializeMessage(payload));
    return message;
  }

  // An odd Life counts as recycled: 1 and 3 do, 0 and 2 do not.
  static bool IsRecycled(Ptr<const Object> object) { return object->Life() % 2 == 1; }

  /// Gives every field a value of its own, from `next` on, and every list and map `count` items. All resources have
  /// one uid and tid, so that they can be updated in place; all any_values are equal, since no rollback swaps one back.
  static void Fill(Message& message, int count, int64_t& next) {
    if (auto* any = dynamic_cast<pb::any_value*>(&message)) {
      // Returns before the reflection loop, so the id and the one payload set here agree, and the
      // counter does not move.
      any->set_id(DataStructureCode::INT64);
      return any->set_int64_value(7);
    }
    const auto* access = message.GetReflection();
    for (int index = 0; index < message.GetDescriptor()->field_count(); ++index) {
      const auto* field = message.GetDescriptor()->field(index);
      for (int item = field->is_repeated() ? count : 1; item > 0; --item) {
        if (field->is_map()) {
          Message& entry = *access->AddMessage(&message, field);
          // Items count down, so two entries get the keys 2 and 1, which keeps them distinct. Keys
          // must be int64.
          entry.GetReflection()->SetInt64(&entry, field->message_type()->map_key(), item);
          FillValue(entry, field->message_type()->map_value(), count, next);
        } else {
          FillValue(message, field, count, next);
        }
      }
    }
    if (auto* resource = dynamic_cast<pb::resource*>(&message)) resource->set_uid(70), resource->set_tid(71);
  }

  template <class M>
  static M Filled() {
    // A message with an int64 and then a list of int64 gets 1, and 2 and 3 in the list.
    M message;
    int64_t next = 1;
    Fill(message, 2, next);
    return message;
  }

 private:
  static void FillValue(Message& message, const google::protobuf::FieldDescriptor* field, int count, int64_t& next) {
    using Field = google::protobuf::FieldDescriptor;
    using Access = google::protobuf::Reflection;
    const Access* access = message.GetReflection();
    const bool add = field->is_repeated();
    // Bools and nested messages use up a number too: an int64, a bool and an int64 get 1, true and
    // 3.
    const int64_t number = next++;
    switch (field->cpp_type()) {
      case Field::CPPTYPE_INT64:
        return (access->*(add ? &Access::AddInt64 : &Access::SetInt64))(&message, field, number);
      case Field::CPPTYPE_DOUBLE:
        // The half makes a value that would not survive a trip through an integer.
        return (access->*(add ? &Access::AddDouble : &Access::SetDouble))(&message, field, number + 0.5);
      case Field::CPPTYPE_BOOL:
        return (access->*(add ? &Access::AddBool : &Access::SetBool))(&message, field, count != 1);
      case Field::CPPTYPE_STRING:
        return (access->*(add ? &Access::AddString : &Access::SetString))(&message, field, Format("岛{0}", number));
      // Only message fields may come here, and their types must not contain themselves, or the
      // recursion would not end.
      default:
        Fill(*(add ? access->AddMessage(&message, field) : access->MutableMessage(&message, field)), count, next);
    }
  }
};

}  // namespace rules

#define EXPECT_SAME_MESSAGE(actual, expected) EXPECT_EQ((actual).ShortDebugString(), (expected).ShortDebugString())
