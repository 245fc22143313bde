/*
 * Compiles the steps of a flow into nested JSON nodes, tracking at each point which named results
 * a later step may still read. CompileList and CompileCondition call each other for nested
 * branches, and CompileStep makes the node for one unit. The Memory passed along maps a result's
 * name to the unit that produced it and to the line that overwrote it, if one did. Steps have to
 * be compiled in the order in which they run, because each one changes what the next may name. The
 * flags for request parameters and upgrades add up over all calls to Compile.
 */
#include "tarnwick/authoring/step_compiler.h"

#include "base/text/text.h"
#include "tarnwick/table/compute_unit_code.schema.h"

namespace tarnwick::authoring {
namespace {

constexpr int64_t kSlotsPerUnit = 64;

// Gives each unit its own range of 64 keys: unit 3 has 192 to 255, and its slot 5 is 197. A slot
// number of 64 would land in the next unit's range.
int64_t SlotMemoryKey(int64_t unitTid, int64_t slot) { return unitTid * kSlotsPerUnit + slot; }

/// By its name, or by its number after `prefix`.
std::optional<int64_t> FindSlot(std::span<const NamedNumber> slots, std::string_view name, std::string_view prefix) {
  if (const NamedNumber* slot = FindNamed(slots, name)) return slot->value;
  std::optional<int64_t> number = name.starts_with(prefix) ? ParseInt64(name.substr(prefix.size())) : std::nullopt;
  // An optional without a value compares as less than 0, so a failed parse also gives nothing.
  // With the prefix `in.`, in.5 gives 5, while in.0 and in.64 give nothing.
  return number > 0 && number < kSlotsPerUnit ? number : std::nullopt;
}

std::string SlotNames(std::initializer_list<std::span<const NamedNumber>> lists) {
  std::vector<std::string_view> names;
  for (std::span<const NamedNumber> slots : lists) {
    for (const NamedNumber& slot : slots) names.push_back(slot.name);
  }
  return names.empty() ? "none" : Join(names, ", ");
}

}  // namespace

JsonText StepCompiler::Compile(std::span<const Statement> steps) {
  // Each variant starts with empty memory, so it cannot name a result of another variant.
  Memory memory;
  return CompileList(steps, memory);
}

JsonText StepCompiler::CompileList(std::span<const Statement> steps, Memory& memory) {
  std::vector<JsonText> nodes;
  for (auto step = steps.begin(); step != steps.end(); ++step) {
    // An else that follows an if is consumed together with it below, so one met here stands on its
    // own.
    if (step->StartsWith("else")) step->Where().Fail("else has no if");
    if (!step->StartsWith("if")) {
      // Lines indented under a plain step carry on its arguments. Under an if they are steps, so
      // the condition takes only the items of its own line.
      nodes.push_back(CompileStep(step->ContinuedItemsFrom(0), memory).ToJson());
      continue;
    }
    const Statement& condition = *step;
    // Moves the iterator on to the else, so that the loop does not meet it again.
    const Statement* otherwise = step + 1 != steps.end() && step[1].StartsWith("else") ? &*++step : nullptr;
    nodes.push_back(CompileCondition(condition, otherwise, memory).ToJson());
  }
  return JsonArray(nodes);
}

RecordText StepCompiler::CompileCondition(const Statement& condition, const Statement* otherwise, Memory& memory) {
  if (otherwise && otherwise->items.size() > 1) otherwise->Where().Fail("else stands alone on its line");
  // Subject fails when nothing follows the if, so CompileStep gets at least one item. `if not X`
  // has three items and is negated; `if not` has two, and `not` is then looked up as a unit.
  bool negated = condition.Subject().key.IsWord("not") && condition.items.size() > 2;
  RecordText node = CompileStep(condition.ItemsFrom(negated ? 2 : 1), memory);
  // Copied after the condition and before either branch, so both see the condition's result and
  // neither sees what the other does.
  Memory otherMemory = memory;
  JsonText thenNodes = CompileList(condition.children, memory);
  JsonText elseNodes = CompileList(otherwise ? otherwise->children : std::span<const Statement>(), otherMemory);
  node.Fill("condition", JsonBool(true));
  // The unit itself is not negated; its two branches change places.
  node.Fill("successComputeUnits", negated ? elseNodes : thenNodes);
  node.Fill("failComputeUnits", negated ? thenNodes : elseNodes);

  // From here on, a name is good only if it is good after either branch.
  for (auto& [name, other] : otherMemory) {
    Result& result = memory.try_emplace(name, other).first->second;
    // One name that stands for different units after the two branches has no single memory key, so
    // it is marked with the line of the if.
    if (result.unit.tid != other.unit.tid) result.overwrittenOnLine = condition.Where().line;
    // 0 means not overwritten, as lines count from 1. The larger value keeps a mark that either
    // branch has made.
    result.overwrittenOnLine = std::max(result.overwrittenOnLine, other.overwrittenOnLine);
  }
  return node;
}

RecordText StepCompiler::CompileStep(std::span<const Item> items, Memory& memory) {
  const Item& head = items.front();
  Unit unit = FindUnit(head.value ? *head.value : head.key);
  m_TakesRequestParam |= unit.needs->hasRequestParam;
  m_Upgrades |= unit.tid == ComputeUnitCode::UPGRADE;

  Wiring wiring;
  // Arguments are wired before memory changes, so a step can still read the result of an earlier
  // step of the same unit, which it then overwrites.
  for (const Item& argument : items.subspan(1)) Wire(unit, argument, memory, wiring);
  // A static value that is missing fails the step whenever it runs.
  for (const NamedNumber& slot : unit.slots->statics) {
    if (!slot.optional && !wiring.statics.contains(slot.value)) {
      // Recorded as a fault rather than thrown, so one run can report several missing values.
      m_Entity.AddFault(head.key.place,
                        Format("{0} needs its static value {1}: write {1}=value", unit.name, slot.name));
    }
  }
  for (int64_t property : unit.needs->dynamicProperties) {
    if (!wiring.properties.contains(property)) m_Entity.RequireStored(property, head.key.place);
  }
  // Has to come before the new result is stored, or that result would be marked as overwritten by
  // its own step. After `a = UNIT` and `b = UNIT`, `a` is marked and `b` is good.
  for (auto& [name, result] : memory) {
    if (result.unit.tid == unit.tid) result.overwrittenOnLine = head.key.place.line;
  }
  if (head.value) memory[head.key.text] = {unit};

  RecordText node(m_NodeType, m_Names);
  node.Fill("computeUnitTid", ToText(unit.tid));
  node.Fill("memoryPropertyMap", JsonMap(wiring.inputs));
  node.Fill("staticPropertyMap", JsonMap(wiring.statics));
  node.Fill("dynamicPropertyMap", JsonMap(wiring.properties));
  return node;
}

StepCompiler::Unit StepCompiler::FindUnit(const Value& name) const {
  // Stands in for a unit without named slots, whose slots can then be given only by number, as
  // in.N or static.N. It is static because the returned Unit keeps a pointer to it.
  static const UnitSlots kUnnamedSlots;
  int64_t tid = m_Names.Number(name, {}, "ComputeUnitCode");
  const UnitSlots* slots = FindUnitSlots(tid);
  auto declared = UnitDeclaration::All().find(tid);
  if (declared == UnitDeclaration::All().end()) {
    name.place.Fail(slots ? "no code declares the unit {0}" : "{0} is no compute unit", name.text);
  }
  return {tid, name.text, slots ? slots : &kUnnamedSlots, &declared->second};
}

void StepCompiler::Wire(const Unit& unit, const Item& argument, const Memory& memory, Wiring& wiring) {
  const Value& key = argument.key;
  const Value value = argument.ValueOrTrue();
  auto set = [&](std::map<int64_t, JsonText>& map, int64_t from, int64_t to) {
    // The key is the slot's number, so giving one slot by name and again by number is caught as
    // well.
    if (!map.try_emplace(from, ToText(to)).second) key.place.Fail("{0} is given twice", key.text);
  };
  std::optional<int64_t> input = FindSlot(unit.slots->inputs, key.text, "in.");
  std::optional<int64_t> staticSlot = FindSlot(unit.slots->statics, key.text, "static.");
  // Only the part before the dot is looked up, so `a.OUT` counts as a result when `a` is one.
  bool namesResult = value.kind == Value::Kind::Word && memory.contains(SplitOnce(value.text, '.').first);

  // A name may belong to both an input and a static slot. The value decides: an earlier step's
  // result goes to the input, anything else to the static slot.
  if (input && (namesResult || !staticSlot)) return set(wiring.inputs, *input, MemoryKeyOf(value, memory));
  if (staticSlot && namesResult) value.place.Fail("{0} of {1} is static, and takes no result", key.text, unit.name);
  if (staticSlot) {
    for (const NamedNumber& slot : unit.slots->statics) {
      if (slot.value == *staticSlot && !slot.refers.empty()) m_Entity.ReferToRows(value, slot.refers, slot.name);
    }
    return set(wiring.statics, *staticSlot, m_Entity.StaticPropertyFor(value));
  }
  if (auto property = OwnProperty(unit, key)) return set(wiring.properties, *property, m_Entity.DynamicProperty(value));
  // Shares the map with the unit's own inputs. From unit 1 on, a hand-over key is at least 1 * 64
  // + 1 = 65, above the 63 that a slot number can reach.
  if (auto handOver = HandOverKey(key)) return set(wiring.inputs, *handOver, MemoryKeyOf(value, memory));
  key.place.Fail("{0} has no slot {1}; it has {2}", unit.name, key.text,
                 SlotNames({unit.slots->statics, unit.slots->inputs}));
}

/// The id that the unit's code uses for a dynamic property: by its constant, or `on` when it uses only one.
std::optional<int64_t> StepCompiler::OwnProperty(const Unit& unit, const Value& key) const {
  const std::vector<int64_t>& properties = unit.needs->dynamicProperties;
  if (key.IsWord("on")) {
    if (properties.size() != 1)
      key.place.Fail("{0} uses {1} dynamic properties, not one", unit.name, properties.size());
    return properties.front();
  }
  for (const CodeConstant& found : FindCodeConstants(key.text)) {
    // Several constants may share a name; the first whose value this unit uses is taken.
    if (std::ranges::count(properties, found.constant->value) > 0) return found.constant->value;
  }
  return std::nullopt;
}

/// `UNIT.INPUT` addresses an input of a unit in the flow that this step runs.
std::optional<int64_t> StepCompiler::HandOverKey(const Value& key) const {
  auto [unitName, slotName] = SplitOnce(key.text, '.');
  // Without a dot this is no hand-over, and Wire goes on to report the unknown slot. With one, an
  // unknown unit or input fails in here.
  if (key.kind != Value::Kind::Word || slotName.empty()) return std::nullopt;
  Unit unit = FindUnit({Value::Kind::Word, key.place, std::string(unitName)});
  std::optional<int64_t> slot = FindSlot(unit.slots->inputs, slotName, "");
  if (!slot) key.place.Fail("{0} has no input {1}; it has {2}", unitName, slotName, SlotNames({unit.slots->inputs}));
  return SlotMemoryKey(unit.tid, *slot);
}

int64_t StepCompiler::MemoryKeyOf(const Value& name, const Memory& memory) {
  auto [resultName, slotName] = SplitOnce(name.text, '.');
  auto found = name.kind == Value::Kind::Word ? memory.find(resultName) : memory.end();
  if (found == memory.end() && name.kind == Value::Kind::Word) {
    std::vector<std::string_view> earlier;
    for (const auto& [result, _] : memory) earlier.push_back(result);
    name.place.Fail("no earlier step is named {0}{1}", resultName, NearestNames(resultName, earlier));
  }
  if (found == memory.end()) name.place.Fail("expected the name of an earlier step's result");
  const auto& [unit, overwrittenOnLine] = found->second;
  if (overwrittenOnLine) name.place.Fail("{0} may have been overwritten on line {1}", resultName, overwrittenOnLine);
  const std::vector<NamedNumber>& outputs = unit.slots->outputs;
  // The result's name alone is enough when the unit has a single output. For unit 7 and output 2
  // the key is 7 * 64 + 2 = 450.
  if (slotName.empty() && outputs.size() == 1) return SlotMemoryKey(unit.tid, outputs.front().value);
  std::optional<int64_t> slot = FindSlot(outputs, slotName, "");
  if (!slot)
    name.place.Fail("write {0}.OUTPUT; the outputs of {1} are {2}", resultName, unit.name, SlotNames({outputs}));
  return SlotMemoryKey(unit.tid, *slot);
}

}  // namespace tarnwick::authoring
