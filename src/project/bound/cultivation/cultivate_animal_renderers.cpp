// The animals of a cultivation building: one scene object per hatched animal, swapped for the dead animal in place.
#include <set>

#include "binding/base/data_consumer.h"
#include "binding/base/input.h"
#include "binding/base/value_types.h"
#include "binding/renderer/renderer.h"
#include "engine/assets/template.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "orvanta/asset/asset_manager.h"
#include "project/fight/sprite/sprite_living_kinds.h"
#include "project/fight/sprite_marks/sprite_build_highlight.h"
#include "project/scene/region.h"
#include "rules/structure/records/creatures.h"
#include "rules/table/animals.schema.h"

namespace project {

/// Keeps an object for each slot whose animal has hatched, at a random point of `region`; a dead animal's template
/// takes the place of the living one.
class DRCultivateLoadAnimal : public SourceRenderer<Dictionary<int64_t, DSAnimal>> {
  REFLECTED(DRCultivateLoadAnimal);

 public:
  using Animals = Dictionary<int64_t, DSAnimal>;

  Input<Animals> dataProvider;
  std::string deadTemplate;
  Weak<Region> region;

  void LoadAnimalSceneObject(int64_t slot, bool force) {
    if (m_LoadingSlotList.contains(slot) || (m_SceneObjectMap.Contains(slot) && !force)) return;
    const Ptr<Animals> animals = dataProvider.Value();
    const Ref<DSAnimal> animal = animals ? animals->GetItem(slot) : nullptr;
    if (!animal) return;
    const bool dead = StateOf(*animal) == CultivateAnimalStateCode::DEAD_STATE;
    std::string asset = deadTemplate;
    if (!dead) {
      const auto row = CultivatePrimaryAnimalInfoTable::Get(animal->Members().Tid->Value());
      asset = row ? row->animal_template : std::string();
    }
    m_LoadingSlotList.insert(slot);
    const Ptr<Region> area = region;
    const Vec2 point = area ? area->RandomPoint(0) : Vec2{};
    // The load outlives this renderer: it names its owner and the life it was asked in.
    const Weak<DRCultivateLoadAnimal> owner(this);
    const uint64_t life = m_Life;
    // The object belongs to the record asked for, even when the slot has lost or changed it by the time it arrives.
    AssetManager::LoadAssetAsync<Template>(asset, [owner, life, slot, animal, dead, point](Ref<Template> original) {
      if (const Ptr<DRCultivateLoadAnimal> self = owner.Get()) {
        self->OnLoaded(life, slot, animal, dead, point, original);
      }
    });
  }

 protected:
  void Initialize() override {
    const Ptr<Animals> animals = dataProvider.Value();
    for (const int64_t slot : animals->Keys()) {
      RegisterChangeEvent(animals->GetItem(slot)->Members().State, Reference::New(slot));
    }
    RegisterCollectionEvent(animals);
  }
  void Execute() override {
    const Ptr<Animals> animals = dataProvider.Value();
    if (!animals) return;
    for (const int64_t slot : animals->Keys()) {
      const int64_t state = StateOf(*animals->GetItem(slot));
      if (IsShown(state)) LoadAnimalSceneObject(slot, state == CultivateAnimalStateCode::DEAD_STATE);
    }
    std::vector<int64_t> gone;
    for (const auto& [slot, object] : m_SceneObjectMap) {
      if (!animals->ContainsKey(slot)) gone.push_back(slot);
    }
    for (const int64_t slot : gone) DestroySlot(slot);
  }
  void OnEachValueChange(const ValueChange& change) override {
    if (!change.param.Is<int64_t>()) return;
    const Ptr<Int64> state = As<Int64>(change.obj);
    if (state && IsShown(state->Value())) {
      LoadAnimalSceneObject(change.param.int64Value(), state->Value() == CultivateAnimalStateCode::DEAD_STATE);
    }
  }
  void OnEachItemAdd(const ItemEvent& item) override {
    const Ref<DSAnimal> animal = As<DSAnimal>(item.value.ObjectValue());
    if (!animal) return;
    const int64_t slot = item.key.int64Value();
    RegisterChangeEvent(animal->Members().State, Reference::New(slot));
    const int64_t state = StateOf(*animal);
    if (IsShown(state)) LoadAnimalSceneObject(slot, state == CultivateAnimalStateCode::DEAD_STATE);
  }
  void OnEachItemDeleted(const ItemEvent& item) override {
    if (const Ref<DSAnimal> animal = As<DSAnimal>(item.value.ObjectValue())) {
      UnRegisterChangeEvent(animal->Members().State);
    }
    DestroySlot(item.key.int64Value());
  }
  void Dispose() override {
    ++m_Life;  // what is still loading arrives to nobody
    for (const auto& [slot, object] : m_SceneObjectMap) {
      if (const Ptr<SceneObject> each = object) DestroyNow(each);
    }
    m_SceneObjectMap.Clear();
    m_LoadingSlotList.clear();
  }
  void OnDestroyed() override {
    DataRenderer::OnDestroyed();
    ++m_Life;
  }

 private:
  static int64_t StateOf(const DSAnimal& animal) { return animal.Members().State->Value(); }
  static bool IsShown(int64_t state) {
    return state != CultivateAnimalStateCode::INCUBATE_STATE && state != CultivateAnimalStateCode::INCUBATE_PAUSE_STATE;
  }
  void DestroySlot(int64_t slot) {
    const Weak<SceneObject>* held = m_SceneObjectMap.Find(slot);
    if (!held) return;
    if (const Ptr<SceneObject> object = *held) DestroyNow(object);
    m_SceneObjectMap.Remove(slot);
  }

  void OnLoaded(uint64_t life, int64_t slot, const Ref<DSAnimal>& animal, bool dead, Vec2 point,
                Ref<Template> original) {
    // Every arrival ends the load, so that a failed one may be asked for again.
    if (life == m_Life) m_LoadingSlotList.erase(slot);
    if (!original) return;
    const Ptr<SceneObject> made = original->Instantiate(Owner());
    if (life != m_Life || IsDestroyed() || !Enabled()) return DestroyNow(made);  // disposed meanwhile
    if (dead) {
      if (const Ptr<SpriteBuildHighlightExt> highlight = made->FindInChildren<SpriteBuildHighlightExt>()) {
        highlight->SetHighlightId(animal->Members().Owner->Value(), true);
      }
    }
    Vec3 position{point.x, point.y, 0};
    if (const Weak<SceneObject>* held = m_SceneObjectMap.Find(slot); held && *held) {
      position = (*held)->GetTransform()->Position();
      DestroyNow(*held);
    }
    made->GetTransform()->SetPosition(position);
    m_SceneObjectMap.Set(slot, made);
    if (const Ptr<SpriteCultivateAnimal> sprite = made->FindInChildren<SpriteCultivateAnimal>()) {
      sprite->AnimalData = animal;
    }
  }

  std::set<int64_t> m_LoadingSlotList;
  OrderedMap<int64_t, Weak<SceneObject>> m_SceneObjectMap;
  /// Counts disposals; a load from an earlier life is no longer wanted.
  uint64_t m_Life = 0;
};

DESCRIBE(DRCultivateLoadAnimal, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(dataProvider), "动物数据")
    .Field(FIELD(deadTemplate), "死亡模板")
    .Field(FIELD(region), "区域");

}  // namespace project
