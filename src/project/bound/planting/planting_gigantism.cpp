/*
 * Shows on a loaded plant model whether its plant is giant. The controller gets the entity from
 * the uid in its data provider, watches the giant property, or the property map until that
 * property arrives, and passes the flag to the animator controller found in the model. Model
 * loads, value changes and provider restarts all end in Handle, which reads the property afresh.
 */
#include "project/bound/planting/planting_gigantism.h"

#include "binding/base/data_provider.h"
#include "display/animation/animator.h"
#include "engine/scene/scene_object.h"
#include "orvanta/utility/routine_utility.h"
#include "rules/logic/properties.schema.h"
#include "tarnwick/data_structure/entity.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {

DESCRIBE(PlantingGigantismAnimatorController, "Project.Runtime.Function")
    .Field(FIELD(animator))
    .Field(FIELD(parameterName));
DESCRIBE(PlantingGigantismController, "Project.Runtime.Function").Field(FIELD(dataProvider));

// A running animator takes the state at once; otherwise the state is held and Do delivers it.
// Setting true and then false while the animator is stopped leaves false held, and only that is
// applied.
void PlantingGigantismAnimatorController::SetState(bool state) {
  const Ptr<Animator> target = animator;
  if (!target) return;
  if (target->IsRunning()) {
    // Drops an older held state, so that a deferred Do still on its way finds nothing and cannot
    // overwrite this one.
    m_State.reset();
    target->SetBool(parameterName, state);
    return;
  }
  const bool pending = m_State.has_value();
  m_State = state;
  if (!pending) Do();  // otherwise a deferred call is on its way
}

// Puts itself off frame by frame until the animator runs, and reads the held state only then, so
// the latest one wins.
void PlantingGigantismAnimatorController::Do() {
  const Ptr<Animator> target = animator;
  if (!m_State || !target) return;
  if (!target->IsRunning()) {
    RoutineUtility::DelayOneFrame(this, [this] { Do(); }, "PlantingGigantismAnimatorController.Do");
    return;
  }
  target->SetBool(parameterName, *m_State);
  m_State.reset();
}

void PlantingGigantismController::OnEnabled() {
  Resolve();
  if (const Ptr<binding::DataProvider> provider = dataProvider) provider->RegisterDoInitialize(this);
  if (const Ptr<binding::DRTemplateLoad> loader = Owner()->FindComponent<binding::DRTemplateLoad>())
    loader->Handle(m_Handle, true);
}

void PlantingGigantismController::OnDisabled() {
  Unsubscribe();
  // With no display held, Refresh does nothing until Handle is given an object again.
  m_Display = nullptr;
  if (const Ptr<binding::DataProvider> provider = dataProvider) provider->UnRegisterDoInitialize(this);
  if (const Ptr<binding::DRTemplateLoad> loader = Owner()->FindComponent<binding::DRTemplateLoad>())
    loader->Handle(m_Handle, false);
}

void PlantingGigantismController::ReDoInitializeFrom(Ptr<binding::DataProvider>) {
  // The provider may now name another entity, so the old watches go before Resolve sets new ones,
  // and the model already on show is then brought up to date.
  Unsubscribe();
  Resolve();
  Refresh();
}

void PlantingGigantismController::Handle(Ptr<binding::DRTemplateLoad>, Ptr<SceneObject> obj) {
  // Kept before the entity is checked, so a model that loads ahead of its entity can still be
  // updated by a later Refresh.
  m_Display = obj;
  const Ref<tarnwick::Entity> entity = Entity();
  if (!obj || !entity) return;
  const Ptr<PlantingGigantismAnimatorController> holder = obj->FindInChildren<PlantingGigantismAnimatorController>();
  if (!holder) return;
  const Ref<Boolean> giant = entity->GetDynamicProperty<Boolean>(logic::DynamicPropertyCode::PLANTING_GIGANTISM);
  // An absent property counts as not giant, and false is sent too, which turns a model back.
  holder->SetState(giant && giant->Value());
}

Ref<tarnwick::Entity> PlantingGigantismController::Entity() const {
  const Ptr<binding::DataProvider> provider = dataProvider;
  const Ptr<Int64> uid = provider ? As<Int64>(provider->Value()) : nullptr;
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  return uid && logic ? logic->GetEntity(uid->Value()) : nullptr;
}

void PlantingGigantismController::Resolve() {
  const Ref<tarnwick::Entity> entity = Entity();
  if (!entity) return;
  const Ref<tarnwick::PropertyMap>& map = entity->DynamicPropertyMap();
  if (const Ref<Boolean> giant = As<Boolean>(map->GetItem(logic::DynamicPropertyCode::PLANTING_GIGANTISM))) {
    Follow(giant);
    return;
  }
  // No Boolean is there to follow yet, so the map is watched until OnItemAdd sees the property
  // come.
  m_RegisterMapValue = map;
  m_MapSubscription = map->OnGenericItemAdd.Subscribe(this, &Self::OnItemAdd);
}

void PlantingGigantismController::Follow(Ref<Boolean> value) {
  m_RegisterBoolValue = value;
  m_ValueSubscription = value->OnValueChanged.Subscribe(this, &Self::OnDynamicPropertyChanged);
}

void PlantingGigantismController::OnItemAdd(Ptr<Object>, const int64_t& key, const Ref<Object>& value) {
  if (key != logic::DynamicPropertyCode::PLANTING_GIGANTISM) return;
  if (const Ref<Boolean> giant = As<Boolean>(value)) Follow(giant);
  // The map was watched only for this arrival; later changes come through the value's own event.
  m_MapSubscription = {};
  m_RegisterMapValue = nullptr;
  Refresh();
}

void PlantingGigantismController::OnDynamicPropertyChanged(Ptr<Object>, const bool&, const bool&) { Refresh(); }

void PlantingGigantismController::Refresh() {
  if (const Ptr<SceneObject> display = m_Display) Handle(nullptr, display);
}

void PlantingGigantismController::Unsubscribe() {
  // The subscriptions end before the references to the objects they were made on are let go.
  m_MapSubscription = {};
  m_ValueSubscription = {};
  m_RegisterMapValue = nullptr;
  m_RegisterBoolValue = nullptr;
}

}  // namespace project
