/*
 * Reads the chains of nodes in the story rows and throws ContentError at the first point whose
 * parameter cannot hold. Control runs from CheckStoryMeanings through Check to CheckChain, which
 * takes one chain at a time, front to back, since a point may rest on the points before it. KindOf
 * and Parameter yield nothing for a node they cannot read, and CheckChain then passes over that
 * node or that parameter.
 */
#include "pack/story_rules.h"

#include "base/text/text.h"
#include "project/bound/story/story_manager.h"
#include "project/bound/story/story_points.h"
#include "rules/table/story.schema.h"
#include "rules/table/tasks.schema.h"

namespace pack {
namespace {

/// The kind of story point that a node names, or none for a name that the story does not know, which the rules of
/// the rows refuse.
const TypeInfo* KindOf(const Json& node) {
  const Json* name = node.Find("customType");
  if (!name || !name->IsString()) return nullptr;
  for (const StoryManager::Kind& kind : StoryManager::Kinds()) {
    if (kind.type().FullName() == name->String()) return &kind.type();
  }
  return nullptr;
}

// Parameters count only when written as strings: "12" gives 12, while a missing, non-string or
// unparsable value gives none.
std::optional<int64_t> Parameter(const Json& node, std::string_view name) {
  const Json* parameters = node.Find("parameters");
  const Json* value = parameters && parameters->IsObject() ? parameters->Find(name) : nullptr;
  return value && value->IsString() ? ParseInt64(value->String()) : std::nullopt;
}

class StoryRules {
 public:
  explicit StoryRules(const ContentRows& rows)
      : m_Stories(rows.Of(StoryTable::s_Table.Name())), m_Tasks(rows.Of(TaskTable::s_Table.Name())) {}

  void Check() {
    for (const auto& [key, row] : m_Stories.All()) {
      const Json* chains = row.Find("nodes");
      for (const Json& chain : chains && chains->IsArray() ? chains->Items() : std::span<const Json>()) {
        if (chain.IsArray()) CheckChain(row, chain.Items());
      }
    }
  }

 private:
  // `tasks` starts afresh for each chain, so a task named in one chain does not allow a mask in
  // another.
  void CheckChain(const Json& row, std::span<const Json> chain) {
    const int64_t tid = TidOf(row);
    const auto fail = [&](const TypeInfo& kind, const std::string& why) {
      throw ContentError(Format("{0}: StoryTable row {1}: {2} {3}", m_Stories.PlaceOf(tid), tid, kind.Name(), why));
    };
    // The tasks that a point may end by then: the story's own, those that start as it ends, and those of the points
    // before that own one.
    std::vector<int64_t> tasks{tid};
    // The story's tid is also looked up as a task's: for story 100 whose task row has `next` 101,
    // the list starts as 100, 101.
    if (const Json* task = m_Tasks.Find(tid)) std::ranges::copy(Numbers(*task, "next"), std::back_inserter(tasks));
    for (const Json& node : chain) {
      const TypeInfo* kind = KindOf(node);
      if (!kind) continue;
      for (const FieldInfo* field : kind->Fields()) {
        if (field->Type().Kind() != TypeKind::Enum) continue;
        const std::optional<int64_t> value = Parameter(node, field->name);
        if (!value || field->Type().FindEnumerator(*value)) continue;
        std::vector<std::string> choices;
        for (const Enumerator& each : field->Type().Enumerators()) {
          choices.push_back(Format("{0} ({1})", each.value, each.name));
        }
        fail(*kind, Format("{0}={1}: {0} is one of {2}, and the story would stop at this point", field->name, *value,
                           Join(choices, ", ")));
      }
      const std::optional<int64_t> task = Parameter(node, "taskId");
      if (!task || *task <= 0) continue;
      // Kinds compare by address, as KindOf hands out the TypeInfo itself. With 100 and 101
      // listed, a mask with taskId 102 fails unless an earlier point named 102.
      if (kind == &TypeOf<StoryPointBlackMask>() && std::ranges::find(tasks, *task) == tasks.end()) {
        fail(*kind, Format("taskId={0}: the mask ends the task {0} as it lifts, and that is neither the story's task "
                           "{1}, one that starts as {1} is over ({2}), nor the task of a point before it: ending it "
                           "would fail",
                           *task, tid, Join(std::span(tasks).subspan(1), ", ")));
      }
      // Added only after the test above, or a mask would vouch for its own task.
      tasks.push_back(*task);
    }
  }

  const TableRows& m_Stories;
  const TableRows& m_Tasks;
};

}  // namespace

void CheckStoryMeanings(const ContentRows& rows) { StoryRules(rows).Check(); }

}  // namespace pack
