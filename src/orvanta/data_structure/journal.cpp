#include "orvanta/data_structure/journal.h"

#include <unordered_set>

#include "orvanta/base/thread_id.h"
#include "orvanta/data_structure/detail/slot.h"

namespace orvanta {

constinit std::atomic<int> Journal::s_HistoryThread = 0;
constinit Journal* Journal::s_Open = nullptr;
constinit thread_local Journal* Journal::s_Committed = nullptr;

/// The objects that a climb has passed, so that it ends even where collections hold each other.
struct Journal::Path {
  static bool Contains(const Path* path, const Object& object) {
    return path && (path->object == &object || Contains(path->below, object));
  }

  const Object* object;
  const Path* below;
};

Journal::~Journal() {
  Close();
  ClearNotes();
}

// Who is enlisted.

bool Journal::IsOutsider() {
  const int thread = HistoryThread();
  return thread != 0 && thread != CurrentThreadId();
}

Journal* Journal::OfCaller() { return HistoryThread() == CurrentThreadId() ? s_Open : nullptr; }

bool Journal::IsEnlisted(const Object& object) {
  if (HistoryThread() == 0) return false;
  // In this order: an element that leaves its last holder is known by the time it is unlinked.
  if (!object.m_Slots.load(std::memory_order_acquire)) return IsKnown(object) || object.m_IsRoot;
  std::lock_guard lock(Slot::s_LinkLock);
  return LeadsToEnlisted(object, nullptr);
}

bool Journal::LeadsToEnlisted(const Object& object, const Path* below) {
  if (IsKnown(object) || object.m_IsRoot) return true;
  if (Path::Contains(below, object)) return false;
  const Path path{&object, below};
  for (const Slot* slot = object.m_Slots; slot; slot = slot->m_Next) {
    if (LeadsToEnlisted(*slot->m_Holder, &path)) return true;
  }
  return false;
}

Journal* Journal::ForChange(Object& object) {
  const int thread = HistoryThread();
  if (thread == 0) return nullptr;
  if (thread == CurrentThreadId()) return s_Open->TryEnlist(object) ? s_Open : nullptr;
  if (!IsEnlisted(object)) return nullptr;
  throw Error(Format("线程[{0}]中已经开始了事务，不允许在线程[{1}]中修改值！", thread, CurrentThreadId()));
}

bool Journal::Holds(const Object& holder, const Object& element) {
  std::lock_guard lock(Slot::s_LinkLock);
  for (const Slot* slot = element.m_Slots; slot; slot = slot->m_Next) {
    if (slot->m_Holder == &holder) return true;
  }
  return false;
}

bool Journal::EnlistThroughHolders(Object& object) {
  if (!object.m_Slots.load(std::memory_order_acquire) && !object.m_IsRoot) return false;
  std::lock_guard lock(Slot::s_LinkLock);
  return Discover(object, nullptr);
}

bool Journal::Discover(Object& object, const Path* below) {
  if (IsKnown(object)) return true;
  if (Path::Contains(below, object)) return false;
  // Only what is enlisted gets a reference here. Any other holder may be in its destructor on another thread.
  // Each depth of the climb keeps its list of holders from one discovery to the next.
  if (m_HolderLists.size() == m_HolderDepth) m_HolderLists.emplace_back();
  std::vector<uint32_t>& holders = m_HolderLists[m_HolderDepth++];
  const ScopeExit up([this] { --m_HolderDepth; });
  holders.clear();
  std::optional<Stamp> joined = JoinedThroughHolders(object, below, &holders);
  // A root may yet be met from a root registered before it, which is settled with the rest.
  if (object.m_IsRoot) joined = Stamp();
  if (!joined) return false;
  Enlist(object, *joined, holders.empty() || object.m_IsRoot ? 0 : holders.front() + 1);
  if (holders.size() > 1 || (object.m_IsRoot && !holders.empty())) {
    m_Undecided.push_back({PlaceOf(object), holders});
  }
  return true;
}

std::optional<Journal::Stamp> Journal::JoinedThroughHolders(const Object& object, const Path* below,
                                                            std::vector<uint32_t>* holders) {
  const Path path{&object, below};
  std::optional<Stamp> earliest;
  for (const Slot* slot = object.m_Slots; slot; slot = slot->m_Next) {
    if (!Discover(*slot->m_Holder, &path)) continue;
    const uint32_t place = PlaceOf(*slot->m_Holder);
    const Stamp joined = m_Enlistments[place].joined;
    if (holders && std::ranges::find(*holders, place) == holders->end()) holders->push_back(place);
    earliest = std::min(earliest.value_or(joined), joined);
  }
  return earliest;
}

void Journal::Enlist(Object& object, Stamp joined, uint32_t parent) {
  m_Enlistments.push_back({.object = &object, .joined = joined, .parent = parent});
  object.m_Enlistment.store(static_cast<uint32_t>(m_Enlistments.size()), std::memory_order_release);
}

void Journal::Keep(Ptr<Object> object, const Object* holder) {
  if (!object || TryEnlist(*object)) return;
  Enlist(*object, m_Layers.back().stamp, holder ? PlaceOf(*holder) + 1 : 0);
  m_Enlistments.back().added = holder != nullptr;
}

void Journal::Release(Object& object) {
  if (!IsKnown(object) || object.m_IsRoot) return;
  if (std::lock_guard lock(Slot::s_LinkLock); JoinedThroughHolders(object, nullptr)) return;
  const std::vector<Ref<Object>> held = object.HeldObjects();
  Forget(m_Enlistments[PlaceOf(object)]);
  for (const Ref<Object>& each : held) Release(*each);
}

void Journal::Forget(Enlistment& enlistment) {
  const Ref<Object> object = std::move(enlistment.object);
  if (!object) return;
  if (enlistment.changed) object->CloseHistoryInternal();
  object->m_Enlistment.store(0, std::memory_order_release);
}

// Layers.

void Journal::PushLayer() { m_Layers.push_back({++m_LastStamp, m_States.size()}); }

void Journal::Open() {
  s_Open = this;
  s_HistoryThread.store(CurrentThreadId(), std::memory_order_release);
}

void Journal::SaveState(const Object& object, const Reference& state) {
  Enlistment& enlistment = m_Enlistments[PlaceOf(object)];
  const Stamp layer = m_Layers.back().stamp;
  if (enlistment.saved >= layer) return;
  enlistment.changed = true;
  m_States.push_back({PlaceOf(object), std::exchange(enlistment.saved, layer), state});
}

int Journal::SavedDepth(const Object& object) const {
  if (!IsKnown(object)) return 0;
  const Stamp saved = m_Enlistments[PlaceOf(object)].saved;
  return static_cast<int>(std::ranges::count_if(m_Layers, [&](const Layer& layer) { return layer.stamp <= saved; }));
}

void Journal::CommitLayer(std::span<const Ref<Object>> roots) {
  const size_t first = m_Layers.back().firstState;
  m_Layers.pop_back();
  if (m_Layers.empty()) {
    CommitVersions(roots);
    return Close();
  }
  const auto savedInOuterLayer = [&](const SavedState& state) { return state.savedBefore >= m_Layers.back().stamp; };
  m_States.erase(std::remove_if(m_States.begin() + first, m_States.end(), savedInOuterLayer), m_States.end());
}

void Journal::RollBackLayer(std::span<const Ref<Object>> roots) {
  // Handlers that hear a restore may change more, which is then restored in turn. Should they never settle, the last
  // round is silent.
  constexpr int kAnnouncedRounds = 8;
  std::vector<SavedState> kept;
  for (int round = 0; m_States.size() > m_Layers.back().firstState; ++round) {
    RestoreStates(roots, round < kAnnouncedRounds, kept);
  }
  m_Layers.pop_back();
  if (m_Layers.empty()) return Close();
  // A state saved before the layers that remain is what each of them began with, and stays theirs.
  const Stamp outer = m_Layers.back().stamp;
  for (SavedState& state : kept) {
    Enlistment& enlistment = m_Enlistments[state.enlistment];
    if (enlistment.saved >= outer) continue;  // saved again in a later round, from the same state
    enlistment.saved = outer;
    m_States.push_back(std::move(state));
  }
}

/// One round of restores, in the order of a walk down from the roots: a collection takes back its own steps, newest
/// first, before what it then holds is restored, and an object met twice is restored where it was met first.
///
/// The walk enters an object that its own restore has not just changed only where a change lies below it: `leads`
/// holds, for each known holder above a saved state, the known objects in it that the climb from those states passed.
/// An object with no entry leads to no change, and one with a single lead is entered there alone, so that a large
/// collection is not read for the one element that changed. Where it has more, its order tells which comes first.
struct Journal::Restore {
  std::unordered_map<uint32_t, const SavedState*> due;  ///< By place in the journal.
  std::unordered_map<uint32_t, std::vector<Ref<Object>>> leads;
  std::unordered_set<uint32_t> met;
  bool announce;

  /// Under the slots' lock.
  void ClimbFrom(const Object& object) {
    for (const Slot* slot = object.m_Slots; slot; slot = slot->m_Next) {
      Object& holder = *slot->m_Holder;
      if (!IsKnown(holder)) continue;
      const auto [entry, fresh] = leads.try_emplace(PlaceOf(holder));
      if (std::ranges::find(entry->second, &object, &Ref<Object>::Get) == entry->second.end()) {
        entry->second.emplace_back(const_cast<Object*>(&object));
      }
      if (fresh) ClimbFrom(holder);
    }
  }
};

void Journal::RestoreStates(std::span<const Ref<Object>> roots, bool announce, std::vector<SavedState>& kept) {
  const Layer layer = m_Layers.back();
  const Stamp outer = m_Layers.size() > 1 ? m_Layers.end()[-2].stamp : 0;
  const auto first = m_States.begin() + layer.firstState;
  const std::vector<SavedState> states(std::move_iterator(first), std::move_iterator(m_States.end()));
  m_States.erase(first, m_States.end());

  Restore restore{.announce = announce};
  for (const SavedState& state : states) {
    const Enlistment& enlistment = m_Enlistments[state.enlistment];
    // What came in with this layer leaves with it, as it is.
    if (!enlistment.object || enlistment.joined >= layer.stamp) {
      m_Enlistments[state.enlistment].saved = state.savedBefore;
      continue;
    }
    restore.due.emplace(state.enlistment, &state);
    if (state.savedBefore < outer) kept.push_back(state);
  }
  {
    std::lock_guard lock(Slot::s_LinkLock);
    for (const auto& [place, state] : restore.due) restore.ClimbFrom(*m_Enlistments[place].object);
  }
  for (const Ref<Object>& root : roots) RestoreFrom(*root, restore);
  // What no holder leads to any more, such as an element taken out of the state in an earlier layer.
  for (const SavedState& state : states) {
    if (restore.due.erase(state.enlistment)) RestoreOne(state, announce);
  }
}

void Journal::RestoreFrom(Object& object, Restore& restore) {
  // Nothing that the transaction has changed lies below an object that it does not know.
  if (!IsKnown(object) || !restore.met.insert(PlaceOf(object)).second) return;
  bool restored = false;
  if (const auto due = restore.due.find(PlaceOf(object)); due != restore.due.end()) {
    const SavedState& state = *due->second;
    restore.due.erase(due);
    RestoreOne(state, restore.announce);
    restored = true;
  }
  if (!restored) {
    const auto leads = restore.leads.find(PlaceOf(object));
    if (leads == restore.leads.end()) return;
    if (leads->second.size() == 1) {
      const Ref<Object> only = leads->second.front();
      if (Holds(object, *only)) RestoreFrom(*only, restore);
      return;
    }
  }
  for (const Ref<Object>& held : object.HeldObjectsWhere(&IsKnown)) RestoreFrom(*held, restore);
}

void Journal::RestoreOne(const SavedState& state, bool announce) {
  Enlistment& enlistment = m_Enlistments[state.enlistment];
  // From here on a handler's change of this object is saved anew, and restored in the next round.
  enlistment.saved = state.savedBefore;
  if (const Ref<Object> object = enlistment.object) object->ApplyHistory(state.state, announce);
}

void Journal::Close() {
  // This one store shows the outcome to all other threads at once.
  if (s_Open == this) s_HistoryThread.store(0, std::memory_order_release);
  for (Enlistment& enlistment : m_Enlistments) Forget(enlistment);
  m_Enlistments.clear();
  m_States.clear();
  m_Undecided.clear();
  m_LastStamp = 0;
}

// Versions.

void Journal::CommitVersions(std::span<const Ref<Object>> roots) {
  SettleParents(roots);
  for (const SavedState& state : m_States) {
    Object* object = m_Enlistments[state.enlistment].object.Get();
    if (object && object->PopHistory(state.state)) AddVersion(*object);
  }
  s_Committed = this;
}

void Journal::AddVersion(Object& object) {
  for (uint32_t place = PlaceOf(object) + 1; place != 0; place = m_Enlistments[place - 1].parent) {
    Object* each = m_Enlistments[place - 1].object.Get();
    if (!each) break;  // released, and with it what it led to
    each->m_Version.store(each->Version() + 1, std::memory_order_relaxed);
  }
  std::lock_guard lock(Slot::s_LinkLock);
  Tell(object);
}

void Journal::Tell(Object& object) {
  // A participant writes back what changed within any holder, not only along the parents.
  if (std::exchange(m_Enlistments[PlaceOf(object)].told, true)) return;
  for (const Slot* slot = object.m_Slots; slot; slot = slot->m_Next) {
    Object& holder = *slot->m_Holder;
    if (!Discover(holder, nullptr)) continue;
    AddNote({holder.GetHashCode(), Note::Kind::Updated, slot->m_Key ? *slot->m_Key : Reference(), &object});
    Tell(holder);
  }
}

// Parents.

void Journal::SettleParents(std::span<const Ref<Object>> roots) {
  if (m_Undecided.empty()) return;
  const std::span<const Ref<Object>> order = roots;
  // A holder is settled before what it holds, so the chains compared are final.
  for (const Undecided& undecided : m_Undecided) {
    Enlistment& enlistment = m_Enlistments[undecided.place];
    const bool root = enlistment.object && enlistment.object->m_IsRoot;
    std::optional<uint32_t> first;
    for (const uint32_t holder : undecided.holders) {
      if (!m_Enlistments[holder].object || (root && !MeetsRoot(order, holder, undecided.place))) continue;
      if (!first || MetBefore(order, undecided.place, holder, *first)) first = holder;
    }
    enlistment.parent = first ? *first + 1 : 0;
  }
  m_Undecided.clear();
}

std::vector<uint32_t> Journal::ChainTo(uint32_t place) const {
  std::vector<uint32_t> chain{place};
  // A parent came in before what it leads to, so the chain ends.
  while (const uint32_t parent = m_Enlistments[chain.back()].parent) chain.push_back(parent - 1);
  std::ranges::reverse(chain);
  return chain;
}

uint64_t Journal::Rank(std::span<const Ref<Object>> order, uint32_t place) const {
  const Object* object = m_Enlistments[place].object.Get();
  const auto found = std::ranges::find_if(order, [&](const Ref<Object>& each) { return each.Get() == object; });
  // What the order does not hold comes after it, in the order it came in.
  return found != order.end() ? found - order.begin() : order.size() + place;
}

uint32_t Journal::EntryOf(std::span<const uint32_t> chain) const {
  const auto added = std::ranges::find_if(chain, [&](uint32_t place) { return m_Enlistments[place].added; });
  return added == chain.end() ? 0 : *added + 1;
}

bool Journal::MeetsRoot(std::span<const Ref<Object>> roots, uint32_t holder, uint32_t root) const {
  // The walk at the start opens the roots one after the other, each with all it holds that is not open yet.
  const std::vector<uint32_t> chain = ChainTo(holder);
  return EntryOf(chain) == 0 && std::ranges::find(chain, root) == chain.end() &&
         Rank(roots, chain.front()) < Rank(roots, root);
}

bool Journal::MetBefore(std::span<const Ref<Object>> roots, uint32_t element, uint32_t first, uint32_t second) const {
  std::vector<uint32_t> one = ChainTo(first), other = ChainTo(second);
  one.push_back(element);
  other.push_back(element);
  // What the state held when the transaction began was met at its start; what came in with a change, when it came.
  if (const uint32_t oneEntry = EntryOf(one), otherEntry = EntryOf(other); oneEntry != otherEntry) {
    return oneEntry < otherEntry;
  }
  if (one.front() != other.front()) return Rank(roots, one.front()) < Rank(roots, other.front());
  size_t split = 1;
  while (split + 1 < std::min(one.size(), other.size()) && one[split] == other[split]) ++split;
  // Where the chains part, the holder's order before the transaction tells which way the walk went first.
  const Object* holder = m_Enlistments[one[split - 1]].object.Get();
  if (!holder) return one[split] < other[split];
  const std::vector<Ref<Object>> held = holder->HeldObjectsBefore();
  return Rank(held, one[split]) < Rank(held, other[split]);
}

void Journal::AddNote(Note note) {
  m_Notes.push_back(std::move(note));
  m_NotesSorted = false;
}

std::span<const Journal::Note> Journal::NotesOf(const Object& holder) {
  if (!s_Committed) return {};
  std::vector<Note>& notes = s_Committed->m_Notes;
  if (!std::exchange(s_Committed->m_NotesSorted, true)) std::ranges::stable_sort(notes, {}, &Note::holder);
  return std::ranges::equal_range(notes, holder.GetHashCode(), {}, &Note::holder);
}

void Journal::ClearNotes() {
  s_Committed = nullptr;
  m_Notes.clear();
}

}  // namespace orvanta
