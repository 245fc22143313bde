// The bag's dots: the entry, its tabs and each slot. Only this part of the tree has layers (RedDotCode), so a slot can
// show marks that the tab and the entry leave out. Other resources count as new by kind (tid), capsules and
// decorations by item (uid), until a mark renderer records them.
#pragma once

#include "orvanta/resource/resource.h"
#include "project/bound/red_dot/leaf.h"
#include "rules/table/settings.schema.h"

namespace project {

class RedDotBagResIsNew : public RedDotPersistedLeaf<RedDotBagResIsNew, true, RedDotCode::BAG_RES_NEW> {
 public:
  static constexpr std::string_view kShortName = "RedDotBagResIsNew";
  static bool Exists(Tid resourceTid);
  static void MarkResourceAcquired(Tid resTid) { AddToRecord(resTid); }
  static void MarkResourceAcquired(std::span<const int64_t> resTides) { AddToRecord(resTides); }
};

class RedDotCapsuleIsNew : public RedDotPersistedLeaf<RedDotCapsuleIsNew, true> {
 public:
  static constexpr std::string_view kShortName = "RedDotCapsuleIsNew";
  static bool Exists(Uid resourceUid);
  static void MarkCapsuleUidOld(Uid uid) { AddToRecord(uid); }
  static void MarkCapsuleUidOld(std::span<const int64_t> uidArray) { AddToRecord(uidArray); }
};

class RedDotDecorationIsNew : public RedDotPersistedLeaf<RedDotDecorationIsNew, true> {
 public:
  static constexpr std::string_view kShortName = "RedDotDecorationIsNew";
  static bool Exists(Uid resourceUid);
  static void MarkDecorationUidOld(Uid uid) { AddToRecord(uid); }
  static void MarkDecorationUidOld(std::span<const int64_t> uidArray) { AddToRecord(uidArray); }
};

/// Strong for a compass, for as long as the slot lasts.
class RedDotBagResIsCompass : public RedDotFixedLeaf<RedDotBagResIsCompass, RedDotCode::BAG_RES_COMPASS> {
 public:
  static std::optional<State> StateOf(Tid resourceTid);
};

/// Strong for a building or soda formula.
class RedDotBagResIsFormula : public RedDotFixedLeaf<RedDotBagResIsFormula, RedDotCode::BAG_RES_FORMULA> {
 public:
  static std::optional<State> StateOf(Tid resourceTid);
};

/// One slot, by resource uid.
class RedDotResInBag : public RedDotContainerBaseById<RedDotResInBag> {
 public:
  int64_t LayerTid() const override { return RedDotCode::BAG_RES; }

  /// Get, for a stack at hand, which spares looking it up among all the player's stacks.
  static Ptr<RedDotResInBag> GetFor(Ptr<Resource> stack);

 protected:
  bool Initialize() override;
};

/// A tab over one container, by container tid; follows the container's list.
class RedDotResContainerInBag : public RedDotContainerBaseById<RedDotResContainerInBag> {
 public:
  int64_t LayerTid() const override { return RedDotCode::BAG_TAB; }

 protected:
  bool Initialize() override;
  void OnRelease() override;

 private:
  Subscription m_OnAdd, m_OnDelete;
};

/// The capsules of the capsule pack, or the decorations of the decoration pack, following the pack's list.
template <class T, class Leaf>
class RedDotAnyInPack : public RedDotContainerBase<T> {
 public:
  int64_t LayerTid() const override { return 0; }

 protected:
  bool Initialize() override;
  void OnRelease() override;

 private:
  Subscription m_OnAdd, m_OnDelete;
};

class RedDotAnyCapsuleNew : public RedDotAnyInPack<RedDotAnyCapsuleNew, RedDotCapsuleIsNew> {};
class RedDotAnyDecorationNew : public RedDotAnyInPack<RedDotAnyDecorationNew, RedDotDecorationIsNew> {};

class RedDotAnyCapsuleOrDecorationNew
    : public RedDotContainerOfNodes<RedDotAnyCapsuleOrDecorationNew, RedDotAnyCapsuleNew, RedDotAnyDecorationNew> {
 public:
  int64_t LayerTid() const override { return RedDotCode::BAG_TAB; }
};

class RedDotMainEntryForBag : public RedDotContainerBase<RedDotMainEntryForBag> {
 public:
  int64_t LayerTid() const override { return RedDotCode::BAG_ENTRY; }

 protected:
  bool Initialize() override;
};

/// A building's resource: its capsule or decoration leaf, if either exists.
class RedDotBuildingResource : public RedDotContainerBaseById<RedDotBuildingResource> {
 public:
  int64_t LayerTid() const override { return 0; }

 protected:
  bool Initialize() override;
};

}  // namespace project
