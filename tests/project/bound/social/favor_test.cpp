#include "binding/base/data_binding.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/project/singleton_fixture.h"

namespace project {
namespace {

using binding::NumbersOf;

using testing::ElementsAre;
using testing::IsEmpty;

/// Character 7 has stages 1-3 from favor 0, 100 and 300, and character 8 has more thresholds than stages.
class FavorProviders : public SingletonTest {
 protected:
  void SetUp() override {
    StartSingletons(R"(
table NPCFavorTable
  7  favor_value=[0, 100, 300] favor_stage=[1, 2, 3] favor_news=[71, 72, 73] prefer_food=[1, 2, 3] prefer_rate=[0.5, 1.5, 0] memoir=[61, 62, 63]
  8  favor_value=[0, 10, 20] favor_stage=[1] favor_news=[] prefer_food=[9, 1] prefer_rate=[2]
  9
table FoodInfoTable
  501  type=[1, 2]
  502  type=[1, 3]
  503  type=[9]
  504  type=[1]
table FavorChangeTypeTable
  FavorChangeTypeCode.INCREASE
  FavorChangeTypeCode.NOCHANGE
table NPCFavorBehaviorTable
  7  favor_stage=[1, 2, 1, 1] favor_change_type=[1, 1, 2, 1] text=[801, 802, 803, 804]
table FavorGiftInfoTable
  601  favor_level=[1, 2] show_text=[811, 812]
table NPCMemoirTable
  61  condition_favor=0
  62  condition_favor=100
  63  condition_favor=300
)");
    LogIn();
    Step();
  }
};

TEST_F(FavorProviders, TheStageAndNewsOfAFavorValue) {
  const Ref<Int64> character = Int64::New(7);
  const Ref<Double> favor = Double::New(0);
  const auto stage =
      AddBound("DPFavorStage", {{"spriteDataProvider", Given(character)}, {"favorDataProvider", Given(favor)}});
  const auto news =
      AddBound("DPFavorNews", {{"spriteDataProvider", Given(character)}, {"favorDataProvider", Given(favor)}});
  const auto memoir = AddBound("DPFavorUnlockedMemoir",
                               {{"spriteDataProvider", Given(character)}, {"favorDataProvider", Given(favor)}});
  const struct {
    int64_t character;
    double favor;
    int64_t stage, news;
  } cases[] = {
      {7, 99.5, 1, 71}, {7, 100, 2, 72}, {7, 1000, 3, 73},
      {7, -1, 0, 0},    {8, 15, 1, 0},  // past the last stage, with no news
      {9, 50, 0, 0},    {404, 50, 0, 0},
  };
  for (const auto& each : cases) {
    character->SetValue(each.character);
    favor->SetValue(each.favor);
    Step();
    EXPECT_EQ(Shown<Int64>(stage), each.stage) << each.character << " " << each.favor;
    EXPECT_EQ(Shown<Int64>(news), each.news) << each.character << " " << each.favor;
  }
  EXPECT_FALSE(memoir->Value()) << "a character without stages";
  character->SetValue(7);
  favor->SetValue(100);
  Step();
  EXPECT_THAT(NumbersOf(memoir), ElementsAre(61)) << "only above the condition";
  favor->SetValue(100.5);
  Step();
  EXPECT_THAT(NumbersOf(memoir), ElementsAre(61, 62));
}

TEST_F(FavorProviders, FeedingADishAndWhatTheCharacterSaysAfterIt) {
  const Ref<Int64> character = Int64::New(7), food = Int64::New(501);
  const auto change =
      AddBound("DPFavorChangeType", {{"spriteDataProvider", Given(character)}, {"foodDataProvider", Given(food)}});
  for (const auto& [dish, expected] :
       std::vector<std::pair<int64_t, int64_t>>{{501, 4}, {502, 2}, {503, 1}, {504, 1}, {404, -1}}) {
    food->SetValue(dish);
    Step();
    EXPECT_EQ(Shown<Int64>(change), expected) << dish;
  }
  character->SetValue(8);
  food->SetValue(502);
  Step();
  EXPECT_EQ(Shown<Int64>(change), 1) << "a preferred type without a rate counts for nothing";
  food->SetValue(503);
  Step();
  EXPECT_EQ(Shown<Int64>(change), 4);
  character->SetValue(7);

  const Ref<Int64> stage = Int64::New(1), type = Int64::New(1);
  const auto texts = AddBound("DPFavorBehaviorText", {{"spriteDataProvider", Given(character)},
                                                      {"stageDataProvider", Given(stage)},
                                                      {"changeTypeDataProvider", Given(type)}});
  EXPECT_THAT(NumbersOf(texts), ElementsAre(801, 804));
  const Ref<Object> said = Cast<ICollectionList>(texts->Value())->GetItem(0);
  const int32_t saidLife = said->Life();
  type->SetValue(2);
  Step();
  EXPECT_THAT(NumbersOf(texts), ElementsAre(803));
  EXPECT_NE(said->Life(), saidLife) << "the texts of the old list are recycled with it";
  type->SetValue(4);
  Step();
  EXPECT_FALSE(texts->Value()) << "a change type that the table lacks";
  EXPECT_THAT(TakeErrors(),
              testing::AllOf(testing::Not(IsEmpty()), testing::Each("好感值变化类型数据不合法 " +
                                                                    binding::DataLogic::GetPath(texts, true, false))))
      << "each read tries again";
  character->SetValue(9);
  type->SetValue(1);
  Step();
  EXPECT_THAT(NumbersOf(texts), IsEmpty());

  const Ref<Int64> gift = Int64::New(601), level = Int64::New(2);
  const auto text =
      AddBound("DPFavorGiftText", {{"giftDataProvider", Given(gift)}, {"favorLevelDataProvider", Given(level)}});
  EXPECT_EQ(Shown<Int64>(text), 812);
  level->SetValue(3);
  Step();
  EXPECT_EQ(Shown<Int64>(text), 0);
}

}  // namespace
}  // namespace project
