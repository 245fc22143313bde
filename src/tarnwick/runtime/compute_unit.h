// A compute unit is one kind of step in a flow. See docs/logic/logic.md.
//
//     class CUDurabilityReduce : public ComputeUnit {
//       Status Run(ComputeUnitParam& param) override {
//         const auto amount = param.RequireStaticValue<int64_t>(role::VALUE);
//         ...
//         if (left < amount) return Refuse(role::ENTITY_DURABILITY_DEFICIENCY);
//         return Success;
//       }
//     };
//     COMPUTE_UNIT(CUDurabilityReduce, ComputeUnitCode::DURABILITY_REDUCE).Uses({DynamicPropertyCode::DURABILITY});
#pragma once

#include "tarnwick/runtime/compute_unit_param.h"
#include "tarnwick/runtime/flow_request.h"
#include "tarnwick/runtime/plain_value.h"
#include "tarnwick/runtime/unit_registry.h"

namespace tarnwick {

/// Why a flow failed, for the player.
struct FlowError {
  Tid flowId = 0;
  int64_t errorId = 0;
  std::vector<Any> params;
};

/// One object serves every flow, so whatever must outlast a step lives in the step's context. Called on the worker,
/// inside the run's transaction: a failure, or anything thrown, undoes all that the run did.
class ComputeUnit : public RefCounted {
 public:
  enum class Status : int32_t {
    Running,  ///< Suspends the flow here; the step runs again when it resumes.
    Success,
    Fail,   ///< Fails the run; or, of a condition, chooses its fail children.
    Break,  ///< Ends the flow as finished.
  };

  /// While one exists, no error is recorded or shown.
  class [[nodiscard]] ForbidError {
   public:
    ForbidError();
    ForbidError(const ForbidError&) = delete;
    ~ForbidError();
  };

  Tid ComputeUnitTid() const { return m_ComputeUnitTid; }
  std::string_view Name() const { return m_Name; }

  virtual Status Run(ComputeUnitParam& param) = 0;

  // Around each run, for every node at or before its position on each level. False fails the run.

  /// Before it starts or resumes.
  virtual void FlowRunningEnter(ComputeUnitParam& param) {}
  /// It has been suspended.
  virtual bool FlowRunningExit(ComputeUnitParam& param) { return true; }
  /// It has finished.
  virtual bool FlowSuccess(ComputeUnitParam& param) { return true; }
  virtual void FlowFail(ComputeUnitParam& param) {}

  static constexpr Status Running = Status::Running;
  static constexpr Status Success = Status::Success;
  static constexpr Status Break = Status::Break;
  static constexpr Status Fail() { return Status::Fail; }
  /// With an error for the player, and the values for its text.
  template <class... Params>
  static Status Fail(int64_t errorId, Params... params) {
    RecordError(errorId, {Any(std::move(params))...});
    return Status::Fail;
  }
  static constexpr Status SucceedIf(bool condition) { return condition ? Status::Success : Status::Fail; }
  /// Another unit's error, for a unit that reports what that one would.
  static int64_t ErrorOf(Tid unitTid, Role role);
  /// Fail, with this unit's error of that role.
  template <class... Params>
  Status Refuse(Role role, Params... params) const {
    return Fail(ErrorId(role), std::move(params)...);
  }

  /// Only the first error of a run is kept.
  static void RecordError(int64_t errorId, std::vector<Any> params = {});
  /// Takes the error that is pending. One that was not shown stays so until the next run begins.
  static std::optional<FlowError> ExtractError();

 protected:
  // Slots, by their roles in the schema's entry for this unit (role.h). One that it lacks is an Error, which fails the
  // run; the members of a family may differ in which slots they have, and ask with Has.

  /// A static value or an input, whichever this member has.
  bool HasSlot(Role role) const;
  Operand Slot(Role role) const;
  bool HasOutput(Role role) const { return FindSlot(m_Slots, SlotKind::Output, role).has_value(); }
  int64_t OutputSlot(Role role) const { return RequireSlot(m_Slots, SlotKind::Output, role); }
  int64_t ErrorId(Role role) const { return RequireSlot(m_Slots, SlotKind::Error, role); }
  bool HasError(Role role) const { return FindSlot(m_Slots, SlotKind::Error, role).has_value(); }

  /// A static value that is missing fails the step; an input that is not fed reads as 0 or empty.
  template <class T>
  T Read(const ComputeUnitParam& param, Role role) const {
    if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
      return param.Read<T>(Slot(role));
    } else {
      return param.GetMemory<T>(Slot(role).id);
    }
  }
  /// The same, but nothing for a text or a collection that is not fed.
  template <class T>
  std::optional<T> Find(const ComputeUnitParam& param, Role role) const {
    const Operand slot = Slot(role);
    return slot.fromMemory && !std::is_arithmetic_v<T> ? param.FindMemory<T>(slot.id) : Read<T>(param, role);
  }
  /// The number that the client sends with the request; the step fails with this unit's CLIENT_PARAM_NOT_INT64 error
  /// when it sends none.
  int64_t ClientNumber(ComputeUnitParam& param) const;
  /// An input without which the step fails.
  template <class T>
  T RequireInput(const ComputeUnitParam& param, Role role) const {
    return param.RequireMemory<T>(RequireSlot(m_Slots, SlotKind::Input, role));
  }

  /// Runs another flow inside this step, at its time. That sees the properties as they are now, and is undone alone if
  /// it fails.
  static bool Do(Uid entityUid, Tid flowTid, ComputeUnitParam& param, RequestParams requestParam = {});
  /// Do, for a flow that creates its entity under `param.parentEntityUid`, with these properties to begin with. Gives
  /// the new uid, which is 0 if the flow went to the server.
  static std::optional<Uid> CreateEntity(Tid flowTid, ComputeUnitParam& param,
                                         Ptr<const PropertyMap> dynamicPropertyMap = nullptr,
                                         RequestParams requestParam = {});

 private:
  friend class FlowRun;
  friend class UnitRegistry;

  /// Names the flow that the next error belongs to.
  static void Flow(Tid flowId);
  static std::optional<Uid> DoNested(FlowRequest request, ComputeUnitParam& param, Ptr<const PropertyMap> seed);

  Tid m_ComputeUnitTid = 0;
  std::string_view m_Name;
  /// Its entry in the schema; none for a unit that has no slots there.
  const UnitSlots* m_Slots = nullptr;
};

}  // namespace tarnwick
