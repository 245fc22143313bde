// The mailbox and the friend screens: a letter by its id, the letters whose attachments wait, whether a friend
// request went to a role, and the next like threshold with its reward.
#include "binding/base/data_provider_of.h"
#include "binding/base/source_type.h"
#include "project/singletons/community/friend_implement.h"
#include "rules/structure/records/player.h"
#include "rules/table/letters.schema.h"
#include "rules/table/resource.schema.h"
#include "rules/table/social.schema.h"

namespace project {
namespace {

/// A record's id; 0 for none.
int64_t IdOf(Ptr<DSLetter> letter) { return letter ? ValueOf(letter->Members().Id) : 0; }

/// The first row of the like thresholds, if the table has one.
const FriendLikesTable* LikeRow() {
  const auto rows = FriendLikesTable::Get();
  return rows.empty() ? nullptr : &*rows.begin();
}

}  // namespace

/// The letter record of a list whose id is given; none when no record has it. The record stays the list's.
class DPLetterById : public WithSourceType<DataProviderOf<DSLetter>, List<Object>> {
  REFLECTED(DPLetterById);

  Input<ICollectionList> dataProvider;
  Input<Int64> idDataProvider;

  Ref<Object> Initialize() override {
    Watch(idDataProvider);
    WatchItems(dataProvider.Provider());
    const int64_t id = *idDataProvider;
    for (const Ref<Object>& element : *dataProvider.Value()) {
      const Ref<DSLetter> letter = As<DSLetter>(element);
      if (letter && IdOf(letter) == id) return letter;
    }
    return nullptr;
  }
  void OnValueChange() override { ReDoInitialize(); }
  void OnEachItemAdd(const ItemEvent& item) override { OnItem(item); }
  void OnEachItemDeleted(const ItemEvent& item) override { OnItem(item); }
  // A deleted record may be blank by now: the shown one is known by identity.
  void OnItem(const ItemEvent& item) {
    const Ref<DSLetter> letter = As<DSLetter>(item.value.ObjectValue());
    if (!letter) return;
    if (Same(letter, CurrentValue()) || IdOf(letter) == ValueOf(idDataProvider.Value())) ReDoInitialize();
  }
};

DESCRIBE(DPLetterById, "Project.Tarnwick.DataProvider").Relied(FIELD(dataProvider)).Relied(FIELD(idDataProvider));

/// How many letters of a list have attachments that are not collected: an entry is a letter tid of the letter table,
/// or a written letter record. A letter counts as collected only under a true flag of its id.
class DPLetterCountForHasResource : public WithSourceType<ComputedProvider<Int64>, List<Object>> {
  REFLECTED(DPLetterCountForHasResource);

  Input<ICollectionList> dataProvider;
  Input<Dictionary<int64_t, Boolean>> getDataProvider;

  // It hears the items of the list and of the flags come and go, and every flag change, but not the own change of the
  // list or of the flags that comes with each item.
  void Subscribe() override {
    UnRegisterChangeEvent(dataProvider.Value());
    UnRegisterChangeEvent(getDataProvider.Value());
    WatchItems(dataProvider.Provider());
    WatchItems(getDataProvider.Provider());
  }
  // Each letter or flag added or taken away counts again, also two in one frame.
  void OnItemAdd() override {}
  void OnItemDeleted() override {}
  void OnEachItemAdd(const ItemEvent&) override { Refresh(); }
  void OnEachItemDeleted(const ItemEvent&) override { Refresh(); }

  int64_t Compute() override {
    const Ptr<Dictionary<int64_t, Boolean>> collected = getDataProvider.Value();
    for (const auto& [id, flag] : *collected) Track(Ptr<Boolean>(flag));
    int64_t count = 0;
    for (const Ref<Object>& element : *dataProvider.Value()) {
      int64_t id = 0;
      if (const Ref<Int64> tid = As<Int64>(element)) {
        id = tid->Value();
        if (!HasAttachments(id)) continue;
      } else if (const Ref<DSLetter> letter = As<DSLetter>(element)) {
        const Ref<Dictionary<int64_t, Int64>>& resources = letter->Members().Resources;
        if (!resources || resources->Count() == 0) continue;
        id = IdOf(letter);
      } else {
        continue;
      }
      if (!ValueOf(collected->GetItem(id))) ++count;
    }
    return count;
  }
  static bool HasAttachments(Tid letterTid) {
    const RowPtr<LetterInfoTable> letter = LetterInfoTable::Get(letterTid);
    if (!letter) {
      Log::Error("There is no letter {0} in the letter table", letterTid);
      return false;
    }
    const RowPtr<ResourcePackageTable> package = ResourcePackageTable::Get(letter->resources);
    return package && !package->resource.empty();
  }
};

DESCRIBE(DPLetterCountForHasResource, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(dataProvider))
    .Relied(FIELD(getDataProvider));

/// Whether the player has sent a friend request to the role in this run.
class DPFriendHasSent : public ComputedProvider<Boolean> {
  REFLECTED(DPFriendHasSent);

  Input<Int64> roleDataProvider;

  void Subscribe() override { Listen(FriendImplement::OnFriendRequestSent, &Self::OnFriendRequestChange); }
  bool Compute() override { return FriendImplement::ExistSentRequest(*roleDataProvider); }
  void OnFriendRequestChange() { Refresh(); }
};

DESCRIBE(DPFriendHasSent, "Project.Tarnwick.DataProvider").Relied(FIELD(roleDataProvider));

/// The reward of the first like threshold above a like count; 0 past the last.
class DPFriendNextLikeReward : public ComputedProvider<Int64> {
  REFLECTED(DPFriendNextLikeReward);

 public:
  static int64_t CalcNext(int64_t frontLike) {
    const FriendLikesTable* row = LikeRow();
    if (!row) return 0;
    for (size_t i = 0; i < row->get_likes.size(); ++i) {
      if (frontLike < row->get_likes[i]) return i < row->reward.size() ? row->reward[i] : 0;
    }
    return 0;
  }

 private:
  Input<Int64> frontDataProvider;

  int64_t Compute() override { return CalcNext(*frontDataProvider); }
};

DESCRIBE(DPFriendNextLikeReward, "Project.Tarnwick.DataProvider").Relied(FIELD(frontDataProvider));

/// The first like threshold above a like count; the last threshold past it, -1 with none.
class DPFriendNextLikeStage : public ComputedProvider<Int64> {
  REFLECTED(DPFriendNextLikeStage);

 public:
  static int64_t CalcNext(int64_t frontLike) {
    const FriendLikesTable* row = LikeRow();
    if (!row || row->get_likes.empty()) return -1;
    for (const int64_t likes : row->get_likes) {
      if (likes > frontLike) return likes;
    }
    return row->get_likes.back();
  }

 private:
  Input<Int64> frontDataProvider;

  int64_t Compute() override { return CalcNext(*frontDataProvider); }
};

DESCRIBE(DPFriendNextLikeStage, "Project.Tarnwick.DataProvider").Relied(FIELD(frontDataProvider));

}  // namespace project
