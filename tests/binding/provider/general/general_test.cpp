/*
 * Checks general-purpose providers: references, outputs written into storages, localized texts, a
 * choice by condition, request parameters and resource extras. Many tests bind a chain from a
 * source object through a provider to a text or a storage, change one link and read the far end. A
 * swapped source is read at once, while a change to the value inside a source is given a Step
 * first. Some tests also compare object identity or count writes, since an equal value alone would
 * not show a needless rebuild.
 */
#include "binding/common.h"
#include "binding/provider/general/reference.h"
#include "binding/provider/general/request_param.h"
#include "binding/provider/provider_test.h"
#include "binding/provider/storage/storage.h"
#include "orvanta/localization/localization_manager.h"
#include "orvanta/resource/resource.h"
#include "orvanta/transaction/transaction_manager.h"

namespace binding {
namespace {

class GeneralProviderTest : public BindingTest {
 protected:
  // Text 1 has two places to fill. Text 2 asks for a third argument, which a test with two
  // arguments cannot supply. Id 99 is given no text and serves as the missing one.
  void SetUp() override {
    Start<TransactionManager, BindingDriver, LocalizationManager>();
    LocalizationManager::Instance()->AddRawString(1, "{0}/{1}");
    LocalizationManager::Instance()->AddRawString(2, "{2}");
  }
};

TEST_F(GeneralProviderTest, ReferenceFollowsItsPresentSourceOnly) {
  auto first = Given(Int64::New(1)), second = Given(Int64::New(2));
  auto reference = AddBound<DPReference>("DPReference");
  auto text = AddBound("DPLocalizeText",
                       {{"localizeTextId", int64_t{1}}, {"dataProviders", std::vector<Any>{reference, reference}}});
  EXPECT_EQ(Shown<String>(text), "/");
  reference->SetDataProvider(first);
  EXPECT_EQ(Shown<String>(text), "1/1");

  reference->SetDataProvider(second);
  // The reference has left its first source, so the 3 must not show: the text reads 4/4, not 3/3.
  first->Give(Int64::New(3));
  second->Give(Int64::New(4));
  EXPECT_EQ(Shown<String>(text), "4/4");
  const Ref<Object> before = text->Value();
  // Setting the source that the reference already has must leave the text's object in place, not
  // build a new one.
  reference->SetDataProvider(second);
  EXPECT_TRUE(Same(text->Value(), before));

  reference->SetDataProvider(nullptr);
  EXPECT_EQ(Shown<String>(text), "/");
}

TEST_F(GeneralProviderTest, AnInstanceCanBeBoundAgainAndPassesItsOutputsBack) {
  auto instance = SceneObject::Create("Instance");
  // This reference comes with a source of its own, so BindInputs must pass it over and give its
  // one input to the child's reference, which has none. It still shows 9 at the end.
  auto wired = AddBound("DPReference", {{"dataProvider", Given(Int64::New(9))}}, instance);
  auto input = AddBound("DPReference", {}, SceneObject::Create("Child", instance));
  AddBound("DPReferenced", {{"dataProvider", input}}, instance);
  auto storage = AddBound<DPStorage>("DPStorageForInt64");
  auto value = Int64::New(2);

  DataProviderReference::BindInputs(instance, std::vector<Input<>>{Given(Int64::New(1))}, Inactive::Skip);
  DataProviderReference::BindOutputs(instance, std::vector<Weak<DPStorage>>{storage}, Inactive::Skip);
  EXPECT_EQ(Shown<Int64>(storage), 1);
  // The second binding replaces the first input, and the storage follows without another call of
  // BindOutputs.
  DataProviderReference::BindInputs(instance, std::vector<Input<>>{Given(value)}, Inactive::Skip);
  EXPECT_EQ(Shown<Int64>(storage), 2);
  value->SetValue(3);
  Step();
  EXPECT_EQ(Shown<Int64>(storage), 3);
  EXPECT_EQ(Shown<Int64>(wired), 9);
}

TEST_F(GeneralProviderTest, AnInactiveOwnerGetsOnlyLaterChanges) {
  auto value = Int64::New(1);
  auto output = AddBound<DPReferenced>("DPReferenced", {{"dataProvider", Given(value)}});
  auto storage = AddBound<DPStorage>("DPStorageForInt64");
  // The owner must be inactive before SetReferenced, since binding with an active one writes the
  // present value at once. The storage therefore shows 0 and misses the 1.
  output->Owner()->SetActive(false);
  output->SetReferenced(storage, output->Owner());
  EXPECT_EQ(Shown<Int64>(storage), 0);
  value->SetValue(2);
  Step();
  EXPECT_EQ(Shown<Int64>(storage), 2);
}

TEST_F(GeneralProviderTest, AnOutputUnboundFromItsStorageNoLongerWritesIt) {
  auto value = Int64::New(1);
  auto output = AddBound<DPReferenced>("DPReferenced", {{"dataProvider", Given(value)}});
  auto storage = AddBound<DPStorage>("DPStorageForInt64");
  output->SetReferenced(storage, output->Owner());
  EXPECT_EQ(Shown<Int64>(storage), 1);
  // Writing 5 by hand tells a real write from a skipped one: binding the same pair again must
  // bring the 1 back.
  storage->SetValue(Int64::New(5));
  output->SetReferenced(storage, output->Owner());
  EXPECT_EQ(Shown<Int64>(storage), 1) << "bound to it again, it writes it again";
  output->SetReferenced(nullptr, output->Owner());
  output->SetReferenced(nullptr, output->Owner());
  value->SetValue(2);
  Step();
  EXPECT_EQ(Shown<Int64>(storage), 1);
}

TEST_F(GeneralProviderTest, AnOutputBoundToAnotherStorageAsksItsSourceAfresh) {
  auto source = AddBound("DPAssetForSprite", {{"asset", std::string("leaf")}});
  auto output = AddBound<DPReferenced>("DPReferenced", {{"dataProvider", source}});
  auto first = AddBound<DPStorage>("DPStorageForString"), second = AddBound<DPStorage>("DPStorageForString");
  output->SetReferenced(first, output->Owner());
  // Identity tells whether the source was asked again: the same storage keeps the output's object,
  // while another storage leads to a new one.
  const Ref<Object> before = output->Value();
  output->SetReferenced(first, output->Owner());
  EXPECT_TRUE(Same(output->Value(), before));

  output->SetReferenced(second, output->Owner());
  EXPECT_FALSE(Same(output->Value(), before));
  EXPECT_EQ(Shown<String>(second), "leaf");
}

TEST_F(GeneralProviderTest, TextsFollowTheirArgumentsAndSurviveBadIdsAndPatterns) {
  auto id = Int64::New(1), done = Int64::New(3);
  auto text = AddBound(
      "DPLocalizeTextForDataProvider",
      {{"dataProvider", Given(id)}, {"dataProviders", std::vector<Any>{Given(done), Given(Double::New(0.5))}}});
  EXPECT_EQ(Shown<String>(text), "3/0.5");
  auto after = [&](const Ref<Int64>& changed, int64_t value) {
    changed->SetValue(value);
    Step();
    return Shown<String>(text);
  };
  EXPECT_EQ(after(done, 4), "4/0.5");
  // The event reports strings other than this one too, so the handler counts just the writes to
  // the text's own object.
  int written = 0;
  const Subscription writes =
      String::OnSetEvent.Subscribe([&](Ptr<ObjectOf<std::string>> target, const std::string&, const std::string&) {
        written += Same(target, text->Value());
      });
  EXPECT_EQ(after(id, 99), "4/0.5");
  EXPECT_EQ(written, 0) << "an id without a text leaves the old one unwritten";
  EXPECT_EQ(after(id, 2), "{2}");
  // One error in total: the pattern {2} finds two arguments and is shown as it stands, while the
  // missing id 99 before it raised none.
  EXPECT_EQ(TakeErrors().size(), 1u);

  // Without a list of arguments the pattern is not filled at all, and its braces remain.
  EXPECT_EQ(Shown<String>(AddBound("DPLocalizeText", {{"localizeTextId", int64_t{1}}})), "{0}/{1}");
  EXPECT_EQ(Shown<String>(AddBound("DPLocalizeText", {{"localizeTextId", int64_t{99}}})), "");

  // Without a text there is nothing to fill: the arguments are not followed, and the empty text is not written again.
  const Ref<Int64> argument = Int64::New(1);
  const auto missing = AddBound(
      "DPLocalizeText", {{"localizeTextId", int64_t{99}}, {"dataProviders", std::vector<Any>{Given(argument)}}});
  EXPECT_EQ(Shown<String>(missing), "");
  int assigned = 0;
  const Subscription sets =
      String::OnSetEvent.Subscribe([&](Ptr<ObjectOf<std::string>> target, const std::string&, const std::string&) {
        assigned += Same(target, missing->Value());
      });
  argument->SetValue(2);
  Step();
  EXPECT_EQ(assigned, 0);
}

TEST_F(GeneralProviderTest, TheFirstTrueConditionChooses) {
  const Ref<Boolean> flags[] = {Boolean::New(false), Boolean::New(false)};
  const Ptr<GivenProvider> values[] = {Given(Int64::New(10)), Given(Int64::New(20))};
  auto chooser = AddBound("DPDataByCondition");
  // The conditions are records in an array field, so they are filled through the type information.
  // The array gets its two entries before they are addressed; field 0 of an entry takes the flag
  // and field 1 the value.
  const FieldInfo& conditions = *chooser->GetTypeInfo().FindField("conditions");
  conditions.Type().Resize(conditions.In(*chooser), 2);
  for (int i : {0, 1}) {
    void* entry = conditions.Type().ElementAt(conditions.In(*chooser), i);
    const auto fields = conditions.Type().Element().Fields();
    fields[0]->Type().Unbox(fields[0]->InRecord(entry), Given(flags[i]));
    fields[1]->Type().Unbox(fields[1]->InRecord(entry), values[i]);
  }
  auto storage = AddBound<DPStorage>("DPStorageForInt64");
  AddBound<DPReferenced>("DPReferenced", {{"dataProvider", chooser}})->SetReferenced(storage, nullptr);
  Step();

  // Flag 1 goes first and gives 20. Flag 0 then gives 10 while flag 1 is still true, so the
  // position decides, not the latest change.
  for (auto [flag, expected] : {std::pair{1, 20}, {0, 10}}) {
    flags[flag]->SetValue(true);
    Step();
    EXPECT_EQ(Shown<Int64>(storage), expected);
  }
  // The first true condition keeps the choice even without a value: flag 1 is true and would give
  // 20, but the result is empty.
  values[0]->Give(nullptr);
  EXPECT_FALSE(chooser->Value());
  values[0]->Give(Int64::New(11));
  EXPECT_EQ(Shown<Int64>(storage), 11);
}

TEST_F(GeneralProviderTest, RequestParamsWaitForTheProvidersThatAreSet) {
  auto late = Given(nullptr);
  // Param 1 has no provider and must not hold up the rest. Param 2 has one without a value, and
  // the whole waits for it.
  auto params = AddBound("DPRequestParam",
                         {{"requestParams", std::vector<DPRequestParam::RequestParam>{{1, nullptr}, {2, late}}}});
  EXPECT_FALSE(params->Value());
  late->Give(Int64::New());
  EXPECT_TRUE(params->Value());
}

TEST_F(GeneralProviderTest, ResourceExtrasAreTheResourcesOwnObjects) {
  auto resource = Resource::New(1, 2, 3);
  resource->SetExtra(5, 40);
  // An extra that the resource lacks, such as 6, gives no value, whereas asking for the number
  // under 5 as a string throws.
  auto extra = [&](std::string_view type, int64_t tid) {
    return AddBound(type, {{"dataProvider", Given(resource)}, {"extraTid", tid}})->Value();
  };
  EXPECT_TRUE(Same(extra("DPResourceExtraForInt64", 5), resource->GetExtra(5)));
  EXPECT_FALSE(extra("DPResourceExtraForInt64", 6));
  EXPECT_THROW(extra("DPResourceExtraForString", 5), CastError);
}

}  // namespace
}  // namespace binding
