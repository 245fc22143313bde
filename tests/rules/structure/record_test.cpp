/*
 * Checks how records take in protobuf messages, write them back, tell listeners of changes, roll
 * back and recycle what they own. Two tests walk the registered record classes through
 * ForEachClass and Sample; the others build particular records from text messages with Written and
 * update them with FromProtobuf or SetValue. Listen is called after the first content is in place,
 * and Heard returns the notices since the last call and empties the log, so each expected string
 * covers only the step before it. References to elements are taken before an update or a recycle,
 * because afterwards the record may no longer lead to them. Much of the checking is about
 * identity: which object stays, which is let go untouched, and which goes back with its owner.
 */
#include "rules/common.h"
#include "rules/protobuf/collection.pb.h"
#include "rules/protobuf/creature.pb.h"
#include "rules/protobuf/order.pb.h"
#include "rules/protobuf/record.pb.h"
#include "rules/protobuf/resource.pb.h"
#include "rules/protobuf/task.pb.h"
#include "rules/protobuf/vector_map.pb.h"
#include "rules/structure/records/orders.h"
#include "rules/structure/resource_utility.h"
#include "support/rules/structure_fixture.h"

namespace rules {
namespace {

// Adds to the fixture a walk over the registered classes and a way to fill a message chosen only
// by its name, so that a test can cover classes that it doesn't mention.
class RecordTest : public StructureTest {
 protected:
  /// Calls `check(object, its message side)` with a new object of every class that has a message.
  static void ForEachClass(auto check) {
    // The total is compared at the end, so a walk that finds no class, or a class that gains or
    // loses its message, fails instead of passing unnoticed. Adding such a class means raising the
    // number.
    int count = 0;
    for (const TypeInfo* type : TypeRegistry::All()) {
      if (!type->FullName().starts_with("Project.Structure.")) continue;
      // The class name is attached to the failures reported inside `check`, which otherwise would
      // not tell the class being walked.
      SCOPED_TRACE(type->FullName());
      const Ref<Object> object = Cast<Object>(type->Create());
      // The cast is empty for a class without a message, and such a class is neither checked nor
      // counted. Otherwise `object` and `record` are two views of one instance: a change through
      // one shows in the other.
      const auto record = As<IProtobufSerialize>(object);
      if (!record) continue;
      check(object, *record);
      ++count;
    }
    EXPECT_EQ(count, 32 + 41);
  }

  // The message is created from the name that the record itself gives, so no message type appears
  // at compile time. Callers vary `count` and `first` to get messages of the same type with
  // different content.
  static std::unique_ptr<Message> Sample(const IProtobufSerialize& record, int count, int64_t first) {
    std::unique_ptr<Message> message = NewMessage(record.MessageName());
    Fill(*message, count, first);
    return message;
  }
};

// Builds one string from the member names and one from the message's field names and compares them
// whole, so a missing, extra, renamed or misplaced member fails. A field `order_list` has the
// camel-case name `orderList` and must match the member `OrderList`.
TEST_F(RecordTest, MembersStandInTheOrderOfTheirFields) {
  ForEachClass([](Ptr<Object> object, IProtobufSerialize& record) {
    // The return leaves only this call of the lambda: the walk goes on, and the class still counts
    // towards the total.
    if (Is<DSAnyValue>(object)) return;
    std::string members, fields;
    for (const auto& [name, member] : object->GetFields()) members += Format("{0} ", name);
    // The descriptor belongs to its pool and not to the message, so the pointer stays valid after
    // the temporary message is destroyed at the end of this statement.
    const auto* type = NewMessage(record.MessageName())->GetDescriptor();
    for (int index = 0; index < type->field_count(); ++index) {
      std::string name = type->field(index)->camelcase_name();
      // Protobuf's camel-case names start with a small letter, while members start with a capital.
      name[0] = static_cast<char>(std::toupper(name[0]));
      fields += name + ' ';
    }
    EXPECT_EQ(members, fields);
  });
}

// For each class, a first message must come back unchanged, and then two uncommitted transactions
// must leave no trace of theirs.
TEST_F(RecordTest, EveryClassGivesBackItsMessageAndRollsBack) {
  ForEachClass([this](Ptr<Object> object, IProtobufSerialize& record) {
    // The start value is 1099511627776, which 32 bits can't hold. The shift needs the 64-bit
    // operand, since shifting a 32-bit int by 40 is undefined.
    const auto first = Sample(record, 2, int64_t{1} << 40);
    record.FromProtobuf(*first);
    EXPECT_SAME_MESSAGE(*record.ToProtobuf(), *first);

    // Registration comes after the first message is in, so that this message is the state to which
    // both passes must return.
    Registered<Object>(object);
    // The first sample was made with 2, so these passes go once below that count and once above
    // it, with the negative start values -1000 and -3000.
    for (const int count : {1, 3}) {
      // Nothing commits the scope, so its end at the foot of the loop body undoes the update, and
      // the second pass starts from the first message again.
      TransactionScope transaction;
      const auto other = Sample(record, count, -1000 * count);
      record.FromProtobuf(*other);
      EXPECT_SAME_MESSAGE(*record.ToProtobuf(), *other);
      EXPECT_THROW(object->Recycle(), Error);
      // While the scope is open there are two views: a direct read gives the new message, and a
      // read through Elsewhere still gives the first one.
      EXPECT_SAME_MESSAGE(*Elsewhere([&] { return record.ToProtobuf(); }), *first);
    }
    // Runs after the last scope has closed, so it sees the result of the rollback.
    EXPECT_SAME_MESSAGE(*record.ToProtobuf(), *first);
  });
}

// Listens to a letter, its map and one leaf at once, to tell apart what an update by message and
// an assignment of a whole value each announce.
TEST_F(RecordTest, AMessageChangesMembersInPlaceAndAnAssignmentRaisesTheRecordsEvent) {
  const auto letter =
      DSLetter::New(Written<pb::letter>(R"(id: 1 resources {key: 5 value: 3} resources {key: 7 value: 1})"));
  const auto resources = letter->Members().Resources;
  const Ref<Int64> kept = resources->GetItem(5);
  const Ref<Int64> dropped = resources->GetItem(7);
  Listen(letter);
  Listen(resources);
  Listen(kept);

  const auto message = Written<pb::letter>(
      R"(id: 1 resources {key: 9 value: 1} resources {key: 5 value: 4} resources {key: 8 value: 2})");
  letter->FromProtobuf(message);
  // Key 5 stays, so its own leaf goes from 3 to 4. Key 7 is removed with its value 1, and keys 8
  // and 9 are added in that order although the message names 9 first. A single "changed" closes
  // the update, though letter and map are both listened to.
  EXPECT_EQ(Heard(), "3>4 -7=1 +8=2 +9=1 changed");
  // Leaving the map doesn't recycle an element; whoever still holds a reference can go on using
  // it.
  EXPECT_FALSE(IsRecycled(dropped));
  // Neither step changes anything: the message holds what the letter has already, and the letter's
  // own value carries the very collection it holds.
  letter->FromProtobuf(message);
  letter->SetValue(letter->Value());
  EXPECT_EQ(Heard(), "");

  // The collections differ, as objects.
  letter->SetValue(DSLetter::New(message)->Value());
  EXPECT_EQ(Heard(), "changed");
  // The assignment took the other letter's content but not its collection object, so references to
  // the letter's map stay good. Member names are matched with their case, hence the empty result
  // for the small initial.
  EXPECT_TRUE(Same(letter->GetMember("Resources"), resources));
  EXPECT_FALSE(letter->GetMember("resources"));
}

// Letters are matched by position, never by id; each that stays takes the entry's values and, holding a collection,
// always counts as changed. A notice compares by its values.
TEST_F(RecordTest, ALetterListFollowsTheMessageByPositionAndANoticeMapByValue) {
  const auto letters = DSExtensionLetters::New(
      Written<pb::letters>(R"(value {id: 1 title: "a"} value {id: 2 title: "b"} value {id: 3 title: "c"})"));
  const auto list = letters->Members().Value;
  const Ref<DSLetter> first = list->GetItem(0), third = list->GetItem(2);
  const Ref<String> title = first->Members().Title;
  // The list, its first letter and that letter's title are all listened to, so the log shows in
  // which order the levels speak.
  Listen(list);
  Listen(first);
  Listen(title);

  // The title stays silent because its text is the same; only the levels above it report.
  letters->FromProtobuf(
      Written<pb::letters>(R"(value {id: 1 title: "a"} value {id: 2 title: "b"} value {id: 3 title: "c"})"));
  EXPECT_EQ(Heard(), "changed changed") << "the letter, and then the list";

  // One entry against three letters: position 0 is rewritten although the id differs, and
  // positions 2 and 1 are cut.
  letters->FromProtobuf(Written<pb::letters>(R"(value {id: 9 title: "z" resources {key: 5 value: 3}})"));
  EXPECT_TRUE(Same(list->GetItem(0), first));
  EXPECT_EQ(first->Members().Id->Value(), 9);
  const Ref<Int64> count = first->Members().Resources->GetItem(5);
  ASSERT_TRUE(count);
  EXPECT_FALSE(IsRecycled(count)) << "the temporary letter went back without the count that this one took over";
  EXPECT_EQ(count->Value(), 3);
  // The order runs from the inside out: the title, its letter, the removals from the end, then the
  // list. Only the start of each removal is matched, up to the sign before the description of the
  // removed letter.
  EXPECT_THAT(std::exchange(heard, {}), testing::ElementsAre("a>z", "changed", testing::StartsWith("-2="),
                                                             testing::StartsWith("-1="), "changed"));
  // A letter cut from the list is let go, not recycled.
  EXPECT_FALSE(IsRecycled(third));

  const auto notices = DSExtensionServerNoticeInfo::New(
      Written<pb::server_notice_info>(R"(value {key: 4 value {title: "t" content: "c"}})"));
  const auto map = notices->Members().Value;
  const Ref<DSServerNotice> notice = map->GetItem(4);
  Listen(map);
  Listen(notice);
  notices->FromProtobuf(Written<pb::server_notice_info>(R"(value {key: 4 value {title: "t" content: "c"}})"));
  EXPECT_EQ(Heard(), "changed") << "the map alone";
  // Now the title differs, so the notice reports its change before the map does, and it is still
  // the same object under key 4.
  notices->FromProtobuf(Written<pb::server_notice_info>(R"(value {key: 4 value {title: "u" content: "c"}})"));
  EXPECT_TRUE(Same(map->GetItem(4), notice));
  EXPECT_EQ(Heard(), "changed changed");
}

// An inner collection that stays is rewritten whole, even with what it holds already: one change of its own, no item
// event, and the leaves it held before are left as they were.
TEST_F(RecordTest, AnInnerCollectionThatStaysTakesTheMessagesContentWholeAsOneChange) {
  const auto message =
      Written<pb::int_int_array_map>(R"(value {key: 1 value {value: [1, 2]}} value {key: 2 value {value: [3]}})");
  // Registered because a later step rolls an update back.
  const auto nested = Registered(DSExtensionIntIntArrayMap::New(message));
  const auto map = nested->Members().Value;
  const Ref<List<Int64>> first = map->GetItem(1), second = map->GetItem(2);
  Listen(map);
  Listen(first);
  Listen(second);

  // The message equals the content, yet both inner lists and the map each report once.
  nested->FromProtobuf(message);
  EXPECT_EQ(Heard(), "changed changed changed");
  EXPECT_TRUE(Same(map->GetItem(1), first));
  EXPECT_EQ(Contents(first), "0=1 1=2");

  // Taken before the update so that the test can tell afterwards whether the leaf was replaced or
  // rewritten.
  const Ref<Int64> three = second->GetItem(0);
  const auto changed =
      Written<pb::int_int_array_map>(R"(value {key: 2 value {value: [4, 5]}} value {key: 3 value {}})");
  // Start and Break bracket the update by hand, so that it is undone at this point and the same
  // message can be applied again below without a transaction.
  manager->Start();
  nested->FromProtobuf(changed);
  manager->Break();
  EXPECT_EQ(Contents(second), "0=3");
  EXPECT_TRUE(Same(second->GetItem(0), three)) << "a rollback gives the former leaves back";
  // Drops what the undone update and its rollback announced; the next expectation is about the
  // second update alone.
  std::exchange(heard, {});

  nested->FromProtobuf(changed);
  // The list of key 2 changes first, then key 1 leaves, key 3 arrives and the map reports. The
  // list of key 1 is listened to as well but says nothing when it is removed.
  EXPECT_THAT(std::exchange(heard, {}),
              testing::ElementsAre("changed", testing::StartsWith("-1="), testing::StartsWith("+3="), "changed"));
  EXPECT_TRUE(Same(map->GetItem(2), second));
  EXPECT_EQ(Contents(second), "0=4 1=5");
  // The list got new leaves for 4 and 5, so a reference to the former leaf still reads 3.
  EXPECT_EQ(three->Value(), 3);
  EXPECT_FALSE(IsRecycled(three));
  EXPECT_EQ(Contents(first), "0=1 1=2");
  // An entry with an empty array still gets a list, which holds nothing.
  EXPECT_EQ(Contents(map->GetItem(3)), "");
}

// By position, the same: the maps that stay keep their objects and take the new entries whole.
TEST_F(RecordTest, AnArrayOfMapsKeepsTheMapsOfPositionsThatStay) {
  const auto array = DSExtensionIntMapArray::New(
      Written<pb::int_map_array>(R"(value {value {key: 1 value: 10}} value {} value {value {key: 1 value: 10}})"));
  const auto maps = array->Members().Value;
  const Ref<Dictionary<int64_t, Int64>> first = maps->GetItem(0), third = maps->GetItem(2);
  Listen(maps);
  Listen(first);

  // Position 0 swaps key 1 for key 2, position 1 stays empty and position 2 is cut. The first map
  // reports the swap as one "changed", without a removal or an addition of its own.
  array->FromProtobuf(Written<pb::int_map_array>(R"(value {value {key: 2 value: 20}} value {})"));
  EXPECT_THAT(std::exchange(heard, {}), testing::ElementsAre("changed", testing::StartsWith("-2="), "changed"));
  EXPECT_TRUE(Same(maps->GetItem(0), first));
  EXPECT_EQ(Contents(first), "2=20");
  EXPECT_EQ(Contents(third), "1=10") << "a map that leaves is left as it was";
}

// A slot that stays keeps its animal, which takes the message's values with elements of its own; one that goes lives
// on.
TEST_F(RecordTest, AWrapperUpdateKeepsTheRecordsOfKeysThatStay) {
  const auto farm = DSExtensionCultivateSlotAnimMap::New(Written<pb::cultivate_slot_anim_map>(
      R"(value {key: 1 value {slot: 1 tid: 5}} value {key: 2 value {slot: 2 tid: 6}})"));
  const auto map = farm->Members().Value;
  const Ref<DSAnimal> kept = map->GetItem(1);
  const Ref<DSAnimal> dropped = map->GetItem(2);
  const Ref<Int64> tid = kept->Value().Tid;
  // The map isn't listened to here, so a "changed" in the log can only be the animal's.
  Listen(kept);
  Listen(tid);

  farm->FromProtobuf(Written<pb::cultivate_slot_anim_map>(
      R"(value {key: 1 value {slot: 1 tid: 5 output_tid_count_map {key: 9 value: 4}}} value {key: 3 value {slot: 3}})"));
  EXPECT_TRUE(Same(map->GetItem(1), kept));
  // The tid is 5 in both messages, and its leaf stays in place and silent.
  EXPECT_TRUE(Same(kept->Value().Tid, tid));
  EXPECT_EQ(Heard(), "changed");  // its collection is another object, so the animal always counts as changed
  EXPECT_FALSE(IsRecycled(dropped));
  EXPECT_EQ(dropped->Value().Tid->Value(), 6);
  const Ref<Int64> count = kept->Value().OutputTidCountMap->GetItem(9);
  EXPECT_EQ(count->Value(), 4);

  // The farm lets go of its animals without recycling them, so the kept animal still writes its
  // message. The count belongs to the animal and goes back only when the animal itself is
  // recycled.
  farm->Recycle();
  EXPECT_FALSE(IsRecycled(kept));
  EXPECT_FALSE(IsRecycled(count));
  EXPECT_EQ(kept->ToProtobuf().output_tid_count_map().at(9), 4);
  kept->Recycle();
  EXPECT_TRUE(IsRecycled(count));
}

// A default data struct carries no collection. Whether writing it counts as a change depends on
// whether the wrapper has had its own collection read before.
TEST_F(RecordTest, AWrapperNeverUsedTakesNoCollectionAsNoChange) {
  const auto fresh = DSExtensionIntArray::New();
  Listen(fresh);
  // Besides the silent log, the version must stand still, which would also show a change that no
  // listener was told of.
  const int32_t before = fresh->EventVersion();
  fresh->SetValue(DSExtensionIntArrayData{});
  // The cast to the base class reaches the untyped SetValue, where an empty Any stands for no
  // value at all.
  static_cast<Object&>(*fresh).SetValue(Any());
  EXPECT_EQ(Heard(), "");
  EXPECT_EQ(fresh->EventVersion(), before);

  // Once read, the same write empties the collection, and the wrapper tells of it even when there was nothing to empty.
  const auto read = DSExtensionIntArray::New();
  Listen(read);
  // This read is the point of the step: it gives the wrapper a collection, so the write that
  // follows has something to empty.
  Listen(read->Value().Value);
  read->SetValue(DSExtensionIntArrayData{});
  EXPECT_EQ(Heard(), "changed");

  const auto filled = DSExtensionIntArray::New(Written<pb::int_array>("value: [4, 5]"));
  // After Clear, a write without a collection must still leave a wrapper that can be used: it
  // writes an empty message and accepts a new item.
  filled->Clear();
  filled->SetValue(DSExtensionIntArrayData{});
  EXPECT_EQ(filled->ToProtobuf().value_size(), 0);
  filled->Members().Value->AddItem(Int64::New(6));
  Listen(filled);
  filled->SetValue(DSExtensionIntArrayData{});
  EXPECT_EQ(Heard(), "changed");
  EXPECT_EQ(filled->Members().Value->Count(), 0);
}

TEST_F(RecordTest, ACopyOutlivesTheRecyclingOfItsSource) {
  const auto message = Filled<pb::insect_data>();
  const auto source = DSInsectData::New(message);
  const auto copy = DSInsectData::New();
  // The data struct holds references to the source's members. Had the copy kept those references,
  // recycling the source on the next line would take its content away too.
  copy->SetValue(source->Value());
  source->Recycle();
  EXPECT_SAME_MESSAGE(copy->ToProtobuf(), message);
}

TEST_F(RecordTest, RecyclingReachesWhatARecordOwnsAndNothingElse) {
  const auto flow = DSFlowRunning::New(Filled<pb::flow_running>());
  // The data is read before the recycle, since it is the way to the members checked afterwards.
  const DSFlowRunningData data = flow->Value();
  // An inner list is left alone while the leaf inside it goes back, so the list is kept out of the
  // array of owned objects.
  const Ref<List<Int64>> buffs = data.BuffMap->GetItem(1);
  const Ref<Object> owned[] = {data.Start, data.Indexes, data.Indexes->GetItem(1), data.Resources->GetItem(0),
                               buffs->GetItem(0)};
  flow->Recycle();
  for (const Ref<Object>& object : owned) EXPECT_TRUE(IsRecycled(object)) << object->GetTypeInfo().FullName();
  EXPECT_FALSE(IsRecycled(buffs));

  const auto single = DSBillboardCacheSingle::New();
  const auto cache = DSBillboardCache::New();
  // The cache doesn't own what is added to it from outside, so the single entry outlives it.
  cache->Members().Values->AddItem(single);
  cache->Recycle();
  EXPECT_FALSE(IsRecycled(single));

  const auto letters = DSExtensionLetters::New(Filled<pb::letters>());
  const Ref<DSLetter> letter = letters->Members().Value->GetItem(0);
  letters->Recycle();
  EXPECT_FALSE(IsRecycled(letter));

  // Without Clear, recycling the wrapper reaches the map and its leaves. After Clear the wrapper
  // has let go of the map, so neither goes back; EXPECT_NE states both cases, as the recycled flag
  // must be the opposite of `cleared`.
  for (const bool cleared : {false, true}) {
    const auto nested = DSExtensionIntIntArrayMap::New(Filled<pb::int_int_array_map>());
    const auto map = nested->Members().Value;
    const Ref<Int64> leaf = map->GetItem(1)->GetItem(0);
    if (cleared) nested->Clear();
    nested->Recycle();
    EXPECT_NE(IsRecycled(map), cleared);
    EXPECT_NE(IsRecycled(leaf), cleared);
  }
}

// Buffs are shared with the flows that use them: a list of buff lists recycles its buffs, a plain list none. Values
// in a DSAnyValue go back without what they hold, which belongs to whoever took the collection that they show.
TEST_F(RecordTest, BuffListsAndValueWrappersRecycleWhatTheyOwn) {
  const auto lists = DSExtensionBuffArrayArray::New(Written<pb::buff_array_array>(
      "value {value {tid: 1} value {tid: 2}} value {value {tid: 3} value {tid: 4}} value {}"));
  std::vector<Ref<Object>> buffs, inner;
  for (const auto& list : lists->Members().Value->Value()) {
    inner.push_back(list);
    for (const auto& buff : list->Value()) buffs.push_back(buff);
  }
  // Stops the test on a wrong count, because the loop over the buffs below would pass without
  // checking anything if none had been gathered.
  ASSERT_EQ(buffs.size(), 4);
  EXPECT_EQ(lists->ToProtobuf().value_size(), 3);
  // The third list is empty but still stands as an entry, which keeps the positions of a message
  // intact.
  EXPECT_EQ(lists->ToProtobuf().value(2).value_size(), 0);
  lists->Recycle();
  for (const auto& buff : buffs) EXPECT_TRUE(IsRecycled(buff));
  for (const auto& list : inner) EXPECT_FALSE(IsRecycled(list));

  const auto plain = DSExtensionBuffArray::New(Written<pb::buff_array>("value {tid: 1}"));
  const Ref<Object> buff = plain->Members().Value->GetItem(0);
  plain->Recycle();
  EXPECT_FALSE(IsRecycled(buff));

  // Key 1 holds a packed array and key 7 a value with nothing in it, to see which of them shows up
  // in the collection handed out.
  pb::int_any_value_map message;
  (*message.mutable_value())[1] = Packed(DataStructureCode::INT_ARRAY, Written<pb::int_array>("value: 1"));
  (*message.mutable_value())[7] = pb::any_value();
  const auto values = DSExtensionIntAnyValueMap::New(message);
  // Each call builds a new collection, so a caller's changes to one don't reach the other.
  const Ref<Object> first = values->ExtensionValue(), second = values->ExtensionValue();
  EXPECT_FALSE(Same(first, second));
  EXPECT_EQ(Cast<ICollection>(first)->Count(), 1) << "the value that holds nothing is left out";
  values->Clear();
  const Ref<DSAnyValue> element = values->Members().Value->GetItem(1);
  ASSERT_TRUE(element) << "a value wrapper keeps its collection";
  // The held object is read while its element is still in use; the recycle then separates the two,
  // taking the element and sparing what it held.
  const Ref<Object> held = element->Held();
  values->Recycle();
  EXPECT_TRUE(IsRecycled(element));
  EXPECT_FALSE(IsRecycled(held));
}

// A list cuts its surplus from the end and keeps the elements of positions that stay; nothing is narrowed on the way.
TEST_F(RecordTest, ScalarWrappersCutFromTheEndAndKeepWhatStays) {
  const auto numbers = DSExtensionIntArray::New(Written<pb::int_array>("value: [4, 5, 6]"));
  const Ref<Int64> first = numbers->Members().Value->GetItem(0);
  Listen(numbers->Members().Value);
  Listen(first);
  numbers->FromProtobuf(Written<pb::int_array>("value: [4]"));
  EXPECT_EQ(Heard(), "-2=6 -1=5 changed") << "the element kept holds its value, and says nothing";
  EXPECT_TRUE(Same(numbers->Members().Value->GetItem(0), first));
  // The text form shows the elements in order, so a list that sorted its values, giving 1, 2, 3,
  // would fail.
  EXPECT_EQ(Written<pb::int_array>("value: [3, 1, 2]").ShortDebugString(),
            DSExtensionIntArray::New(Written<pb::int_array>("value: [3, 1, 2]"))->ToProtobuf().ShortDebugString());

  // An empty string is a value of its own: the entry stays in the map and in the message instead
  // of being dropped.
  const auto texts = DSExtensionIntStringMap::New(Written<pb::int_string_map>(R"(value {key: 1 value: ""})"));
  EXPECT_EQ(texts->Members().Value->GetItem(1)->Value(), "");
  EXPECT_EQ(texts->ToProtobuf().value().at(1), "");

  // The x of 1099511627776 is 2 to the power of 40, so a vector stored in 32-bit numbers could not
  // give it back.
  const auto far = Written<pb::int_vector2_int_map>("value {key: 7 value {x: 1099511627776 y: -1}}");
  EXPECT_SAME_MESSAGE(DSExtensionIntVector2IntMap::New(far)->ToProtobuf(), far);

  // A vector is refreshed through its parts, so a reference to it sees 5 and 6 in place of 1 and
  // 2.
  const auto points = DSExtensionIntVector2Map::New(Written<pb::int_vector2_map>("value {key: 3 value {x: 1 y: 2}}"));
  const Ref<DSVector> point = points->Members().Value->GetItem(3);
  points->FromProtobuf(Written<pb::int_vector2_map>("value {key: 3 value {x: 5 y: 6}}"));
  EXPECT_TRUE(Same(points->Members().Value->GetItem(3), point));
  EXPECT_EQ(point->Members().X->Value(), 5);
  EXPECT_EQ(point->Members().Y->Value(), 6);
}

// An insect's work record hands back every element of its lists, and answers to its own member names only.
TEST_F(RecordTest, AnInsectRecordRecyclesItsElementsAndKnowsItsOwnNames) {
  const auto work = DSInsectWorkData::New(Written<pb::insect_work_data>(
      R"(work_building_data_list: [1, 2] work_building_type_list: [1, 2] work_building_distance_list: [1.5, 2.5]
         specified_resource_tid_list: [9])"));
  const DSInsectWorkDataData data = work->Value();
  // One element from each of the four lists, gathered while the lists still hold them.
  const Ref<Object> elements[] = {data.WorkBuildingDataList->GetItem(1), data.WorkBuildingTypeList->GetItem(0),
                                  data.WorkBuildingDistanceList->GetItem(1), data.SpecifiedResourceTidList->GetItem(0)};
  const auto insect = DSInsectData::New();
  const Ref<Object> sleeping = insect->Value().IsSleeping;
  EXPECT_TRUE(Same(insect->GetMember("IsSleeping"), sleeping));
  // Names are compared with their case, and the other two don't belong to this record; an unknown
  // name gives an empty result and doesn't throw.
  for (const std::string_view name : {"isSleeping", "WorkTypeTid", "InitializeState"})
    EXPECT_FALSE(insect->GetMember(name)) << name;

  work->Recycle();
  for (const Ref<Object>& element : elements) EXPECT_TRUE(IsRecycled(element));
  EXPECT_FALSE(IsRecycled(sleeping)) << "the sibling record keeps its members";
}

// A record keeps no history of its own, and refuses to be recycled while a transaction can still restore it.
TEST_F(RecordTest, ARecordInATransactionHasNoHistoryAndIsNotRecycled) {
  const auto resource = Registered(DSResource::New(Written<pb::resource>("tid: 5 count: 3")));
  int changes = 0;
  // Counts the record's own notices. The write to Count and the reset below must together raise
  // just one.
  resource->OnValueChangedRealTime.Add([&changes] { ++changes; });
  {
    TransactionScope transaction;
    resource->Members().Count->SetValue(4);
    // The write above changed a member inside a transaction, and the record's own history still
    // stays at 0.
    EXPECT_EQ(resource->GetHistoryCount(), 0);
    // The error must name the class, here in brackets at its end, so that a refused recycle can be
    // traced to a record.
    EXPECT_THAT([&] { resource->Recycle(); },
                testing::ThrowsMessage<Error>(testing::EndsWith("！[Project.Structure.DSResource]")));
    // An empty Any resets the members to their defaults, so the tid of 5 becomes 0.
    static_cast<Object&>(*resource).SetValue(Any());
    EXPECT_EQ(resource->Members().Tid->Value(), 0);
    EXPECT_EQ(changes, 1);
  }
  EXPECT_EQ(resource->GetHistoryCount(), 0);
}

TEST_F(RecordTest, RefusesAnotherMessageAndOneThatLacksAPart) {
  // Held through the interface so that a message of any type can be passed; the match is then
  // checked at run time.
  const Ref<IProtobufSerialize> buffs = DSExtensionBuffArray::New();
  EXPECT_THROW(buffs->FromProtobuf(pb::buff()), CastError);
  // The nested type also lists buffs under `value`, but a similar layout isn't enough: the message
  // type itself must match.
  EXPECT_THROW(buffs->FromProtobuf(pb::buff_array_array::buff_array()), CastError);

  const auto lying = DSSceneResource::New();
  // A scene resource needs both parts. This message lacks the resource and the next one the
  // position, and each is refused by an exception.
  EXPECT_THROW(lying->FromProtobuf(Written<pb::scene_resource>("position {x: 1} drop: true")), AbsentError);
  // The resource of this message is taken before the missing position is noticed, so the record
  // holds the stack with uid 5 after the throw. The next step builds on that.
  EXPECT_THROW(lying->FromProtobuf(Written<pb::scene_resource>("resource {uid: 5 tid: 6 count: 2}")), AbsentError);
  // The stack that it holds stays.
  lying->FromProtobuf(Written<pb::scene_resource>("resource {uid: 4 tid: 6 count: 9} position {y: 2}"));
  // The stack with uid 4 isn't copied onto the one with uid 5, so uid and count keep their values.
  // The position is still updated, and the mismatch goes to the log instead of being thrown.
  EXPECT_SAME_MESSAGE(lying->ToProtobuf(),
                      Written<pb::scene_resource>("resource {uid: 5 tid: 6 count: 2} position {y: 2}"));
  EXPECT_TRUE(log.Contains("两个Resource的Uid[5, 4]、Tid[6, 6]不同却进行复制操作"));
}

// A message refreshes the elements that are there in place, by key or by position.
TEST_F(RecordTest, ACollectionOfRecordsKeepsTheElementsItStillHas) {
  const auto letters = DSExtensionLetters::New(Written<pb::letters>("value {id: 1} value {id: 2} value {id: 3}"));
  const Ref<DSLetter> first = letters->Members().Value->GetItem(0), second = letters->Members().Value->GetItem(1);
  // The ids change from 1 and 2 to 7 and 8, yet both objects stay, since only the position
  // decides.
  letters->FromProtobuf(Written<pb::letters>(R"(value {id: 7 title: "a"} value {id: 8})"));
  ASSERT_EQ(letters->Members().Value->Count(), 2);
  EXPECT_TRUE(Same(letters->Members().Value->GetItem(0), first));
  EXPECT_TRUE(Same(letters->Members().Value->GetItem(1), second));
  EXPECT_SAME_MESSAGE(letters->ToProtobuf(), Written<pb::letters>(R"(value {id: 7 title: "a"} value {id: 8})"));

  const auto currencies = DSExtensionCurrencyContainerMap::New(
      Written<pb::currency_container_map>("value {key: 5 value {capacity: 1}} value {key: 6 value {}}"));
  const Ref<DSResourceCurrencyContainer> held = currencies->Members().Value->GetItem(5);
  // Key 6 is missing from the message and leaves the map, while the container under key 5 takes
  // the new numbers in place.
  currencies->FromProtobuf(Written<pb::currency_container_map>("value {key: 5 value {capacity: 100 value: 30}}"));
  EXPECT_EQ(currencies->Members().Value->Count(), 1);
  EXPECT_TRUE(Same(currencies->Members().Value->GetItem(5), held));
  EXPECT_EQ(held->Members().Capacity->Value(), 100);
  EXPECT_EQ(held->Members().Value->Value(), 30);

  const auto stacks =
      DSExtensionIntResourceMap::New(Written<pb::int_resource_map>("value {key: 2 value {uid: 4 tid: 6 count: 1}}"));
  const Ref<Resource> stack = stacks->Members().Value->GetItem(2);
  // The key matches but the uid doesn't, 5 against 4, so the stack keeps its count of 1 and the
  // refusal is logged. With the right uid, the same count of 9 goes through below.
  stacks->FromProtobuf(Written<pb::int_resource_map>("value {key: 2 value {uid: 5 tid: 6 count: 9}}"));
  EXPECT_TRUE(log.Contains("两个Resource的Uid[4, 5]、Tid[6, 6]不同却进行复制操作"));
  EXPECT_EQ(stack->Count(), 1);
  stacks->FromProtobuf(Written<pb::int_resource_map>("value {key: 2 value {uid: 4 tid: 6 count: 9}}"));
  EXPECT_TRUE(Same(stacks->Members().Value->GetItem(2), stack));
  EXPECT_EQ(stack->Count(), 9);

  // An extra property that no table describes is left out, and the stack written all the same.
  stack->ExtraMap()->SetItem(77, Int64::New(3));
  EXPECT_SAME_MESSAGE(stacks->ToProtobuf(),
                      Written<pb::int_resource_map>("value {key: 2 value {uid: 4 tid: 6 count: 9}}"));
  EXPECT_TRUE(log.Contains("资源扩展属性[77]数据类型[0]"));
}

// A challenge owns its orders: a message updates the ones at positions that stay, and recycling reaches each of them.
TEST_F(RecordTest, AChallengeUpdatesItsOrdersInPlaceAndRecyclesThem) {
  const auto three = Written<pb::time_bound_order_challenge>(
      "tid: 4 start_time: 9 order_list {index: 1 tid: 5 count: 2} order_list {index: 2 tid: 6 over: true} "
      "order_list {index: -3 tid: 7}");
  const auto challenge = DSTimeBoundOrderChallenge::New(three);
  const Ref<List<DSTimeBoundOrder>> orders = challenge->Members().OrderList;
  const Ref<DSTimeBoundOrder> first = orders->GetItem(0), last = orders->GetItem(2);
  Listen(orders);
  Listen(challenge->Members().Tid);
  // The flags of all three orders are listened to, so an unexpected change in any of them would
  // appear in the log.
  for (const Ref<DSTimeBoundOrder>& order : orders) Listen(order->Members().Over);
  // The list converts every message again, and says so even when no order changes.
  challenge->FromProtobuf(three);
  EXPECT_EQ(Heard(), "changed");

  challenge->FromProtobuf(Written<pb::time_bound_order_challenge>("tid: 4 order_list {index: 1 tid: 5 over: true}"));
  // Only the first order turns from False to True. The other two are cut from the end and the list
  // reports last; the tid is listened to as well but stays 4 and silent.
  EXPECT_EQ(Heard(), "False>True -2=Project.Structure.DSTimeBoundOrder -1=Project.Structure.DSTimeBoundOrder changed");
  ASSERT_EQ(orders->Count(), 1);
  EXPECT_TRUE(Same(orders->GetItem(0), first));
  EXPECT_FALSE(IsRecycled(last));
  // Fields that the message leaves out go back to their defaults: the start time of 9 and the
  // order's count of 2 are gone.
  EXPECT_SAME_MESSAGE(challenge->ToProtobuf(),
                      Written<pb::time_bound_order_challenge>("tid: 4 order_list {index: 1 tid: 5 over: true}"));
  // A challenge with nothing set writes an empty message, so its unused members add no fields.
  EXPECT_SAME_MESSAGE(DSTimeBoundOrderChallenge::New()->ToProtobuf(), pb::time_bound_order_challenge());

  challenge->Recycle();
  // Here the list goes back together with its orders, unlike the lists of a task map, and the
  // recycled record then gives no member by name.
  EXPECT_TRUE(IsRecycled(first) && IsRecycled(orders));
  EXPECT_FALSE(challenge->GetMember("OrderList"));
}

// A key that stays keeps its list; an empty array still stands under its key; recycling reaches the tasks only.
TEST_F(RecordTest, ATaskMapKeepsItsListsAndRecyclesOnlyTheirTasks) {
  const auto tasks = DSExtensionTaskMap::New(
      Written<pb::task_map>("value {key: 1 value {value {tid: 1 state: 1}}} value {key: 2 value {}}"));
  const auto map = tasks->Members().Value;
  const Ref<List<DSTask>> list = map->GetItem(1);
  ASSERT_EQ(map->GetItem(2)->Count(), 0);
  EXPECT_SAME_MESSAGE(tasks->ToProtobuf(),
                      Written<pb::task_map>("value {key: 1 value {value {tid: 1 state: 1}}} value {key: 2 value {}}"));

  // Key 2 is left out and leaves the map. The list of key 1 grows from one task to two; both have
  // the tid 1, which doesn't make them one, as tasks go by position.
  tasks->FromProtobuf(
      Written<pb::task_map>("value {key: 1 value {value {tid: 1 state: 2} value {tid: 1 state: 4 start_value {key: 3 "
                            "value: 0}}}}"));
  EXPECT_FALSE(map->ContainsKey(2));
  EXPECT_TRUE(Same(map->GetItem(1), list));
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(list->GetItem(0)->Members().State->Value(), 2);
  EXPECT_EQ(list->GetItem(1)->Members().State->Value(), 4);
  // A start value of 0 is still an entry of its own under key 3.
  EXPECT_EQ(list->GetItem(1)->Members().StartValue->GetItem(3)->Value(), 0);

  const Ref<DSTask> task = list->GetItem(1);
  tasks->Recycle();
  EXPECT_TRUE(IsRecycled(task));
  EXPECT_FALSE(IsRecycled(list));
}

// The start values follow the message by key: a key that stays keeps its element.
TEST_F(RecordTest, ATaskRecordSynchronisesItsStartValuesByKey) {
  const auto task =
      DSTask::New(Written<pb::task>("tid: 5 start_value {key: 1 value: 10} start_value {key: 2 value: 20}"));
  const Ref<Int64> kept = task->Members().StartValue->GetItem(2);
  // Key 1 leaves, key 2 goes from 20 to 21 in its own element, and key 3 is added.
  task->FromProtobuf(Written<pb::task>("tid: 5 start_value {key: 2 value: 21} start_value {key: 3 value: 30}"));
  EXPECT_FALSE(task->Members().StartValue->ContainsKey(1));
  EXPECT_TRUE(Same(task->Members().StartValue->GetItem(2), kept));
  EXPECT_EQ(kept->Value(), 21);
  EXPECT_EQ(task->Members().StartValue->GetItem(3)->Value(), 30);
}

// A container record owns its stacks until they are handed on; a currency container is a pair of numbers.
TEST_F(RecordTest, AContainerRecordOwnsItsStacksAndCurrencyContainersCompareByValue) {
  const auto message = Written<pb::resource_container>(
      "capacity: 30 resources {uid: 1 tid: 6 count: 2} resources {uid: 2 tid: 7 count: 1} resources {uid: 3 tid: 6}");
  const auto container = DSResourceContainer::New(message);
  const auto stacks = container->Members().Resources;
  EXPECT_EQ(container->Members().Capacity->Value(), 30);
  ASSERT_EQ(stacks->Count(), 3);
  EXPECT_EQ(stacks->GetItem(1)->Uid(), 2);
  EXPECT_SAME_MESSAGE(container->ToProtobuf(), message);
  EXPECT_TRUE(Same(container->GetMember("Resources"), stacks));
  // Only the names of the container's own members are known; the currency container below does
  // have a `Value`.
  EXPECT_FALSE(container->GetMember("Value"));
  // Two containers made from one message aren't equal, since each has its own collection and
  // collections are compared as objects.
  EXPECT_FALSE(container->Equals(DSResourceContainer::New(message)));

  // Stacks removed by a message are let go and not recycled, unlike those that the record still
  // holds when it is recycled itself.
  const Ref<Resource> dropped = stacks->GetItem(0);
  container->FromProtobuf(Written<pb::resource_container>("capacity: 30"));
  EXPECT_EQ(stacks->Count(), 0);
  EXPECT_FALSE(IsRecycled(dropped));

  // A copy appends the stacks that it lacks as they are, so that both records hold them.
  const auto full = DSResourceContainer::New(message);
  const auto copy = DSResourceContainer::New(Written<pb::resource_container>("capacity: 5"));
  copy->SetValue(full->Value());
  EXPECT_EQ(copy->Members().Capacity->Value(), 30);
  ASSERT_EQ(copy->Members().Resources->Count(), 3);
  EXPECT_TRUE(Same(copy->Members().Resources->GetItem(2), full->Members().Resources->GetItem(2)));

  std::vector<Ref<Resource>> held;
  // The stacks are gathered before the recycle, while the list can still be read.
  for (int index = 0; index < 3; ++index) held.push_back(full->Members().Resources->GetItem(index));
  full->Recycle();
  for (const Ref<Resource>& stack : held) EXPECT_TRUE(IsRecycled(stack));

  const auto handed = DSResourceContainer::New(message);
  // The conversion moves the stacks out of the record. Its list is empty afterwards, so recycling
  // the record can't reach stacks that now belong to the container.
  const Ref<ResourceContainer> converted = ResourceUtility::ToResourceContainer(handed);
  EXPECT_EQ(handed->Members().Resources->Count(), 0);
  handed->Recycle();
  EXPECT_FALSE(IsRecycled(converted->Resources()->GetItem(0)));

  const auto amount = Written<pb::resource_currency_container>("capacity: 100 value: 30");
  const auto currency = DSResourceCurrencyContainer::New(amount);
  EXPECT_TRUE(Same(currency->GetMember("Value"), currency->Members().Value));
  EXPECT_TRUE(currency->Equals(DSResourceCurrencyContainer::New(amount)));
  Listen(currency);
  // The other currency container is a different object with equal numbers, so the assignment is no
  // change and raises nothing.
  currency->SetValue(DSResourceCurrencyContainer::New(amount)->Value());
  EXPECT_EQ(Heard(), "");
}

// Goes through what a Reference may carry: the right record, an empty one, a record of another
// class and a plain number.
TEST_F(RecordTest, AnAccessorGivesTheRecordThatAReferenceCarries) {
  const Ref<DSAnimal> animal = DSAnimal::New();
  EXPECT_TRUE(Same(DSAnimalExtension::GetDSAnimal(Reference::New(animal)), animal));
  // An empty reference gives an empty result, while a record of another class throws.
  EXPECT_FALSE(DSAnimalExtension::GetDSAnimal(Reference::New(Ref<DSAnimal>())));
  EXPECT_THROW(DSAnimalExtension::GetDSAnimal(Reference::New(DSLetter::New())), CastError);
  // The message is examined here as well as the throw, so the call stands in a try block, and
  // ADD_FAILURE catches the case in which nothing is thrown.
  try {
    DSAnimalExtension::GetDSAnimal(Reference::New(int64_t{7}));
    ADD_FAILURE() << "a plain value carries no record";
  } catch (const Error& error) {
    EXPECT_THAT(error.what(), testing::HasSubstr("不是类型"));
  }
  // The wrappers and the records without a message have theirs too.
  const Ref<DSExtensionIntMap> map = DSExtensionIntMap::New();
  EXPECT_TRUE(Same(DSExtensionIntMapExtension::GetDSExtensionIntMap(Reference::New(map)), map));
  const Ref<DSBillboardCache> cache = DSBillboardCache::New();
  EXPECT_TRUE(Same(DSBillboardCacheExtension::GetDSBillboardCache(Reference::New(cache)), cache));
  const Ref<DSAnyValue> value = DSAnyValue::New();
  EXPECT_TRUE(Same(DSAnyValueExtension::GetDSAnyValue(Reference::New(value)), value));
}

TEST_F(RecordTest, ContentCanNameAWrapperOrItsCollection) {
  const auto wrapper = Cast<IDSExtension>(TypeRegistry::Create("Project|Project.Structure.DSExtensionTrackers"));
  // The addresses of the two type descriptions are compared, so the collection's type must be the
  // very one that the registry finds under the list's full name.
  EXPECT_EQ(&wrapper->ExtensionValue()->GetTypeInfo(),
            TypeRegistry::Find("Orvanta.DataStructure.List<Project.Structure.DSTracker>"));
}

}  // namespace
}  // namespace rules
