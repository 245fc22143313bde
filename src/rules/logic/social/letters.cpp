// The mailbox. A table letter is a row of LetterInfoTable, and goes by its tid. A written letter is a record that a
// flow has made, and has an id below 1. Attachments are staged, so that taking them fails with their delivery.
#include "rules/logic/base/common_steps.h"
#include "rules/structure/records/player.h"
#include "rules/table/counters.schema.h"
#include "rules/table/letters.schema.h"
#include "tarnwick/compute_unit/resource/resource_steps.h"

namespace rules::logic {
namespace {

// Keeps the player's letters in two lists, one of tids and one of whole records, with arrival
// times, marks and favourites held beside them by letter id. Mailbox hides which list an id
// belongs to, and the units below do their checks before they change anything through it. Adding a
// letter must also note its arrival, and deleting one must clear each property that knows its id.
// Taking attachments stages them and sets the mark in one step, so that a second try finds the
// mark.
constexpr Tid kTableLetters = DynamicPropertyCode::AVAILABLE_LETTER_LIST;
constexpr Tid kWrittenLetters = DynamicPropertyCode::LETTER_LIST;
constexpr Tid kFavoriteLetters = DynamicPropertyCode::FAVORITE_LETTER_LIST;
// By letter id.
constexpr Tid kLetterArrivals = DynamicPropertyCode::LETTER_RECEIVE_TIME_MAP;
constexpr Tid kLetterRead = DynamicPropertyCode::LETTER_VIEW_STATUS_MAP;
constexpr Tid kAttachmentsTaken = DynamicPropertyCode::LETTER_RESOURCE_STATUS_MAP;
constexpr Tid kLetterTaskTaken = DynamicPropertyCode::LETTER_TASK_STATUS_MAP;
// The flag maps only. Arrival times are kept out because they hold numbers and not flags.
constexpr Tid kLetterMarks[] = {kLetterRead, kAttachmentsTaken, kLetterTaskTaken};

/// The letter entity's properties, each made when it is first needed.
class Mailbox {
 public:
  explicit Mailbox(ComputeUnitParam& param) : m_Param(param) {}

  // The sign of the id is enough to tell the kinds apart: 0 and below is a written letter, 1 and
  // above a table tid. A table row with a tid below 1 would be looked up in the wrong list.
  static bool IsWritten(int64_t id) { return id < 1; }

  Ref<IdList> TableLetters() const { return m_Param.GetOrCreateDynamicProperty<IdList>(kTableLetters); }
  Ref<List<DSLetter>> WrittenLetters() const {
    return m_Param.GetOrCreateDynamicProperty<List<DSLetter>>(kWrittenLetters);
  }
  bool Has(int64_t id) const { return IsWritten(id) ? PositionOfWritten(id) >= 0 : Holds(TableLetters(), id); }
  // Only for an id that Has() accepts, since the position of any other is negative.
  Ref<DSLetter> Written(int64_t id) const { return WrittenLetters()->GetItem(PositionOfWritten(id)); }

  // Even asking creates the map, so a unit that calls this must list the mark in its Uses.
  bool IsMarked(Tid mark, int64_t id) const { return EntryOf(m_Param.GetOrCreateDynamicProperty<FlagMap>(mark), id); }
  void Mark(Tid mark, int64_t id) const { m_Param.GetOrCreateDynamicProperty<FlagMap>(mark)->SetItem(id, true); }

  /// The screens watch the marks, which must therefore exist from the first letter on.
  void NoteArrival(int64_t id) const {
    for (const Tid mark : kLetterMarks) m_Param.GetOrCreateDynamicProperty<FlagMap>(mark);
    m_Param.GetOrCreateDynamicProperty<Counts>(kLetterArrivals)->SetItem(id, m_Param.nowMillisecond);
  }

  /// Leaves no trace, since the id may come again.
  void Delete(int64_t id) const {
    // The caller must have checked Has() first: for a written letter the position goes straight to
    // DelItem.
    if (IsWritten(id)) {
      WrittenLetters()->DelItem(PositionOfWritten(id));
    } else {
      RemoveFirst(*TableLetters(), id);
    }
    // Ids of written letters do come again: once the letter with the highest id is deleted, the
    // next one written gets that id. A leftover kAttachmentsTaken mark would then refuse its
    // attachments. Maps that were never made are skipped.
    for (const Tid property : {kLetterRead, kAttachmentsTaken, kLetterTaskTaken, kLetterArrivals}) {
      if (const auto byId = m_Param.GetDynamicProperty<ICollectionDictionary>(property)) byId->DelItem(id);
    }
    if (const auto favorites = m_Param.GetDynamicProperty<IdList>(kFavoriteLetters)) RemoveFirst(*favorites, id);
  }

  // The table row names a package, which is resolved into counts here. The overload below takes a
  // written letter, whose record lists its resources directly.
  void TakeAttachments(const LetterInfoTable& letter) const {
    StageCounts(m_Param, Inventory().ParsePackageResourceCount(letter.resources));
    Mark(kAttachmentsTaken, letter.tid);
  }
  void TakeAttachments(const DSLetterData& letter) const {
    for (const auto& [tid, count] : ToPlain(letter.Resources)) StageResources(m_Param, Inventory().Create(tid, count));
    Mark(kAttachmentsTaken, letter.Id->Value());
  }

 private:
  int PositionOfWritten(int64_t id) const {
    return WrittenLetters()->GetItemIndexWhere([&](const auto& letter) { return letter->Members().Id->Value() == id; });
  }

  // Borrowed from the running unit, so a Mailbox must not outlive the Run that made it.
  ComputeUnitParam& m_Param;
};

class CUFLetterAdd : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const Tid tid = ClientNumber(param);
    const auto letter = LetterInfoTable::Get(tid);
    if (!letter) return Refuse(role::LETTER_INFO_NOT_FOUND);
    if (!Tasks().IsOver(letter->condition)) return Refuse(role::CONDITION_NOT_FULFILL);
    const Mailbox mailbox(param);
    // A table letter can be in the mailbox only once at a time, but it may be added again after it
    // has been deleted.
    if (mailbox.Has(tid)) return Fail();

    mailbox.TableLetters()->AddItem(Int64::New(tid));
    mailbox.NoteArrival(tid);
    return Success;
  }
};
COMPUTE_UNIT(CUFLetterAdd, ComputeUnitCode::F_LETTER_ADD)
    .Uses({kTableLetters, kLetterArrivals, kLetterRead, kAttachmentsTaken, kLetterTaskTaken})
    .TakesRequestParam();

/// Writes a letter, with the id after the highest in the mailbox.
class CUFLetterNormalAdd : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const Mailbox mailbox(param);
    // Starts at the lowest 32-bit number, which leaves the ids far below 1. An empty mailbox gives
    // -2147483648. With -2147483648 and -2147483646 present the result is -2147483645, and the gap
    // between them is not filled.
    int64_t id = std::numeric_limits<int32_t>::min();
    for (const Ref<DSLetter>& other : mailbox.WrittenLetters()) id = std::max(id, other->Members().Id->Value() + 1);

    const Ref<DSLetter> letter = DSLetter::New();
    const DSLetterData& parts = letter->Members();
    parts.Id->SetValue(id);
    parts.Title->SetValue(param.GetMemory<std::string>(role::TITLE));
    parts.Content->SetValue(param.GetMemory<std::string>(role::CONTENT));
    parts.Resources->SetValue(param.GetMemory<CountMap>(role::RESOURCES));
    mailbox.WrittenLetters()->AddItem(letter);
    mailbox.NoteArrival(id);
    return Success;
  }
};
COMPUTE_UNIT(CUFLetterNormalAdd, ComputeUnitCode::F_LETTER_NORMAL_ADD)
    .Uses({kWrittenLetters, kLetterArrivals, kLetterRead, kAttachmentsTaken, kLetterTaskTaken});

class CUFLetterRead : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const int64_t id = ClientNumber(param);
    const Mailbox mailbox(param);
    // A letter that was read already fails, so the counter is touched only by the first reading.
    if (!mailbox.Has(id) || mailbox.IsMarked(kLetterRead, id)) return Fail();
    mailbox.Mark(kLetterRead, id);
    Counters().SetMax(CounterTypeCode::LETTER_READ, 1, nullptr, {id});
    return Success;
  }
};
COMPUTE_UNIT(CUFLetterRead, ComputeUnitCode::F_LETTER_READ)
    .Uses({kTableLetters, kWrittenLetters, kLetterRead})
    .TakesRequestParam();

/// Marks the letter, or unmarks it.
class CUFLetterSetFavorite : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const int64_t id = param.RequireRequestParam<Int64>()->Value();
    const auto capacity = param.RequireStaticValue<int64_t>(role::CAPACITY);
    if (!Mailbox(param).Has(id)) return Fail();
    const auto favorites = param.GetOrCreateDynamicProperty<IdList>(kFavoriteLetters);
    // Comes before the capacity check, so that a full list can still be thinned out. With a
    // capacity of 20 and 20 favourites, choosing one of them leaves 19, while a new one is
    // refused.
    if (RemoveFirst(*favorites, id)) return Success;
    if (favorites->Count() >= capacity) return Refuse(role::FULL);
    favorites->AddItem(Int64::New(id));
    return Success;
  }
};
COMPUTE_UNIT(CUFLetterSetFavorite, ComputeUnitCode::F_LETTER_SET_FAVORITE)
    .Uses({kTableLetters, kWrittenLetters, kFavoriteLetters})
    .TakesRequestParam();

class CUFLetterDelete : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const int64_t id = ClientNumber(param);
    const Mailbox mailbox(param);
    // Needed before Delete(), which relies on the letter being there.
    if (!mailbox.Has(id)) return Refuse(role::LETTER_NOT_FOUND_IN_LIST);
    mailbox.Delete(id);
    return Success;
  }
};
COMPUTE_UNIT(CUFLetterDelete, ComputeUnitCode::F_LETTER_DELETE)
    .Uses({kTableLetters, kWrittenLetters, kFavoriteLetters, kLetterArrivals, kLetterRead, kAttachmentsTaken,
           kLetterTaskTaken})
    .TakesRequestParam();

class CUFLetterGetResource : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const int64_t id = ClientNumber(param);
    const Mailbox mailbox(param);
    if (!mailbox.Has(id)) return Fail();
    if (mailbox.IsMarked(kAttachmentsTaken, id)) return Refuse(role::ATTACHMENT_HAS_RECEIVED);

    // Written letters have no table row, so they must branch off before the lookup below.
    if (Mailbox::IsWritten(id)) {
      mailbox.TakeAttachments(mailbox.Written(id)->Members());
      return Success;
    }
    const auto letter = LetterInfoTable::Get(id);
    // The mailbox stores only the tid, so a letter can still be listed when its row cannot be
    // found.
    if (!letter) return Refuse(role::LETTER_INFO_NOT_FOUND);
    mailbox.TakeAttachments(*letter);
    return Success;
  }
};
COMPUTE_UNIT(CUFLetterGetResource, ComputeUnitCode::F_LETTER_ATTACHMENT_RECEIVE)
    .Uses({kTableLetters, kWrittenLetters, kAttachmentsTaken})
    .TakesRequestParam();

/// The letters that it takes something from count as read.
class CUFLetterAttachmentReceiveForAll : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const Mailbox mailbox(param);
    // Generic over the letter, so that a table row and a written record each reach their own
    // overload of TakeAttachments. A letter emptied earlier returns at once and does not become
    // read.
    const auto takeFrom = [&](const auto& letter, int64_t id) {
      if (mailbox.IsMarked(kAttachmentsTaken, id)) return;
      mailbox.TakeAttachments(letter);
      mailbox.Mark(kLetterRead, id);
    };
    for (const Tid tid : ToPlain(mailbox.TableLetters())) {
      // Letters without a package are passed over, and so stay unread and unmarked.
      if (const auto letter = LetterInfoTable::Get(tid); letter && letter->resources != 0) takeFrom(*letter, tid);
    }
    for (const Ref<DSLetter>& written : mailbox.WrittenLetters()) {
      if (const auto& letter = written->Members(); letter.Resources->Count() > 0) takeFrom(letter, letter.Id->Value());
    }
    // Also when nothing was left to take.
    return Success;
  }
};
COMPUTE_UNIT(CUFLetterAttachmentReceiveForAll, ComputeUnitCode::F_LETTER_ATTACHMENT_RECEIVE_FOR_ALL)
    .Uses({kTableLetters, kWrittenLetters, kLetterRead, kAttachmentsTaken});

/// The task counts as taken even if it does not start: the player may have it already.
class CUFLetterReceiveTask : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const int64_t id = ClientNumber(param);
    const Mailbox mailbox(param);
    if (!mailbox.Has(id)) return Fail();
    if (mailbox.IsMarked(kLetterTaskTaken, id)) return Refuse(role::TASK_HAS_RECEIVED);
    // Only table letters carry a task. A written letter's id finds no row and is refused here,
    // like a row without a quest.
    const auto letter = LetterInfoTable::Get(id);
    if (!letter || letter->quest == 0) return Refuse(role::LETTER_INFO_NOT_FOUND);

    Tasks().Start(letter->quest);
    mailbox.Mark(kLetterTaskTaken, id);
    return Success;
  }
};
COMPUTE_UNIT(CUFLetterReceiveTask, ComputeUnitCode::F_LETTER_TASK_RECEIVE)
    .Uses({kTableLetters, kWrittenLetters, kLetterTaskTaken})
    .TakesRequestParam();

}  // namespace
}  // namespace rules::logic
