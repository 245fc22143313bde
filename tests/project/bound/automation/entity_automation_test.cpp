/*
 * Checks a bound dictionary that gives, for one place, the efficiency of each insect that has an
 * entry there, keyed by insect uid. Data is written on the worker, and a Step() must follow each
 * change before the binding is read again.
 */
#include "orvanta/resource/resource_manager.h"
#include "rules/table/container.schema.h"
#include "support/binding/binding_test.h"
#include "support/rules/insect_test.h"

namespace rules::logic {
using namespace ::project;
namespace {

class InsectEfficiency : public InsectTest {};

TEST_F(InsectEfficiency, TheInsectsOwnEfficienciesAtAPlaceAndANewInsectJoins) {
  // Ant and moth have an entry for 71 and bee only for 72, so place 71 yields two insects and
  // place 72 one.
  OnWorker([&] {
    Data(kAnt).WorkEfficiencyMap->SetItem(71, Double::New(1.5));
    Data(kBee).WorkEfficiencyMap->SetItem(72, Double::New(2));
    Data(kMoth).WorkEfficiencyMap->SetItem(71, Double::New(0.5));
  });
  Step();
  const Ref<Int64> place = Int64::New(71);
  const auto all = AddBound("DPAllInsectWorkEfficiency", {{"dpWorkPlaceTid", Given(place)}});
  const auto shown = [&] {
    std::vector<std::pair<int64_t, double>> entries;
    for (const auto& [uid, efficiency] : *Cast<Dictionary<int64_t, Double>>(all->Value())) {
      entries.emplace_back(uid, efficiency->Value());
    }
    return entries;
  };
  EXPECT_THAT(shown(), testing::UnorderedElementsAre(testing::Pair(kAnt, 1.5), testing::Pair(kMoth, 0.5)));
  EXPECT_TRUE(
      Same(Cast<Dictionary<int64_t, Double>>(all->Value())->GetItem(kAnt), Data(kAnt).WorkEfficiencyMap->GetItem(71)))
      << "the insect's own value";

  // The same Int64 object changes its value, so the existing binding has to follow without being
  // built anew.
  place->SetValue(72);
  Step();
  EXPECT_THAT(shown(), testing::ElementsAre(testing::Pair(kBee, 2.0)));
  OnWorker([&] {
    TransactionScope transaction;
    const Ref<Resource> wasp = Resource::New(4, 12, 1);
    const Ref<DSInsectData> data = DSInsectData::New();
    // The wasp gets its efficiency before it joins the pack, all in one transaction, so it is
    // complete when the commit makes it known.
    data->Value().WorkEfficiencyMap->SetItem(72, Double::New(3));
    wasp->SetExtra(ResourcePropertyCode::INSECT_DATA, data);
    ResourceManager::Instance()->GetResourceContainer(ResourceContainerCode::INSECT_PACK)->Resources()->AddItem(wasp);
    transaction.Commit(false);
  });
  Step();
  EXPECT_THAT(shown(), testing::ElementsAre(testing::Pair(kBee, 2.0), testing::Pair(4, 3.0)));
}

}  // namespace
}  // namespace rules::logic
