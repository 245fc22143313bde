// A sprite's variables in the binding graph. A sprite makes a variable on its first write, so a provider that finds
// none waits for the sprite to announce it. The value is the sprite's own object.
#include "binding/base/value_types.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_alive.h"
#include "project/scene/scene_manager.h"

namespace project {

/// A variable of the sprite chosen in the scene.
class DPSpriteVariableBase : public DataProvider {
  REFLECTED(DPSpriteVariableBase);

  Weak<SpriteAlive> sprite;
  int64_t variableId = 0;

  // Looks the variable up first and listens only when it is absent. Returning null leaves the
  // provider without a value until the announcement runs this method again.
  Ref<Object> Initialize() override {
    if (!sprite) return nullptr;
    // Type() depends on the typed provider built on this base, so the object goes through
    // RequireValueType instead of being returned as found.
    if (Ref<Object> variable = sprite->GetVariable(variableId)) return RequireValueType(variable, Type());
    Listen(sprite->OnVariableInitialize, &Self::OnSpriteVariableInitialize);
    return nullptr;
  }
  // The event reports whichever variable was made, so other ids are ignored: with variableId 7, an
  // announcement of 3 does nothing, while 7 starts a new lookup. The object passed along goes
  // unused because Initialize fetches it itself.
  void OnSpriteVariableInitialize(int64_t id, Ptr<Object>) {
    if (id == variableId) ReDoInitialize();
  }
};
DESCRIBE(DPSpriteVariableBase, "Project.Tarnwick.DataProvider")
    .Field(FIELD(sprite), "精灵")
    .Field(FIELD(variableId), "精灵变量编号");

/// A variable of the player of the current scene, of any class.
class DPSpriteVariableForPlayer : public DataProviderOf<Object> {
  REFLECTED(DPSpriteVariableForPlayer);

  int64_t variableId = 0;

  // Waits in stages, first for a player and then for the variable. Each stage registers the event
  // that restarts the lookup from the top, then returns null.
  Ref<Object> Initialize() override {
    const Ptr<SceneManager> scenes = SceneManager::Instance();
    // The cast also gives null when the scene's player is not a SpriteAlive, which is then handled
    // like having no player.
    const Ptr<SpriteAlive> player = scenes ? As<SpriteAlive>(scenes->GetPlayer()) : nullptr;
    if (!player) {
      // SceneChange is reached through the class, not an instance, so this works even while there
      // is no SceneManager.
      Listen(SceneManager::SceneChange, &Self::OnSceneChange);
      return nullptr;
    }
    // No type requirement here, unlike the base above: this provider is declared for Object, so a
    // variable of any class fits.
    if (Ref<Object> variable = player->GetVariable(variableId)) return variable;
    Listen(player->OnVariableInitialize, &Self::OnSpriteVariableInitialize);
    return nullptr;
  }
  void OnSceneChange() { ReDoInitialize(); }
  void OnSpriteVariableInitialize(int64_t id, Ptr<Object>) {
    if (id == variableId) ReDoInitialize();
  }
};
DESCRIBE(DPSpriteVariableForPlayer, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/精灵变量-值（玩家）")
    .Field(FIELD(variableId), "精灵变量编号");

// Registers the typed forms of DPSpriteVariableBase. The two fields are described once on the
// base, and the menu text is supplied here.
ON_LOAD(SpriteVariableProviders) {
  DescribeForValueTypes<Typed<DPSpriteVariableBase>::For>(
      "Project.Tarnwick.DataProvider.DPSpriteVariableFor",
      {"Project.Tarnwick.DataProvider.DPSpriteVariable", "Project.Tarnwick.DataProvider.DPSpriteVariableForBoolean",
       "Project.Tarnwick.DataProvider.DPSpriteVariableForBooleanList",
       "Project.Tarnwick.DataProvider.DPSpriteVariableForDouble",
       "Project.Tarnwick.DataProvider.DPSpriteVariableForDoubleList",
       "Project.Tarnwick.DataProvider.DPSpriteVariableForInt64",
       "Project.Tarnwick.DataProvider.DPSpriteVariableForInt64BooleanMap",
       "Project.Tarnwick.DataProvider.DPSpriteVariableForInt64DoubleMap",
       "Project.Tarnwick.DataProvider.DPSpriteVariableForInt64Int64Map",
       "Project.Tarnwick.DataProvider.DPSpriteVariableForInt64List",
       "Project.Tarnwick.DataProvider.DPSpriteVariableForInt64ResourceMap",
       "Project.Tarnwick.DataProvider.DPSpriteVariableForInt64StringMap",
       "Project.Tarnwick.DataProvider.DPSpriteVariableForResource",
       "Project.Tarnwick.DataProvider.DPSpriteVariableForResourceList",
       "Project.Tarnwick.DataProvider.DPSpriteVariableForString",
       "Project.Tarnwick.DataProvider.DPSpriteVariableForStringList"},
      " 数据提供器/精灵变量-值");
}

}  // namespace project
