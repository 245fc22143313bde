// Sprites that providers name by their uid in a scene, and the triggers of sprites.
#pragma once

#include "binding/base/data_provider.h"
#include "binding/base/data_provider_of.h"
#include "binding/base/leaf_name.h"
#include "fight_scene/component/trigger_attach_2d.h"
#include "project/bound/general/provider_space.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_alive.h"

namespace project {

/// The sprite that a scene uid names in the scene of the component's own object, or in the current one when that
/// scene keeps no sprites. The uid is taken as 32 bits, as sprites hold it.
Ptr<SpriteAlive> FindSpriteByUid(const Component& owner, int64_t uid);

/// The observable entity uid of a sprite that is bound to a logic entity; none for any other.
Ptr<Int64> LinkedEntityUid(Ptr<SpriteBase> sprite);

/// The contact recorder of that trigger, added to it when missing; none while the sprite has no such trigger.
Ptr<fight_scene::component::TriggerAttach2D> SpriteTrigger(Ptr<SpriteBase> sprite, ColliderType type);

/// What `Read` makes of the sprite that a uid names, as the uid changes, or of none: a sprite that comes later under
/// the same uid is not noticed. Each leaf is a line of a table: `SpriteValueByUid<"DPName", Int64, &Read>::Name(...)`.
template <LeafName Leaf, class T, auto Read>
class SpriteValueByUid : public ComputedProvider<T> {
  REFLECTED(SpriteValueByUid);

 public:
  /// Registers the leaf in `space`, with the input's data name and label (literals).
  static void Name(std::string_view space, std::string_view menu, const char* input, const char* label = "") {
    DescribeAs<Self>(::base::detail::DottedName(space, Leaf.text)).Menu(menu).Relied(FIELD_AS(uid, input), label);
  }

 private:
  Input<Int64> uid;

  PlainOf<T> Compute() override { return Read(FindSpriteByUid(*this, *uid)); }
};

/// A provider that follows the sprite whose uid an input holds: as the uid changes, and as a sprite with that uid joins
/// any scene or leaves. A leaf says what it shows of a sprite, or of none, in Take.
class SpriteFollowingProvider : public DataProvider {
  REFLECTED(SpriteFollowingProvider);

 protected:
  /// Subscribes, and takes the sprite that the uid names now. For Initialize.
  void FollowSprite(const Input<Int64>& uid);
  /// The sprite it follows, or none.
  Ptr<SpriteAlive> Followed() const { return m_Sprite; }

  /// Another sprite, or none, replaces `old`. Called only with a value, except from FollowSprite.
  virtual void Take(Ptr<SpriteAlive> old, Ptr<SpriteAlive> sprite) = 0;

  void OnValueChange() override;
  void UnRegisterEvent() override;

 private:
  void Replace(Ptr<SpriteAlive> sprite);
  void OnSpriteAdd(Ptr<SpriteBase> sprite);
  void OnSpriteRemove(Ptr<SpriteBase> sprite);

  const Input<Int64>* m_Uid = nullptr;
  Weak<SpriteAlive> m_Sprite;
};

}  // namespace project
