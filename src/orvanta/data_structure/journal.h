#pragma once

#include "orvanta/data_structure/object.h"

namespace orvanta {

/// What the open transaction has touched, layer by layer. Every step costs what was touched, however much state is
/// registered. Internal to the observables and their TransactionManager; see docs/framework/observables.md.
///
/// An object is *enlisted* when a chain of holders leads from it to a registered root, or to an object that entered or
/// left such a chain during the transaction. The answer is looked up on first need and kept until the history closes.
/// Only the static functions may be called by threads other than the history's.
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
  /// Hands the layer to the enclosing one; at the outermost layer raises the versions and closes the history.
  void CommitLayer();
  /// Restores what was enlisted when the layer began; at the outermost layer closes the history. `roots` in the order
  /// of their registration, which is the order of the restores.
  void RollBackLayer(std::span<const Ptr<Object>> roots);

  /// Whether `object` is enlisted; if so, the journal knows it from now on.
  bool TryEnlist(Object& object) { return IsKnown(object) || EnlistThroughHolders(object); }
  /// Keeps `state` for a rollback, unless the current layer has one for this known object already.
  void SaveState(const Object& object, const Reference& state);
  int SavedDepth(const Object& object) const;
  /// Keeps `object` enlisted to the end, wherever it goes.
  void Keep(Ptr<Object> object);
  /// Forgets `object` and what it holds, as far as the registered state does not hold them.
  void Release(Object& object);
  /// Raises the version of `object` and, once each, of everything enlisted that holds it.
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
    uint32_t lastClimb = 0;
    bool changed = false;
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
  void Enlist(Object& object, Stamp joined);
  void Forget(Enlistment& enlistment);

  // Under the slots' lock.
  static bool LeadsToEnlisted(const Object& object, const Path* below);
  bool Discover(Object& object, const Path* below);
  std::optional<Stamp> JoinedThroughHolders(const Object& object, const Path* below);
  void Climb(Object& object);

  struct Restore;
  /// The restores of one round; states that hold for the enclosing layer too go to `kept`.
  void RestoreStates(std::span<const Ptr<Object>> roots, bool announce, std::vector<SavedState>& kept);
  void RestoreFrom(Object& object, Restore& restore);
  void RestoreOne(const SavedState& state, bool announce);
  void CommitVersions();
  void Close();

  static std::atomic<int> s_HistoryThread;
  static Journal* s_Open;
  static thread_local Journal* s_Committed;

  std::vector<Enlistment> m_Enlistments;
  std::vector<SavedState> m_States;  ///< At most one for an object in each layer.
  std::vector<Layer> m_Layers;
  std::vector<Note> m_Notes;
  bool m_NotesSorted = false;
  Stamp m_LastStamp = 0;
  uint32_t m_LastClimb = 0;
};

}  // namespace orvanta
