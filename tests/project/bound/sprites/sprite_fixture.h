// Sprites made by hand for the sprites' providers, with the binding layer running.
#pragma once

#include "display/render/components/camera.h"
#include "engine/scene/transform.h"
#include "project/common.h"
#include "project/fight/sprite/fight_updater.h"
#include "project/fight/sprite/sprite_alive.h"
#include "rules/table/fight.schema.h"
#include "support/binding/binding_test.h"
#include "support/project/fight_stage.h"
#include "support/rules/fight_attribute_types.h"
#include "support/tarnwick/tables.h"

namespace project {

class SpriteProviderTest : public BindingTest {
 protected:
  // Both tables are in place before AddFightStage is called. A test that needs more constants
  // installs its own table afterwards.
  void SetUp() override {
    BindingTest::SetUp();
    InstallTable<FightAttributeTypeTable>(R"({"3001009": {"tid": 3001009, "base_value": 1, "calc": 1}})");
    CompleteFightAttributeTypes();
    InstallTable<FightConstantTable>(R"({"2": {"tid": 2, "value": 1}})");
    AddFightStage();
  }

  /// A sprite of that class under that uid.
  template <class T = SpriteAlive>
  Ptr<T> AddSprite(int32_t uid, int64_t spriteId = 0, Ptr<SceneObject> object = nullptr) {
    // An object passed in keeps its name and components; otherwise a bare one is made, such as
    // "Sprite4" for uid 4.
    if (!object) object = SceneObject::Create(Format("Sprite{0}", uid));
    return object->AddComponent<T>([&](T& sprite) {
      sprite.uidInScene = uid;
      sprite.spriteId = spriteId;
    });
  }

  // Completes the short kind name with its namespace. It passes no object, so a provider that must
  // sit in a certain scene is bound with AddBound directly.
  static Ptr<DataProvider> Of(std::string_view kind, FieldValues fields = {}) {
    return AddBound(Format("Project.Tarnwick.DataProvider.{0}", kind), fields);
  }
  // Writes into the Int64 already provided, so providers bound to it see the same object change;
  // tests step before reading the effect.
  static void SetUid(Ptr<GivenProvider> uid, int64_t value) { Cast<Int64>(uid->Value())->SetValue(value); }
};

}  // namespace project
