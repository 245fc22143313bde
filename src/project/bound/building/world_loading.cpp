/*
 * Moves drag data between a placed object and the one just made on it, and readies the new
 * object's sprites and position. The helpers keep no state between calls, except a creature type
 * looked up once. They dereference the objects they are given, so callers must pass live ones.
 */
#include "project/bound/building/world_loading.h"

#include "display/physics/collider.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "forms/ui_extension/drag.h"
#include "project/fight/sprite/sprite_base.h"
#include "project/isometric/build/build_grid.h"

namespace project {

namespace {

void PassDragParam(Ptr<Drag::IDragParamProvider> from, Ptr<Drag::IDragParamAcceptor> to) {
  if (!from || !to) return;
  const Any param = from->GetDragParam();
  // An empty parameter is not passed on, so the acceptor keeps what it had.
  if (param.HasValue()) to->SetDragParam(param);
}

}  // namespace

void WorldLoading::HandOffDrag(Ptr<SceneObject> own, Ptr<SceneObject> made) {
  PassDragParam(own->FindComponent<Drag::IDragParamProvider>(), made->FindInChildren<Drag::IDragParamAcceptor>());
  PassDragParam(made->FindInChildren<Drag::IDragParamProvider>(), own->FindComponent<Drag::IDragParamAcceptor>());
}

void WorldLoading::AnnounceDragSuccess(Ptr<SceneObject> own, Ptr<SceneObject> made) {
  if (const auto handler = own->FindComponent<Drag::IDragSuccessHandler>()) handler->Handle(made);
  if (const auto handler = made->FindInChildren<Drag::IDragSuccessHandler>()) handler->Handle(made);
}

void WorldLoading::PrepareSprites(Ptr<SceneObject> made) {
  // Looked up by name; when the type isn't registered this is null, no sprite counts as a creature
  // and the colliders stay as they are.
  static const TypeInfo* const creature = TypeRegistry::Find("Project.Fight.Sprite.SpriteCreature");
  bool hasCreature = false;
  for (const Ptr<SpriteBase>& sprite : made->FindAllInChildren<SpriteBase>()) {
    sprite->ResetPosition();
    hasCreature = hasCreature || (creature && sprite->GetTypeInfo().IsA(*creature));
  }
  if (!hasCreature) return;
  const int building = Layers::Find("Building");
  for (const Ptr<Collider>& collider : made->FindAllInChildren<Collider>()) {
    if (collider->Owner()->Layer() == building) collider->SetEnabled(false);
  }
}

Vec3 WorldLoading::GridPosition(Ptr<SceneObject> made) {
  const Ptr<BuildGridForIsometric> grid = made->FindInChildren<BuildGridForIsometric>(Inactive::Include);
  return (grid ? grid->Owner() : made)->GetTransform()->Position();
}

void WorldLoading::PlaceGridAt(Ptr<SceneObject> made, Vec3 cell) {
  const Vec3 at = made->GetTransform()->Position();
  // The grid keeps its offset from the root: root at x 2, grid at x 3 and cell at x 10 put the
  // root at x 9.
  made->GetTransform()->SetPosition(cell - (GridPosition(made) - at));
  made->BroadcastTransformChanged();
}

}  // namespace project
