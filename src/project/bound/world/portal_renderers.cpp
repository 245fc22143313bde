// Renderers of portals: the markers of the selected portal while the link form is open, the link, and the start of the
// interaction.
#include "binding/base/data_consumer.h"
#include "binding/base/input.h"
#include "binding/base/value_types.h"
#include "binding/provider/entity/entity_provider.h"
#include "binding/renderer/renderer.h"
#include "binding/renderer/scene_load.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "forms/form/form.h"
#include "forms/form/form_manager.h"
#include "forms/form/form_name.h"
#include "project/base/error_handler.h"
#include "project/base/global_variable.h"
#include "project/fight/sprite/sprite_alive.h"
#include "project/fight/sprite/sprite_linked_kinds.h"
#include "project/isometric/display/building_display.h"
#include "project/scene/scene_manager.h"

namespace project {

namespace {

int64_t VariableInt64(int64_t id) {
  const Ptr<Int64> value = As<Int64>(GlobalVariable::GetVariable(id));
  return value ? value->Value() : 0;
}

/// The building whose sprite uid the variable holds, in the current scene.
Ptr<SpriteBuilding> SelectedBuilding(int64_t variableId) {
  return As<SpriteBuilding>(
      SpriteAlive::GetSpriteByUid(SceneManager::CurrentScene(), static_cast<int32_t>(VariableInt64(variableId))));
}

/// The entity that the building's entity provider gives; none without one.
Ref<Entity> EntityOf(Ptr<SpriteBuilding> building) {
  const Ptr<DPEntityBase> provider = building ? building->Owner()->FindComponent<DPEntityBase>() : nullptr;
  return provider ? As<Entity>(provider->Value()) : nullptr;
}

}  // namespace

/// What the portal renderers share: the link form, by the name it opens with.
class PortalRenderer : public SourceRenderer<Int64> {
  REFLECTED(PortalRenderer);

 public:
  /// This portal's entity uid.
  Input<Int64> dataProvider;
  int64_t selectBuildingGlobalVariableId = 0;
  /// The form's asset guid.
  std::string formName;

 protected:
  const std::string& FormName() {
    if (m_FormName.empty()) m_FormName = FormNameOfTemplate(formName);
    return m_FormName;
  }
  bool FormOpen() { return static_cast<bool>(FormManager::GetForm(FormName())); }
  bool Concerns(Ptr<Form> form) { return form && form->Name() == FormName(); }

 private:
  std::string m_FormName;
};

DESCRIBE(PortalRenderer, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(dataProvider), "传送门实体唯一编号")
    .Field(FIELD(selectBuildingGlobalVariableId), "选中建筑全局变量", GlobalVariableIdAttribute{})
    .Field(FIELD(formName), "界面");

/// Lights a portal's markers while the link form is open and the portal is the selected one.
class DRBuildPortalDisplay : public PortalRenderer {
  REFLECTED(DRBuildPortalDisplay);

  std::vector<Weak<SpriteBase>> sprites;

  void OnEnabled() override {
    SetMarkers(false);
    PortalRenderer::OnEnabled();
  }
  void Initialize() override {
    FormName();
    Watch(dataProvider);
    Listen(FormManager::FormClose, &Self::OnFormClose);
    Listen(FormManager::FormOpen, &Self::OnFormOpen);
  }
  void OnValueChange() override { Execute(); }
  void OnFormOpen(Ptr<Form> form) {
    if (Concerns(form)) ShowSelection();
  }
  void OnFormClose(Ptr<Form> form) {
    if (Concerns(form)) SetMarkers(false);
  }
  void Execute() override {
    if (sprites.empty()) return;
    if (!FormOpen()) return SetMarkers(false);
    ShowSelection();
  }
  void ShowSelection() {
    if (!SelectedBuilding(selectBuildingGlobalVariableId)) return SetMarkers(false);
    const Ref<Entity> selected = EntityOf(SelectedBuilding(selectBuildingGlobalVariableId));
    SetMarkers(selected && selected->Uid() == dataProvider.Or(0));
  }
  void SetMarkers(bool on) {
    for (const Weak<SpriteBase>& each : sprites) {
      if (const Ptr<SpriteBase> sprite = each) sprite->SetRenderState(on);
    }
  }
};

DESCRIBE(DRBuildPortalDisplay, "Project.Tarnwick.DataRenderer").Field(FIELD(sprites), "标记精灵");

/// Links the selected portal to this one and closes the form; entering the selected portal lands the player here.
class DRBuildPortalEnter : public PortalRenderer {
  REFLECTED(DRBuildPortalEnter);

  Input<String> errorDataProvider;
  int64_t triggerGlobalVariableId = 0;

  void Execute() override {
    if (!FormOpen()) return;
    const Ptr<SpriteBuilding> selected = SelectedBuilding(selectBuildingGlobalVariableId);
    if (!selected) return;
    const Ref<Entity> entity = EntityOf(selected);
    const Uid target = entity ? entity->Uid() : 0;
    const Uid own = dataProvider.Or(0);
    if (target == own) return ErrorHandler::ShowError(errorDataProvider.Or(""));

    Ptr<BuildDisplayForIsometric> display;
    for (const Weak<BuildDisplayForIsometric>& each : BuildDisplayForIsometric::Instances()) {
      const Ptr<Scene> scene = each ? each->GetScene() : nullptr;
      if (scene && scene->Handle() == SceneManager::CurrentScene()) {
        display = each;
        break;
      }
    }
    if (!display) return;
    const Weak<SceneObject>* here = display->EntityMap().Find(own);
    const Weak<SceneObject>* there = display->EntityMap().Find(target);
    if (!here || !*here || !there || !*there) return;
    static const TypeInfo* const custom = TypeRegistry::Find("Tarnwick.DataRenderer.DRSceneLoadByCustom");
    for (const Ptr<binding::SceneLoaderWithPosition>& loader :
         (*there)->FindAllInChildren<binding::SceneLoaderWithPosition>()) {
      if (!custom || !loader->GetTypeInfo().IsA(*custom)) continue;
      loader->customPosition = true;
      loader->position = (*here)->GetTransform()->Position();
      break;
    }
    if (const Ptr<Int64> trigger = As<Int64>(GlobalVariable::GetVariable(triggerGlobalVariableId))) {
      trigger->SetValue(VariableInt64(selectBuildingGlobalVariableId));
    }
    FormManager::Close(FormName());
  }
};

DESCRIBE(DRBuildPortalEnter, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(errorDataProvider), "错误文本")
    .Field(FIELD(triggerGlobalVariableId), "触发全局变量", GlobalVariableIdAttribute{});

/// Starts a portal's interaction: in the ship's scene it opens the link form unless a link is under way; elsewhere it
/// hands the selection to the trigger variable.
class DRBuildPortalInteraction : public SourceRenderer<Int64> {
  REFLECTED(DRBuildPortalInteraction);

  int64_t selectBuildingGlobalVariableId = 0;
  int64_t triggerGlobalVariableId = 0;
  /// As it opens by.
  std::string formName;

  void Execute() override {
    const Ptr<SceneManager> scenes = SceneManager::Instance();
    if (scenes && scenes->IsShipScene()) {
      if (VariableInt64(triggerGlobalVariableId) != 0) return;
      FormManager::Open(formName);
      return;
    }
    if (const Ptr<Int64> trigger = As<Int64>(GlobalVariable::GetVariable(triggerGlobalVariableId))) {
      trigger->SetValue(VariableInt64(selectBuildingGlobalVariableId));
    }
  }
};

DESCRIBE(DRBuildPortalInteraction, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(selectBuildingGlobalVariableId), "选中建筑全局变量", GlobalVariableIdAttribute{})
    .Field(FIELD(triggerGlobalVariableId), "触发全局变量", GlobalVariableIdAttribute{})
    .Field(FIELD(formName), "界面");

}  // namespace project
