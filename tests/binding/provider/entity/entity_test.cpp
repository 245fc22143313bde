/*
 * Checks how providers that pick entities, list them or read their properties follow a changing
 * set of entities. A test puts, removes or alters an entity on the worker, lets the providers hear
 * of it, and looks at their values again. Many tests read a value first and hold on to the object,
 * because its identity matters as much as its content: some changes must alter it in place, others
 * must replace it. Where the notices of a list are logged, their order and keys show whether it
 * changed one element or was refilled.
 */
#include "binding/common.h"
#include "binding/provider/entity/main_keys.h"
#include "binding/provider/entity_provider_test.h"

namespace binding {
namespace {

// The farm has no parent, so the climb ends there: a level beyond the top gives the topmost
// entity, not an empty one.
TEST_F(EntityProviderTest, LevelsClimbAsFarAsThereAreAncestors) {
  const Ref<Entity> plot = AddEntity(kPlot, {}, farm);
  auto provider = ProviderOf(plot);
  EXPECT_TRUE(Same(provider->GetEntity(0), plot));
  EXPECT_TRUE(Same(provider->GetEntity(2), farm));
  EXPECT_TRUE(Same(provider->GetEntity(5), farm));
}

TEST_F(EntityProviderTest, PickersFollowEntitiesAsTheyComeAndGo) {
  auto number = Int64::New(2);
  auto uidOf = [](std::string_view type, FieldValues fields) {
    auto uid = AddBound("DPEntityUid", {{"dataProvider", AddBound(type, fields)}});
    // This read builds the provider before any plot exists, so the later checks show it following
    // arrivals and departures and not merely looking things up for the first time.
    uid->Value();
    return uid;
  };
  auto first = uidOf("DPEntity", {{"entityTid", kPlot}});
  auto byIndex = uidOf("DPEntityByIndex", {{"entityTid", kPlot}, {"dataProvider", Given(number)}});
  auto byUid = uidOf("DPEntityByUid", {{"entityTid", kPlot}, {"dataProvider", Given(number)}});
  auto picked = [&] {
    // Put and Remove have stepped already; this Step is for the number, which the test sets
    // directly.
    Step();
    Numbers uids;
    for (auto each : {first, byIndex, byUid}) uids.push_back(ValueOf(Cast<Int64>(each->Value())));
    return uids;
  };
  Put(11, kPlot, 1);
  Put(12, kPlot, 1);
  Put(13, kPlot, 2);
  Put(14, kFarm, 2);
  // The number is 2 and serves as an index for one picker and as a uid for another. By index it
  // finds 13, by uid it finds nothing, which reads as 0, and the first plot is 11.
  EXPECT_EQ(picked(), (Numbers{11, 13, 0}));
  Remove(11);
  number->SetValue(12);
  EXPECT_EQ(picked(), (Numbers{12, 0, 12}));
  // 14 exists but is a farm, so the pick by uid, which asks for a plot, stays empty.
  number->SetValue(14);
  EXPECT_EQ(picked(), (Numbers{12, 0, 0}));

  // Uid 11 is gone and the filter refuses 12, which leaves 13 as the only plot. Its index is 2, so
  // the pick of a first plot does not take it and has no value.
  DPEntity::FilterCallback = [](Ptr<Component>, Uid uid) { return uid != 12; };
  const ScopeExit unfiltered([] { DPEntity::FilterCallback = nullptr; });  // the hook outlives the test
  EXPECT_FALSE(AddBound("DPEntity", {{"entityTid", kPlot}})->Value());
}

// Each newcomer that it would take has it choose again, even when the first stays first: its readers rebuild.
TEST_F(EntityProviderTest, AFirstOfAKindChoosesAgainForEachOfTheKindThatArrives) {
  Put(11, kPlot, 1);
  auto uid = AddBound("DPEntityUid", {{"dataProvider", AddBound("DPEntity", {{"entityTid", kPlot}})}});
  const Ref<Object> before = uid->Value();
  Put(12, kPlot, 2);
  EXPECT_TRUE(Same(uid->Value(), before)) << "another index is not heeded";
  Put(13, kPlot, 1);
  EXPECT_EQ(ValueOf(Cast<Int64>(uid->Value())), 11);
  // The uid is 11 before and after, so only the new object reveals that the readers were rebuilt.
  EXPECT_FALSE(Same(uid->Value(), before));
}

TEST_F(EntityProviderTest, APickByUidWaitsForItsEntityAndThenHeedsNoOther) {
  Put(11, kPlot, 1);
  for (const int64_t kind : {kPlot, int64_t{0}}) {
    SCOPED_TRACE(kind);
    auto uid = AddBound(
        "DPEntityUid",
        {{"dataProvider", AddBound("DPEntityByUid", {{"entityTid", kind}, {"dataProvider", Given(Int64::New(11))}})}});
    const Ref<Object> before = uid->Value();
    // The sum keeps the uids of the two passes apart, 212 and then 12, as the entity of the first
    // pass is still there in the second.
    Put(12 + kind, kPlot, 2);
    EXPECT_TRUE(Same(uid->Value(), before)) << "its readers do not rebuild";
  }
  // A pick of any kind waits as well, and its readers hear when an entity of whatever kind arrives with its uid: a read
  // alone would pick afresh anyway.
  for (const int64_t kind : {kPlot, int64_t{0}}) {
    SCOPED_TRACE(kind);
    const int64_t later = 30 + kind;
    auto awaited = AddBound("DPEntityByUid", {{"entityTid", kind}, {"dataProvider", Given(Int64::New(later))}});
    // The listener is attached and the empty pick read before the entity is put, so that its
    // arrival is what the pick has to announce. The text expected below holds one notice, not
    // several.
    const Ptr<Hearer> hearer = Hearer::Of(awaited);
    EXPECT_FALSE(awaited->Value());
    Put(later, kPlot, 3);
    EXPECT_EQ(hearer->heard, "new ");
    EXPECT_EQ(Cast<Entity>(awaited->Value())->Uid(), later);
  }
}

TEST_F(EntityProviderTest, ListsDropEntitiesThatWereRecycledBeforeTheyHeard) {
  Put(11, kPlot, 1);
  Put(12, kPlot, 1);
  Put(13, kPlot, 2);
  // The list and the indexes are read once and kept; the checks below look at these same objects,
  // which therefore have to change in place.
  Ptr<ICollection> entities = Cast<ICollection>(AddBound("DPEntities", {{"entityTid", kPlot}})->Value());
  Ptr<Object> indexes = AddBound("DPEntityIndexes", {{"entityTid", kPlot}})->Value();
  Put(14, kPlot, 2);
  Put(15, kFarm, 3);
  // The plots have the indexes 1, 1, 2 and 2, yet 2 is listed once: it was there already when 14
  // arrived. Removing 11 takes one 1 away, and removing the farm 15 touches neither list.
  EXPECT_EQ(NumbersIn(indexes), (Numbers{1, 1, 2}));
  EXPECT_EQ(entities->Count(), 4) << "a farm is no plot";
  Remove(11);
  Remove(15);
  EXPECT_EQ(NumbersIn(indexes), (Numbers{1, 2}));
  EXPECT_EQ(entities->Count(), 3);
}

TEST_F(EntityProviderTest, AnIndexThatArrivedLaterLeavesWithItsEntity) {
  Put(11, kPlot, 1);
  Ptr<Object> indexes = AddBound("DPEntityIndexes", {{"entityTid", kPlot}})->Value();
  // No plot has index 4 yet, so this newcomer does add an entry, and that entry has to go with it.
  Put(12, kPlot, 4);
  EXPECT_EQ(NumbersIn(indexes), (Numbers{1, 4}));
  Remove(12);
  EXPECT_EQ(NumbersIn(indexes), (Numbers{1}));
}

TEST_F(EntityProviderTest, ALaterEntitySharingAnIndexLeavesItListedForTheOthers) {
  Put(11, kPlot, 1);
  Put(12, kPlot, 1);
  Put(13, kPlot, 2);
  Ptr<Object> indexes = AddBound("DPEntityIndexes", {{"entityTid", kPlot}})->Value();
  Put(14, kPlot, 2);
  Put(15, kPlot, 1);
  EXPECT_EQ(NumbersIn(indexes), (Numbers{1, 1, 2})) << "a newcomer adds no copy of a listed index";
  Remove(14);
  Remove(15);
  EXPECT_EQ(NumbersIn(indexes), (Numbers{1, 1, 2})) << "the first holders are still here";
  // The entries belong to the plots that were there when the list was built: 13 takes the 2 with
  // it, 11 one of the two 1s, and 12 the last.
  Remove(13);
  Remove(11);
  EXPECT_EQ(NumbersIn(indexes), (Numbers{1}));
  Remove(12);
  EXPECT_EQ(NumbersIn(indexes), Numbers{});
}

TEST_F(EntityProviderTest, ChildListsKeepToOneKindInOrder) {
  auto childList = [&](std::string_view type, std::optional<bool> clip = {}) {
    auto provider = AddBound(type, {{"entity", ProviderOf(farm)}, {"childrenEntityTid", kPlot}});
    // The fields are set before the first read of the value. Without a clip argument both are left
    // alone, as the uid list needs neither.
    if (clip) SetField(*provider, "propertyTid", kWater), SetField(*provider, "clipNullElement", *clip);
    return provider->Value();
  };
  const Ref<Entity> first = AddEntity(kPlot, {}, farm);
  Ptr<Object> uids = childList("DPChildEntityUid");
  Ptr<Object> all = childList("DPChildDynamicProperty", false), clipped = childList("DPChildDynamicProperty", true);
  Ptr<Object> byDefault =
      AddBound("DPChildDynamicProperty",
               {{"entity", ProviderOf(farm)}, {"childrenEntityTid", kPlot}, {"propertyTid", kWater}})
          ->Value();
  // A child of another kind, placed between the plots, must leave no gap and no entry in the
  // lists.
  AddEntity(kFarm, {}, farm);
  const Ref<Entity> second = AddEntity(kPlot, {}, farm), third = AddEntity(kPlot, {}, farm);
  Change([&] {
    second->DynamicPropertyMap()->SetItem(kWater, 0);
    third->DynamicPropertyMap()->SetItem(kWater, 5);
  });
  EXPECT_EQ(NumbersIn(uids), (Numbers{first->Uid(), second->Uid(), third->Uid()}));
  // A child without the property shows as -1. The second child has the property with value 0, and
  // the clipped list leaves that out as well as the missing one, so only 5 remains there.
  EXPECT_EQ(NumbersIn(all), (Numbers{-1, 0, 5}));
  EXPECT_EQ(NumbersIn(clipped), Numbers{5});
  EXPECT_EQ(NumbersIn(byDefault), Numbers{5}) << "empty values are left out unless it is told to keep them";
}

// A uid list hears each child alone: one whose entity has gone from the runtime stays, and one whose entity was not
// there when it came stays out.
TEST_F(EntityProviderTest, AChildUidListAppendsAndDeletesOneUidAtATime) {
  const Ref<Entity> first = AddEntity(kPlot, {}, farm), second = AddEntity(kPlot, {}, farm);
  auto provider = AddBound("DPChildEntityUid", {{"entity", ProviderOf(farm)}, {"childrenEntityTid", kPlot}});
  const Ptr<Object> uids = provider->Value();
  std::string heard;
  const auto note = [&](char sign) {
    // A sign and the key of the element make one entry, so "+2 " is an element added at position
    // 2.
    return
        [&heard, sign](Ptr<Object>, const Reference& key, const Reference&) { heard += Format("{0}{1} ", sign, key); };
  };
  const Subscription adding = As<ICollection>(uids)->OnItemAdd.Subscribe(note('+'));
  const Subscription deleting = As<ICollection>(uids)->OnItemDeleted.Subscribe(note('-'));

  Change([&] { Manager().RemoveEntity(first->Uid()); });
  const Ref<Entity> third = AddEntity(kPlot, {}, farm);
  // An empty change, because adding the entity does not by itself let the providers hear of it.
  Change([] {});
  // Taking the log also empties it, so each check sees just the notices since the one before.
  EXPECT_EQ(std::exchange(heard, ""), "+2 ");
  EXPECT_EQ(NumbersIn(uids), (Numbers{first->Uid(), second->Uid(), third->Uid()}));

  // The children of the farm are all plots here, so position 1 among them is also position 1 in
  // the uid list: the second uid goes and the third moves up.
  Change([&] { farm->Children()->DelItem(1); });
  EXPECT_EQ(std::exchange(heard, ""), "-1 ");
  EXPECT_EQ(NumbersIn(uids), (Numbers{first->Uid(), third->Uid()}));
  EXPECT_TRUE(Same(provider->Value(), uids));
}

// Keeping every child, a property that comes or goes replaces its child's element alone; a change of the children, or
// of a property while empty ones are left out, empties the list and fills it again.
TEST_F(EntityProviderTest, AChildPropertyListReplacesOneElementOrRefillsAsItsChildrenChange) {
  const Ref<Entity> first = AddEntity(kPlot, {}, farm), second = AddEntity(kPlot, {}, farm);
  Change([&] { second->DynamicPropertyMap()->SetItem(kWater, 5); });
  auto listOf = [&](bool clip) {
    return AddBound("DPChildDynamicProperty", {{"entity", ProviderOf(farm)},
                                               {"childrenEntityTid", kPlot},
                                               {"propertyTid", kWater},
                                               {"clipNullElement", clip}});
  };
  auto all = listOf(false), clipped = listOf(true);
  const Ptr<Object> kept = all->Value(), shown = clipped->Value();
  std::string heard;
  const auto note = [&](char sign, char list) {
    return [&heard, sign, list](Ptr<Object>, const Reference& key, const Reference&) {
      // The letter tells the lists apart, a for the one that keeps every child and c for the
      // clipped one: "a+0 " is an add at position 0 of the first.
      heard += Format("{0}{1}{2} ", list, sign, key);
    };
  };
  std::vector<Subscription> listening;
  for (const auto& [list, name] : {std::pair{kept, 'a'}, std::pair{shown, 'c'}}) {
    listening.push_back(As<ICollection>(list)->OnItemAdd.Subscribe(note('+', name)));
    listening.push_back(As<ICollection>(list)->OnItemDeleted.Subscribe(note('-', name)));
  }
  EXPECT_EQ(NumbersIn(kept), (Numbers{-1, 5}));

  // The full list swaps element 0 and announces only an add. The clipped one held just the 5, so
  // it drops that at 0 and adds 3 and 5 anew.
  Change([&] { first->DynamicPropertyMap()->SetItem(kWater, 3); });
  EXPECT_EQ(std::exchange(heard, ""), "a+0 c-0 c+0 c+1 ");
  EXPECT_EQ(NumbersIn(kept), (Numbers{3, 5}));
  EXPECT_EQ(NumbersIn(shown), (Numbers{3, 5}));

  // In the full list the element turns empty and is announced as deleted, though its place stays
  // and the list still has two elements. The clipped one is emptied from the end, 1 before 0, and
  // refilled with the 3.
  Change([&] { second->DynamicPropertyMap()->DelItem(kWater); });
  EXPECT_EQ(std::exchange(heard, ""), "a-1 c-1 c-0 c+0 ");
  EXPECT_EQ(NumbersIn(kept), (Numbers{3, -1}));

  // A new child refills even the full list: two deletions from the end, then three adds, those of
  // empty elements included. Both lists remain the same objects throughout.
  AddEntity(kPlot, {}, farm);
  Change([] {});
  EXPECT_EQ(std::exchange(heard, ""), "a-1 a-0 a+0 a+1 a+2 c-0 c+0 ");
  EXPECT_TRUE(Same(all->Value(), kept));
  EXPECT_TRUE(Same(clipped->Value(), shown));
}

TEST_F(EntityProviderTest, ADynamicPropertyIsOfferedWhileItExistsAndHasTheRightClass) {
  auto ofParent = AddBound(
      "DPDynamicPropertyForInt64",
      {{"entity", ProviderOf(AddEntity(kPlot, {}, farm))}, {"entityLevel", int64_t{2}}, {"propertyTid", kWater}});
  auto global = AddBound("DPDynamicProperty", {{"isGlobal", true}, {"propertyTid", kWater}});
  auto reader = AddBound("DPListLength", {{"dataProvider", global}});
  EXPECT_FALSE(ofParent->Value());
  EXPECT_EQ(Shown<Int64>(reader), 0);
  Change([&] {
    farm->DynamicPropertyMap()->SetItem(kWater, 3);
    Manager().GetDynamicProperties()->SetItem(kWater, NumberList({1, 2}));
  });
  EXPECT_EQ(Shown<Int64>(reader), 2);
  // The provider offers the property object of the farm itself, not a copy of its number.
  EXPECT_TRUE(Same(ofParent->Value(), farm->GetDynamicProperty(kWater)));
  Change([&] { farm->DynamicPropertyMap()->DelItem(kWater); });
  EXPECT_FALSE(ofParent->Value());

  auto wrong = AddBound("DPDynamicPropertyForString", {{"isGlobal", true}, {"propertyTid", kWater}});
  // The global property holds a list of numbers by now, so asking for a String throws, and also
  // logs an error. TakeErrors fetches that error, which has to name the class asked for.
  EXPECT_THROW(wrong->Value(), CastError);
  EXPECT_THAT(TakeErrors(), testing::ElementsAre(testing::HasSubstr("不是类型[Orvanta.DataStructure.String]")));
}

TEST_F(EntityProviderTest, StaticPropertiesFollowRealAndSubstituteMainKeys) {
  const Ref<Entity> plot = AddEntity(kPlot, {}, farm);
  auto shift = Int64::New(1);
  auto yield = [&](std::string_view type, const Any& offsets = {}) {
    auto provider = AddBound(type, {{"entity", ProviderOf(plot)}, {"propertyTid", Id("Plot.Yield")}});
    if (offsets.HasValue()) SetField(*provider, "offsets", offsets);
    return provider;
  };
  constexpr int64_t kLevel = DynamicPropertyCode::LEVEL;
  auto now = yield("DPStaticProperty");
  auto next = yield("DPStaticPropertyForOffset", std::vector<MainKeyOffset>{{kLevel, Given(shift)}});
  // The same key is given twice and the first entry counts: level 2 gives 20, where level 1 would
  // give 10.
  auto fixed = yield("DPStaticPropertyForCustomAny", std::vector<MainKeyCustomAny>{{kLevel, 2}, {kLevel, 1}});
  auto shown = [&] { return Format("{0},{1},{2}", now->Value(), next->Value(), fixed->Value()); };
  Ptr<ICollection> array = Cast<ICollection>(yield("DPStaticPropertyToArray")->Value());
  Ptr<ICollection> below = Cast<ICollection>(
      yield("DPStaticPropertyToArrayForCustomOffset", std::vector<MainKeyCustomOffset>{{kLevel, -1}})->Value());
  // The plot starts out at level 1, whose Yield is 10, 11, 12, and a provider of a single value
  // takes the first. The offset 1 leads to level 2 and its 20, and the offset -1 to level 0, whose
  // list is empty.
  EXPECT_EQ(shown(), "10,20,20");
  EXPECT_EQ(array->Count(), 3);
  EXPECT_EQ(below->Count(), 0);
  const Ref<String> first = Cast<List<String>>(array)->GetItem(0);

  // At level 2 the offset 1 points to level 3, which has no variant, so that value is empty. The
  // fixed key does not follow the plot and keeps its 20, while the array with offset -1 now shows
  // the three values of level 1.
  Change([&] { plot->DynamicPropertyMap()->SetItem(kLevel, 2); });
  EXPECT_EQ(shown(), "20,,20");
  EXPECT_EQ(array->Count(), 1);
  EXPECT_TRUE(Same(Cast<List<String>>(array)->GetItem(0), first)) << "the first element takes the new text in place";
  EXPECT_EQ(first->Value(), "20");
  EXPECT_EQ(below->Count(), 3);
  shift->SetValue(-1);
  Step();
  EXPECT_EQ(shown(), "20,10,20");

  EXPECT_EQ(NumbersIn(AddBound("DPTasks", {{"entity", ProviderOf(plot)}, {"flowTid", kGrow}})->Value()),
            (Numbers{7, 8}));
}

TEST_F(EntityProviderTest, ABuffRaisesAStaticProperty) {
  // The key 2 is the kind that Buff::New names below, and the condition 5 is the number that Yield
  // carries in its buffs in the content of the fixture.
  buffs->kinds = {{2, {.type = BuffTypeCode::STATIC_PROPERTY, .value = 50, .condition = 5}}};
  const Ref<Entity> plot = AddEntity(kPlot, {}, farm);
  auto yield = AddBound("DPStaticProperty", {{"entity", ProviderOf(plot)}, {"propertyTid", Id("Plot.Yield")}});
  EXPECT_EQ(Shown<String>(yield), "10");
  Change([&] { plot->BuffList()->AddItem(Buff::New(2, 1, INT64_MAX)); });
  EXPECT_EQ(Shown<String>(yield), "15");

  int assigned = 0;
  // The event reports sets of any String, so the count takes only those whose target is the object
  // that the provider offers.
  const Subscription sets =
      String::OnSetEvent.Subscribe([&](Ptr<ObjectOf<std::string>> target, const std::string&, const std::string&) {
        assigned += Same(target, yield->Value());
      });
  // The plot has one such buff before and one after, so a comparison of the two end states would
  // find nothing to do. The count of 2 shows that the add and the removal are each acted on.
  Change([&] {
    plot->BuffList()->AddItem(Buff::New(2, 1, INT64_MAX));
    plot->BuffList()->DelItem(0);
  });
  EXPECT_EQ(assigned, 2) << "each buff that comes or goes, also two in one frame";
  assigned = 0;
  Change([&] { plot->DynamicPropertyMap()->SetItem(kWater, 4); });
  EXPECT_EQ(assigned, 0) << "a property that chooses no variant";
}

}  // namespace
}  // namespace binding
