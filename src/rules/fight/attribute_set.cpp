/*
 * Reads attribute sets as id and value pairs and writes them into a creature's maps.
 * AttributeEntries does the pairing for both the lookup and the write, so the two agree on which
 * entries count.
 */
#include "rules/fight/attribute_set.h"

#include "rules/table/workshop.schema.h"

namespace rules {

std::vector<AttributeEntry> AttributeEntries(const FightAttributeTable& set) {
  const size_t count = std::min(set.attributes.size(), set.values.size());
  std::vector<AttributeEntry> entries;
  entries.reserve(count);
  for (size_t i = 0; i < count; ++i) entries.push_back({set.attributes[i], set.values[i]});
  return entries;
}

RowPtr<FightAttributeTable> UtensilAttributeSet(Tid utensil) {
  const RowPtr<UtensilTable> row = UtensilTable::Get(utensil);
  return row ? FightAttributeTable::Get(row->attribute) : nullptr;
}

std::optional<int64_t> AttributeValue(const FightAttributeTable& set, int64_t attribute) {
  std::optional<int64_t> value;
  // The scan runs to the end because the last entry wins: with HP listed as 5 and then 8, the
  // result is 8.
  for (const AttributeEntry& entry : AttributeEntries(set))
    if (entry.attribute == attribute) value = entry.value;
  return value;
}

void WriteBaseAttributes(const fight::Attribute& attr, RowPtr<FightAttributeTable> set) {
  const auto write = [&](int64_t id, int64_t base) {
    attr.AttributeMap->SetItem(id, int64_t{0});
    attr.MaxAttributeMap->SetItem(id, int64_t{0});
    attr.BaseAttributeMap->SetItem(id, base);
  };
  if (set) {
    for (const AttributeEntry& entry : AttributeEntries(*set)) write(entry.attribute, entry.value);
  }
  // Checked after the entries are written, so a missing set, or a last HP entry of 0, ends with 1.
  const Ref<Int64> hp = attr.BaseAttributeMap->GetItem(FightAttributeTypeCode::HP);
  if (!hp || hp->Value() < 1) write(FightAttributeTypeCode::HP, 1);
}

}  // namespace rules
