/*
 * Fills the gaps in the fight attribute type table. It writes the present rows out as JSON, adds a
 * default row for each catalogue code without one, and installs the joined text as the table.
 */
#include "support/rules/fight_attribute_types.h"

#include "rules/table/fight.schema.h"
#include "support/tarnwick/tables.h"

namespace rules {

namespace {

int64_t PlainCalc(int64_t id) {
  using Code = FightAttributeTypeCode;
  using Calc = FightAttributeCalcTypeCode;
  if (id == Code::HP) return Calc::CONSUME;
  if (id == Code::INVINCIBLE || id == Code::NO_HARM_ATTACK) return Calc::BOOLEAN;
  // Integer division picks the ids from 2,000,000 to 2,999,999: 2,000,005 gives 2, while 1,999,999
  // gives 1 and stays normal.
  if (id / 1'000'000 == 2) return Calc::ADDITION;
  return Calc::NORMAL;
}

std::string Row(int64_t tid, int64_t name, int64_t baseValue, int64_t addition, int64_t calc) {
  return Format(R"("{0}": {{"tid": {0}, "name": {1}, "base_value": {2}, "addition": {3}, "calc": {4}}})", tid, name,
                baseValue, addition, calc);
}

}  // namespace

void CompleteFightAttributeTypes() {
  std::vector<std::string> rows;
  // Present rows go into the text too, so that it describes the whole table.
  for (const auto& row : FightAttributeTypeTable::Get()) {
    rows.push_back(Row(row.tid, row.name, row.base_value, row.addition, row.calc));
  }
  for (const auto& [id, name] : FightAttributeTypeCode::CodeNameMap()) {
    if (!FightAttributeTypeTable::Get(id)) rows.push_back(Row(id, 0, 1, 0, PlainCalc(id)));
  }
  std::string text = "{";
  for (size_t i = 0; i < rows.size(); ++i) text += (i == 0 ? "" : ", ") + rows[i];
  InstallTable<FightAttributeTypeTable>(text + "}");
}

}  // namespace rules
