// What the fight content reads of the resource sprite and of the sprite markers.
#pragma once

#include <optional>

#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "project/common.h"

namespace project {

/// The `resourceTid` of a resource sprite; nothing for any other object.
std::optional<Tid> ResourceTidOfSprite(Ptr<RefCounted> sprite);
/// The resource sprite on the object or under it.
Ptr<Component> ResourceSpriteUnder(Ptr<SceneObject> object);
/// Gives the resource sprite under a fly object that resource to show.
void SetResourceOfFly(Ptr<SceneObject> fly, Tid resourceTid);
/// The `flyTextPoint` of the object's fly-text marker; none without the marker or the point.
Ptr<Transform> FlyTextPointOf(Ptr<SceneObject> object);
/// The `talkPoint` of the object's talk-point marker; none without the marker or the point.
Ptr<Transform> TalkPointOf(Ptr<SceneObject> object);
/// Whether the object carries the unarmed-output marker.
bool HasUnarmedOutput(Ptr<SceneObject> object);

}  // namespace project
