// The character screen's favor values: how feeding a dish changes the favor, what the character may say after it,
// what a gift shows at a stage, the stage and news line of a favor value, and the memoir entries it has opened.
#include "binding/base/data_binding.h"
#include "binding/base/data_provider_of.h"
#include "rules/table/favor.schema.h"
#include "rules/table/food.schema.h"
#include "rules/table/social.schema.h"

namespace project {
namespace {

/// How many thresholds the favor value has reached, less one; -1 below the first.
int64_t StageIndex(const NPCFavorTable& character, double favor) {
  int64_t passed = 0;
  for (const int64_t threshold : character.favor_value) {
    if (favor < static_cast<double>(threshold)) break;
    ++passed;
  }
  return passed - 1;
}

}  // namespace

/// The entry of a character's favor column at the stage that a favor value reaches: an index past the column gives its
/// last entry, and a value under the first threshold gives 0.
template <TableArray<int64_t> NPCFavorTable::* kColumn>
class DPFavorStageOf : public ComputedProvider<Int64> {
  REFLECTED(DPFavorStageOf);

  Input<Int64> spriteDataProvider;
  Input<Double> favorDataProvider;

  static void Describe(DescriptionOf<Self> type) {
    type.Relied(FIELD(spriteDataProvider)).Relied(FIELD(favorDataProvider));
  }
  int64_t Compute() override {
    const RowPtr<NPCFavorTable> character = NPCFavorTable::Get(*spriteDataProvider);
    if (!character) return 0;
    const TableArray<int64_t>& column = (*character).*kColumn;
    const int64_t index = StageIndex(*character, *favorDataProvider);
    if (column.empty() || index < 0) return 0;
    return column[std::min<int64_t>(index, column.Count() - 1)];
  }
};

ON_LOAD(FavorStageFamilies) {
  DescribeAs<DPFavorStageOf<&NPCFavorTable::favor_stage>>("Project.Tarnwick.DataProvider.DPFavorStage");
  DescribeAs<DPFavorStageOf<&NPCFavorTable::favor_news>>("Project.Tarnwick.DataProvider.DPFavorNews");
}

/// How feeding a dish changes a character's favor (a FavorChangeTypeCode); -1 without the character's or the dish's
/// row.
class DPFavorChangeType : public ComputedProvider<Int64> {
  REFLECTED(DPFavorChangeType);

  Input<Int64> spriteDataProvider;
  Input<Int64> foodDataProvider;

  int64_t Compute() override {
    const RowPtr<NPCFavorTable> character = NPCFavorTable::Get(*spriteDataProvider);
    const RowPtr<FoodInfoTable> food = FoodInfoTable::Get(*foodDataProvider);
    if (!character || !food) return -1;
    double largest = 0;
    for (int i = 0; i < character->prefer_food.Count(); ++i) {
      if (food->type.IndexOf(character->prefer_food[i]) < 0) continue;
      // A rate column shorter than the food column leaves the rest without a rate.
      if (i >= character->prefer_rate.Count()) break;
      const double rate = character->prefer_rate[i];
      if (rate <= 0) return FavorChangeTypeCode::NOCHANGE;
      largest = std::max(largest, rate);
    }
    return largest > 1 ? FavorChangeTypeCode::EXTRA_INCREASE : FavorChangeTypeCode::INCREASE;
  }
};

DESCRIBE(DPFavorChangeType, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(spriteDataProvider))
    .Relied(FIELD(foodDataProvider));

/// The texts a character may say at a favor stage after a change of a kind, in table order. No value for a change
/// type that the table does not know.
class DPFavorBehaviorText : public RebuiltProvider<List<Int64>> {
  REFLECTED(DPFavorBehaviorText);

  void Dispose() override { RecycleElements(Result()); }

  Input<Int64> spriteDataProvider;
  Input<Int64> stageDataProvider;
  Input<Int64> changeTypeDataProvider;

  Ref<Object> Initialize() override {
    WatchInputs();
    const int64_t stage = *stageDataProvider, changeType = *changeTypeDataProvider;
    if (changeType > 0 && !FavorChangeTypeTable::Get(changeType)) {
      Log::Error("好感值变化类型数据不合法 {0}", DataLogic::GetPath(this, true, false));
      return nullptr;
    }
    Ref<List<Int64>> texts = List<Int64>::New();
    if (const RowPtr<NPCFavorBehaviorTable> behavior = NPCFavorBehaviorTable::Get(*spriteDataProvider)) {
      const int count =
          std::min({behavior->favor_stage.Count(), behavior->favor_change_type.Count(), behavior->text.Count()});
      for (int i = 0; i < count; ++i) {
        if (behavior->favor_stage[i] == stage && behavior->favor_change_type[i] == changeType) {
          texts->AddItem(Int64::New(behavior->text[i]));
        }
      }
    }
    return texts;
  }
};

DESCRIBE(DPFavorBehaviorText, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(spriteDataProvider))
    .Relied(FIELD(stageDataProvider))
    .Relied(FIELD(changeTypeDataProvider));

/// The text that a gift shows at a favor stage; 0 when it has none there.
class DPFavorGiftText : public ComputedProvider<Int64> {
  REFLECTED(DPFavorGiftText);

  Input<Int64> giftDataProvider;
  Input<Int64> favorLevelDataProvider;

  int64_t Compute() override {
    const RowPtr<FavorGiftInfoTable> gift = FavorGiftInfoTable::Get(*giftDataProvider);
    if (!gift) return 0;
    const int index = gift->favor_level.IndexOf(*favorLevelDataProvider);
    return index >= 0 && index < gift->show_text.Count() ? gift->show_text[index] : 0;
  }
};

DESCRIBE(DPFavorGiftText, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(giftDataProvider))
    .Relied(FIELD(favorLevelDataProvider));

/// The memoir entries of a character whose favor condition the favor value is above, in the character's order. No
/// value for a character without stages.
class DPFavorUnlockedMemoir : public RebuiltProvider<List<Int64>> {
  REFLECTED(DPFavorUnlockedMemoir);

  void Dispose() override { RecycleElements(Result()); }

  Input<Int64> spriteDataProvider;
  Input<Double> favorDataProvider;

  Ref<Object> Initialize() override {
    WatchInputs();
    const RowPtr<NPCFavorTable> character = NPCFavorTable::Get(*spriteDataProvider);
    if (!character || character->favor_stage.empty()) return nullptr;
    const double favor = *favorDataProvider;
    Ref<List<Int64>> memoirs = List<Int64>::New();
    for (const Tid memoir : character->memoir) {
      const RowPtr<NPCMemoirTable> row = NPCMemoirTable::Get(memoir);
      if (row && static_cast<double>(row->condition_favor) < favor) memoirs->AddItem(Int64::New(memoir));
    }
    return memoirs;
  }
};

DESCRIBE(DPFavorUnlockedMemoir, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(spriteDataProvider))
    .Relied(FIELD(favorDataProvider));

}  // namespace project
