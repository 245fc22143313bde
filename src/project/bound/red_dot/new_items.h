// The dots of things newly got or unlocked. Seen sets start with everything new; new sets with nothing.
#pragma once

#include "project/bound/red_dot/leaf.h"

namespace project {

// Seen sets.

class RedDotCapsuleFormulaIsNew : public RedDotPersistedLeaf<RedDotCapsuleFormulaIsNew, true> {
 public:
  // The preference key of the recorded ids. Under another key the old record would not be found,
  // and in a seen set that makes every formula show as new.
  static constexpr std::string_view kShortName = "RedDotCapsuleFormulaIsNew";
  static bool Exists(Tid formulaTid);
  // Recording hides the dot here: for a recorded id, recorded and kSeen are both true, so
  // UpdateState gives None.
  static void MarkFormulaOld(Tid formulaTid) { AddToRecord(formulaTid); }
  // Taking the id out gives false against a kSeen of true, so UpdateState gives Weak again.
  static void MarkFormulaNew(Tid formulaTid) { RemoveFromRecord(formulaTid); }
};

// Recorded by resource tid, so one look at a kind of egg covers all its stacks.
class RedDotCultivateEggIsNew : public RedDotPersistedLeaf<RedDotCultivateEggIsNew, true> {
 public:
  static constexpr std::string_view kShortName = "RedDotCultivateEggIsNew";
  static bool Exists(Tid resourceTid);
  static void MarkEggOld(Tid tid) { AddToRecord(tid); }
  static void MarkEggOld(std::span<const int64_t> tides) { AddToRecord(tides); }
};

// Keyed by the seed's tid. There is no way back to new here: both calls only add to the record.
class RedDotSeedIsNew : public RedDotPersistedLeaf<RedDotSeedIsNew, true> {
 public:
  static constexpr std::string_view kShortName = "RedDotSeedIsNew";
  static bool Exists(Tid seedTid);
  static void MarkSeedOld(Tid seedTid) { AddToRecord(seedTid); }
  static void MarkSeedOld(std::span<const int64_t> seedTides) { AddToRecord(seedTides); }
};

// Keyed by stack uid, so an insect got later in a new stack has its own dot even if its kind was
// seen before.
class RedDotInsectIsNew : public RedDotPersistedLeaf<RedDotInsectIsNew, true> {
 public:
  static constexpr std::string_view kShortName = "RedDotInsectIsNew";
  static bool Exists(Uid resourceUid);
  static void MarkInsectOld(std::span<const int64_t> uidArray) { AddToRecord(uidArray); }
};

// New sets.

class RedDotCultivateGearIsNew : public RedDotPersistedLeaf<RedDotCultivateGearIsNew, false> {
 public:
  // In a new set a lost or renamed key has the opposite effect to a seen set: nothing is recorded,
  // so no dot shows.
  static constexpr std::string_view kShortName = "RedDotCultivateGearIsNew";
  static bool Exists(Uid resourceUid);
  // Recording shows the dot here: recorded is true and kSeen false, so UpdateState gives Weak.
  static void MarkGearNew(Uid uid) { AddToRecord(uid); }
  // Empties the whole set, so it turns off the dots of all gear at once; there is no call for a
  // single uid.
  static void ClearNewMark() { ClearRecord(); }
};

// Its leaves hang under RedDotAnySkinPartNew by part, and those under RedDotAnySkinNew. One skin
// can be marked old, or all together.
class RedDotSkinIsNew : public RedDotPersistedLeaf<RedDotSkinIsNew, false> {
 public:
  static constexpr std::string_view kShortName = "RedDotSkinIsNew";
  static bool Exists(Tid skinTid);
  static void MarkSkinNew(Tid tid) { AddToRecord(tid); }
  static void MarkSkinOld(Tid tid) { RemoveFromRecord(tid); }
  static void ClearNewSkinMark() { ClearRecord(); }
};

// Ships are marked new one by one but old only all together.
class RedDotShipIsNew : public RedDotPersistedLeaf<RedDotShipIsNew, false> {
 public:
  static constexpr std::string_view kShortName = "RedDotShipIsNew";
  static bool Exists(Tid shipTid);
  static void MarkShipNew(Tid shipTid) { AddToRecord(shipTid); }
  static void ClearNewShipMark() { ClearRecord(); }
};

// Each id is the tid of the task that unlocks the facility, so callers must pass that and not the
// facility's own.
class RedDotFacilityIsNew : public RedDotPersistedLeaf<RedDotFacilityIsNew, false> {
 public:
  static constexpr std::string_view kShortName = "RedDotFacilityIsNew";
  static bool Exists(Tid facilityTaskTid);
  static void MarkFacilityNew(Tid facilityTaskTid) { AddToRecord(facilityTaskTid); }
  static void MarkFacilityOld(Tid facilityTaskTid) { RemoveFromRecord(facilityTaskTid); }
  static void ClearNewFacilityList() { ClearRecord(); }
};

class RedDotWorldBookIsNew : public RedDotPersistedLeaf<RedDotWorldBookIsNew, false> {
 public:
  static constexpr std::string_view kShortName = "RedDotWorldBookIsNew";
  static bool Exists(Tid bookTid);
  static void MarkWorldBookNew(Tid bookTid) { AddToRecord(bookTid); }
  static void MarkWorldBookOld(Tid worldBookTid) { RemoveFromRecord(worldBookTid); }
  static void ClearNewBookList() { ClearRecord(); }
};

class RedDotSodaFormulaIsNew : public RedDotPersistedLeaf<RedDotSodaFormulaIsNew, false> {
 public:
  static constexpr std::string_view kShortName = "RedDotSodaFormulaIsNew";
  static bool Exists(Tid formulaTid);
  // The same name does the opposite in RedDotCapsuleFormulaIsNew: there new means taken out of the
  // record, here it means put in.
  static void MarkFormulaNew(Tid tid) { AddToRecord(tid); }
  static void ClearTargetNewFormulaMark(Tid tid) { RemoveFromRecord(tid); }
  static void ClearNewFormulaMark() { ClearRecord(); }
};

/// Weak while its island is open and not yet visited; once visited or closed it is None for good.
class RedDotIslandIsNew : public RedDotNodeBaseById<RedDotIslandIsNew> {
 public:
  int64_t LayerTid() const override { return 0; }
  // Only reads the flag; whoever changes m_IsNew after initialization has to call this for the dot
  // to follow.
  void UpdateState() override { SetState(m_IsNew ? State::Weak : State::None); }

 protected:
  bool Initialize() override;
  // The handlers capture this node, so they must not stay subscribed once it is released.
  void OnRelease() override { DropAll(); }

 private:
  void BecomeNew();
  void BecomeOld();
  // Also runs at the start of Initialize and from within the handlers, so it meets subscriptions
  // that were never started.
  void DropAll() {
    m_OnOpened.End();
    m_OnVisited.End();
    m_OnClosed.End();
  }

  // True only between BecomeNew and BecomeOld; Initialize resets it first.
  bool m_IsNew = false;
  // m_OnOpened is taken only when the island is neither visited, open nor closed at
  // initialization; the other two only once it is new.
  Subscription m_OnOpened, m_OnVisited, m_OnClosed;
};

// Containers.

/// The islands of one area, in the row's order.
class RedDotAreaAnyIslandNew : public RedDotContainerBaseById<RedDotAreaAnyIslandNew> {
 public:
  int64_t LayerTid() const override { return 0; }

 protected:
  // Fails without an area row. The islands are read once, and each child then follows its own
  // island's events.
  bool Initialize() override;
};

/// The unlocked capsule formulas, joined by each one unlocked later.
class RedDotAnyCapsuleFormulaNew : public RedDotContainerBase<RedDotAnyCapsuleFormulaNew> {
 public:
  int64_t LayerTid() const override { return 0; }

 protected:
  bool Initialize() override;
  // The handler adds nodes to this container, so it must end with it.
  void OnRelease() override { m_OnUnlocked.End(); }

 private:
  Subscription m_OnUnlocked;
};

/// The skins of one part.
class RedDotAnySkinPartNew : public RedDotContainerBaseById<RedDotAnySkinPartNew> {
 public:
  int64_t LayerTid() const override { return 0; }

 protected:
  // Fails when the id has no skin part row; otherwise the children are picked from the skin store
  // by part.
  bool Initialize() override;
};

// The upper of two levels: it holds one container per skin part row, and those hold the skins.
class RedDotAnySkinNew : public RedDotContainerBase<RedDotAnySkinNew> {
 public:
  int64_t LayerTid() const override { return 0; }

 protected:
  bool Initialize() override;
};

/// The facilities that unlock tasks open.
class RedDotFacilityList : public RedDotContainerBase<RedDotFacilityList> {
 public:
  int64_t LayerTid() const override { return 0; }

 protected:
  // Takes only the tasks whose type is a facility unlock; the leaves' record then decides which of
  // them show.
  bool Initialize() override;
};

/// The player's profile entry.
class RedDotEntryForPlayerProfile : public RedDotContainerOfNodes<RedDotEntryForPlayerProfile, RedDotAnySkinNew> {};

}  // namespace project
