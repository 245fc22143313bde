// Hits on a scene's fighting sprites, with a tool, a tool ball or bare hands.
#include "base/system/clock.h"
#include "base/system/random.h"
#include "orvanta/data_structure/scalar.h"
#include "orvanta/resource/resource_manager.h"
#include "rules/fight/attribute_set.h"
#include "rules/fight/fight_calculate.h"
#include "rules/logic/properties.schema.h"
#include "rules/network/commands.h"
#include "rules/structure/resource_utility.h"
#include "rules/table/container.schema.h"
#include "rules/table/fight.schema.h"
#include "rules/table/scenes.schema.h"
#include "rules/table/sprites.schema.h"
#include "server/role/role.h"
#include "tarnwick/table/logic_code.schema.h"

namespace server {
namespace {

constexpr int64_t kDurability = tarnwick::table::ResourcePropertyCode::DURABILITY;

/// The kinds of sprite that a hit wears down: the characters of a scene (the player, its crew, the buildings) take
/// none, whatever their fight rows say.
bool IsHittable(Tid spriteTid) {
  const RowPtr<SpriteTable> sprite = SpriteTable::Get(spriteTid);
  if (!sprite) return false;
  switch (sprite->type) {
    case SpriteTypeCode::MONSTER:
    case SpriteTypeCode::TREE:
    case SpriteTypeCode::GRASS:
    case SpriteTypeCode::MINE:
    case SpriteTypeCode::TREE_FOR_INTERACTIVE:
      return true;
    default:
      return false;
  }
}

/// The fight settings of the sprite placed in the scene with that uid, by the scene's own rows: never what the client
/// says it is. Only uids of 1 and more, of a kind that a hit wears down, are fighting sprites.
RowPtr<FightSpriteTable> FightingSprite(Tid sceneTid, int64_t spriteId) {
  if (spriteId < 1) return nullptr;
  for (const SceneSpriteTable& row : SceneSpriteTable::Get()) {
    if (row.scene == sceneTid && row.uid == spriteId)
      return IsHittable(row.sprite) ? FightSpriteTable::Get(row.sprite) : nullptr;
  }
  return nullptr;
}

/// The HP that the sprite starts with, as the game's own fight works it out.
int64_t WholeHp(const FightSpriteTable& sprite) {
  fight::Attribute attribute;
  WriteBaseAttributes(attribute, FightAttributeTable::Get(sprite.attribute));
  FightCalculate::Reset(attribute);
  const Ref<Int64> hp = As<Int64>(attribute.MaxAttributeMap->GetItem(FightAttributeTypeCode::HP));
  return hp ? hp->Value() : 0;
}

/// When a knocked-out sprite comes back: a draw between its shortest and longest time, or never.
int64_t BirthTime(const FightSpriteTable& sprite, int64_t now) {
  if (sprite.max_flush_time <= 0) return INT64_MAX;
  const int64_t shortest = std::clamp<int64_t>(sprite.min_flush_time, 0, sprite.max_flush_time);
  return SaturatingAdd(now, Random::Shared().Int64(shortest, SaturatingAdd(sprite.max_flush_time, 1)));
}

/// What wears: for a tool ball, the tool packed in it, else the stack itself.
Ref<orvanta::Resource> WornStack(int64_t command, Ref<orvanta::Resource> stack) {
  if (command != Cmd::SceneSubDurabilityForToolBall.id || !stack) return stack;
  const Ref<Int64> packed = As<Int64>(stack->GetExtra(logic::ResourcePropertyCode::INCLUDED_RES_UID));
  if (!packed) return stack;
  const Ref<orvanta::Resource> tool =
      ResourceManager::Instance()->GetResourceFromContainer(packed->Value(), ResourceContainerCode::TOOL_BALL_SPACE);
  return tool ? tool : stack;
}

/// A harm counts in whole HP: the HP attribute's own unit each.
int64_t LessHarm(int64_t hp, int64_t harm) {
  const RowPtr<FightAttributeTypeTable> row = FightAttributeTypeTable::Get(FightAttributeTypeCode::HP);
  const int64_t unit = row ? std::max<int64_t>(row->base_value, 0) : 0;
  if (unit == 0) return 0;
  int64_t lost = 0, left = 0;
  if (__builtin_mul_overflow(harm, unit, &lost) || __builtin_sub_overflow(hp, lost, &left)) return INT64_MIN;
  return left;
}

struct Hit {
  int64_t spriteId;
  int64_t hp;
  int64_t birthTime = 0;
  RowPtr<FightSpriteTable> sprite;
};

}  // namespace

pb::net_scene_sub_durability_back Role::SubDurability(int64_t command, const pb::net_scene_sub_durability& request) {
  pb::net_scene_sub_durability_back reply;
  if (request.value() < 0) return reply;  // wear never mends a tool
  // Sent again after a cut that took its answer: it was taken once, and the answer is what it was.
  if (request.hit_id() != 0) {
    if (std::optional<pb::net_scene_sub_durability_back> taken = m_Store.TakenHit(request.hit_id(), command))
      return *std::move(taken);
    // Its answer is let go, so it cannot be told from one taken already: it takes nothing.
    if (m_Store.IsForgottenHit(request.hit_id())) return reply;
  }
  const Tid sceneTid = request.scene_id();
  const int64_t now = Clock::WallMilliseconds();

  std::vector<Hit> hits;
  for (const pb::net_scene_sub_durability_sprite& entry : request.sprites()) {
    const RowPtr<FightSpriteTable> sprite = FightingSprite(sceneTid, entry.sprite_id());
    if (!sprite) continue;
    if (std::ranges::any_of(hits, [&](const Hit& hit) { return hit.spriteId == entry.sprite_id(); })) continue;
    if (m_Store.Birth(sceneTid, entry.sprite_id()).value_or(0) > now) continue;  // knocked out already
    const std::optional<int64_t> left = m_Store.Hp(sceneTid, entry.sprite_id());
    const int64_t hp = left && *left >= 1 ? *left : WholeHp(*sprite);
    const int64_t harm = std::max<int64_t>(entry.harm(), 0);
    hits.push_back({entry.sprite_id(), LessHarm(hp, harm), 0, sprite});
  }

  bool accepted = false;
  const GameLogic::Commits commits = m_Logic.Run([&] {
    const Ptr<ResourceManager> inventory = ResourceManager::Instance();
    TransactionScope transaction;
    if (request.resource_uid() != 0) {
      const Ref<orvanta::Resource> stack = WornStack(command, inventory->GetResource(request.resource_uid()));
      if (!stack) return;
      const Ref<Int64> durability = As<Int64>(stack->GetExtra(kDurability));
      const int64_t before = durability ? durability->Value() : 0;
      // A tool wears out, but never below nothing.
      reply.set_value(std::max<int64_t>(SaturatingSubtract(before, request.value()), 0));
      if (durability && request.value() != 0) stack->SetExtra(kDurability, Int64::New(reply.value()));
    }
    for (Hit& hit : hits) {
      if (hit.hp >= 1) continue;
      hit.birthTime = BirthTime(*hit.sprite, now);
      for (const Tid package : hit.sprite->package) {
        const ResourceArray paid = inventory->ParsePackage(package);
        if (paid.empty() || !inventory->Change(0, {.addList = paid}, /*allowPartialAdd=*/true)) continue;
        for (const Ref<orvanta::Resource>& resource : paid) {
          if (request.resource_uid() == 0) {
            reply.add_resources(resource->Tid());
          } else {
            *reply.add_temp_resources() = ResourceUtility::ToResource(resource);
          }
        }
      }
    }
    transaction.Commit(/*requireSync=*/false);
    accepted = true;
  });
  if (!accepted) return reply;
  for (const Hit& hit : hits) {
    pb::net_scene_sub_durability_sprite_back& sprite = *reply.add_sprites();
    sprite.set_sprite_id(hit.spriteId);
    sprite.set_hp(hit.hp);
    sprite.set_birth_time(hit.birthTime);
  }
  reply.set_state(true);
  Save(commits, {}, [&] {
    for (const Hit& hit : hits) {
      m_Store.SetHp(sceneTid, hit.spriteId, hit.hp);
      if (hit.hp < 1) m_Store.SetBirth(sceneTid, hit.spriteId, hit.birthTime);
    }
    if (request.hit_id() != 0) m_Store.KeepTakenHit(request.hit_id(), command, reply);
  });
  return reply;
}

}  // namespace server
