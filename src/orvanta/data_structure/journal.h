#pragma once

#include <deque>

#include "orvanta/data_structure/object.h"

namespace orvanta {

/// What the open transaction has touched, layer by layer. A commit costs what was touched, however much state is
/// registered; a rollback also reads, on the way down to a change, each collection that its own restore changed or that
/// leads to more than one change. Internal to the observables and their TransactionManager; see
/// docs/framework/observables.md.
///
/// An object is *enlisted* when a chain of holders leads from it to a registered root, or to an object that entered or
/// left such a chain during the transaction. The answer is looked up on first need and kept until the history closes.
/// Each enlisted object has one parent, the holder that first led the transaction to it: the first holder met walking
/// down from the roots, or for an object that came in with a change, the collection it was added to. Versions climb
/// along parents alone. Only the static functions may be called by threads other than the history's.
class Journal {
 public:
  /// What the outermost commit did to one element of a holder.
  struct Note {
    enum class Kind : uint8_t { Added, Removed, Updated };

    uint64_t holder;  ///< Its hash code.
    Kind kind;
    Reference key;
    Ref<Object> element;
  };

  /// The thread whose transaction holds the registered state; 0 while the history is closed.
  static int HistoryThread() { return s_HistoryThread.load(std::memory_order_acquire); }
  /// Whether the caller must be shown the state from before the transaction.
  static bool IsOutsider();
  /// The journal, if the calling thread holds the history.
  static Journal* OfCaller();
  static bool IsEnlisted(const Object& object);
  /// The journal, if it must learn of a change of `object`. Throws when `object` is in another thread's transaction.
  static Journal* ForChange(Object& object);
  static bool Holds(const Object& holder, const Object& element);
  /// In the order made. Notes last from the outermost commit to ClearNotes, and only its thread gets them.
  static std::span<const Note> NotesOf(const Object& holder);

  /// A root must be kept alive for as long as it is one.
  static void SetRoot(Object& object, bool isRoot) { object.m_IsRoot = isRoot; }

  Journal() = default;
  Journal(const Journal&) = delete;
  ~Journal();

  void PushLayer();
  /// Enlists the roots and all they hold for the calling thread.
  void Open();
  /// Hands the layer to the enclosing one; at the outermost layer raises the versions and closes the history. `roots`
  /// in the order of their registration, which is the order of the walk that finds parents.
  void CommitLayer(std::span<const Ref<Object>> roots);
  /// Restores what was enlisted when the layer began; at the outermost layer closes the history. `roots` in the order
  /// of their registration, which is the order of the restores.
  void RollBackLayer(std::span<const Ref<Object>> roots);

  /// Whether `object` is enlisted; if so, the journal knows it from now on.
  bool TryEnlist(Object& object) { return IsKnown(object) || EnlistThroughHolders(object); }
  /// Keeps `state` for a rollback, unless the current layer has one for this known object already.
  void SaveState(const Object& object, const Reference& state);
  int SavedDepth(const Object& object) const;
  /// Keeps `object` enlisted to the end, wherever it goes. Unless a holder leads to it already, `holder` becomes its
  /// parent: a known object that is taking it in or letting it go.
  void Keep(Ptr<Object> object, const Object* holder = nullptr);
  /// Forgets `object` and what it holds, as far as the registered state does not hold them.
  void Release(Object& object);
  /// Raises the version of `object` and of its parents; tells every enlisted holder above it that it has changed.
  void AddVersion(Object& object);

  void AddNote(Note note);
  void ClearNotes();

 private:
  /// Layers are numbered as they start, so a later layer has the greater stamp; 0 is before the transaction.
  using Stamp = uint32_t;

  struct Enlistment {
    Ref<Object> object;  ///< Empty once released.
    Stamp joined = 0;
    Stamp saved = 0;
    uint32_t parent = 0;  ///< Its place, from 1; 0 for a root or an object that no holder led to.
    bool changed = false;
    bool added = false;  ///< It came in with a change of its parent.
    bool told = false;   ///< Its holders have heard that it changed.
  };

  /// An object that more than one enlisted holder led to. Which came first is settled before the versions are raised,
  /// where no lock is held.
  struct Undecided {
    uint32_t place;
    std::vector<uint32_t> holders;
  };

  struct SavedState {
    uint32_t enlistment;
    Stamp savedBefore;
    Reference state;
  };

  struct Layer {
    Stamp stamp;
    size_t firstState;
  };

  struct Path;

  static bool IsKnown(const Object& object) { return object.m_Enlistment.load(std::memory_order_acquire) != 0; }
  static uint32_t PlaceOf(const Object& object) { return object.m_Enlistment.load(std::memory_order_relaxed) - 1; }

  bool EnlistThroughHolders(Object& object);
  void Enlist(Object& object, Stamp joined, uint32_t parent = 0);
  void Forget(Enlistment& enlistment);

  // Under the slots' lock.
  static bool LeadsToEnlisted(const Object& object, const Path* below);
  bool Discover(Object& object, const Path* below);
  /// The earliest stamp of the enlisted holders, which go to `holders`.
  std::optional<Stamp> JoinedThroughHolders(const Object& object, const Path* below,
                                            std::vector<uint32_t>* holders = nullptr);
  void Tell(Object& object);

  void SettleParents(std::span<const Ref<Object>> roots);
  /// From the top down to `place`.
  std::vector<uint32_t> ChainTo(uint32_t place) const;
  uint64_t Rank(std::span<const Ref<Object>> order, uint32_t place) const;
  /// Where the chain came in with a change, from 1; 0 when the state held all of it at the start.
  uint32_t EntryOf(std::span<const uint32_t> chain) const;
  /// Whether the walk down from the roots at the start meets `root` through `holder` before `root` opens itself.
  bool MeetsRoot(std::span<const Ref<Object>> roots, uint32_t holder, uint32_t root) const;
  /// Whether the walk meets `element` through `first` before it does through `second`.
  bool MetBefore(std::span<const Ref<Object>> roots, uint32_t element, uint32_t first, uint32_t second) const;

  struct Restore;
  /// The restores of one round; states that hold for the enclosing layer too go to `kept`.
  void RestoreStates(std::span<const Ref<Object>> roots, bool announce, std::vector<SavedState>& kept);
  void RestoreFrom(Object& object, Restore& restore);
  void RestoreOne(const SavedState& state, bool announce);
  void CommitVersions(std::span<const Ref<Object>> roots);
  void Close();

  static std::atomic<int> s_HistoryThread;
  static Journal* s_Open;
  static thread_local Journal* s_Committed;

  std::vector<Enlistment> m_Enlistments;
  std::vector<SavedState> m_States;  ///< At most one for an object in each layer.
  std::vector<Layer> m_Layers;
  std::vector<Undecided> m_Undecided;  ///< In the order enlisted, so a holder comes before what it holds.
  /// The holders that Discover finds, a list for each depth of its climb; a deque, so that a deeper one added does not
  /// move those above it.
  std::deque<std::vector<uint32_t>> m_HolderLists;
  size_t m_HolderDepth = 0;
  std::vector<Note> m_Notes;
  bool m_NotesSorted = false;
  Stamp m_LastStamp = 0;
};

}  // namespace orvanta
