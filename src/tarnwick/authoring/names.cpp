#include "tarnwick/authoring/names.h"

#include "base/text/text.h"
#include "tarnwick/table/code_constants.h"

namespace tarnwick::authoring {

void Names::DefineIfNamed(const Item& item, std::string_view scope) {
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
  std::map<int64_t, std::string> meanings;
  for (const CodeConstant& found : constants) {
    if (anyIsLikely && !isLikely(found)) continue;
    meanings[found.constant->value] = Format("{0}.{1}", found.owner->name, found.constant->name);
  }
  if (auto own = m_Defined.find(value.text); own != m_Defined.end()) {
    meanings[own->second.value] = Format("the name defined at {0}", own->second.place);
  }
  if (meanings.empty()) value.place.Fail("unknown name {0}", value.text);
  if (meanings.size() > 1) {
    std::vector<std::string> choices;
    for (const auto& [number, meaning] : meanings) choices.push_back(meaning);
    value.place.Fail("{0} could be {1}", value.text, Join(choices, " or "));
  }
  return meanings.begin()->first;
}

int64_t Names::Tid(const Item& head, std::string_view likelyClass) const {
  return Number(head.value ? *head.value : head.key, {}, likelyClass);
}

}  // namespace tarnwick::authoring
