#pragma once

#include "orvanta/base/singleton.h"
#include "orvanta/data_structure/object.h"

namespace orvanta {

class ChangeOutbox;
class Journal;

/// A manager whose state takes part in transactions. It is called for every layer, on the transaction's thread, while
/// `Layer()` still counts that layer; its registered objects have committed or been restored by then. What it throws is
/// logged.
class ITransaction {
 public:
  virtual void Start() {}
  virtual void Commit() {}
  virtual void Rollback() {}

 protected:
  ~ITransaction() = default;
};

/// Opens, commits and rolls back the one nested transaction, and decides when and where change events are delivered.
/// See docs/framework/observables.md; TransactionScope pairs the calls.
class TransactionManager : public SingletonOf<TransactionManager> {
  REFLECTED(TransactionManager);

 public:
  using ChangeCallback = void (*)(Object& target, int32_t eventVersion, const Reference& arg1, const Reference& arg2);

  /// A change callback on its way.
  struct Parameter {
    void Run() const { callback(*arg0, version, arg1, arg2); }

    ChangeCallback callback = nullptr;
    Ref<Object> arg0;
    int32_t version = 0;
    int32_t life = 0;  ///< The target's, when the change was made.
    bool async = false;
    Reference arg1;
    Reference arg2;
  };

  TransactionManager();
  ~TransactionManager() override;

  int32_t Priority() const override { return kFirstPriority; }

  /// Makes `data`, and whatever it holds at any time, part of every transaction. For start-up. The participant must
  /// live as long as transactions run.
  void Register(ITransaction* transaction, Ptr<Object> data);

  /// Opens a layer. Refuses with a logged error on the main thread, and while another thread has a transaction.
  bool Start();
  /// Commits the innermost layer. Participants see `requireSync` as RequireSync: whether the server must be told.
  void Commit(bool requireSync);
  /// Rolls the innermost layer back.
  void Break();
  /// Rolls back the caller's layers until `layer` of them are left.
  void BreakTo(int32_t layer);

  /// The number of open layers, whichever thread asks.
  int32_t Layer() const { return m_Layer; }
  /// Counts the outermost transactions, from 1.
  int32_t Id() const { return m_Id; }
  bool RequireSync() const { return m_RequireSync; }

  /// Runs the callback on the main thread: inside the caller's transaction after the outermost commit, or never if its
  /// layer is rolled back; outside, at once or posted. A posted one is dropped if its target is recycled meanwhile.
  void RegisterChangeCallback(ChangeCallback callback, Ptr<Object> arg0, int32_t eventVersion, Reference&& arg1,
                              Reference&& arg2);
  /// The same, but on the calling thread, and what it throws is logged.
  void RegisterChangeCallbackAsync(ChangeCallback callback, Ptr<Object> arg0, int32_t eventVersion, Reference&& arg1,
                                   Reference&& arg2);

  /// Rolls back what a worker item has left open.
  void OnWorkDoOver(std::string_view profilerTag);

  // For the outermost layer only. A rollback raises nothing.
  Event<> OnStartBegin;
  Event<> OnStartEnd;
  Event<> OnCommitBegin;
  Event<> OnCommitEnd;

 protected:
  void Initialize() override;
  void Shutdown() override;

 private:
  struct Participant {
    ITransaction* transaction;
    std::vector<Ref<Object>> data;
  };

  bool CallerHasLayer() const;
  bool MayCloseLayer() const;
  /// Lists the registered objects in the order of their registration, for the journal's walks.
  void ListRoots();
  void CallParticipants(void (ITransaction::*step)(), std::string_view failure);
  void EndCommit();
  void DoChangeCallback(std::span<Parameter> callbacks);
  template <class... Fields>
  void Route(Fields&&... fields);

  std::vector<Participant> m_TransactionDataMap;
  /// Made anew at each registration, so that a walk holding the old list is not disturbed by one.
  std::shared_ptr<const std::vector<Ref<Object>>> m_Roots = std::make_shared<std::vector<Ref<Object>>>();
  Ref<ChangeOutbox> m_Outbox;
  std::atomic<int32_t> m_CurrentThreadId = 0;
  std::atomic<int32_t> m_Layer = 0;
  std::atomic<int32_t> m_Id = 0;
  std::atomic<bool> m_RequireSync = false;

  // These belong to the thread that m_CurrentThreadId names.
  std::unique_ptr<Journal> m_Journal;
  std::vector<Parameter> m_ChangeCallbackList;
  /// For each open layer, where its callbacks begin.
  std::vector<size_t> m_LayerStarts;
};

/// One layer, rolled back unless it is committed before the scope is left.
///
///     TransactionScope transaction;
///     if (!Pay(price)) return;
///     transaction.Commit(true);
class [[nodiscard]] TransactionScope {
 public:
  TransactionScope();
  TransactionScope(const TransactionScope&) = delete;
  ~TransactionScope() { Break(); }

  /// False when the start was refused, and after Commit or Break.
  bool IsOpen() const { return m_Layer > 0; }
  /// Both first roll back the inner layers that were left open.
  void Commit(bool requireSync);
  void Break();

 private:
  int32_t m_Layer = 0;
};

}  // namespace orvanta
