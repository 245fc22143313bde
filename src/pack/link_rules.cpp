/*
 * Derives from the schemas which columns of two tables describe one link from opposite ends, then
 * compares the rows at both ends. Mirrors pairs the columns, and LinkRules walks each pair in both
 * directions before it turns to the order of tasks, which has a rule of its own. The first
 * disagreement throws, so one run reports one fault.
 */
#include "pack/link_rules.h"

#include <set>

#include "base/text/text.h"
#include "tarnwick/table/config_table.h"

namespace pack {
namespace {

bool IsList(const TableColumn& column) { return column.type->kind == ColumnType::Kind::Array; }

/// A row of `owner` names the row of `owners` that it belongs to, by `column`, and that row lists its own by `list`.
struct Mirror {
  // The pointers lead into the config tables and their row types, and a Mirror owns none of them.
  const ConfigTable* member;
  const TableColumn* column;
  const ConfigTable* owner;
  const TableColumn* list;
};

/// Every such pair of columns that the schemas declare, each table by the one of its name that the content gives.
std::vector<Mirror> Mirrors(const ContentRows& rows) {
  std::vector<Mirror> mirrors;
  std::set<std::string, std::less<>> seen;
  for (const ConfigTable* member : ConfigTable::All()) {
    // Several config tables may share a name, and rows.Of gives one for it, so each name is taken
    // once.
    if (!member->HasTids() || !seen.emplace(member->Name()).second) continue;
    const ConfigTable& chosen = rows.Of(member->Name()).Table();
    for (const TableColumn& column : chosen.RowType().columns) {
      // A column that refers to its own table is left out, since member and owner would be the
      // same rows.
      if (IsList(column) || column.name == "tid" || column.refers.empty() || column.refers == chosen.Name()) continue;
      const ConfigTable* owner = nullptr;
      for (const ConfigTable* table : ConfigTable::All()) {
        if (table->Name() == column.refers) owner = &rows.Of(table->Name()).Table();
      }
      if (!owner) continue;
      for (const TableColumn& list : owner->RowType().columns) {
        // Each list of the owner that refers to the member table makes a pair of its own, so with
        // two such lists the column is held against both.
        if (IsList(list) && list.refers == chosen.Name()) mirrors.push_back({&chosen, &column, owner, &list});
      }
    }
  }
  return mirrors;
}

class LinkRules {
 public:
  explicit LinkRules(const ContentRows& rows) : m_Rows(rows) {}

  void Check() {
    for (const Mirror& mirror : Mirrors(m_Rows)) CheckMirror(mirror);
    CheckNextTasks();
  }

 private:
  void CheckMirror(const Mirror& mirror) {
    const TableRows& members = m_Rows.Of(mirror.member->Name());
    const TableRows& owners = m_Rows.Of(mirror.owner->Name());
    const std::string_view column = mirror.column->name, list = mirror.list->name;
    // Where the owners give no list, or the members never say, the content speaks from one end only.
    const bool listed = std::ranges::any_of(owners.All(), [&](const auto& each) { return each.second.Find(list); });
    // Presence counts here, not content: a single row that gives the column, even as an empty
    // list, turns the check on for the whole table.
    const bool said = std::ranges::any_of(members.All(), [&](const auto& each) { return each.second.Find(column); });
    if (!listed || !said) return;
    for (const auto& [key, owner] : owners.All()) {
      for (const int64_t tid : Numbers(owner, list)) {
        const Json* member = members.Find(tid);
        // A listed tid without a row is passed over here, as this check only compares rows that
        // exist.
        if (!member || tid <= 0 || Number(member, column) == TidOf(owner)) continue;
        throw ContentError(
            Format("{0}: {1} row {2}: {3} names {4}, whose {5}={6} ({7}) is another {8}: the two "
                   "ends of the link must agree",
                   owners.PlaceOf(TidOf(owner)), owners.Table().Name(), TidOf(owner), list, tid, column,
                   Number(member, column), members.PlaceOf(tid), owners.Table().Name()));
      }
    }
    // The way back finds what the lists can't show: if sea 1 lists [10] and island 11 names sea 1,
    // the loop above passes and this one throws at island 11.
    for (const auto& [key, member] : members.All()) {
      const int64_t named = Number(&member, column);
      const Json* owner = named > 0 ? owners.Find(named) : nullptr;
      if (!owner) continue;
      const std::vector<int64_t> own = Numbers(*owner, list);
      if (std::ranges::find(own, TidOf(member)) != own.end()) continue;
      throw ContentError(
          Format("{0}: {1} row {2}: {3}={4}, and {5} row {4} ({6}) leaves it out of its {7}: the "
                 "two ends of the link must agree",
                 members.PlaceOf(TidOf(member)), members.Table().Name(), TidOf(member), column, named,
                 owners.Table().Name(), owners.PlaceOf(named), list));
    }
  }

  /// A task that `next` starts when another is over, and that does not wait for it, would start on its own.
  void CheckNextTasks() {
    for (const ConfigTable* table : ConfigTable::All()) {
      const TableColumn* next = table->RowType().FindColumn("next");
      const TableColumn* front = table->RowType().FindColumn("front");
      // The column names alone don't suffice: the schema must also mark them as after and before.
      if (!next || !front || next->check != "after" || front->check != "before") continue;
      const TableRows& rows = m_Rows.Of(table->Name());
      for (const auto& [key, row] : rows.All()) {
        for (const int64_t later : Numbers(row, "next")) {
          const Json* started = rows.Find(later);
          if (!started) continue;
          const std::vector<int64_t> fronts = Numbers(*started, "front");
          // If task 5 has next=[6], the front of 6 must contain 5, among others if need be. The
          // reverse is not asked: 6 may wait for 5 without 5 naming it.
          if (std::ranges::find(fronts, TidOf(row)) != fronts.end()) continue;
          throw ContentError(
              Format("{0}: {1} row {2}: next names {3}, which does not wait for it: give {3} (at {4}) "
                     "front=[{2}], or it starts as soon as it may",
                     rows.PlaceOf(TidOf(row)), table->Name(), TidOf(row), later, rows.PlaceOf(later)));
        }
      }
    }
  }

  const ContentRows& m_Rows;
};

}  // namespace

void CheckLinksAgree(const ContentRows& rows) { LinkRules(rows).Check(); }

}  // namespace pack
