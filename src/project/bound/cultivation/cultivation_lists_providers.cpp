// One animal on the farm's screens: its record, its gear buffs, its status text and gauge, and its feeds.
#include "binding/base/data_provider_of.h"
#include "binding/provider/entity/entity_provider.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/task_manager.h"
#include "project/bound/cultivation/animal.h"
#include "project/fight/sprite/sprite_living_kinds.h"
#include "rules/logic/cultivation/animal_progress.h"
#include "rules/table/crafting.schema.h"
#include "rules/table/food.schema.h"
#include "tarnwick/external_action/formula_catalogues.h"

namespace project {
namespace {

using State = CultivateAnimalStateCode;

}  // namespace

/// A copy of the record of the farm animal's sprite whose uid its input gives; later uids copy into it.
class DPCultivateAnimalBySceneUid : public DataProviderOf<DSAnimal> {
  REFLECTED(DPCultivateAnimalBySceneUid);

  Input<Int64> dataProvider;

  Ref<Object> Initialize() override {
    Watch(dataProvider);
    const Ptr<SpriteCultivateAnimal> sprite = SpriteOf(*dataProvider);
    if (!sprite || !sprite->AnimalData) return nullptr;
    // A copy of its own: the sprite's later changes do not reach it.
    Ref<DSAnimal> copy = DSAnimal::New();
    copy->SetValue(sprite->AnimalData->Value());
    return copy;
  }
  void OnValueChangeOf(Ptr<Object>, const Reference&) override {
    const Ptr<SpriteCultivateAnimal> sprite = SpriteOf(*dataProvider);
    if (!sprite || !sprite->AnimalData) return;
    // One that had none starts as soon as a uid names an animal.
    if (!Result()) return ReDoInitialize();
    Result()->SetValue(sprite->AnimalData->Value());
  }
  Ptr<SpriteCultivateAnimal> SpriteOf(int64_t uid) const {
    const int32_t scene = GetScene() ? GetScene()->Handle() : 0;
    return As<SpriteCultivateAnimal>(SpriteAlive::GetSpriteByUid(scene, static_cast<int32_t>(uid)));
  }
};

DESCRIBE(DPCultivateAnimalBySceneUid, "Project.Tarnwick.DataProvider").Relied(FIELD(dataProvider));

/// The record of the configured farm animal's sprite itself: its changes are the value's.
class DPCultivateAnimalBySprite : public DataProviderOf<DSAnimal> {
  REFLECTED(DPCultivateAnimalBySprite);

  Weak<SpriteCultivateAnimal> spriteAnimal;

  Ref<Object> Initialize() override { return spriteAnimal ? spriteAnimal->AnimalData : nullptr; }
};

DESCRIBE(DPCultivateAnimalBySprite, "Project.Tarnwick.DataProvider").Field(FIELD(spriteAnimal));

/// The buffs that the installed gear gives the animal in its state: every matching effect, duplicates included.
class DPCultivatePrimaryAnimalBuffListForGear : public ComputedProvider<List<Int64>> {
  REFLECTED(DPCultivatePrimaryAnimalBuffListForGear);

  Input<DSAnimal> animalDataProvider;
  Input<Int64> gearTidDataProvider;

  std::vector<int64_t> Compute() override {
    const DSAnimalData animal = animalDataProvider->Value();
    Track(animal.State);
    return CalcBuff(animal, *gearTidDataProvider);
  }
  /// Another gear or state empties the same list and fills it with new elements; a buff shown from the last list keeps
  /// its tid.
  bool RefillsOnChange() const override { return true; }
  static std::vector<int64_t> CalcBuff(const DSAnimalData& animal, Tid gearTid) {
    const RowPtr<CultivatePrimaryAnimalInfoTable> kind = KindOf(animal);
    const RowPtr<CultivateGearInfoTable> gear = CultivateGearInfoTable::Get(gearTid);
    std::vector<int64_t> buffs;
    if (!kind || !gear) return buffs;
    for (const int effect : GearEffectsFor(gear, kind, ValueOf(animal.State)))
      buffs.push_back(GearBuffOf(*gear, effect));
    return buffs;
  }
};

DESCRIBE(DPCultivatePrimaryAnimalBuffListForGear, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(animalDataProvider))
    .Relied(FIELD(gearTidDataProvider));

/// The animal's status text, of the configured texts, by its state, speed, satiety and held outputs.
class DPCultivatePrimaryStringForState : public ComputedProvider<String> {
  REFLECTED(DPCultivatePrimaryStringForState);

 public:
  Input<DSAnimal> animalProvider;
  Input<Double> currentOutputSpeedProvider;
  Input<Int64> maxOutputCountProvider;
  Input<String> incubateStringProvider;
  Input<String> outputSpeedUpProvider;
  Input<String> outputNormalProvider;
  Input<String> outputSpeedDownProvider;
  Input<String> outputPauseForSatietyProvider;
  Input<String> outputPauseForContentProvider;
  Input<String> outputPauseForGearProvider;

  std::string Calc() {
    const DSAnimalData animal = animalProvider->Value();
    if (!KindOf(animal)) return "";
    switch (ValueOf(animal.State)) {
      case State::INCUBATE_STATE:
      case State::INCUBATE_PAUSE_STATE:
        return *incubateStringProvider;
      case State::OUTPUT_STATE: {
        const double speed = *currentOutputSpeedProvider,
                     base = BaseSpeed(CultivatePrimaryAnimalTimeFactorCode::OUTPUT_SPEED);
        return speed > base ? *outputSpeedUpProvider : speed < base ? *outputSpeedDownProvider : *outputNormalProvider;
      }
      case State::OUTPUT_PAUSE_STATE:
        if (ValueOf(animal.SatietyValue) <= 0) return *outputPauseForSatietyProvider;
        return logic::StoredOutputs(animal) < *maxOutputCountProvider ? *outputPauseForGearProvider
                                                                      : *outputPauseForContentProvider;
      default:
        return "";
    }
  }

 private:
  // Only the animal's state and the output speed are heard, each change on its own; the rest is read as it stands.
  void Subscribe() override {
    UnRegisterChangeEvent();
    RegisterChangeEvent(animalProvider->Value().State);
    Watch(currentOutputSpeedProvider);
  }
  void OnValueChange() override {}
  void OnEachValueChange(const ValueChange&) override { Refresh(); }
  std::string Compute() override { return Calc(); }
};

DESCRIBE(DPCultivatePrimaryStringForState, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(animalProvider))
    .Relied(FIELD(currentOutputSpeedProvider))
    .Relied(FIELD(maxOutputCountProvider))
    .Relied(FIELD(incubateStringProvider))
    .Relied(FIELD(outputSpeedUpProvider))
    .Relied(FIELD(outputNormalProvider))
    .Relied(FIELD(outputSpeedDownProvider))
    .Relied(FIELD(outputPauseForSatietyProvider))
    .Relied(FIELD(outputPauseForContentProvider))
    .Relied(FIELD(outputPauseForGearProvider));

DESCRIBE_ENUM(SliderType, "Project.Tarnwick.DataProvider", Output, Incubate);

/// The colour of the incubation or output speed gauge: one of the configured colours' own objects.
class DPCultivateSpeedConfig : public RebuiltProvider<Color> {
  REFLECTED(DPCultivateSpeedConfig);

  SliderType sliderType = SliderType::Output;
  Input<Boolean> isPauseDataProvider;
  Input<Double> outputSpeedDataProvider;
  Input<Double> incubateSpeedDataProvider;
  Input<Color> colorSpeedUp;
  Input<Color> colorSpeedSlow;
  Input<Color> colorSpeedNormal;
  Input<Color> colorStop;

  Ref<Object> Initialize() override {
    Watch(isPauseDataProvider, outputSpeedDataProvider, incubateSpeedDataProvider);
    return Chosen().Value();
  }

  const Input<Color>& Chosen() const {
    using Factor = CultivatePrimaryAnimalTimeFactorCode;
    switch (sliderType) {
      case SliderType::Incubate: {
        const double speed = *incubateSpeedDataProvider, base = BaseSpeed(Factor::INCUBATE_SPEED);
        if (speed == 0) return colorStop;
        return speed > base ? colorSpeedUp : speed < base ? colorSpeedSlow : colorSpeedNormal;
      }
      case SliderType::Output: {
        const double speed = *outputSpeedDataProvider, base = BaseSpeed(Factor::OUTPUT_SPEED);
        if (base == 0 || *isPauseDataProvider) return colorStop;
        return speed > base ? colorSpeedUp : speed < base ? colorSpeedSlow : colorSpeedNormal;
      }
    }
    throw std::out_of_range(Format("sliderType {0} is neither Output nor Incubate", static_cast<int32_t>(sliderType)));
  }
};

DESCRIBE(DPCultivateSpeedConfig, "Project.Tarnwick.DataProvider")
    .Field(FIELD(sliderType))
    .Relied(FIELD(isPauseDataProvider))
    .Relied(FIELD(outputSpeedDataProvider))
    .Relied(FIELD(incubateSpeedDataProvider))
    .Relied(FIELD(colorSpeedUp))
    .Relied(FIELD(colorSpeedSlow))
    .Relied(FIELD(colorSpeedNormal))
    .Relied(FIELD(colorStop));

/// How long the farm takes to be fed the input resources, in ms: each ingredient by the first applicable recipe that
/// takes it, again and again; 0 when an ingredient finds none. Only a change of the start time recomputes it.
class DPFeedInputTime : public DataProviderOf<Int64> {
  REFLECTED(DPFeedInputTime);

 public:
  EntityInput entityDataProvider;
  int64_t entityLevel = 1;
  Input<Dictionary<int64_t, Int64>> inputResourceMapDataProvider;
  Input<Int64> startTimeDataProvider;

  /// What the input breaks down into; none without a catalogue.
  std::optional<OrderedMap<Tid, int64_t>> CalcIngredient(const Dictionary<int64_t, Int64>& input) {
    IResourceComposeDynamic* catalogue = GetExternalAction<IResourceComposeDynamic>();
    if (!catalogue) return std::nullopt;
    OrderedMap<Tid, int64_t> ingredients;
    for (const auto& [tid, count] : input) {
      const auto output = catalogue->GetIngredientOutput(tid);
      if (!output || output->ingredientTides.size() != output->ingredientCounts.size()) continue;
      for (size_t i = 0; i < output->ingredientTides.size(); ++i) {
        ingredients[output->ingredientTides[i]] += count->Value() * output->ingredientCounts[i];
      }
    }
    return ingredients;
  }

  int64_t CalcTotalInputTime(Ptr<const Entity> farm, OrderedMap<Tid, int64_t> pool) {
    IResourceComposeDynamic* catalogue = GetExternalAction<IResourceComposeDynamic>();
    if (!catalogue || !farm || pool.Empty()) return 0;
    int64_t time = 0;
    while (!pool.Empty()) {
      const std::vector<Tid> recipes = catalogue->GetResourceTidesByEntity(farm->Tid());
      if (recipes.empty()) return 0;
      bool stepped = false, skipped = false;
      for (const Tid recipe : recipes) {
        if (!Applies(*catalogue, recipe)) continue;
        const auto input = catalogue->GetIngredientInput(recipe);
        if (!input || input->ingredientTides.size() != 1 || input->ingredientMines.size() != 1 ||
            input->ingredientMaxes.size() != 1) {
          return 0;
        }
        const Tid ingredient = input->ingredientTides[0];
        const int64_t* held = pool.Find(ingredient);
        if (!held) continue;
        if (*held < input->ingredientMines[0]) {
          pool.Remove(ingredient);  // too little for a step: dropped
          skipped = true;
          continue;
        }
        // A step that takes nothing would never end.
        if (input->ingredientMaxes[0] < 1) return 0;
        const int64_t left = std::max<int64_t>(0, *held - input->ingredientMaxes[0]);
        left == 0 ? void(pool.Remove(ingredient)) : void(pool.Set(ingredient, left));
        time += StepTime(recipe);
        stepped = true;
        break;
      }
      if (!stepped && !skipped) return 0;
    }
    return time;
  }

 private:
  Ref<Object> Initialize() override {
    Watch(startTimeDataProvider);
    const std::optional<OrderedMap<Tid, int64_t>> ingredients = CalcIngredient(*inputResourceMapDataProvider.Value());
    if (!ingredients || ingredients->Empty()) return nullptr;
    return Int64::New(CalcTotalInputTime(Farm(), *ingredients));
  }
  void OnValueChangeOf(Ptr<Object>, const Reference&) override {
    const std::optional<OrderedMap<Tid, int64_t>> ingredients = CalcIngredient(*inputResourceMapDataProvider.Value());
    Publish(ingredients && !ingredients->Empty() ? CalcTotalInputTime(Farm(), *ingredients) : 0);
  }
  Ref<Entity> Farm() const { return entityDataProvider.Provider()->GetEntity(entityLevel); }
  static bool Applies(IResourceComposeDynamic& catalogue, Tid recipe) {
    for (const Tid task : catalogue.GetConditions(recipe)) {
      if (!TaskManager::Instance() || !TaskManager::Instance()->IsCompleteOrOver(task)) return false;
    }
    return true;
  }
  static int64_t StepTime(Tid recipe) {
    const RowPtr<TwResourceComposeDynamicTable> row = TwResourceComposeDynamicTable::Get(recipe);
    const Ptr<ResourceManager> resources = ResourceManager::Instance();
    int64_t time = 0;
    if (row && resources) resources->ParsePackageResourceCount(row->extra_resource_package, time);
    return time;
  }
};

DESCRIBE(DPFeedInputTime, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(entityDataProvider))
    .Field(FIELD(entityLevel))
    .Relied(FIELD(inputResourceMapDataProvider))
    .Relied(FIELD(startTimeDataProvider));

/// The feed list with the feeds that the animal eats first, each group in the list's order.
class DPFeedList : public DataProviderOf<List<Resource>> {
  REFLECTED(DPFeedList);

  Input<List<Resource>> listDataProvider;
  Input<Int64> dataProvider;

  Ref<Object> Initialize() override {
    Watch(dataProvider);
    WatchItems(listDataProvider.Provider());
    const RowPtr<CultivatePrimaryAnimalInfoTable> kind = CultivatePrimaryAnimalInfoTable::Get(*dataProvider);
    if (!kind) return nullptr;
    std::vector<Ref<Resource>> eaten, others;
    for (const Ref<Resource>& feed : listDataProvider.Value()) {
      const RowPtr<FeedInfoTable> row = FeedInfoTable::Get(feed->Tid());
      const bool eats = row && std::ranges::find(kind->eat_feed_type, row->type) != kind->eat_feed_type.end();
      (eats ? eaten : others).push_back(feed);
    }
    Ref<List<Resource>> value = List<Resource>::New();
    for (const auto* group : {&eaten, &others}) {
      for (const Ref<Resource>& feed : *group) value->AddItem(feed);
    }
    return value;
  }
  void OnValueChangeOf(Ptr<Object>, const Reference&) override { ReDoInitialize(); }
  void OnItemAdd() override { ReDoInitialize(); }
  void OnItemDeleted() override { ReDoInitialize(); }
};

DESCRIBE(DPFeedList, "Project.Tarnwick.DataProvider").Relied(FIELD(listDataProvider)).Relied(FIELD(dataProvider));

}  // namespace project
