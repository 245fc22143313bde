// Renderers of the buildings' automated work: the insects that work at a building, one object a kind, and three calls
// from the scene into the automation state.
#include "project/bound/automation/automation_renderers.h"

#include "binding/base/data_consumer.h"
#include "binding/base/input.h"
#include "binding/provider/general/reference.h"
#include "binding/provider/storage/storage.h"
#include "display/ui/canvas.h"
#include "engine/assets/template.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/resource/resource.h"
#include "project/bound/automation/automation_task_manager.h"
#include "project/bound/automation/building_locator.h"
#include "project/bound/automation/entities/entity_automation_state.h"
#include "rules/table/resource.schema.h"

namespace project {

DESCRIBE_AS(InsectData, "Project.Tarnwick.DataRenderer.DRBuildingAutomationManager.InsectData")
    .Field(FIELD(type), "资源类型")
    .Field(FIELD(template_), "模板");

/// Keeps one object for each kind of insect that works at a building. It never destroys one: it tells it to leave by
/// setting the last bool storage on it, and forgets it once it is gone.
class DRBuildingAutomationManager : public DataRenderer {
  REFLECTED(DRBuildingAutomationManager);

 public:
  Input<Int64> dpData;
  Weak<BuildingInfo> buildingInfo;
  int64_t dataTypeTid = 0;
  /// In order: an insect takes every kind that it matches.
  std::vector<InsectData> insects;

  void UpdateInsectInstances(Uid uid) {
    std::vector<std::string> wanted;
    for (const Ref<Resource>& insect : EntityAutomationState::GetInsectListByEntityUid(uid)) {
      for (const InsectData* kind : KindsOf(*insect)) wanted.push_back(kind->template_);
    }
    SendLeave([&](const std::string& name) { return std::ranges::find(wanted, name) == wanted.end(); });
    for (const std::string& name : wanted) AddInstance(name);
  }

  /// The objects, in creation order; none while one loads.
  std::vector<Ptr<SceneObject>> Instances() const {
    std::vector<Ptr<SceneObject>> objects;
    for (const Entry& entry : m_InsectList) objects.push_back(entry.object);
    return objects;
  }

 protected:
  void Initialize() override {
    EntityAutomationState::OnInsectEntityUidChanged.Remove(this, &Self::OnInsectEntityUidChanged);
    EntityAutomationState::OnInsectEntityUidChanged.Add(this, &Self::OnInsectEntityUidChanged);
    Watch(dpData);
  }
  void UnRegisterEvent() override {
    DataRenderer::UnRegisterEvent();
    EntityAutomationState::OnInsectEntityUidChanged.Remove(this, &Self::OnInsectEntityUidChanged);
  }
  void OnValueChange() override { Execute(); }
  void Execute() override {
    const Uid uid = dpData.Or(0);
    UpdateInsectInstances(uid);
    if (const Ptr<BuildingInfo> info = buildingInfo) {
      info->Data = uid;
      info->DataType = dataTypeTid;
    }
  }

 private:
  struct Entry {
    std::string name;
    Weak<SceneObject> object;
    bool loading = true;
  };

  std::vector<const InsectData*> KindsOf(const Resource& insect) const {
    std::vector<const InsectData*> kinds;
    const RowPtr<ResourceTable> row = ResourceTable::Get(insect.Tid());
    if (!row) return kinds;
    for (const InsectData& kind : insects) {
      if (!kind.template_.empty() && std::ranges::find(row->type, kind.type) != row->type.end()) {
        kinds.push_back(&kind);
      }
    }
    return kinds;
  }

  /// From last to first: forgets what is gone, and tells the living that `leaves` picks to leave.
  template <class Picks>
  void SendLeave(Picks leaves) {
    for (size_t i = m_InsectList.size(); i-- > 0;) {
      Entry& entry = m_InsectList[i];
      if (entry.loading) continue;
      const Ptr<SceneObject> object = entry.object;
      if (!object) {
        m_InsectList.erase(m_InsectList.begin() + static_cast<ptrdiff_t>(i));
        continue;
      }
      if (!leaves(entry.name)) continue;
      const auto storages = object->FindComponents<DPStorageForBool>();
      if (!storages.empty()) storages.back()->SetValue(true);
    }
  }

  bool Has(const std::string& name) const {
    return std::ranges::any_of(m_InsectList, [&](const Entry& entry) { return entry.name == name; });
  }

  void AddInstance(const std::string& name) {
    if (Has(name)) return;
    m_InsectList.push_back({name, nullptr, true});
    AssetManager::LoadAssetAsync<Template>(name,
                                           {this, [this, name](Ref<Template> loaded) { OnLoaded(name, loaded); }});
  }

  void OnLoaded(const std::string& name, Ref<Template> loaded) {
    if (!loaded) return;  // the entry stays, and keeps that kind from loading again
    const auto found = std::ranges::find_if(m_InsectList | std::views::reverse,
                                            [&](const Entry& entry) { return entry.name == name; });
    if (found == m_InsectList.rend()) return;
    const Ptr<SceneObject> root = loaded->Root();
    Vec3 scale = root ? root->GetTransform()->LocalScale() : Vec3::One();
    if (Dot(scale, scale) < 1e-10f && root && root->FindComponent<Canvas>()) scale = Vec3::One();
    const Ptr<SceneObject> object = loaded->Instantiate(Owner());
    object->GetTransform()->SetLocalPosition({});
    object->GetTransform()->SetLocalScale(scale);
    object->BroadcastTransformChanged();
    found->object = object;
    found->loading = false;
    BindFreeReferences(object);
  }

  /// Each unbound input of the object gets a bool storage of its own, false; the last one made is its leave signal.
  static void BindFreeReferences(Ptr<SceneObject> object) {
    const auto references = object->FindAllInChildren<DPReference>();
    for (auto each = references.rbegin(); each != references.rend(); ++each) {
      if ((*each)->dataProvider) continue;
      (*each)->SetDataProvider(object->AddComponent<DPStorageForBool>());
    }
  }

  void OnInsectEntityUidChanged(Ptr<Resource> insect, Uid oldEntity, Uid newEntity) {
    if (oldEntity == newEntity || !insect || !Initialized()) return;
    const Ptr<Int64> current = dpData.Value();
    if (!current) return;
    const Uid here = current->Value();
    if (here != oldEntity && here != newEntity) return;
    std::vector<const InsectData*> kinds = KindsOf(*insect);
    if (kinds.empty()) return;
    if (here == oldEntity) {
      for (const Ref<Resource>& staying : EntityAutomationState::GetInsectListByEntityUid(here)) {
        if (kinds.empty()) break;
        const RowPtr<ResourceTable> row = ResourceTable::Get(staying->Tid());
        if (!row) continue;
        std::erase_if(
            kinds, [&](const InsectData* kind) { return std::ranges::find(row->type, kind->type) != row->type.end(); });
      }
      if (kinds.empty()) return;
      SendLeave([&](const std::string& name) {
        return std::ranges::any_of(kinds, [&](const InsectData* kind) { return kind->template_ == name; });
      });
      return;
    }
    std::erase_if(kinds, [&](const InsectData* kind) { return Has(kind->template_); });
    for (const InsectData* kind : kinds) AddInstance(kind->template_);
  }

  std::vector<Entry> m_InsectList;
};

DESCRIBE(DRBuildingAutomationManager, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(dpData), "实体唯一编号")
    .Field(FIELD(buildingInfo), "建筑信息")
    .Field(FIELD(dataTypeTid), "数据类型")
    .Field(FIELD(insects), "昆虫");

/// Forgets when a building's automated work started, and how often it ran.
class DREntityAutomationResetExecuteRecord : public DataRenderer {
  REFLECTED(DREntityAutomationResetExecuteRecord);

  Input<Int64> dpEntityUid;

  void Execute() override {
    const Uid uid = *dpEntityUid;
    EntityAutomationState::DelStartTime(uid);
    EntityAutomationState::ClearExecuteCount(uid);
  }
};

DESCRIBE(DREntityAutomationResetExecuteRecord, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(dpEntityUid), "实体唯一编号");

/// Tells the scheduler that an insect's task must, or need not, be set up again.
template <bool kNeed>
class DRMarkAutomationTaskReInitForInsect : public DataRenderer {
  REFLECTED(DRMarkAutomationTaskReInitForInsect);

 public:
  Input<> dpInsectRes;

  static void Describe(DescriptionOf<Self> type) { type.Field(FIELD(dpInsectRes), "昆虫资源"); }

 protected:
  void Execute() override {
    const Ptr<Resource> insect = As<Resource>(ProvidedValue(dpInsectRes.Provider()));
    const Ptr<AutomationTaskManager> scheduler = AutomationTaskManager::Instance();
    if (!insect || !scheduler) return;
    if constexpr (kNeed) {
      scheduler->MarkInsectTaskNeedReInit(insect);
    } else {
      scheduler->MarkInsectTaskNoNeedReInit(insect);
    }
  }
};

ON_LOAD(AutomationMarkers) {
  DescribeAs<DRMarkAutomationTaskReInitForInsect<true>>(
      "Project.Tarnwick.DataRenderer.DRMarkAutomationTaskNeedReInitForInsect");
  DescribeAs<DRMarkAutomationTaskReInitForInsect<false>>(
      "Project.Tarnwick.DataRenderer.DRMarkAutomationTaskNoNeedReInitForInsect");
}

}  // namespace project
