#pragma once

#include "tarnwick/runtime/role.h"
#include "tarnwick/runtime/step_failure.h"
#include "tarnwick/runtime/tarnwick_utility.h"

namespace tarnwick {

class WorkingSet;

/// What steps leave for later ones, by MemoryKey. So that units agree, it holds only bool, int64_t, double,
/// std::string, vectors of the plane and of space, Refs, and a std::vector or an OrderedMap<int64_t, ...> of one of
/// those.
using FlowMemory = std::unordered_map<int64_t, Any>;
constexpr int64_t MemoryKey(Tid computeUnitTid, int64_t slot) { return slot + (computeUnitTid << 6); }

/// Amounts by which to pretend that dynamic properties are higher, by their real tids.
using PropertyOffsets = OrderedMap<Tid, int64_t>;

/// A slot that one unit of a family has as a static property, and its sibling as a memory input.
struct Operand {
  static constexpr Operand Static(int64_t id) { return {id, false}; }
  static constexpr Operand Memory(int64_t id) { return {id, true}; }

  int64_t id = 0;
  bool fromMemory = false;
};

/// All that a unit sees of its run. Slots go by their roles (role.h), dynamic properties by the unit's own ids, which
/// its node maps. `Get` gives nothing, or a default, for what is not there; `Require` fails the step (step_failure.h).
/// A value of another type than the one asked for is a CastError, which fails the run. A role that the step's unit
/// lacks is an Error, and so fails the run too.
///
/// A dynamic property of the run's own entity, its ancestors or the global map that the unit's declaration does not
/// name, and that is not linked to a resource, is logged as an error when it is touched: it is not in the working set,
/// and what is written to it is lost. Another entity's property needs no declaration.
class ComputeUnitParam {
 public:
  /// A context outside any flow, for the calculations of TarnwickBuffSettlement.
  explicit ComputeUnitParam(Ptr<Entity> entity = nullptr, int64_t entityIndex = 0)
      : entity(entity), entityIndex(entityIndex) {}

  /// None only until the first step of a creating flow has made it.
  Ref<Entity> entity;
  Tid flowTid = 0;
  /// The variant group in use, from 1.
  int64_t entityIndex = 0;
  NodePath computeUnitIndex;
  /// The flow was suspended at this step, which now runs again. The memory of the earlier run is gone.
  bool resuming = false;
  /// The step's client parameter, encoded.
  std::optional<std::string> requestParam;
  /// The server's time when the outermost run began.
  int64_t nowSecond = 0;
  int64_t nowMillisecond = 0;
  /// By how much the last wait overran; the next one of this run starts that much earlier.
  int64_t loopDurationOffset = 0;
  /// The parent of whatever a nested flow creates.
  Uid parentEntityUid = 0;
  /// Set by a loop: where the walk goes on, in place of the next node.
  std::optional<NodePath> jumpToComputeUnitIndex;
  /// In Run, always there; in the hooks, none.
  Ref<FlowRunning> flowRunning;
  BuffsByEntity buffMap;
  /// Whether a failure of this run is shown to the player.
  bool showError = true;

  /// The variants that the entity's main keys chose when this step began.
  RowPtr<FlowVariant> FlowConfig() const { return m_FlowConfig; }
  RowPtr<EntityVariant> EntityConfig() const { return m_EntityConfig; }
  RowPtr<FlowNode> Node() const { return m_ComputeUnit; }

  // Static values. T is bool, int64_t, double or std::string, or a std::vector of one of them. A single value that does
  // not parse is missing; an element that does not is 0.

  template <class T>
  std::optional<T> GetStaticValue(int64_t staticPropertyId) const {
    return GetStaticValue<T>(staticPropertyId, {});
  }
  /// From the variant that the entity would have with these offsets.
  template <class T>
  std::optional<T> GetStaticValue(int64_t staticPropertyId, const PropertyOffsets& offset) const;
  template <class T>
  T RequireStaticValue(int64_t staticPropertyId) const {
    return *Require(GetStaticValue<T>(staticPropertyId), "static value [{0}]", staticPropertyId);
  }
  template <class T>
  std::optional<T> GetStaticValue(Role role, const PropertyOffsets& offset = {}) const {
    return GetStaticValue<T>(SlotId(SlotKind::Static, role), offset);
  }
  template <class T>
  T RequireStaticValue(Role role) const {
    return RequireStaticValue<T>(SlotId(SlotKind::Static, role));
  }

  // Memory.

  /// 0, false, empty or none when the input is not fed.
  template <class T>
  T GetMemory(int64_t inputId) const {
    return FindMemory<T>(inputId).value_or(T());
  }
  /// For where nothing differs from 0 or empty.
  template <class T>
  std::optional<T> FindMemory(int64_t inputId) const {
    const Any* value = Input(inputId);
    if (!value || (!value->HasValue() && !std::is_trivially_copyable_v<T>)) return std::nullopt;
    return value->Get<T>();
  }
  template <class T>
  T RequireMemory(int64_t inputId) const {
    return *Require(FindMemory<T>(inputId), "input [{0}]", inputId);
  }
  /// Narrower numbers are widened, and a table's array is copied.
  template <class T>
  void SetMemory(int64_t outputId, T value) {
    if constexpr (std::is_floating_point_v<T>) {
      Output(outputId, static_cast<double>(value));
    } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
      Output(outputId, static_cast<int64_t>(value));
    } else if constexpr (requires { value.ToVector(); }) {
      Output(outputId, value.ToVector());
    } else {
      Output(outputId, std::move(value));
    }
  }

  template <class T>
  T GetMemory(Role role) const {
    return GetMemory<T>(SlotId(SlotKind::Input, role));
  }
  template <class T>
  std::optional<T> FindMemory(Role role) const {
    return FindMemory<T>(SlotId(SlotKind::Input, role));
  }
  template <class T>
  T RequireMemory(Role role) const {
    return RequireMemory<T>(SlotId(SlotKind::Input, role));
  }
  template <class T>
  void SetMemory(Role role, T value) {
    SetMemory(SlotId(SlotKind::Output, role), std::move(value));
  }
  /// The static value or the input of that role, whichever the step's unit has.
  Operand Slot(Role role) const {
    if (const std::optional<int64_t> slot = FindSlot(m_Slots, SlotKind::Static, role)) return Operand::Static(*slot);
    return Operand::Memory(SlotId(SlotKind::Input, role));
  }
  /// Whether the step's unit has that slot.
  bool HasSlot(SlotKind kind, Role role) const { return FindSlot(m_Slots, kind, role).has_value(); }
  /// The number of a slot of the step's unit, for the calls by number.
  int64_t SlotId(SlotKind kind, Role role) const { return RequireSlot(m_Slots, kind, role); }

  /// All of the run's memory.
  const FlowMemory& ComputeUnitDataMap() const { return *m_ComputeUnitDataMap; }

  /// RequireStaticValue or GetMemory.
  template <class T>
  T Read(Operand operand) const {
    return operand.fromMemory ? GetMemory<T>(operand.id) : RequireStaticValue<T>(operand.id);
  }

  // The client parameter.

  /// None without one, or without a codec.
  Ref<Object> DecodeRequestParam();
  /// Fails the step, with that error for the player if one is given, unless it is a T.
  template <class T>
  Ref<T> RequireRequestParam(int64_t errorId = 0) {
    Ref<T> value = As<T>(DecodeRequestParam());
    if (!value) ThrowBadRequestParam(TypeOf<T>(), errorId);
    return value;
  }

  // Dynamic properties: those that the unit's declaration names, wherever they are stored.

  /// The real tid behind one of the unit's ids.
  Tid DynamicPropertyId(Tid propertyId) const;
  /// `ValueOf(param.GetDynamicProperty<Int64>(id))` reads a missing one as 0.
  template <class T = Object>
  Ref<T> GetDynamicProperty(Tid propertyId) const {
    return GetDynamicPropertyOriginal<T>(DynamicPropertyId(propertyId));
  }
  /// One that is stored on another entity; none without that.
  template <class T = Object>
  Ref<T> GetDynamicProperty(Ptr<const Entity> other, Tid propertyId) const {
    return other ? other->GetDynamicProperty<T>(DynamicPropertyId(propertyId)) : nullptr;
  }
  template <class T = Object>
  Ref<T> RequireDynamicProperty(Tid propertyId) const {
    return Require(GetDynamicProperty<T>(propertyId), "dynamic property [{0}]", DynamicPropertyId(propertyId));
  }
  /// A missing one is stored first, as 0 or empty.
  template <class T>
  Ref<T> GetOrCreateDynamicProperty(Tid propertyId) {
    Ref<T> value = GetDynamicProperty<T>(propertyId);
    if (!value) SetDynamicProperty(propertyId, value = T::New());
    return value;
  }
  /// Stores the object, or copies its value into the one that is there. None deletes the property.
  void SetDynamicProperty(Tid propertyId, Ptr<Object> value) {
    SetDynamicPropertyOriginal(DynamicPropertyId(propertyId), value);
  }
  template <PlainValue P>
  void SetDynamicProperty(Tid propertyId, const P& value) {
    const Tid propertyTid = DynamicPropertyId(propertyId);
    Touch(propertyTid).SetItem(propertyTid, value);
  }
  void DeleteDynamicProperty(Tid propertyId) { SetDynamicProperty(propertyId, nullptr); }

  // The same by real tids.
  template <class T = Object>
  Ref<T> GetDynamicPropertyOriginal(Tid propertyTid) const {
    return Cast<T>(Touch(propertyTid).GetItem(propertyTid));
  }
  void SetDynamicPropertyOriginal(Tid propertyTid, Ptr<Object> value);
  std::vector<Tid> GetDynamicPropertyKeys() const { return Properties().Keys(); }
  /// The whole working set, for a unit that hands it on as it stands: what is read here is not checked.
  const PropertyMap& AllDynamicProperties() const { return Properties(); }

 private:
  friend class FlowRun;

  /// Points the context at a node, and chooses the variants anew.
  void MoveTo(RowPtr<FlowNode> node, const NodePath& path);
  std::optional<std::vector<std::string>> StaticTexts(int64_t staticPropertyId, const PropertyOffsets& offset) const;
  RowPtr<EntityVariant> VariantWith(const PropertyOffsets& offset) const;
  const Any* Input(int64_t inputId) const;
  void Output(int64_t outputId, Any value);
  PropertyMap& Properties() const;
  /// Properties, once it has logged a property that the unit does not declare.
  PropertyMap& Touch(Tid propertyTid) const;
  bool Declares(Tid propertyTid) const;
  [[noreturn]] static void ThrowBadRequestParam(const TypeInfo& wanted, int64_t errorId);

  RowPtr<FlowVariant> m_FlowConfig;
  RowPtr<EntityVariant> m_EntityConfig;
  RowPtr<FlowNode> m_ComputeUnit;
  const UnitSlots* m_Slots = nullptr;
  /// The unit's declaration, by its own ids.
  const TableArray<int64_t>* m_Declared = nullptr;
  Ref<Object> m_RequestParamObject;
  // The run's own, and as long-lived.
  Ptr<WorkingSet> m_WorkingSet;
  Ptr<FlowMemory> m_ComputeUnitDataMap;
  /// What the step that started this run hands to it; or, if this step's node has any, what that hands on.
  Ptr<const FlowMemory> m_ExternalComputeUnitDataMap;
};

}  // namespace tarnwick
