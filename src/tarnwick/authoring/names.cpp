/*
 * Keeps the names that content defines and resolves a written name to its number, weighing those
 * names against the constants of the code classes. A name with more than one possible number is
 * refused rather than picked by chance. When a name is unknown, the message suggests similar ones,
 * found by edit distance.
 */
#include "tarnwick/authoring/names.h"

#include <numeric>

#include "base/text/text.h"
#include "tarnwick/authoring/content_compiler.h"
#include "tarnwick/table/code_constants.h"

namespace tarnwick::authoring {
namespace {

/// The number of letters to add, drop or change to turn one into the other.
size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  std::iota(row.begin(), row.end(), size_t{0});
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = std::exchange(row[0], i);
    for (size_t j = 1; j <= b.size(); ++j) {
      // Before this line, row[j] belongs to the previous letter of a, row[j - 1] already to the
      // current one, and diagonal is the previous letter's row[j - 1]. The exchange saves the old
      // row[j] as the next diagonal, so one row is enough.
      diagonal = std::exchange(row[j], std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])}));
    }
  }
  return row.back();
}

}  // namespace
}  // namespace tarnwick::authoring

namespace tarnwick {

std::string NearestNames(std::string_view name, std::span<const std::string_view> names) {
  constexpr size_t kMostShown = 3;
  // A third of the letters may differ, but at least one. Harvset has 7 letters, so 2 edits are
  // allowed and Harvest is found; Plto has 4, so only 1 is, and Plot, 2 edits away, is not.
  const size_t farthest = std::max<size_t>(1, name.size() / 3);
  std::vector<std::pair<size_t, std::string_view>> near;
  for (const std::string_view each : names) {
    const size_t distance = authoring::EditDistance(name, each);
    if (distance <= farthest) near.emplace_back(distance, each);
  }
  // Sorting puts the closest first and equal names side by side, as unique needs. Repeats go
  // before the cut to three, or they would take up places.
  std::ranges::sort(near);
  near.erase(std::unique(near.begin(), near.end()), near.end());
  if (near.size() > kMostShown) near.resize(kMostShown);
  if (near.empty()) return {};
  std::vector<std::string_view> shown;
  for (const auto& [distance, each] : near) shown.push_back(each);
  return Format("; the nearest: {0}", Join(shown, ", "));
}

}  // namespace tarnwick

namespace tarnwick::authoring {
namespace {

/// The nearest of the class's constants.
std::string NearestConstants(std::string_view name, std::string_view className) {
  std::vector<std::string_view> names;
  for (const NamedNumber& constant : ConstantsOf(className)) names.push_back(constant.name);
  return NearestNames(name, names);
}

}  // namespace

void Names::DefineIfNamed(const Item& item, std::string_view scope) {
  // A head without a value refers to a number known elsewhere, so there is nothing to define.
  if (!item.value) return;
  if (item.key.kind != Value::Kind::Word || item.value->kind != Value::Kind::Integer) {
    item.key.place.Fail("expected Name = number");
  }
  std::string name = scope.empty() ? item.key.text : Format("{0}.{1}", scope, item.key.text);
  Define(name, Number(*item.value), item.key.place);
}

void Names::Define(const std::string& name, int64_t value, const Place& place) {
  auto [definition, isNew] = m_Defined.try_emplace(name, Definition{value, place});
  if (!isNew) place.Fail("{0} is already defined at {1}", name, definition->second.place);
}

int64_t Names::Number(const Value& value, std::string_view scope, std::string_view likelyClass) const {
  if (value.kind == Value::Kind::Integer) return *ParseInt64(value.text);
  if (value.kind != Value::Kind::Word) value.place.Fail("expected a whole number or a name");
  if (auto own = m_Defined.find(std::string(scope) + '.' + value.text); own != m_Defined.end()) {
    return own->second.value;
  }

  std::span<const CodeConstant> constants = FindCodeConstants(value.text);
  auto isLikely = [&](const CodeConstant& found) { return found.owner->name == likelyClass; };
  bool anyIsLikely = std::ranges::any_of(constants, isLikely);
  // Meanings are keyed by number, so constants of several classes that share a value count as one.
  // A constant of the likely class rules out the other classes, but not a name that content
  // defines: if the constant is 7 and the content's name is 9, the result is an error; if both are
  // 7, it is 7.
  std::map<int64_t, std::string> meanings;
  for (const CodeConstant& found : constants) {
    if (anyIsLikely && !isLikely(found)) continue;
    meanings[found.constant->value] = Format("{0}.{1}", found.owner->name, found.constant->name);
  }
  if (auto own = m_Defined.find(value.text); own != m_Defined.end()) {
    meanings[own->second.value] = Format("the name defined at {0}", own->second.place);
  }
  if (meanings.empty() && likelyClass == "ComputeUnitCode") {
    value.place.Fail("no compute unit named {0}{1}", value.text, NearestConstants(value.text, likelyClass));
  }
  if (meanings.empty()) {
    std::vector<std::string_view> defined;
    for (const auto& [name, definition] : m_Defined) defined.push_back(name);
    value.place.Fail("unknown name {0}, where a number or a constant belongs{1}", value.text,
                     NearestNames(value.text, defined));
  }
  if (meanings.size() > 1) {
    std::vector<std::string> choices;
    for (const auto& [number, meaning] : meanings) choices.push_back(meaning);
    value.place.Fail("{0} could be {1}", value.text, Join(choices, " or "));
  }
  return meanings.begin()->first;
}

int64_t Names::Tid(const Item& head, std::string_view likelyClass) const {
  // With Plot = 12 the value is read, and with a bare Plot the name itself is looked up. No scope
  // is given, so names inside an entity are found only when written in full.
  return Number(head.value ? *head.value : head.key, {}, likelyClass);
}

}  // namespace tarnwick::authoring
