// How many of a bomb stack are left to throw.
#include "binding/decorator/decorator.h"
#include "orvanta/resource/resource.h"
#include "project/fight/persistence/fight_persistence_data_manager.h"

namespace project {

/// The stack's count less the throws of it still on their way to the server; never below 0.
class DDCalcResourceCountForBomb : public ComputedDecorator<Int64, Resource> {
  REFLECTED(DDCalcResourceCountForBomb);

  Input<Resource> dataProvider;

  void Subscribe() override {
    const Ptr<FightPersistenceDataManager> state = FightPersistenceDataManager::Instance();
    if (!state) return;
    Listen(state->OnPreSubChange, [this](Uid uid, int64_t pending) {
      const Ptr<Resource> resource = dataProvider.Value();
      if (resource && resource->Uid() == uid) Publish(std::max<int64_t>(resource->Count() - pending, 0));
    });
  }

  int64_t Compute() override {
    const Ptr<Resource> resource = dataProvider.Value();
    if (!resource) return 0;
    const int64_t count = Track(resource->Members().Count)->Value();
    const Ptr<FightPersistenceDataManager> state = FightPersistenceDataManager::Instance();
    return std::max<int64_t>(count - (state ? state->GetPreSub(resource->Uid()) : 0), 0);
  }
};

DESCRIBE(DDCalcResourceCountForBomb, "Project.Tarnwick.DataDecorator").Relied(FIELD(dataProvider));

}  // namespace project
