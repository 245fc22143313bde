// The kinds of sprite that carry no fight.
#include "project/fight/sprite/sprite_base.h"

namespace project {

/// A prop that takes part in culling and drawing order and does nothing else.
class SpriteNormal : public SpriteBase {
  REFLECTED(SpriteNormal);
};

/// A prop that moves, and is placed in the drawing order every frame.
class SpriteNormalDynamic : public SpriteBase, public ISpriteDynamic {
  REFLECTED(SpriteNormalDynamic);
};

/// A building as shown while the player edits the island: drawn or not as authored, and its body only a trigger.
class SpriteBuildingForEdit : public SpriteBase {
  REFLECTED(SpriteBuildingForEdit);

 public:
  bool renderState = true;

 protected:
  void OnCreated() override {
    SpriteBase::OnCreated();
    SetRenderState(renderState);
    const Ptr<SceneObject> root = Root() ? Root() : Owner();
    if (const Ptr<PhysicsBody> body = root->FindInChildren<PhysicsBody>(Inactive::Include))
      if (const Ptr<Collider> collider = body->FindComponent<Collider>()) collider->SetTrigger(true);
  }
};

DESCRIBE(SpriteNormal, "Project.Fight.Sprite");
DESCRIBE(SpriteNormalDynamic, "Project.Fight.Sprite");
DESCRIBE(SpriteBuildingForEdit, "Project.Fight.Sprite").Field(FIELD(renderState));

}  // namespace project
