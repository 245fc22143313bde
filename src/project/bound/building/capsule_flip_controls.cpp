// Whether a building capsule is shown flipped.
#include "binding/base/data_consumer.h"
#include "binding/provider/storage/storage.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/resource/resource_manager.h"
#include "project/common.h"
#include "project/scene/scene_manager.h"
#include "rules/logic/properties.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {

/// Whether a building capsule is shown flipped: as its entity is, when it is bound to one; else as its decoration
/// extras say, in every scene once it has a decoration entity and otherwise only in the scene it was placed in.
class DCBuildChangeFlipState : public DataControl {
  REFLECTED(DCBuildChangeFlipState);

  Input<Int64> dataProvider;
  Weak<DPStorageForBool> flipStorage;

  void Initialize() override {
    OnValueChange();
    Watch(dataProvider);
  }
  void OnValueChange() override { flipStorage->SetValue(IsFlipped()); }

  bool IsFlipped() const {
    const Ref<Resource> capsule = ResourceManager::Instance()->GetResource(*dataProvider);
    if (!capsule) return false;
    using Extra = logic::ResourcePropertyCode;
    if (const Ref<Int64> entityUid =
            Cast<Int64>(capsule->GetExtra(tarnwick::table::ResourcePropertyCode::ENTITY_UID))) {
      const Ref<Entity> entity = TarnwickManager::Instance()->GetEntity(entityUid->Value());
      return entity && IsTrue(entity->GetDynamicProperty<Boolean>(logic::DynamicPropertyCode::SHOW_IN_SCENE)) &&
             IsTrue(entity->GetDynamicProperty<Boolean>(logic::DynamicPropertyCode::OVERTURN_X));
    }
    const bool overturned = IsTrue(Cast<Boolean>(capsule->GetExtra(Extra::DECORATION_OVERTURN_X)));
    const Ref<Int64> decorationUid = Cast<Int64>(capsule->GetExtra(Extra::DECORATION_ENTITY_UID));
    if (decorationUid && decorationUid->Value() != 0) return overturned;
    const Ref<Int64> scene = Cast<Int64>(capsule->GetExtra(Extra::DECORATION_SCENE_ID));
    return scene && scene->Value() == SceneManager::GetSceneTid(AssetManager::CurrentScene()) && overturned;
  }
  static bool IsTrue(Ptr<Boolean> flag) { return flag && flag->Value(); }
};

DESCRIBE(DCBuildChangeFlipState, "Project.Tarnwick.DataControl")
    .Menu(" 数据提供器/建筑-建筑变化重置翻转状态")
    .Relied(FIELD(dataProvider), "胶囊唯一编号")
    .Relied(FIELD(flipStorage), "翻转状态暂存器");

}  // namespace project
