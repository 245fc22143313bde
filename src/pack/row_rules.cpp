#include "pack/row_rules.h"

#include <set>

#include "base/text/text.h"
#include "pack/content_rows.h"
#include "project/bound/story/story_manager.h"
#include "rules/table/container.schema.h"
#include "rules/table/resource.schema.h"
#include "rules/table/sprites.schema.h"
#include "rules/table/story.schema.h"
#include "rules/table/talks.schema.h"
#include "rules/table/tasks.schema.h"
#include "tarnwick/table/config_table.h"

namespace pack {
namespace {

std::string ListText(std::span<const int64_t> numbers) { return Format("[{0}]", Join(numbers, ", ")); }

class RowRules {
 public:
  explicit RowRules(const CompiledContent& compiled) : m_Compiled(compiled) {}

  void Check() {
    for (const ConfigTable* table : ConfigTable::All()) {
      if (!table->HasTids() || !m_Compiled.places.contains(table->EntryName())) continue;
      if (!m_Checked.emplace(table->Name()).second) continue;
      const TableRows& rows = Rows(table->Name());
      CheckOwnTids(rows);
      CheckListsInStep(rows);
      CheckOrder(rows);
      CheckPaidPackages(rows);
    }
    CheckContainers();
    CheckIcons();
    CheckCounterKinds();
    CheckTaskStarts();
    CheckAnswers();
    CheckConversations();
    CheckStoryPoints();
  }

 private:
  /// Of the tables that share a name, the one that the content gives rows.
  const TableRows& Rows(std::string_view name) {
    if (const auto found = m_Rows.find(name); found != m_Rows.end()) return found->second;
    const ConfigTable* chosen = nullptr;
    for (const ConfigTable* table : ConfigTable::All()) {
      if (table->Name() != name) continue;
      if (!chosen || m_Compiled.entries.contains(table->EntryName())) chosen = table;
    }
    if (!chosen) throw ContentError(Format("a rule reads the rows of {0}, which is no table", name));
    return m_Rows.try_emplace(std::string(name), m_Compiled, *chosen).first->second;
  }

  /// `check=self`: the row is shown by its tid, and would make or do what the column names.
  void CheckOwnTids(const TableRows& rows) {
    for (const TableColumn& column : rows.Table().RowType().columns) {
      if (column.check != "self") continue;
      for (const auto& [key, row] : rows.All()) {
        const int64_t tid = row["tid"].Int64(), named = Number(&row, column.name);
        if (named != 0 && named != tid) {
          throw ContentError(Format("{0}: {1}={2}: the row is shown as {3}, its own tid, so it must name {3}",
                                    rows.PlaceOf(tid), column.name, named, tid));
        }
      }
    }
  }

  /// `along=`: the game reads the entries of the two lists by the same index, so a row that gives one of them gives
  /// the other, of the same length; a list left out is as short as an empty one, past whose end the game would read.
  void CheckListsInStep(const TableRows& rows) {
    for (const TableColumn& column : rows.Table().RowType().columns) {
      // One that counts its entries by the other's holds as many as those count.
      if (column.along.empty() || column.check == "counted" || column.check == "among") continue;
      for (const auto& [key, row] : rows.All()) {
        const Json* own = row.Find(column.name);
        const Json* partner = row.Find(column.along);
        const size_t ownCount = own && own->IsArray() ? own->Items().size() : 0;
        const size_t partnerCount = partner && partner->IsArray() ? partner->Items().size() : 0;
        if (ownCount != partnerCount) {
          const int64_t tid = row["tid"].Int64();
          throw ContentError(Format("{0}: {1} row {2}: {3} has {4} entries, {5} {6}", rows.PlaceOf(tid),
                                    rows.Table().Name(), tid, column.name, ownCount, column.along, partnerCount));
        }
      }
    }
  }

  /// `check=after` and `check=before`: the rows of a table in an order, which a circle would keep from starting.
  void CheckOrder(const TableRows& rows) {
    std::map<int64_t, std::vector<int64_t>> later;
    for (const TableColumn& column : rows.Table().RowType().columns) {
      if (column.check != "after" && column.check != "before") continue;
      for (const auto& [key, row] : rows.All()) {
        const int64_t tid = row["tid"].Int64();
        for (const int64_t other : Numbers(row, column.name)) {
          if (other <= 0) continue;
          if (column.check == "after") later[tid].push_back(other);
          if (column.check == "before") later[other].push_back(tid);
        }
      }
    }
    std::set<int64_t> done;
    std::vector<int64_t> path;
    const std::function<void(int64_t)> visit = [&](int64_t tid) {
      if (const auto from = std::ranges::find(path, tid); from != path.end()) {
        std::vector<int64_t> circle(from, path.end());
        circle.push_back(tid);
        throw ContentError(
            Format("{0}: the rows of {1} come after each other round in a circle, so none of them "
                   "would ever come: {2}",
                   rows.PlaceOf(circle.front()), rows.Table().Name(), Join(circle, " > ")));
      }
      if (!done.insert(tid).second) return;
      path.push_back(tid);
      for (const int64_t next : later[tid]) visit(next);
      path.pop_back();
    };
    for (const auto& [key, row] : rows.All()) visit(row["tid"].Int64());
  }

  /// A package that a column with `check=amount` or `check=price` names is paid for or pays: it holds at least one
  /// stack that a container keeps, of a count of at least 1, or the trade is something for nothing. Nor does a row
  /// trade a package for itself, and one that always pays names what it pays with.
  void CheckPaidPackages(const TableRows& rows) {
    for (const auto& [key, row] : rows.All()) {
      const int64_t tid = row["tid"].Int64();
      std::map<int64_t, std::string_view> named;
      for (const TableColumn& column : rows.Table().RowType().columns) {
        const bool isPrice = column.check == "price";
        if ((column.check != "amount" && !isPrice) || column.refers != ResourcePackageTable::s_Table.Name()) continue;
        const std::vector<int64_t> packages = Numbers(row, column.name);
        if (isPrice && std::ranges::none_of(packages, [](int64_t package) { return package > 0; })) {
          throw ContentError(
              Format("{0}: {1} names no package, which the row always pays: it would make what it "
                     "makes for nothing",
                     rows.PlaceOf(tid), column.name));
        }
        for (const int64_t package : packages) {
          if (package <= 0) continue;
          if (const auto [first, isNew] = named.try_emplace(package, column.name); !isNew) {
            throw ContentError(Format("{0}: {1} and {2} both name the package {3}: it would be traded for itself",
                                      rows.PlaceOf(tid), first->second, column.name, package));
          }
          if (!HoldsAStack(package)) {
            throw ContentError(Format(
                "{0}: the package {1} holds no stack that a container keeps, of a count of at "
                "least 1, and {2} of {3} pays or is paid with it: that would be for nothing",
                Rows(ResourcePackageTable::s_Table.Name()).PlaceOf(package), package, column.name, rows.PlaceOf(tid)));
          }
        }
      }
      CheckGivesBack(rows, row);
    }
  }

  /// A row that trades what it takes for what it gives gives something that it does not take, or more of it: one
  /// that gives back only what it took, or less, is a trade of the packages' contents for themselves (three seeds for
  /// three of the same seeds), though the packages differ.
  void CheckGivesBack(const TableRows& rows, const Json& row) {
    std::map<int64_t, int64_t> takes, gives;
    for (const TableColumn& column : rows.Table().RowType().columns) {
      if ((column.check != "amount" && column.check != "price") ||
          column.refers != ResourcePackageTable::s_Table.Name()) {
        continue;
      }
      std::map<int64_t, int64_t>& side = column.check == "price" || IsCost(column.name) ? takes : gives;
      for (const int64_t package : Numbers(row, column.name)) {
        const Json* contents = Rows(ResourcePackageTable::s_Table.Name()).Find(package);
        if (!contents) continue;
        const std::vector<int64_t> resources = Numbers(*contents, "resource"), counts = Numbers(*contents, "count");
        for (size_t i = 0; i < resources.size() && i < counts.size(); ++i) {
          if (ContainerOf(resources[i]) != 0) side[resources[i]] += counts[i];
        }
      }
    }
    if (takes.empty() || gives.empty()) return;
    const bool gains = std::ranges::any_of(gives, [&](const auto& each) {
      const auto taken = takes.find(each.first);
      return taken == takes.end() || taken->second < each.second;
    });
    if (gains) return;
    const auto said = [](const std::map<int64_t, int64_t>& items) {
      std::vector<std::string> each;
      for (const auto& [item, count] : items) each.push_back(Format("{0} of {1}", count, item));
      return Join(each, ", ");
    };
    FailAtRow(rows, TidOf(row),
              Format("it gives {0} for {1}: it gives back no more than it takes of the same items, so the trade "
                     "would be for nothing",
                     said(gives), said(takes)));
  }

  bool HoldsAStack(int64_t package) {
    const Json* row = Rows(ResourcePackageTable::s_Table.Name()).Find(package);
    if (!row) return true;  // the row that it names is looked for apart
    const std::vector<int64_t> resources = Numbers(*row, "resource"), counts = Numbers(*row, "count");
    for (size_t i = 0; i < resources.size() && i < counts.size(); ++i) {
      if (counts[i] >= 1 && ContainerOf(resources[i]) != 0) return true;
    }
    return false;
  }

  /// The container that keeps a resource, by its storage class; 0 for one that none keeps, as time.
  int64_t ContainerOf(int64_t resource) {
    const Json* row = Rows(ResourceTable::s_Table.Name()).Find(resource);
    return Number(Rows(ResourceDBTypeTable::s_Table.Name()).Find(Number(row, "db_type")), "container");
  }

  /// What a package holds must fit in the containers that keep it: the purse's value has its most, and the bag its
  /// number of stacks, with those of the containers that are counted with it. The game would cut the rest, or never
  /// finish adding it.
  void CheckContainers() {
    const TableRows& packages = Rows(ResourcePackageTable::s_Table.Name());
    const TableRows& containers = Rows(ResourceContainerTable::s_Table.Name());
    const TableRows& storage = Rows(ResourceDBTypeTable::s_Table.Name());
    const TableRows& resources = Rows(ResourceTable::s_Table.Name());
    for (const auto& [key, row] : packages.All()) {
      const int64_t tid = row["tid"].Int64();
      const std::vector<int64_t> held = Numbers(row, "resource"), counts = Numbers(row, "count");
      // Counted in 128 bits: a count may be as large as the number's type allows.
      std::map<int64_t, __int128> filled;
      for (size_t i = 0; i < held.size() && i < counts.size(); ++i) {
        const Json* kind = storage.Find(Number(resources.Find(held[i]), "db_type"));
        const int64_t container = Number(kind, "container");
        const Json* holder = containers.Find(container);
        if (!holder || counts[i] <= 0) continue;
        const bool isPurse = Number(holder, "type") == ResourceContainerTypeCode::CURRENCY;
        const int64_t stack = std::max<int64_t>(Number(kind, "repeat_num"), 1);
        filled[container] += isPurse ? __int128(counts[i]) : (__int128(counts[i]) + stack - 1) / stack;
        const int64_t capacity = CapacityOf(container);
        // A container that holds nothing is its own row's mistake, whichever package first puts something in it.
        if (filled[container] > capacity && capacity < 1) {
          throw ContentError(
              Format("{0}: base_capacity={1}: container {2} holds nothing, and the package {3} of {4} "
                     "would put {5} in it",
                     containers.PlaceOf(container), Number(holder, "base_capacity"), container, tid,
                     packages.PlaceOf(tid), ListText(counts)));
        }
        if (filled[container] > capacity) {
          throw ContentError(
              Format("{0}: count={1}: container {2} holds at most {3}{4}, and this package would "
                     "put more in it",
                     packages.PlaceOf(tid), ListText(counts), container, capacity,
                     isPurse ? "" : Format(" stacks of {0}", stack)));
        }
      }
    }
  }

  /// Its base capacity and that of its children, which are searched and counted with it; each once, should they go
  /// round.
  int64_t CapacityOf(int64_t container) {
    const TableRows& containers = Rows(ResourceContainerTable::s_Table.Name());
    std::set<int64_t> counted;
    __int128 capacity = 0;
    const std::function<void(int64_t)> add = [&](int64_t tid) {
      const Json* row = containers.Find(tid);
      if (!row || !counted.insert(tid).second) return;
      capacity += Number(row, "base_capacity");
      for (const int64_t child : Numbers(*row, "children")) add(child);
    };
    add(container);
    return static_cast<int64_t>(std::min<__int128>(capacity, std::numeric_limits<int64_t>::max()));
  }

  /// An item that a container keeps is drawn in it by its icon; one without would be a blank cell.
  void CheckIcons() {
    const TableRows& resources = Rows(ResourceTable::s_Table.Name());
    for (const auto& [key, row] : resources.All()) {
      const int64_t tid = row["tid"].Int64();
      const Json* icon = row.Find("icon");
      if (ContainerOf(tid) != 0 && !(icon && icon->IsString() && !icon->String().empty())) {
        throw ContentError(
            Format("{0}: the item has no icon, which the bag and every form that pays or takes it "
                   "show: give it icon=\"path\"",
                   resources.PlaceOf(tid)));
      }
    }
  }

  /// A task reads each of its counters as one value: a counter of a type that holds a value for each dynamic id (a
  /// plot's, a seed's) is read only through the dynamic counters, so a task on one logs an error and never moves.
  void CheckCounterKinds() {
    const TableRows& tasks = Rows(TaskTable::s_Table.Name());
    const TableRows& counters = Rows("CounterTable");
    const TableRows& types = Rows("CounterTypeTable");
    for (const auto& [key, task] : tasks.All()) {
      for (const int64_t counter : Numbers(task, "counter")) {
        const int64_t type = Number(counters.Find(counter), "type");
        const Json* kind = types.Find(type);
        const Json* dynamic = kind ? kind->Find("dynamic") : nullptr;
        if (!dynamic || !dynamic->IsBool() || !dynamic->Bool()) continue;
        FailAtRow(tasks, TidOf(task),
                  Format("counter={0}: the counter ({1}) is of the type {2}, which is dynamic ({3}): counted for "
                         "each plot or seed, it is no count that a task reads, and the task would never move: "
                         "give the counter a type that is not dynamic",
                         counter, counters.PlaceOf(counter), type, types.PlaceOf(type)));
      }
    }
  }

  /// A task whose type starts it by hand (TaskStartTypeCode::MANUAL) starts only where something names it to
  /// start: a talk's `start_task`, a character's errands, a chapter, an order, a dungeon, a step. A task that only
  /// its own chain (`front`, `next`, `limit`), the rows that go by it and the conditions of talks name would never be
  /// offered.
  void CheckTaskStarts() {
    const TableRows& tasks = Rows(TaskTable::s_Table.Name());
    const TableRows& types = Rows("TaskTypeTable");
    constexpr std::array kNotStarting{"front", "next", "limit", "condition", "talks", "task_status"};
    std::set<int64_t> started;
    for (const ContentReference& reference : m_Compiled.references) {
      if (reference.kind != ContentReference::Kind::Row || reference.table != TaskTable::s_Table.Name()) continue;
      if (std::ranges::find(kNotStarting, reference.column) != kNotStarting.end()) continue;
      if (const std::optional<int64_t> tid = ParseInt64(reference.value)) started.insert(*tid);
    }
    // A table that goes by tasks starts them, as an order's row does, but for the task's own details and talks.
    for (const ConfigTable* table : ConfigTable::All()) {
      const TableColumn* tid = table->HasTids() ? table->RowType().FindColumn("tid") : nullptr;
      if (!tid || tid->refers != TaskTable::s_Table.Name() || table->Name() == "TaskInfoTable" ||
          table->Name() == "TaskConnectedTalkTable" || !m_Compiled.entries.contains(table->EntryName())) {
        continue;
      }
      for (const auto& [key, row] : Rows(table->Name()).All()) started.insert(TidOf(row));
    }
    for (const auto& [key, row] : tasks.All()) {
      const int64_t tid = TidOf(row);
      const int64_t type = Number(&row, "type");
      // A type that says no start_type leaves the start to whoever asks the server for it, as a test does.
      if (Number(types.Find(type), "start_type") != TaskStartTypeCode::MANUAL || started.contains(tid)) continue;
      FailAtRow(tasks, tid,
                Format("its type {0} ({1}) is started by hand (start_type=MANUAL), and nothing names the "
                       "task to start it: no talk's start_task, no character's connect_task, no chapter, no "
                       "order or other row that goes by it, no dungeon or step; only its own chain and conditions do, "
                       "so it would never be offered",
                       type, types.PlaceOf(type)));
    }
  }

  /// An answer is a talk that the player speaks: picking it goes on to its next talk, so one without would leave the
  /// options on screen and do nothing. A line that ends the talk is a talk that a character speaks with no next.
  void CheckAnswers() {
    const TableRows& talks = Rows(NpcTalkTable::s_Table.Name());
    const TableRows& sprites = Rows(SpriteTable::s_Table.Name());
    for (const auto& [key, row] : talks.All()) {
      const int64_t tid = row["tid"].Int64();
      const bool isAnswer = Number(sprites.Find(Number(&row, "sprite")), "type") == SpriteTypeCode::PLAYER;
      if (isAnswer && Numbers(row, "next").empty()) {
        throw ContentError(
            Format("{0}: the talk {1} is an answer, which the player speaks, and it leads nowhere: "
                   "give it a next talk, such as a line that closes the talk",
                   talks.PlaceOf(tid), tid));
      }
    }
  }

  /// Of the talks that lead on to `to`, one that its front does not name, which is likely the one that strays; else
  /// `found`.
  static int64_t StrayLead(const TableRows& talks, int64_t to, int64_t found) {
    const Json* target = talks.Find(to);
    const std::vector<int64_t> fronts = target ? Numbers(*target, "front") : std::vector<int64_t>();
    for (const auto& [key, row] : talks.All()) {
      const int64_t tid = row["tid"].Int64();
      const std::vector<int64_t> next = Numbers(row, "next");
      if (std::ranges::find(next, to) != next.end() && std::ranges::find(fronts, tid) == fronts.end()) return tid;
    }
    return found;
  }

  /// A conversation is the talks that its first talk (one with no front) leads to by next. The game counts a talk to
  /// one first talk only, and offers a conversation to each character that speaks in it: a talk that two lead to
  /// would be counted to the wrong one, and a character's talk that another's leads to would open the other's.
  void CheckConversations() {
    const TableRows& talks = Rows(NpcTalkTable::s_Table.Name());
    std::map<int64_t, int64_t> firstOf;
    for (const auto& [key, row] : talks.All()) {
      if (Numbers(row, "front").empty()) firstOf.emplace(row["tid"].Int64(), row["tid"].Int64());
    }
    for (const auto& [key, row] : talks.All()) {
      const int64_t first = row["tid"].Int64();
      if (!Numbers(row, "front").empty()) continue;
      std::set<int64_t> seen{first};
      for (std::vector<int64_t> pending{first}; !pending.empty();) {
        const int64_t tid = pending.back();
        pending.pop_back();
        const Json* talk = talks.Find(tid);
        if (!talk) continue;
        for (const int64_t next : Numbers(*talk, "next")) {
          if (!seen.insert(next).second) continue;
          pending.push_back(next);
          const auto [other, isNew] = firstOf.try_emplace(next, first);
          if (isNew || other->second == first) continue;
          const int64_t from = StrayLead(talks, next, tid);
          throw ContentError(
              Format("{0}: the talk {1} leads on to {2}, which the talks that start with {3} and with "
                     "{4} both lead to: a talk leads on only to talks of its own conversation",
                     talks.PlaceOf(from), from, next, other->second, first));
        }
      }
    }
  }

  /// The story leaves out a point whose kind it does not know, and a parameter that its kind has no field for, so a
  /// misspelt one would go on without the fade, talk or task that it stood for; and it loses the whole row of a point
  /// that stands in a scene of its own and names none.
  void CheckStoryPoints() {
    const TableRows& stories = Rows(StoryTable::s_Table.Name());
    std::vector<std::string> kinds;
    for (const StoryManager::Kind& kind : StoryManager::Kinds()) kinds.push_back(kind.type().FullName());
    for (const auto& [key, row] : stories.All()) {
      const int64_t tid = row["tid"].Int64();
      const Json* chains = row.Find("nodes");
      for (const Json& chain : chains && chains->IsArray() ? chains->Items() : Json::Array()) {
        for (const Json& node : chain.IsArray() ? chain.Items() : Json::Array()) {
          const Json* typeName = node.Find("customType");
          const std::string name = typeName && typeName->IsString() ? typeName->String() : std::string();
          const auto kind = std::ranges::find(kinds, name);
          if (kind == kinds.end()) {
            const std::vector<std::string_view> names(kinds.begin(), kinds.end());
            throw ContentError(Format("{0}: StoryTable row {1}: customType: there is no story point \"{2}\"{3}",
                                      stories.PlaceOf(tid), tid, name, NearestNames(name, names)));
          }
          const TypeInfo& type = StoryManager::Kinds()[kind - kinds.begin()].type();
          const Json* parameters = node.Find("parameters");
          if (StoryManager::TakesOwnScene(type) &&
              !(parameters && parameters->IsObject() && parameters->Find("scene"))) {
            throw ContentError(
                Format("{0}: StoryTable row {1}: {2} has no \"scene\", the scene that it stands in "
                       "(0 for none): the story would leave the row out",
                       stories.PlaceOf(tid), tid, type.Name()));
          }
          if (!parameters || !parameters->IsObject()) continue;
          for (const auto& [parameter, value] : parameters->Members()) {
            if (const FieldInfo* field = type.FindField(parameter)) {
              CheckStoryRow(stories.PlaceOf(tid), tid, type, *field, value);
              continue;
            }
            std::vector<std::string_view> fields;
            for (const FieldInfo* field : type.Fields()) fields.push_back(field->name);
            throw ContentError(Format("{0}: StoryTable row {1}: {2} has no parameter \"{3}\"{4}", stories.PlaceOf(tid),
                                      tid, type.Name(), parameter, NearestNames(parameter, fields)));
          }
        }
      }
    }
  }

  /// A whole number that cannot be read loses the story its row, and one whose field names a row, as a talk's, a
  /// task's, a character's or a scene's tid, names a row of the content; 0 or less names none.
  void CheckStoryRow(const std::string& place, int64_t tid, const TypeInfo& type, const FieldInfo& field,
                     const Json& value) {
    const bool isNumber = field.Type().Kind() == TypeKind::Integer && field.Type().IsSigned();
    const std::optional<int64_t> number = value.IsString() ? ParseInt64(value.String()) : std::nullopt;
    if (isNumber && !number) {
      throw ContentError(Format("{0}: StoryTable row {1}: {2} {3}={4}: expected a whole number", place, tid,
                                type.Name(), field.name, value.IsString() ? value.String() : std::string("?")));
    }
    const RowOf* row = field.annotations.Find<RowOf>();
    const std::optional<int64_t> named = row ? number : std::nullopt;
    if (!named || *named <= 0 || Rows(row->table).Find(*named)) return;
    throw ContentError(Format("{0}: StoryTable row {1}: {2} {3}={4}: {5} has no row {4}", place, tid, type.Name(),
                              field.name, *named, row->table));
  }

  const CompiledContent& m_Compiled;
  std::set<std::string, std::less<>> m_Checked;
  std::map<std::string, TableRows, std::less<>> m_Rows;
};

}  // namespace

void CheckRowMeanings(const CompiledContent& compiled) { RowRules(compiled).Check(); }

}  // namespace pack
