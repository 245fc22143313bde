#pragma once

#include "tarnwick/runtime/compute_unit.h"
#include "tarnwick/runtime/working_set.h"

namespace tarnwick {

class TarnwickManager;

struct RunOptions {
  bool showError = false;
  /// Roll it back whatever the result.
  bool check = false;
  /// Keep it from the server, whoever it belongs to.
  bool here = false;
  /// Of a nested run: the step that starts it.
  Ptr<ComputeUnitParam> caller;
  /// The properties that an entity to be created begins with.
  Weak<const PropertyMap> seed;
  /// Receives the success actions of a check that passes.
  std::vector<Action>* foreseen = nullptr;
};

/// One run of one flow on the client, in a transaction layer of its own: from the first node, or from the one at which
/// the flow waits, until it fails, is suspended or has finished.
class FlowRun {
 public:
  FlowRun(TarnwickManager& manager, FlowRequest request, const RunOptions& options)
      : m_Manager(manager), m_Request(std::move(request)), m_Options(options) {}
  FlowRun(const FlowRun&) = delete;

  /// The uid of its entity, or nothing if it failed. Whatever is thrown meanwhile is logged, and a failure.
  std::optional<Uid> Execute();

 private:
  enum class Progress { GoesOn, Over, Failed };
  using Status = ComputeUnit::Status;

  bool Admit();
  bool Transact();
  void Prepare();
  bool Conclude(bool walked);
  void WriteBack();
  void ShowError() const;
  /// On each node up to the path, in order, until one answers false. A node without a registered unit throws.
  bool CallHooks(const std::function<bool(ComputeUnit&, ComputeUnitParam&)>& hook) const;

  bool Walk();
  Progress Step();
  bool MayRun(Tid unitTid) const;
  void BeginStep(const FlowNode& node);
  Status RunUnit(ComputeUnit& unit);
  FlowMemory HandOvers(const FlowNode& node) const;
  Progress Follow(Status status, FlowNodes nodes);
  Progress Branch(Status status, FlowNodes nodes);
  Progress Jump();
  Progress GoOnFrom(NodePath path, FlowNodes nodes);
  Progress Suspend();
  Progress Finish();

  bool Attempt(const std::function<bool()>& work) const;

  TarnwickManager& m_Manager;
  FlowRequest m_Request;
  const RunOptions m_Options;

  RowPtr<EntityFlowTable> m_Row;
  /// Chosen when the run begins. Hooks and properties go by it; each step chooses its own.
  RowPtr<FlowVariant> m_Variant;
  std::optional<WorkingSet> m_WorkingSet;
  FlowMemory m_Memory;
  /// What every hook's context is copied from.
  ComputeUnitParam m_Root;
  /// Moves from node to node, and so carries what one step leaves to the next.
  ComputeUnitParam m_Step;
  /// The last node reached.
  NodePath m_Path{1};
  /// The record that the entity held when this step began.
  Ref<FlowRunning> m_PriorRecord;
  /// The last unit run, for messages.
  Weak<ComputeUnit> m_Unit;
  int64_t m_LoopPasses = 0;
};

}  // namespace tarnwick
