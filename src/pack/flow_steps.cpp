/*
 * Walks the JSON of compiled flows to tell which texts a step's static slot can hold and which
 * units an entity's flows run. The constructor of EntityUnits sends every flow row through
 * EachStepOf once and fills two maps, which Runs and EntityOf then only look up. StaticTextsOf
 * keeps no state and reads the entity rows anew on each call.
 */
#include "pack/flow_steps.h"

#include "tarnwick/table/logic.schema.h"

namespace pack {

void EachStepOf(const Json& flow, const std::function<void(const Json&)>& visit) {
  const std::function<void(const Json&)> walk = [&](const Json& value) {
    if (value.IsArray()) {
      for (const Json& item : value.Items()) walk(item);
      return;
    }
    if (!value.IsObject()) return;
    if (value.Find("computeUnitTid")) visit(value);
    for (const auto& [key, member] : value.Members()) {
      // Only these keys are descended into, so a step nested under any other key is never visited.
      // A step is visited before those within it.
      if (key == "computeUnits" || key == "successComputeUnits" || key == "failComputeUnits" || key == "flows") {
        walk(member);
      }
    }
  };
  walk(flow);
}

std::vector<std::string> StaticTextsOf(const TableRows& entities, const Json& flow, const Json& step, int64_t slot) {
  // An entity has at most 255 static properties; the id of a parent's is its own times 256.
  constexpr int64_t kStatics = 256;
  std::vector<std::string> found;
  const Json* statics = step.Find("staticPropertyMap");
  const Json* property = statics && statics->IsObject() ? statics->Find(ToText(slot)) : nullptr;
  const Json* entity = entities.Find(Number(&flow, "entityTid"));
  if (!property || !property->IsInteger()) return found;
  int64_t id = property->Int64();
  // Each division climbs one parent: 1280 becomes 5 on the parent, and 327680 becomes 1280, then 5
  // on the grandparent. If a parent's row is not found, the climb ends and the result is empty.
  for (; id >= kStatics && entity; id /= kStatics) entity = entities.Find(Number(entity, "parent"));
  const Json* groups = entity ? entity->Find("entities") : nullptr;
  for (const Json& group : groups && groups->IsArray() ? groups->Items() : std::span<const Json>()) {
    for (const Json& variant : group.IsArray() ? group.Items() : std::span<const Json>()) {
      const Json* values = variant.Find("staticPropertyMap");
      const Json* texts = values && values->IsObject() ? values->Find(ToText(id)) : nullptr;
      for (const Json& text : texts && texts->IsArray() ? texts->Items() : std::span<const Json>()) {
        if (text.IsString() && std::ranges::find(found, text.String()) == found.end()) found.push_back(text.String());
      }
    }
  }
  return found;
}

EntityUnits::EntityUnits(const ContentRows& rows) {
  for (const auto& [key, flow] : rows.Of(EntityFlowTable::s_Table.Name()).All()) {
    const int64_t entity = Number(&flow, "entityTid");
    m_Owners[TidOf(flow)] = entity;
    // An entity gets an entry here only once a step is visited, so Runs answers false for one
    // whose flows have no steps.
    EachStepOf(flow, [&](const Json& step) { m_Units[entity].insert(Number(&step, "computeUnitTid")); });
  }
}

bool EntityUnits::Runs(int64_t entity, std::string_view prefix) const {
  const auto found = m_Units.find(entity);
  if (found == m_Units.end()) return false;
  // Units are known by their names, which the schemas of the logic and of the game's rules share out between them.
  for (const CodeClass* codes : CodeClass::All()) {
    if (codes->name != "ComputeUnitCode") continue;
    for (const NamedNumber& unit : codes->constants) {
      if (unit.name.starts_with(prefix) && found->second.contains(unit.value)) return true;
    }
  }
  return false;
}

int64_t EntityUnits::EntityOf(int64_t flow) const {
  const auto found = m_Owners.find(flow);
  return found == m_Owners.end() ? 0 : found->second;
}

}  // namespace pack
