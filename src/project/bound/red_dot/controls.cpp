// The controls that put a node's dot on a UI entry.
#include "binding/base/source_type.h"
#include "project/bound/red_dot/bag.h"
#include "project/bound/red_dot/books.h"
#include "project/bound/red_dot/letters.h"
#include "project/bound/red_dot/new_items.h"
#include "project/bound/red_dot/red_dot_control.h"
#include "project/bound/red_dot/social.h"
#include "project/bound/red_dot/tasks.h"
#include "rules/table/container.schema.h"

namespace project {

/// A bag tab of the container chosen in the editor, read at each enabling.
class RDCResContainerInBag : public RedDotControlComponentBase {
  REFLECTED(RDCResContainerInBag);

  // Set per control in the editor and not provided at run time, so there is no provider to watch.
  int64_t containerTid = 0;

  // The tab node makes no children for a container that cannot be found: its Initialize returns
  // false.
  Ptr<RedDotBase> GetRedDot() override { return RedDotResContainerInBag::Get(containerTid); }
};
// RowOf ties the field to the container table, whose ids RedDotResContainerInBag is keyed by.
DESCRIBE(RDCResContainerInBag, "Project.RedDot").Field(FIELD(containerTid), RowOf{"ResourceContainerTable"});

/// A bag slot, by the uid of the provided resource.
class RDCResInBag : public RedDotControlDRBase<RedDotResInBag> {
  REFLECTED(RDCResInBag);

  Input<Resource> dpResource;

  void Initialize() override {
    // The override replaces the base's Initialize, so the base part runs only through the explicit
    // call that follows. The other two controls with a hand-written Initialize keep the same
    // order: watch first, then the base.
    Watch(dpResource.Provider());
    RedDotControlDRBase::Initialize();
  }
  // Reads the provider afresh at each call, and needs a resource to be there, since its uid is
  // taken directly. It uses Get and not GetFor, so a slot node made from here looks its stack up
  // in the resource manager.
  Ptr<RedDotResInBag> GetRedDot() override { return RedDotResInBag::Get(dpResource->Uid()); }
};
DESCRIBE(RDCResInBag, "Project.RedDot").Relied(FIELD(dpResource));

/// A seed, by a resource's tid or by a number.
class RDCSeedIsNew : public WithSourceType<RedDotControlDRBase<RedDotSeedIsNew>, Resource, Int64> {
  // The two source types listed in the base are the ones GetRedDot below can read; a third would
  // need a branch there too.
  REFLECTED(RDCSeedIsNew);

 private:
  // Held as a plain Object because either source type may arrive.
  Input<Object> dpResourceTid;

  void Initialize() override {
    Watch(dpResourceTid.Provider());
    RedDotControlDRBase::Initialize();
  }
  Ptr<RedDotSeedIsNew> GetRedDot() override {
    // Read once, so that the type test and the cast look at the same object.
    const Ptr<Object> value = dpResourceTid.Value();
    // A resource with tid 500 and the number 500 lead to the same seed node.
    if (const Ptr<Resource> resource = As<Resource>(value)) return RedDotSeedIsNew::Get(resource->Tid());
    // Whatever is not a resource is taken to be an Int64 here, with no further branch.
    return RedDotSeedIsNew::Get(Cast<Int64>(value)->Value());
  }
};
DESCRIBE(RDCSeedIsNew, "Project.RedDot").Relied(FIELD(dpResourceTid));

/// The entry of one world book, as its shelf gives it; a book without an entry shows no dot.
class RDCWorldBook : public RedDotControlDRBase<RedDotBase> {
  // The control is typed on RedDotBase because each book's entry is a different class.
  REFLECTED(RDCWorldBook);

  Input<Int64> dpWorldBookTid;

  void Initialize() override {
    Watch(dpWorldBookTid.Provider());
    RedDotControlDRBase::Initialize();
  }
  Ptr<RedDotBase> GetRedDot() override {
    // Uses the same switch that fills RedDotEntryForWorldBook, so a case added there serves both.
    // For the fish book, for example, both ask for RedDotEntryForFishBook. Whether the book is
    // unlocked is not checked here.
    const RedDotEntryForWorldBook::EntryFactory factory = RedDotEntryForWorldBook::GetRedDotFuncByTid(*dpWorldBookTid);
    // The factory is null for a book without an entry, and calling it untested would be a call
    // through a null pointer.
    return factory ? factory() : nullptr;
  }
};
DESCRIBE(RDCWorldBook, "Project.RedDot").Relied(FIELD(dpWorldBookTid));

// The id is that of a page, looked up in AnswerBookPageAdditionalInfoTable.
RED_DOT_KEYED_CONTROL(RDCAnswerBookPageGuideBonusAvailable, RedDotAnswerBookPageGuideBonusAvailable, dpPageTid);
// The id here is a page type's, not a page's; the node gathers the pages whose row has that type.
RED_DOT_KEYED_CONTROL(RDCAnswerBookPageTypeAnyPageGuideBonusAvailable,
                      RedDotAnswerBookPageTypeAnyPageGuideBonusAvailable, dpTypeTid);
// Any row of FishBookLevelTable will do, also one with relate_task 0, which the container of all
// levels leaves out.
RED_DOT_KEYED_CONTROL(RDCFishBookLevelTaskCompleted, RedDotFishBookLevelTaskCompleted, dpLevelTid);
// The key must be the id of a FishChallengeTable row, since that is where the leaf looks it up.
RED_DOT_KEYED_CONTROL(RDCFishChallengeCompleted, RedDotFishChallengeCompleted, dpTaskTid);
// One fish id covers both the heaviest-fish and the first-catch reward.
RED_DOT_KEYED_CONTROL(RDCFishCollectionComplete, RedDotFishCollectionComplete, dpFishTid);
RED_DOT_KEYED_CONTROL(RDCSodaBookLevelBonusAvailable, RedDotSodaBookLevelBonusAvailable, dpSodaBookLevelTableTid);
// Looked up in SodaChallengeTable, as the fish challenges are in their own table.
RED_DOT_KEYED_CONTROL(RDCSodaChallengeCompleted, RedDotSodaChallengeCompleted, dpTaskTid);
// A reward already claimed when the node is made shows nothing, and its events are not followed.
RED_DOT_KEYED_CONTROL(RDCSodaFormulaProductBonusAvailable, RedDotSodaFormulaProductBonusAvailable, dpFormulaTid);
RED_DOT_KEYED_CONTROL(RDCAnySpecifiedPartSkinIsNew, RedDotAnySkinPartNew, dpPartTid);
RED_DOT_KEYED_CONTROL(RDCAreaAnyIslandNew, RedDotAreaAnyIslandNew, dpAreaTid);
// Keyed by the item's uid: the capsule and decoration leaves beneath find it by uid in their
// packs, where a tid would not serve as key.
RED_DOT_KEYED_CONTROL(RDCBuildingResource, RedDotBuildingResource, dpResourceUid);
RED_DOT_KEYED_CONTROL(RDCCapsuleFormulaIsNew, RedDotCapsuleFormulaIsNew, dpFormulaTid);
RED_DOT_KEYED_CONTROL(RDCCommunityURL, RedDotForCommunityURL, dpTid);
RED_DOT_KEYED_CONTROL(RDCCultivateEggIsNew, RedDotCultivateEggIsNew, dpResourceTid);
RED_DOT_KEYED_CONTROL(RDCCultivateGearIsNew, RedDotCultivateGearIsNew, dpResourceUid);
RED_DOT_KEYED_CONTROL(RDCFacilityIsNew, RedDotFacilityIsNew, dpTaskTid);
RED_DOT_KEYED_CONTROL(RDCInsectIsNew, RedDotInsectIsNew, dpResourceUid);
RED_DOT_KEYED_CONTROL(RDCIslandIsNew, RedDotIslandIsNew, dpIslandTid);
RED_DOT_KEYED_CONTROL(RDCQuestionnaire, RedDotForQuestionnaire, dpQuestionnaireTid);
RED_DOT_KEYED_CONTROL(RDCShipIsNew, RedDotShipIsNew, dpShipTid);
RED_DOT_KEYED_CONTROL(RDCSkinIsNew, RedDotSkinIsNew, dpResourceTid);
RED_DOT_KEYED_CONTROL(RDCSodaFormulaIsNew, RedDotSodaFormulaIsNew, dpFormulaTid);
RED_DOT_KEYED_CONTROL(RDCTaskIsCompleteAndInputEnough, RedDotTaskIsCompleteAndInputEnough, dpTaskTid);
// The leaf that each book's entry also holds for its own tid; collection books use it with theirs.
RED_DOT_KEYED_CONTROL(RDCWorldBookIsNew, RedDotWorldBookIsNew, dpBookTid);

// Nodes without a key need no provider, so a template instance replaces a written class. The
// registered name is a string of its own, and renaming a node class does not change it.
ON_LOAD(RedDotPlainControls) {
  DescribeAs<RedDotPlainControl<RedDotAnyFishBookLevelTaskCompleted>>(
      "Project.RedDot.RDCAnyFishBookLevelTaskCompleted");
  // The challenge containers, for fish here and soda below, are not children of their books'
  // entries, so a lit challenge does not light the book through them.
  DescribeAs<RedDotPlainControl<RedDotAnyFishChallengeCompleted>>("Project.RedDot.RDCAnyFishChallengeCompleted");
  DescribeAs<RedDotPlainControl<RedDotAnyFishCollectionCompleted>>("Project.RedDot.RDCAnyFishCollectionCompleted");
  DescribeAs<RedDotPlainControl<RedDotAnySodaChallengeCompleted>>("Project.RedDot.RDCAnySodaChallengeCompleted");
  // The fish and soda entries have controls of their own besides RDCWorldBook, which reaches them
  // by book tid.
  DescribeAs<RedDotPlainControl<RedDotEntryForFishBook>>("Project.RedDot.RDCEntryForFishBook");
  DescribeAs<RedDotPlainControl<RedDotEntryForSodaBook>>("Project.RedDot.RDCEntryForSodaBook");
  DescribeAs<RedDotPlainControl<RedDotEntryForWorldBook>>("Project.RedDot.RDCEntryForWorldBook");
  DescribeAs<RedDotPlainControl<RedDotEntryForMenu>>("Project.RedDot.RDCEntryForMenu");
  // Its one child is the container that RDCAnyFishCollectionCompleted shows directly.
  DescribeAs<RedDotPlainControl<RedDotFishBookPage>>("Project.RedDot.RDCFishBookPage");
  DescribeAs<RedDotPlainControl<RedDotLetterBox>>("Project.RedDot.RDCLetterBox");
  DescribeAs<RedDotPlainControl<RedDotSign>>("Project.RedDot.RDCSign");
  DescribeAs<RedDotPlainControl<RedDotAnyCapsuleFormulaNew>>("Project.RedDot.RDCAnyCapsuleFormulaNew");
  DescribeAs<RedDotPlainControl<RedDotAutomationConfigEntry>>("Project.RedDot.RDCAutomationConfigEntry");
  DescribeAs<RedDotPlainControl<RedDotForCommunityEntry>>("Project.RedDot.RDCCommunityEntry");
  DescribeAs<RedDotPlainControl<RedDotForQuestionnaireEntry>>("Project.RedDot.RDCQuestionnaireEntry");
  DescribeAs<RedDotPlainControl<RedDotAutomationBubbleNoEnough>>("Project.RedDot.RDCAutomationBubbleNoEnough");
  DescribeAs<RedDotPlainControl<RedDotAnyCapsuleNew>>("Project.RedDot.RDCAnyCapsuleNew");
  // Gathers the capsule and decoration nodes that the neighbouring two controls show singly, and
  // sits on the bag's tab layer, while those two have layer 0.
  DescribeAs<RedDotPlainControl<RedDotAnyCapsuleOrDecorationNew>>("Project.RedDot.RDCAnyCapsuleOrDecorationNew");
  DescribeAs<RedDotPlainControl<RedDotAnyDecorationNew>>("Project.RedDot.RDCAnyDecorationNew");
  // The key is part of the type: 0, the same id that the menu's entry passes for both billboards.
  DescribeAs<RedDotFixedControl<RedDotForBillboardLevelEntry, 0>>("Project.RedDot.RDCBillboardLevelEntry");
  DescribeAs<RedDotFixedControl<RedDotForBillboardSellEntry, 0>>("Project.RedDot.RDCBillboardSellEntry");
  DescribeAs<RedDotPlainControl<RedDotFeedbackIsNew>>("Project.RedDot.RDCFeedback");
  DescribeAs<RedDotPlainControl<RedDotFriend>>("Project.RedDot.RDCFriend");
  DescribeAs<RedDotPlainControl<RedDotEntryForFriend>>("Project.RedDot.RDCEntryForFriend");
  DescribeAs<RedDotPlainControl<RedDotAnySkinNew>>("Project.RedDot.RDCAnySkinNew");
  DescribeAs<RedDotPlainControl<RedDotEntryForPlayerProfile>>("Project.RedDot.RDCEntryForPlayerProfile");
  DescribeAs<RedDotPlainControl<RedDotFacilityList>>("Project.RedDot.RDCFacilityList");
  // The top of the bag's tree; single tabs and slots are shown by RDCResContainerInBag and
  // RDCResInBag, which need a key.
  DescribeAs<RedDotPlainControl<RedDotMainEntryForBag>>("Project.RedDot.RDCMianEntryForBag");
}

}  // namespace project
