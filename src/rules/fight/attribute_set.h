// The attribute sets of FightAttributeTable as the fight reads them: what a creature starts with, and what a tool or a
// piece of equipment carries while it is worn.
#pragma once

#include "orvanta/fight/attribute.h"
#include "rules/common.h"
#include "rules/table/fight.schema.h"

namespace rules {

/// One entry of an attribute set: an attribute id (FightAttributeTypeCode) and its value, in its type's scale.
struct AttributeEntry {
  int64_t attribute = 0;
  int64_t value = 0;
};

/// The entries of a set in their order, `attributes` and `values` paired by position; a position that only one of the
/// two arrays has is left out. An id may come more than once.
std::vector<AttributeEntry> AttributeEntries(const FightAttributeTable& set);

/// The set that a utensil (a tool, a weapon, a piece of equipment) carries while it is worn: the row that its
/// UtensilTable row's `attribute` names. None without either row.
RowPtr<FightAttributeTable> UtensilAttributeSet(Tid utensil);

/// What a set gives an attribute once it is a fighter's base: each entry is written over the one before, so the last
/// entry of the id. None without an entry of it.
std::optional<int64_t> AttributeValue(const FightAttributeTable& set, int64_t attribute);

/// A creature's starting attributes from its set (none: no entries): each entry's value as its base, with current and
/// maximum 0; then a base HP of 1 when the base map holds none above 0. FightCalculate::Reset derives the rest.
void WriteBaseAttributes(const fight::Attribute& attr, RowPtr<FightAttributeTable> set);

}  // namespace rules
