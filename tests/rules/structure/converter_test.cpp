/*
 * Checks the converters between data records and the runtime's objects for resources, containers,
 * tasks, buffs, flows and entities. A message becomes a record, the record an object, and the
 * object a message again, which has to match the first. Where an extra or a property has an
 * unknown id, or a class that its row does not allow, that value alone is dropped and the rest
 * stands. The last test looks up property values by the order in which table rows are consulted.
 */
#include "rules/common.h"
#include "rules/structure/resource_utility.h"
#include "rules/structure/tarnwick_utility.h"
#include "rules/structure/task_utility.h"
#include "rules/table/resource.schema.h"
#include "support/rules/structure_fixture.h"

namespace rules {
namespace {

class ConverterTest : public StructureTest {
 protected:
  /// From the message to a record, from that to the runtime's object, and back once the record is recycled.
  template <class Record>
  static void ExpectRoundTrip(auto convert) {
    // `convert` is called with the record and then with the object, so it must be generic and
    // leave the direction to the overloads of the converter it calls.
    const auto message = Filled<typename Record::MessageType>();
    const Ref<Record> record = Record::New(message);
    const auto object = convert(record);
    // Recycled before the way back, so an object that still leaned on the record's members would
    // give a different message.
    record->Recycle();
    EXPECT_SAME_MESSAGE(convert(object), message);
  }
};

TEST_F(ConverterTest, RuntimeObjectsOutliveTheirRecordsAndGiveBackTheMessage) {
  ExpectRoundTrip<DSResource>([](auto from) { return ResourceUtility::ToResource(from); });
  ExpectRoundTrip<DSResourceContainer>([](auto from) { return ResourceUtility::ToResourceContainer(from); });
  ExpectRoundTrip<DSResourceCurrencyContainer>([](auto from) { return ResourceUtility::ToCurrencyContainer(from); });
  ExpectRoundTrip<DSTask>([](auto from) { return TaskUtility::ToTask(from); });
  ExpectRoundTrip<DSBuff>([](auto from) { return TarnwickUtility::ToBuff(from); });
  ExpectRoundTrip<DSFlowRunning>([](auto from) { return TarnwickUtility::ToFlowRunning(from); });
  ExpectRoundTrip<DSEntity>([](auto from) { return TarnwickUtility::ToEntity(from); });
}

TEST_F(ConverterTest, AFlowsMembersLandUnderTheRuntimesNames) {
  // Every field has a number of its own, so two members that were swapped would show in the text.
  const auto flow = TarnwickUtility::ToFlowRunning(DSFlowRunning::New(Written<pb::flow_running>(
      "indexes: 1 start: 2 duration: 3 skip_duration: 4 loop_duration: 5 loop_times: 6 resource_time: 7 "
      "resource_tides: 8 stash_resources {uid: 9}")));
  EXPECT_EQ(
      Format("{0} {1} {2} {3} {4} {5} {6} {7} {8}", flow->ComputeUnitIndex()->GetItem(0), flow->StartTime(),
             flow->Duration(), flow->SkipDuration(), flow->LoopDuration(), flow->LoopTimes(), flow->ResourceTime(),
             flow->ResourceTidList()->GetItem(0), flow->StashResourceList()->GetItem(0)->Uid()),
      "1 2 3 4 5 6 7 8 9");
}

TEST_F(ConverterTest, ABadExtraCostsOnlyItself) {
  const auto resource = ResourceUtility::NewResource(
      Written<pb::resource>("uid: 1 extra {key: 1 value {id: 2 int64_value: 5}} extra {key: 2 value {id: 999}}"));
  EXPECT_TRUE(log.Contains("资源扩展属性[2]数据类型[999]未被支持！"));

  // Setting them is accepted, and the refusal comes at writing: extra 3 holds a Double where its
  // row names type 2, and the log gives type 0 for extra 9. Just extra 1 is left in the message.
  resource->SetExtra(3, 0.5);
  resource->SetExtra(9, true);
  EXPECT_SAME_MESSAGE(ResourceUtility::ToResource(resource),
                      Written<pb::resource>("uid: 1 extra {key: 1 value {id: 2 int64_value: 5}}"));
  EXPECT_TRUE(log.Contains("资源扩展属性[3]数据类型[2][Orvanta.DataStructure.Double]配置错误！["));
  EXPECT_TRUE(log.Contains("资源扩展属性[9]数据类型[0][Orvanta.DataStructure.Boolean]配置错误！["));

  // A negative key is kept as it is, and the unknown id costs only its own entry.
  const auto task = TaskUtility::NewTask(
      Written<pb::task>("extra {key: -4 value {id: 2 int64_value: 8}} extra {key: 1 value {id: 999}}"));
  EXPECT_EQ(Contents(task->ExtraMap()), "-4=8");

  // 2^32 + 1 narrows to 1: one of the two stands whole, though the other holds a value of another class. A message's
  // map has no order, so either may come last.
  const auto narrowed = TaskUtility::NewTask(Written<pb::task>(
      "extra {key: 1 value {id: 2 int64_value: 5}} extra {key: 4294967297 value {id: 6 double_value: 0.5}}"));
  EXPECT_THAT(Contents(narrowed->ExtraMap()), testing::AnyOf("1=0.5", "1=5"));
}

TEST_F(ConverterTest, APropertyTravelsAsItsRowSays) {
  // Three fates: property 1 has an unknown id and is lost at reading, 3 is read as a Boolean but
  // refused at writing because its row names type 2, and 5 comes in under id 105 and goes out
  // under 9, the main code of strings.
  const auto entity = TarnwickUtility::ToEntity(DSEntity::New(Written<pb::entity>(
      R"(dynamic_property {key: 1 value {id: 999}} dynamic_property {key: 3 value {id: 7}}
         dynamic_property {key: 5 value {id: 105 string_value: "a"}})")));
  EXPECT_TRUE(log.Contains("动态属性[1]数据类型[999]未被支持！"));

  EXPECT_SAME_MESSAGE(TarnwickUtility::ToEntity(entity),
                      Written<pb::entity>(R"(dynamic_property {key: 5 value {id: 9 string_value: "a"}})"));
  EXPECT_TRUE(log.Contains("动态属性[3]数据类型[2][Orvanta.DataStructure.Boolean]配置错误！["));

  // A property of any type that holds something with no type code of its own.
  entity->DynamicPropertyMap()->DelItem(5);
  entity->DynamicPropertyMap()->SetItem(5, Entity::New(7, 8, 0, 0));
  // Property 3 is still refused and now 5 is as well, so nothing is left to write.
  EXPECT_SAME_MESSAGE(TarnwickUtility::ToEntity(entity), Written<pb::entity>(""));
  EXPECT_TRUE(log.Contains("动态属性[5]数据类型[1308][Tarnwick.DataStructure.Entity]配置错误！["));
}

TEST_F(ConverterTest, AResourcesOwnRowComesBeforeItsTypes) {
  // Resource 7 names its types in the order 3, 1, 2, and type 3 has no row, so the search has to
  // step over it.
  InstallTable<ResourceTable>(
      R"({"7": {"tid": 7, "type": [3, 1, 2], "properties": [1], "values": [9], "max_values": [8]}})");
  InstallTable<ResourceTypeTable>(R"({"1": {"tid": 1, "properties": [1, 2], "values": [10, 11], "max_values": [20, 21]},
                                      "2": {"tid": 2, "properties": [2], "values": [12], "max_values": [22]}})");
  // Tid, property, value and maximum. Property 1 is in the resource's own row, so 9 and 8 win over
  // the 10 and 20 of type 1. Property 2 is not, and type 1 is named before type 2, so it gives 11
  // and 21 rather than 12 and 22. Property 3 is in no row and resource 8 has none, so both give 0.
  const std::array<int64_t, 4> cases[] = {{7, 1, 9, 8}, {7, 2, 11, 21}, {7, 3, 0, 0}, {8, 1, 0, 0}};
  for (const auto& [tid, property, value, maximum] : cases) {
    EXPECT_EQ(ResourceUtility::GetPropertyValue(tid, property), value);
    EXPECT_EQ(ResourceUtility::GetPropertyMaxValue(tid, property), maximum);
  }
}

}  // namespace
}  // namespace rules
