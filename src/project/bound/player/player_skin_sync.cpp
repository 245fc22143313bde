// Copies of the player, in the world or in a form, that wear what the player wears.
#include "display/skeleton/skin_composer.h"
#include "display/skeleton/ui_skeleton.h"
#include "display/skeleton/world_skeleton.h"
#include "engine/frame/routine.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "orvanta/utility/base_utility.h"
#include "project/bound/player/player_equip_manager.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/scene/scene_manager.h"

namespace project {
namespace {

/// What the player wears, as tids of SkinStoreTable; 0 for no suit.
struct Outfit {
  int64_t suit = 0, head = 0, body = 0, bag = 0;
  int64_t defaultHead = 0, defaultBody = 0, defaultBag = 0;
};

// Reads the providers once and returns plain numbers, so an Outfit is a snapshot: a provider that
// changes afterwards does not alter one already taken.
Outfit OutfitOf(const DCPlayerEquipManager& equip) {
  // The fallback stands in only for an unassigned provider. An assigned one that holds nothing or
  // 0 yields 0, and Dress turns that into the default later. With defaultBodySkinTid 12, a body
  // provider holding 0 gives body = 0 here and the skin of 12 on the figure.
  const auto valueOr = [](const Input<Int64>& provider, int64_t fallback) {
    return provider ? provider.Or(0) : fallback;
  };
  return {.suit = valueOr(equip.suitSkinDataProvider, 0),
          .head = valueOr(equip.headSkinDataProvider, equip.defaultHeadSkinTid),
          .body = valueOr(equip.bodySkinDataProvider, equip.defaultBodySkinTid),
          .bag = valueOr(equip.bagSkinDataProvider, equip.defaultBagSkinTid),
          .defaultHead = equip.defaultHeadSkinTid,
          .defaultBody = equip.defaultBodySkinTid,
          .defaultBag = equip.defaultBagSkinTid};
}

/// Dresses one figure in an outfit, changing only the parts whose names change.
class Dresser {
 public:
  void Dress(display::SkeletonPlayer& figure, const Component& shown, const Outfit& outfit) {
    InitSkin(figure, outfit);
    // A suit excludes the parts: their names are set empty before the suit's goes on, and the
    // other branch empties the suit before it names the parts.
    if (outfit.suit != 0) {
      SetSkin(figure, shown, outfit, kHead, {});
      SetSkin(figure, shown, outfit, kBody, {});
      SetSkin(figure, shown, outfit, kBag, {});
      SetSkin(figure, shown, outfit, kSuit, DCPlayerEquipManager::SkinNameOf(outfit.suit));
      return;
    }
    SetSkin(figure, shown, outfit, kSuit, {});
    SetSkin(figure, shown, outfit, kHead,
            DCPlayerEquipManager::SkinNameOf(outfit.head != 0 ? outfit.head : outfit.defaultHead));
    SetSkin(figure, shown, outfit, kBody,
            DCPlayerEquipManager::SkinNameOf(outfit.body != 0 ? outfit.body : outfit.defaultBody));
    SetSkin(figure, shown, outfit, kBag,
            DCPlayerEquipManager::SkinNameOf(outfit.bag != 0 ? outfit.bag : outfit.defaultBag));
  }

 private:
  // The numbering is private to this composer and differs from DCPlayerEquipManager::Slot: kSuit
  // is 0 here and 3 there, kHead 3 here and 0 there. Slot numbers must not be passed between the
  // two.
  enum Slot { kSuit, kBody, kBag, kHead, kSlotCount };

  void InitSkin(display::SkeletonPlayer& figure, const Outfit& outfit) {
    // One composed skin serves the Dresser from its first use on. Later calls stop here, so the
    // defaults it is created from are those of the first outfit.
    if (m_Look.Skin()) return;
    const std::pair<int, std::string> defaults[] = {{kHead, DCPlayerEquipManager::SkinNameOf(outfit.defaultHead)},
                                                    {kBody, DCPlayerEquipManager::SkinNameOf(outfit.defaultBody)},
                                                    {kBag, DCPlayerEquipManager::SkinNameOf(outfit.defaultBag)}};
    m_Look.Create(figure, defaults);
  }
  void SetSkin(display::SkeletonPlayer& figure, const Component& shown, const Outfit& outfit, Slot slot,
               const std::string& name) {
    // Sampled before InitSkin, which may create the skin that this line tests for.
    const bool dirty = !m_Look.Skin();
    InitSkin(figure, outfit);
    // A missing skin is only logged, so Dress still goes on to the remaining slots.
    if (m_Look.SetPiece(figure, slot, name, dirty) == display::SkinComposer::Change::Missing)
      Log::Error("动画[{0}]的皮肤[{1}]不存在！", BaseUtility::GetPath(shown.Owner(), true), name);
  }

  display::SkinComposer m_Look{std::string(DCPlayerEquipManager::kSkinName), kSlotCount};
};

/// Dresses the figure once its skeleton exists: now, or in the first frame that it does. Only while `owner` runs.
template <class Figure>
void WhenBuilt(Component& owner, Ptr<Figure> figure, std::function<void()> dress) {
  // Without a figure, or with a stopped owner, the dressing is dropped, not postponed.
  if (!figure || !owner.IsRunning()) return;
  if (figure->GetSkeleton()) return dress();
  // The figure and the action are passed as parameters, not captured. The coroutine frame keeps
  // its own copies of parameters, while the lambda object is a temporary that dies at the end of
  // this statement, before the wait is over.
  owner.StartRoutine([](Weak<Figure> waited, std::function<void()> then) -> Routine {
    // The wait also ends when the figure is destroyed, since it would otherwise never finish. That
    // is why the figure is tested again before the action runs.
    co_await Wait::Until("PlayerSkinSync.EnsureSkeletonInitialized",
                         [waited] { return !waited || waited->GetSkeleton(); });
    if (waited) then();
  }(figure, std::move(dress)));
}

}  // namespace

/// A figure of the player in the world, dressed as the player of its scene each time it is enabled.
class PlayerSkinSync : public Component {
  REFLECTED(PlayerSkinSync);

 protected:
  void OnEnabled() override {
    m_Skeleton = Owner()->FindComponent<display::WorldSkeleton>();
    // Cleared first, so that a player found at an earlier enabling is not used when no player of
    // this scene turns up now.
    m_SpritePlayer = nullptr;
    for (const Ptr<SpritePlayer>& player : SpritePlayer::PlayerList()) {
      if (player->GetScene().Get() == GetScene().Get()) {
        m_SpritePlayer = player;
        break;
      }
    }
    EnsureSkeletonInitialized();
  }

 private:
  void EnsureSkeletonInitialized() {
    const Ptr<SpritePlayer> player = m_SpritePlayer.Get();
    const Ptr<DCPlayerEquipManager> equip = player ? player->Owner()->FindComponent<DCPlayerEquipManager>() : nullptr;
    if (!equip) return;
    // Captured by value below: if the skeleton is built some frames later, the figure still gets
    // what was worn at this moment. Nothing is watched here, so later changes of clothes show at
    // the next enabling.
    const Outfit outfit = OutfitOf(*equip);
    WhenBuilt<display::WorldSkeleton>(*this, m_Skeleton.Get(), [this, outfit] {
      // This may run in a later frame, so the weak reference is resolved again. The figure is
      // passed twice: once to be dressed, once as the component whose path goes into the error
      // log.
      if (const Ptr<display::WorldSkeleton> figure = m_Skeleton.Get()) m_Dresser.Dress(*figure, *figure, outfit);
    });
  }

  Dresser m_Dresser;
  Weak<display::WorldSkeleton> m_Skeleton;
  Weak<SpritePlayer> m_SpritePlayer;
};

/// A portrait of the player in a form: it follows the current scene's player and dresses again whenever the player or
/// what it wears changes.
class PlayerSkinSyncForGraphic : public Component {
  REFLECTED(PlayerSkinSyncForGraphic);

 public:
  // Shared by the first frame, a change of player and a change of skin. It renews all four watches
  // and reads the whole outfit again, leaving it to the Dresser to touch only what differs.
  void ReInit() {
    const Ptr<SpritePlayer> player = m_SpritePlayer.Get();
    const Ptr<DCPlayerEquipManager> equip = player ? player->Owner()->FindComponent<DCPlayerEquipManager>() : nullptr;
    if (!equip) return;
    Watch(m_SuitObj, equip->suitSkinDataProvider);
    Watch(m_BodyObj, equip->bodySkinDataProvider);
    Watch(m_BagObj, equip->bagSkinDataProvider);
    Watch(m_HeadObj, equip->headSkinDataProvider);
    const Outfit outfit = OutfitOf(*equip);
    WhenBuilt<display::UISkeleton>(*this, m_Skeleton.Get(), [this, outfit] {
      if (const Ptr<display::UISkeleton> figure = m_Skeleton.Get()) m_Dresser.Dress(*figure, *figure, outfit);
    });
  }
  void OnSceneChange() {
    const Ptr<SceneManager> scenes = SceneManager::Instance();
    const Ptr<SpritePlayer> player = scenes ? As<SpritePlayer>(scenes->GetPlayer()) : nullptr;
    // A scene change that keeps the same player needs no new dressing. When the player is gone,
    // the null is stored and the portrait keeps its last look.
    if (Same(player, m_SpritePlayer)) return;
    m_SpritePlayer = player;
    if (player) ReInit();
  }
  // The arguments are not needed, because ReInit reads every provider afresh.
  void OnSkinChange(Ptr<Object> obj, const Reference& oldValue, const Reference& value) { ReInit(); }

 protected:
  void OnFirstFrame() override {
    // Later scene changes arrive through this subscription. A player that already exists is picked
    // up by the direct query below, without waiting for one.
    m_SceneChange = SceneManager::SceneChange.Subscribe(this, &Self::OnSceneChange);
    m_Skeleton = Owner()->FindComponent<display::UISkeleton>();
    const Ptr<SceneManager> scenes = SceneManager::Instance();
    m_SpritePlayer = scenes ? As<SpritePlayer>(scenes->GetPlayer()) : nullptr;
    if (m_SpritePlayer) ReInit();
  }
  void OnDestroyed() override {
    m_SceneChange = {};
    for (Watched* watched : {&m_SuitObj, &m_BagObj, &m_BodyObj, &m_HeadObj}) *watched = {};
  }

 private:
  struct Watched {
    Weak<Object> value;
    Subscription change;
  };
  /// Moves the watch to the provider's present value.
  void Watch(Watched& watched, const Input<Int64>& provider) {
    if (!provider) return;
    // Dropped before the new value is looked at: if the provider now has no value, the
    // subscription below is skipped, and the old object would otherwise go on triggering ReInit.
    watched.change = {};
    watched.value = provider.Value();
    if (const Ptr<Object> value = watched.value.Get())
      watched.change = value->OnValueChanged.Subscribe(this, &Self::OnSkinChange);
  }

  Dresser m_Dresser;
  Watched m_SuitObj, m_BodyObj, m_BagObj, m_HeadObj;
  Weak<display::UISkeleton> m_Skeleton;
  Weak<SpritePlayer> m_SpritePlayer;
  Subscription m_SceneChange;
};

DESCRIBE(PlayerSkinSync, "Project.Misc").With(Requires<display::WorldSkeleton>()).With(OnePerObject());
DESCRIBE(PlayerSkinSyncForGraphic, "Project.Misc").With(Requires<display::UISkeleton>()).With(OnePerObject());

}  // namespace project
