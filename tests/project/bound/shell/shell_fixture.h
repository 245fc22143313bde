/*
 * Holds the helpers and fixtures for the shell provider tests. Bound makes a provider from its
 * short name, and Elements unpacks a list provider into plain values for matchers. ShellTest
 * starts the bindings with the localization manager, while ShellSpriteTest prepares the fight
 * tables and a stage on which AddSprite places sprites.
 */
#pragma once

#include "display/render/components/camera.h"
#include "orvanta/localization/localization_manager.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "project/fight/sprite/fight_updater.h"
#include "project/fight/sprite/sprite_alive.h"
#include "rules/table/fight.schema.h"
#include "support/binding/binding_test.h"
#include "support/project/fight_stage.h"
#include "support/rules/fight_attribute_types.h"
#include "support/tarnwick/tables.h"

namespace project {

/// A shell provider by its short name.
inline Ptr<DataProvider> Bound(std::string_view type, FieldValues fields = {}) {
  return AddBound(Format("Project.Tarnwick.DataProvider.{0}", type), fields);
}

// T is the boxed element type, such as Int64 or String. The provider's value has to be a List of
// exactly that type; the result is a copy that does not follow later changes.
template <class T>
auto Elements(Ptr<DataProvider> provider) {
  std::vector<typename T::ValueType> values;
  for (const Ref<T>& element : Cast<List<T>>(provider->Value())->Value()) values.push_back(element->Value());
  return values;
}

/// The binding layer with the texts.
class ShellTest : public BindingTest {
 protected:
  void SetUp() override { Start<TransactionManager, BindingDriver, LocalizationManager>(); }
};

/// With sprites made by hand.
class ShellSpriteTest : public BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    InstallTable<FightAttributeTypeTable>(R"({"3001009": {"tid": 3001009, "base_value": 1, "calc": 1}})");
    CompleteFightAttributeTypes();
    InstallTable<FightConstantTable>(R"({"2": {"tid": 2, "value": 1}})");
    AddFightStage();
  }

  // The object gets its position before the component is added, so the sprite begins where the
  // test wants it. The uid also names the object, for example "Sprite3".
  template <class T = SpriteAlive>
  Ptr<T> AddSprite(int32_t uid, Vec3 position, int64_t spriteId = 0) {
    const Ptr<SceneObject> object = SceneObject::Create(Format("Sprite{0}", uid));
    object->GetTransform()->SetPosition(position);
    return object->AddComponent<T>([&](T& sprite) {
      sprite.uidInScene = uid;
      sprite.spriteId = spriteId;
    });
  }
};

}  // namespace project
