// Choosing a target sprite within the sprite's view, and a target position around a centre or beside the target.
#include <cmath>
#include <optional>

#include "base/system/random.h"
#include "display/behaviour/behaviour_tree.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "fight_scene/fight.h"
#include "project/behaviour/sprite_task.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/fight/sprite_components/sprite_markers.h"
#include "rules/table/fight.schema.h"
#include "rules/table/sprites.schema.h"

namespace project::behaviour {
namespace {

/// How far the sprite sees: its maximum view-radius attribute over that attribute's scale; 999999 without one.
float ViewRadius(const fight_scene::Fight& fight) {
  const auto row = FightAttributeTypeTable::Get(FightAttributeTypeCode::VIEW_RADIUS);
  const float scale = static_cast<float>(row && row->base_value != 0 ? row->base_value : 1);
  const Ref<Int64> radius = fight.Attr().MaxAttributeMap->GetItem(FightAttributeTypeCode::VIEW_RADIUS);
  return radius ? static_cast<float>(radius->Value()) / scale : scale * 999999.f / scale;
}

int64_t SpriteTypeOf(Ptr<const SpriteBase> sprite) {
  const Ptr<const SpriteAlive> alive = As<const SpriteAlive>(sprite);
  const auto row = SpriteTable::Get(alive ? alive->spriteId : 0);
  return row ? row->type : 0;
}

/// One tick of a selection by distance. The scene's sprites are walked from last to first and the first that
/// qualifies within the radius is taken, not the nearest.
template <class Accepts>
TaskStatus SelectByDistance(const SpriteSelectTarget& task, Ptr<SpriteAlive> self, Accepts accepts) {
  if (!self || !self->Fight()) {
    task.SetTarget(nullptr);
    return TaskStatus::Failure;
  }
  const Ptr<display::TreeObject> target = task.GetTarget();
  const float radius = ViewRadius(*self->Fight());
  const Vec3 from = self->Position();
  if (const Ptr<SpriteBase> kept = target->GetAs<SpriteBase>();
      kept && PlanarDistance(kept->Position(), from) <= radius)
    return TaskStatus::Success;
  const auto& sprites = SpriteBase::SpriteList();
  for (auto each = sprites.rbegin(); each != sprites.rend(); ++each) {
    const Ptr<SpriteBase>& candidate = *each;
    if (!candidate || Same(candidate, self) || !Same(candidate->GetScene(), self->GetScene())) continue;
    if (!accepts(*candidate) || PlanarDistance(candidate->Position(), from) > radius) continue;
    task.SetTarget(candidate);
    return TaskStatus::Success;
  }
  task.SetTarget(nullptr);
  return TaskStatus::Failure;
}

/// A selection around the tree's own sprite, which it finds as it starts.
class SelectionAroundSelf : public SpriteSelectTarget {
 protected:
  void OnStart() override { m_Sprite = FindSprite(*this); }

  Weak<SpriteAlive> m_Sprite;
};

/// A selection by distance of the sprites that the leaf accepts.
class SelectionByDistance : public SelectionAroundSelf {
 protected:
  TaskStatus OnTick() override {
    return SelectByDistance(*this, m_Sprite.Get(), [this](SpriteBase& candidate) { return Accepts(candidate); });
  }
  virtual bool Accepts(SpriteBase& candidate) const = 0;
};

}  // namespace

/// Selects a player within view; the player itself selects any sprite.
class SpriteSelectTargetByDistance : public SelectionByDistance {
  REFLECTED(SpriteSelectTargetByDistance);

  bool Accepts(SpriteBase& candidate) const override {
    return Is<SpritePlayer>(m_Sprite.Get()) || Is<SpritePlayer>(&candidate);
  }
};
DESCRIBE(SpriteSelectTargetByDistance, "Project.Behaviour");

/// Selects a sprite of one SpriteTable row within view.
class SpriteSelectTargetByDistanceForTid : public SelectionByDistance {
  REFLECTED(SpriteSelectTargetByDistanceForTid);

  int64_t spriteId = 0;

  bool Accepts(SpriteBase& candidate) const override {
    const Ptr<SpriteAlive> alive = As<SpriteAlive>(&candidate);
    return alive && alive->spriteId == spriteId;
  }
};
DESCRIBE(SpriteSelectTargetByDistanceForTid, "Project.Behaviour").Field(FIELD(spriteId), "指定精灵");

/// Selects a sprite of one sprite type within view.
class SpriteSelectTargetByDistanceForType : public SelectionByDistance {
  REFLECTED(SpriteSelectTargetByDistanceForType);

  int64_t spriteType = 0;

  bool Accepts(SpriteBase& candidate) const override {
    return SpriteTable::Get(Is<SpriteAlive>(&candidate) ? static_cast<SpriteAlive&>(candidate).spriteId : 0) &&
           SpriteTypeOf(&candidate) == spriteType;
  }
};
DESCRIBE(SpriteSelectTargetByDistanceForType, "Project.Behaviour").Field(FIELD(spriteType), "指定类型精灵");

/// Selects the nearest touched sprite that can be gathered bare-handed, and only when its gathering is of the task's
/// mode.
class SpriteSelectTargetByUnarmed : public SelectionAroundSelf {
  REFLECTED(SpriteSelectTargetByUnarmed);

  SpriteUnarmedOutput::Mode mode = SpriteUnarmedOutput::Mode::High;

  TaskStatus OnTick() override {
    const Ptr<SpriteAlive> self = m_Sprite.Get();
    const Ptr<Collider> trigger = self ? self->InteractionAttach2D() : nullptr;
    if (!trigger) {
      SetTarget(nullptr);
      return TaskStatus::Failure;
    }
    const std::vector<Ptr<Collider>> contacts = trigger->Contacts();
    Ptr<SpriteAlive> kept;
    float best = std::numeric_limits<float>::max();
    SpriteUnarmedOutput::Mode keptMode = SpriteUnarmedOutput::Mode::Middle;
    const Vec3 from = self->Position();
    for (size_t i = contacts.size(); i-- > 0;) {
      if (!contacts[i]) continue;
      const Ptr<SpriteAlive> candidate = SpriteBase::GetSprite<SpriteAlive>(contacts[i]);
      const Ptr<SpriteUnarmedOutput> output = candidate ? candidate->FindComponent<SpriteUnarmedOutput>() : nullptr;
      if (!output) continue;
      const float distance = PlanarDistance(candidate->Position(), from);
      if (distance < best) {
        best = distance;
        kept = candidate;
        keptMode = output->mode;
      }
    }
    if (keptMode != mode) {
      SetTarget(nullptr);
      return TaskStatus::Failure;
    }
    SetTarget(kept);
    return SuccessIf(static_cast<bool>(kept));
  }
};
DESCRIBE(SpriteSelectTargetByUnarmed, "Project.Behaviour").Field(FIELD(mode), "采集模式");

/// A random point in a circle round the place where the sprite first ran this, or round its parent at the offset it
/// had from it.
class SpriteSelectTargetPositionByCircle : public SpriteSelectTargetPosition {
  REFLECTED(SpriteSelectTargetPositionByCircle);

  float radius = 0;
  bool anchoringParent = false;
  bool zeroOffset = false;

  static Vec3 ParentPosition(const SpriteAlive& sprite) {
    const Ptr<engine::Transform> parent = sprite.GetTransform()->Parent();
    return parent ? parent->Position() : Vec3{};
  }

  void OnStart() override {
    if ((anchoringParent && zeroOffset) || m_Centre) return;
    const Ptr<SpriteAlive> sprite = FindSprite(*this);
    if (!sprite) return;
    if (anchoringParent) {
      m_Offset = sprite->Position() - ParentPosition(*sprite);
    } else {
      m_Centre = sprite->Position();
    }
  }
  TaskStatus OnTick() override {
    if (anchoringParent || !m_Centre) {
      const Ptr<display::TreeObject> variable = FindObjectVariable(*this, kSpriteVariable);
      if (!variable) return TaskStatus::Running;
      const Ptr<SpriteAlive> sprite = variable->GetAs<SpriteAlive>();
      if (!sprite) return TaskStatus::Failure;
      if (anchoringParent) {
        const Vec3 parent = ParentPosition(*sprite);
        if (!m_Offset) m_Offset = zeroOffset ? Vec3{} : sprite->Position() - parent;
        m_Centre = parent + *m_Offset;
      } else {
        m_Centre = sprite->Position();
      }
    }
    const Vec2 point = Random::Shared().InUnitCircle();
    SetTarget({m_Centre->x + point.x * radius, m_Centre->y + point.y * radius, m_Centre->z});
    return TaskStatus::Success;
  }

  std::optional<Vec3> m_Centre;
  std::optional<Vec3> m_Offset;
};
DESCRIBE(SpriteSelectTargetPositionByCircle, "Project.Behaviour")
    .Field(FIELD(radius), "圆形区域半径")
    .Field(FIELD(anchoringParent), "锚定父级")
    .Field(FIELD(zeroOffset), "与父级的偏移始终为0");

/// The point on the line from the sprite through its target, that far beyond the target (short of it when negative).
class SpriteSelectTargetPositionByLineToTarget : public SpriteSelectTargetPosition {
  REFLECTED(SpriteSelectTargetPositionByLineToTarget);

  float offsetDistance = 0;

  void OnStart() override { m_Target.Set(RequireObjectVariable(*this, kTargetVariable)); }
  TaskStatus OnTick() override {
    const Ptr<SpriteBase> target = m_Target.Empty() ? nullptr : m_Target.Get<SpriteBase>(*this);
    if (!target) return TaskStatus::Failure;
    if (!m_SharedSprite.Variable(*this)) return TaskStatus::Running;
    const Ptr<SpriteAlive> self = m_SharedSprite.Get<SpriteAlive>(*this);
    if (!self) return TaskStatus::Failure;
    const Vec3 to = target->Position();
    const Vec3 from = self->Position();
    const double angle = std::atan2(static_cast<double>(to.y - from.y), static_cast<double>(to.x - from.x));
    const double distance = offsetDistance;
    SetTarget({static_cast<float>(to.x + distance * std::cos(angle)),
               static_cast<float>(to.y + distance * std::sin(angle)), to.z});
    return TaskStatus::Success;
  }

  SharedTarget m_Target;
  SharedSprite m_SharedSprite;
};
DESCRIBE(SpriteSelectTargetPositionByLineToTarget, "Project.Behaviour")
    .Field(FIELD(offsetDistance), "向目标后方偏转的距离");

}  // namespace project::behaviour
