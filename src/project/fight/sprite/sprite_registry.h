// The per-scene registries of the sprites. Main thread only; the view check reads value copies.
#pragma once

#include "project/fight/sprite/sprite_base.h"

namespace project {

struct SpriteRegistry {
  using SpriteLists = OrderedMap<int32_t, std::vector<Ptr<SpriteBase>>>;

  /// Every enabled sprite of each scene, in enabling order.
  static inline SpriteLists s_SpritesMap;
  /// Those whose Visible is true; the frame passes walk these.
  static inline SpriteLists s_SpritesVisibleMap;
  /// Registered for culling, with the position they had when last registered.
  static inline OrderedMap<int32_t, OrderedMap<Weak<SpriteBase>, Vec3>> s_SpriteMap;
  /// The transform of a sprite and of each of its renderers.
  static inline OrderedMap<Weak<Transform>, Weak<SpriteBase>> s_TransformSpriteMap;
  /// Waiting for a measure in the late pass.
  static inline std::vector<Weak<SpriteBase>> s_CalcBoundsList;

  static const std::vector<Ptr<SpriteBase>>& Sprites(int32_t scene) { return Of(s_SpritesMap, scene); }
  static const std::vector<Ptr<SpriteBase>>& VisibleSprites(int32_t scene) { return Of(s_SpritesVisibleMap, scene); }
  static const OrderedMap<Weak<SpriteBase>, Vec3>& ViewSprites(int32_t scene) {
    static const OrderedMap<Weak<SpriteBase>, Vec3> kEmpty;
    const auto* found = s_SpriteMap.Find(scene);
    return found ? *found : kEmpty;
  }

  static bool IsQueuedForBounds(const SpriteBase& sprite) { return sprite.m_QueuedForBounds; }
  static void QueueForBounds(SpriteBase& sprite) {
    sprite.m_QueuedForBounds = true;
    s_CalcBoundsList.emplace_back(&sprite);
  }
  /// The entry at `index`, which holds the sprite or a destroyed one.
  static void Dequeue(size_t index) {
    if (const Ptr<SpriteBase> sprite = s_CalcBoundsList[index].Get()) sprite->m_QueuedForBounds = false;
    s_CalcBoundsList.erase(s_CalcBoundsList.begin() + static_cast<std::ptrdiff_t>(index));
  }

  /// An emptied list leaves with its key.
  static void RemoveFrom(SpriteLists& lists, int32_t scene, const SpriteBase& sprite) {
    std::vector<Ptr<SpriteBase>>* list = lists.Find(scene);
    if (!list) return;
    std::erase_if(*list, [&](const Ptr<SpriteBase>& each) { return each.Get() == &sprite; });
    if (list->empty()) lists.Remove(scene);
  }

 private:
  static const std::vector<Ptr<SpriteBase>>& Of(const SpriteLists& lists, int32_t scene) {
    static const std::vector<Ptr<SpriteBase>> kEmpty;
    const auto* found = lists.Find(scene);
    return found ? *found : kEmpty;
  }
};

}  // namespace project
