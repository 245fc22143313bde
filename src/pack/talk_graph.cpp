#include "pack/talk_graph.h"

#include <cctype>
#include <set>

#include "base/text/text.h"
#include "rules/table/sprites.schema.h"
#include "rules/table/story.schema.h"
#include "rules/table/talks.schema.h"
#include "rules/table/tasks.schema.h"

namespace pack {
namespace {

bool Holds(std::span<const int64_t> ids, int64_t id) { return std::ranges::find(ids, id) != ids.end(); }

/// None for no row.
std::vector<int64_t> NumbersOf(const Json* row, std::string_view column) {
  return row ? Numbers(*row, column) : std::vector<int64_t>();
}

/// The talks as the talk window walks them: a line of a character's leads on to its next line, or shows the
/// player's answers as buttons; an answer leads on to the first of its next talks; a talk with no next closes.
class TalkGraph {
 public:
  explicit TalkGraph(const ContentRows& rows)
      : m_Rows(rows),
        m_Talks(rows.Of(NpcTalkTable::s_Table.Name())),
        m_Sprites(rows.Of(SpriteTable::s_Table.Name())),
        m_Initiatives(rows.Of(NpcTalkInitiativeTable::s_Table.Name())),
        m_Tasks(rows.Of(TaskTable::s_Table.Name())),
        m_TaskTalks(rows.Of(TaskConnectedTalkTable::s_Table.Name())),
        m_Stories(rows.Of(StoryTable::s_Table.Name())) {
    for (const auto& [key, row] : m_Talks.All()) m_Next[TidOf(row)] = Numbers(row, "next");
  }

  void Check() {
    CheckCircles();
    CheckAnswersLeadToLines();
    CheckOpenings();
    CheckHiddenOpenings();
    CheckFronts();
    CheckErrandCharacters();
    CheckEndedTasksStart();
    CheckSpeakers();
    CheckOwnConditions();
    CheckErrandsInOneTalk();
    CheckHandIns();
    CheckTaskTalkStates();
  }

 private:
  /// The talks that the story opens by a point's `talkId`, each with the story row that names it.
  std::map<int64_t, int64_t> StoryTalks() const {
    std::map<int64_t, int64_t> named;
    for (const auto& [key, row] : m_Stories.All()) {
      const std::function<void(const Json&)> walk = [&](const Json& value) {
        if (value.IsArray()) {
          for (const Json& item : value.Items()) walk(item);
        } else if (value.IsObject()) {
          for (const auto& [name, member] : value.Members()) {
            const std::optional<int64_t> tid =
                name == "talkId" && member.IsString() ? ParseInt64(member.String()) : std::nullopt;
            if (tid && m_Talks.Find(*tid)) named.emplace(*tid, TidOf(row));
            walk(member);
          }
        }
      };
      walk(row);
    }
    return named;
  }

  bool IsAnswer(int64_t talk) const {
    return Number(m_Sprites.Find(Number(m_Talks.Find(talk), "sprite")), "type") == SpriteTypeCode::PLAYER;
  }

  /// What a tap on a character opens (a talk with no front) and what a task opens with the character: the window
  /// shows it as the character's line, so it is no answer.
  void CheckOpenings() const {
    for (const auto& [key, row] : m_Talks.All()) {
      const int64_t tid = TidOf(row);
      if (Numbers(row, "front").empty() && IsAnswer(tid)) {
        throw ContentError(
            Format("{0}: the talk {1} opens a talk (it has no front), and it is an answer, which the player speaks: "
                   "the window would show the player's words as the character's line; give it the front line that "
                   "it answers",
                   m_Talks.PlaceOf(tid), tid));
      }
    }
    std::set<int64_t> openedByName;
    for (const auto& [talk, story] : StoryTalks()) {
      openedByName.insert(talk);
      if (!IsAnswer(talk)) continue;
      throw ContentError(
          Format("{0}: talkId={1}: the story opens the talk {1}, which is an answer, which the player speaks: the "
                 "window would show the player's words as the character's line; name the line that it answers",
                 m_Stories.PlaceOf(story), talk));
    }
    for (const auto& [key, row] : m_TaskTalks.All()) {
      const std::vector<int64_t> talks = Numbers(row, "start_talk"), sprites = Numbers(row, "sprite");
      for (size_t i = 0; i < talks.size(); ++i) {
        const int64_t talk = talks[i];
        openedByName.insert(talk);
        if (talk <= 0 || !m_Talks.Find(talk)) continue;
        if (IsAnswer(talk)) {
          throw ContentError(
              Format("{0}: start_talk={1}: the talk that the task opens with is an answer, which the player "
                     "speaks: it opens with the character's line that the answer follows",
                     m_TaskTalks.PlaceOf(TidOf(row)), talk));
        }
        if (!Numbers(*m_Talks.Find(talk), "front").empty()) {
          throw ContentError(
              Format("{0}: start_talk={1}: the task opens its talk at {1}, which follows another (it has a front): "
                     "the player would hear it without what leads to it; name the first talk of the conversation",
                     m_TaskTalks.PlaceOf(TidOf(row)), talk));
        }
        const int64_t speaker = Number(m_Talks.Find(talk), "sprite");
        if (i < sprites.size() && sprites[i] > 0 && speaker != sprites[i]) {
          throw ContentError(
              Format("{0}: start_talk={1}: the task opens the talk {1} with the character {2}, and {3} speaks it: "
                     "the character would say another's line",
                     m_TaskTalks.PlaceOf(TidOf(row)), talk, sprites[i], speaker));
        }
      }
    }
    // A tap opens a character's first talk of a kind of its mode; one of none is opened only by its number.
    for (const auto& [key, row] : m_Talks.All()) {
      const int64_t tid = TidOf(row);
      if (!Numbers(row, "front").empty() || Number(&row, "mode") != 0 || Number(&row, "sprite") <= 0 ||
          openedByName.contains(tid)) {
        continue;
      }
      throw ContentError(
          Format("{0}: the talk {1} opens a talk (it has no front), and a character speaks it with no mode, and no "
                 "task's start_talk nor "
                 "story point names it: nothing would ever open it; a tap opens mode=TalkTypeCode.TALK_START",
                 m_Talks.PlaceOf(tid), tid));
    }
  }

  /// Every character that speaks in a conversation offers it at a tap: a line given another character's sprite
  /// would have that one open the conversation too, and speak in it.
  void CheckSpeakers() const {
    for (const auto& [key, row] : m_Talks.All()) {
      const int64_t first = TidOf(row);
      if (!Numbers(row, "front").empty() || IsAnswer(first)) continue;
      const int64_t speaker = Number(&row, "sprite");
      std::set<int64_t> seen{first};
      for (std::vector<int64_t> pending{first}; !pending.empty();) {
        const int64_t tid = pending.back();
        pending.pop_back();
        const Json* talk = m_Talks.Find(tid);
        if (!talk) continue;
        if (const int64_t other = Number(talk, "sprite"); !IsAnswer(tid) && other != speaker) {
          throw ContentError(
              Format("{0}: sprite={1}: the talk {2} is a line of the talk that {3} opens, which {4} speaks: a tap on "
                     "{1} would open that talk too; the lines of a talk are one character's, besides the player's",
                     m_Talks.PlaceOf(tid), other, tid, first, speaker));
        }
        for (const int64_t next : m_Next.at(tid)) {
          if (seen.insert(next).second) pending.push_back(next);
        }
      }
    }
  }

  /// The talks that a first talk leads to, itself among them.
  std::vector<int64_t> ConversationOf(int64_t first) const {
    std::vector<int64_t> talks{first};
    std::set<int64_t> seen{first};
    for (size_t i = 0; i < talks.size(); ++i) {
      if (const auto next = m_Next.find(talks[i]); next != m_Next.end()) {
        for (const int64_t each : next->second) {
          if (seen.insert(each).second) talks.push_back(each);
        }
      }
    }
    return talks;
  }

  /// A talk is offered once its `condition` tasks are over; one that starts or ends such a task itself would wait for
  /// what only it can do, and so would a first talk for a task that only its own conversation starts.
  void CheckOwnConditions() const {
    const TableRows& tasks = m_Tasks;
    std::map<int64_t, std::set<int64_t>> startersOf;
    for (const auto& [key, row] : m_Initiatives.All()) {
      for (const int64_t task : Numbers(row, "start_task")) startersOf[task].insert(TidOf(row));
    }
    std::set<int64_t> startedByTasks;
    for (const auto& [key, row] : tasks.All()) {
      for (const int64_t next : Numbers(row, "next")) startedByTasks.insert(next);
    }
    for (const auto& [key, row] : m_Talks.All()) {
      const int64_t first = TidOf(row);
      if (!Numbers(row, "front").empty()) continue;
      const std::vector<int64_t> conversation = ConversationOf(first);
      for (const int64_t task : Numbers(row, "condition")) {
        const auto starters = startersOf.find(task);
        if (starters == startersOf.end() || startedByTasks.contains(task)) continue;
        const bool onlyHere =
            std::ranges::all_of(starters->second, [&](int64_t each) { return Holds(conversation, each); });
        if (!onlyHere) continue;
        throw ContentError(
            Format("{0}: condition={1}: the talk {2} is offered once the task {1} is over, and only the talk {3}, "
                   "which it leads to, starts that task: it would wait for itself, and never be offered",
                   m_Talks.PlaceOf(first), task, first, *starters->second.begin()));
      }
    }
    for (const auto& [key, row] : m_Initiatives.All()) {
      const int64_t tid = TidOf(row);
      const Json* talk = m_Talks.Find(tid);
      const std::vector<int64_t> conditions = talk ? Numbers(*talk, "condition") : std::vector<int64_t>();
      for (const std::string_view column : {"start_task", "task"}) {
        for (const int64_t task : Numbers(row, column)) {
          if (!Holds(conditions, task)) continue;
          throw ContentError(
              Format("{0}: condition={1}: the talk {2} is offered once the task {1} is over, and it {3} that task: "
                     "it would wait for itself, and never be offered",
                     m_Talks.PlaceOf(tid), task, tid, column == "task" ? "ends" : "starts"));
        }
      }
    }
  }

  /// The window goes on by next until a talk has none: a circle would never close. The runtime also takes a talk
  /// that leads back to its first for a broken conversation.
  void CheckCircles() const {
    std::set<int64_t> done;
    std::vector<int64_t> path;
    const std::function<void(int64_t)> visit = [&](int64_t tid) {
      if (const auto from = std::ranges::find(path, tid); from != path.end()) {
        std::vector<int64_t> circle(from, path.end());
        circle.push_back(tid);
        throw ContentError(
            Format("{0}: the talk {1} leads on (next) to {2}, round in a circle: {3}; a talk that goes round never "
                   "closes: the last line of a talk has no next",
                   m_Talks.PlaceOf(path.back()), path.back(), tid, Join(circle, " > ")));
      }
      if (!done.insert(tid).second) return;
      path.push_back(tid);
      if (const auto next = m_Next.find(tid); next != m_Next.end()) {
        for (const int64_t each : next->second) visit(each);
      }
      path.pop_back();
    };
    for (const auto& [tid, next] : m_Next) visit(tid);
  }

  /// A picked answer shows the talk that it leads to as the character's reply, and a line shows its next talks as
  /// buttons only when they are answers: an answer after an answer would read as the character's, and a line among
  /// answers as one of them.
  void CheckAnswersLeadToLines() const {
    for (const auto& [tid, next] : m_Next) {
      const bool answer = IsAnswer(tid);
      const auto answers = std::ranges::count_if(next, [&](int64_t each) { return IsAnswer(each); });
      if (answer && next.size() > 1) {
        throw ContentError(
            Format("{0}: next=[{1}]: the answer {2} leads on to more than one talk, and a picked answer goes on to the "
                   "first only: the others would never be said",
                   m_Talks.PlaceOf(tid), Join(next, ", "), tid));
      }
      if (answer && answers > 0) {
        const int64_t other = *std::ranges::find_if(next, [&](int64_t each) { return IsAnswer(each); });
        throw ContentError(
            Format("{0}: the answer {1} leads on to {2}, which is an answer too: the player's words would read as "
                   "the character's reply; an answer leads on to a line of the character's",
                   m_Talks.PlaceOf(tid), tid, other));
      }
      if (!answer && answers > 0 && answers < std::ssize(next)) {
        throw ContentError(
            Format("{0}: next={1}: the talk {2} leads on to answers and to lines at once: the window shows its next "
                   "talks as the player's buttons only when they all are answers",
                   m_Talks.PlaceOf(tid), Format("[{0}]", Join(next, ", ")), tid));
      }
    }
  }

  /// A talk is over once what its row asks is done: starting its tasks, then ending them. An errand that asks for
  /// an input has had none handed in the moment it starts, so a talk that starts and ends it fails, and the errand
  /// never starts.
  void CheckErrandsInOneTalk() const {
    for (const auto& [key, row] : m_Initiatives.All()) {
      const std::vector<int64_t> started = Numbers(row, "start_task");
      for (const int64_t task : Numbers(row, "task")) {
        if (!Holds(started, task) || Number(m_Tasks.Find(task), "input") <= 0) continue;
        throw ContentError(
            Format("{0}: the talk {1} both starts (start_task) and ends (task) the task {2}, whose input must be "
                   "handed in first: the talk would fail and the task never start; end it on the later line that "
                   "takes the input",
                   m_Initiatives.PlaceOf(TidOf(row)), TidOf(row), task));
      }
    }
  }

  /// A task's talk for a state opens what fits it: before it is taken (`NOT_ACCEPTED`) a conversation that starts it,
  /// once it is ready (`COMPLETED`) one that ends it or takes its input, and meanwhile (`NOT_COMPLETED`) none that
  /// would end it, which would be refused for what is not there yet. Where no talk starts or ends the task, the talks
  /// are the author's to choose.
  void CheckTaskTalkStates() const {
    std::map<int64_t, std::set<int64_t>> starting, ending;
    for (const auto& [key, row] : m_Initiatives.All()) {
      for (const int64_t task : Numbers(row, "start_task")) starting[task].insert(TidOf(row));
      for (const std::string_view column : {"task", "complete_input_task"}) {
        for (const int64_t task : Numbers(row, column)) ending[task].insert(TidOf(row));
      }
    }
    const auto meets = [&](int64_t talk, const std::set<int64_t>& talks) {
      return std::ranges::any_of(ConversationOf(talk), [&](int64_t each) { return talks.contains(each); });
    };
    for (const auto& [key, row] : m_TaskTalks.All()) {
      const int64_t task = TidOf(row);
      const std::vector<int64_t> states = Numbers(row, "task_status"), talks = Numbers(row, "start_talk");
      for (size_t i = 0; i < states.size() && i < talks.size(); ++i) {
        const auto starts = starting.find(task);
        const auto ends = ending.find(task);
        std::string_view wrong;
        if (states[i] == TaskStatusTypeCode::NOT_ACCEPTED && starts != starting.end() &&
            !meets(talks[i], starts->second)) {
          wrong = "before the task is taken, and it does not start the task";
        } else if (states[i] == TaskStatusTypeCode::COMPLETED && ends != ending.end() &&
                   !meets(talks[i], ends->second)) {
          wrong = "once the task is ready, and it neither ends the task nor takes its input";
        } else if (states[i] == TaskStatusTypeCode::NOT_COMPLETED && ends != ending.end() &&
                   meets(talks[i], ends->second)) {
          wrong = "while the task is not ready, and it would end the task, which would be refused";
        }
        if (wrong.empty()) continue;
        throw ContentError(
            Format("{0}: start_talk={1}: the task opens the talk {1} {2}", m_TaskTalks.PlaceOf(task), talks[i], wrong));
      }
    }
  }

  /// Whether a next-path leads from `from` to `to`.
  bool Leads(int64_t from, int64_t to) const {
    std::set<int64_t> seen{from};
    for (std::vector<int64_t> pending{from}; !pending.empty();) {
      const int64_t tid = pending.back();
      pending.pop_back();
      if (tid == to) return true;
      if (const auto next = m_Next.find(tid); next != m_Next.end()) {
        for (const int64_t each : next->second) {
          if (seen.insert(each).second) pending.push_back(each);
        }
      }
    }
    return false;
  }

  /// A line that ends a task is offered once the talks of its `talks` have been said. Where talks start that task,
  /// each of those must be said on the way that starts it (before it, it, or after it): one said only on another
  /// way, as the "No" beside the "Yes", is never said by a player who took the task, and the line would never come.
  void CheckHandIns() const {
    std::map<int64_t, std::vector<int64_t>> startersOf;
    for (const auto& [key, row] : m_Initiatives.All()) {
      for (const int64_t task : Numbers(row, "start_task")) startersOf[task].push_back(TidOf(row));
    }
    for (const auto& [key, row] : m_Initiatives.All()) {
      const int64_t line = TidOf(row);
      const Json* talk = m_Talks.Find(line);
      const std::vector<int64_t> waited = talk ? Numbers(*talk, "talks") : std::vector<int64_t>();
      for (const int64_t task : Numbers(row, "task")) {
        const auto starters = startersOf.find(task);
        if (starters == startersOf.end()) continue;  // started otherwise: by a task before it, or the story
        if (talk && waited.empty() && Numbers(*talk, "condition").empty() && Numbers(*talk, "front").empty()) {
          CheckHandInWaits(line, *talk, task, starters->second);
        }
        for (const int64_t each : waited) {
          const bool onTheWay = std::ranges::any_of(starters->second, [&](int64_t starter) {
            return each == starter || Leads(starter, each) || Leads(each, starter);
          });
          if (onTheWay) continue;
          throw ContentError(
              Format("{0}: talks={1}: the talk {2} ends the task {3}, and waits for the talk {1}, which is not said "
                     "on the way of {4}, that starts the task: a player who took the task has not said it, and the "
                     "talk would never be offered",
                     m_Talks.PlaceOf(line), each, line, task, Join(starters->second, " or ")));
        }
      }
    }
  }

  /// A task of a type that starts by hand (`TaskStartTypeCode.MANUAL`) starts by a talk's `start_task`, by a task
  /// before it (`next`), or by what a flow's step or a story point names: a talk that ends or takes the input of one
  /// that none of them starts would wait for it for ever.
  void CheckEndedTasksStart() const {
    std::set<int64_t> started;
    for (const auto& [key, row] : m_Initiatives.All()) {
      for (const int64_t task : Numbers(row, "start_task")) started.insert(task);
    }
    for (const auto& [key, row] : m_Tasks.All()) {
      for (const int64_t next : Numbers(row, "next")) started.insert(next);
    }
    for (const ContentReference& reference : m_Rows.Compiled().references) {
      const std::optional<int64_t> tid = ParseInt64(reference.value);
      if (tid && reference.table == TaskTable::s_Table.Name() && !reference.column.empty() &&
          std::isupper(static_cast<unsigned char>(reference.column[0]))) {
        started.insert(*tid);
      }
    }
    const std::function<void(const Json&)> walk = [&](const Json& value) {
      if (value.IsArray()) {
        for (const Json& item : value.Items()) walk(item);
      } else if (value.IsObject()) {
        for (const auto& [name, member] : value.Members()) {
          if (const std::optional<int64_t> tid = member.IsString() ? ParseInt64(member.String()) : std::nullopt) {
            started.insert(*tid);
          }
          walk(member);
        }
      }
    };
    for (const auto& [key, row] : m_Stories.All()) walk(row);
    const TableRows& types = m_Rows.Of(TaskTypeTable::s_Table.Name());
    for (const auto& [key, row] : m_Initiatives.All()) {
      for (const std::string_view column : {"task", "complete_input_task"}) {
        for (const int64_t task : Numbers(row, column)) {
          const Json* type = types.Find(Number(m_Tasks.Find(task), "type"));
          if (started.contains(task) || Number(type, "start_type") != TaskStartTypeCode::MANUAL) continue;
          throw ContentError(
              Format("{0}: {1}={2}: the talk {3} {4} the task {2}, which starts by hand, and nothing starts it (no "
                     "talk's start_task, no task before it, no flow's step and no story point): the talk would "
                     "never be over",
                     m_Initiatives.PlaceOf(TidOf(row)), column, task, TidOf(row),
                     column == "task" ? "ends" : "takes the input of"));
        }
      }
    }
  }

  /// A tap opens the character's highest start talk that is offered: a lower one that asks at least what a higher one
  /// asks (its `condition` and `talks`) is offered only when that one is too, and never opens, unless a task's button
  /// or the story opens it by its number.
  void CheckHiddenOpenings() const {
    std::set<int64_t> byNumber;
    for (const auto& [talk, story] : StoryTalks()) byNumber.insert(talk);
    for (const auto& [key, row] : m_TaskTalks.All()) {
      for (const int64_t talk : Numbers(row, "start_talk")) byNumber.insert(talk);
    }
    std::map<int64_t, std::vector<const Json*>> startsOf;
    for (const auto& [key, row] : m_Talks.All()) {
      if (Numbers(row, "front").empty() && Number(&row, "mode") == TalkTypeCode::TALK_START &&
          Number(&row, "sprite") > 0) {
        startsOf[Number(&row, "sprite")].push_back(&row);
      }
    }
    const auto within = [](const std::vector<int64_t>& some, const std::vector<int64_t>& all) {
      return std::ranges::all_of(some, [&](int64_t each) { return Holds(all, each); });
    };
    for (const auto& [sprite, starts] : startsOf) {
      for (const Json* lower : starts) {
        if (byNumber.contains(TidOf(*lower))) continue;
        for (const Json* higher : starts) {
          if (TidOf(*higher) <= TidOf(*lower) || !within(Numbers(*higher, "condition"), Numbers(*lower, "condition")) ||
              !within(Numbers(*higher, "talks"), Numbers(*lower, "talks"))) {
            continue;
          }
          throw ContentError(
              Format("{0}: the talk {1} is offered whenever the talk {2} of the same character is ({1} asks no more "
                     "condition nor talks), and a tap opens the higher tid: {2} would never open; give {1} what it "
                     "waits for",
                     m_Talks.PlaceOf(TidOf(*higher)), TidOf(*higher), TidOf(*lower)));
        }
      }
    }
  }

  /// A talk's `front` names the talks that lead to it: finishing it counts them as said, so a talk reached from one
  /// that its front leaves out would count another answer as given (a "Yes" heard as the "No").
  void CheckFronts() const {
    for (const auto& [tid, next] : m_Next) {
      for (const int64_t each : next) {
        const Json* row = m_Talks.Find(each);
        const std::vector<int64_t> fronts = row ? Numbers(*row, "front") : std::vector<int64_t>();
        if (fronts.empty() || Holds(fronts, tid)) continue;
        throw ContentError(
            Format("{0}: next={1}: the talk {2} leads on to {1}, whose front=[{3}] does not name it: the game would "
                   "count {3} as said when {1} is over; a talk's front names the talks that lead to it",
                   m_Talks.PlaceOf(tid), each, tid, Join(fronts, ", ")));
      }
    }
    for (const auto& [key, row] : m_Talks.All()) {
      for (const int64_t front : Numbers(row, "front")) {
        const auto next = m_Next.find(front);
        if (next == m_Next.end() || Holds(next->second, TidOf(row))) continue;
        throw ContentError(
            Format("{0}: front={1}: the talk {2} names {1} before it, which does not lead to it (next=[{3}])",
                   m_Talks.PlaceOf(TidOf(row)), front, TidOf(row), Join(next->second, ", ")));
      }
    }
  }

  /// An errand's characters are named in four tables: the task's giver and taker (`TaskConnectedSpriteTable`), each
  /// character's lists (`NpcSpriteTable`), the tasks over whose heads the flags stand (`connect_task`) and the
  /// task's talks (`TaskConnectedTalkTable`). They must tell the same: else a flag stands over the wrong head, or
  /// none, and the other's talk is offered.
  void CheckErrandCharacters() const {
    const TableRows& errands = m_Rows.Of(TaskConnectedSpriteTable::s_Table.Name());
    const TableRows& characters = m_Rows.Of(NpcSpriteTable::s_Table.Name());
    for (const auto& [key, row] : characters.All()) {
      for (const auto& [list, column] :
           {std::pair{"task_client", "sprite_client"}, {"task_delivery", "sprite_delivery"}}) {
        for (const int64_t task : Numbers(row, list)) {
          const int64_t named = Number(errands.Find(task), column);
          if (named == TidOf(row)) continue;
          throw ContentError(Format("{0}: {1}={2}: the character {3} lists the task {2}, whose {4} is {5} ({6})",
                                    characters.PlaceOf(TidOf(row)), list, task, TidOf(row), column, named,
                                    errands.PlaceOf(task)));
        }
      }
    }
    for (const auto& [key, row] : errands.All()) {
      const int64_t task = TidOf(row);
      for (const auto& [column, list] :
           {std::pair{"sprite_client", "task_client"}, {"sprite_delivery", "task_delivery"}}) {
        const int64_t sprite = Number(&row, column);
        if (sprite <= 0) continue;
        if (!Holds(NumbersOf(characters.Find(sprite), list), task)) {
          throw ContentError(Format(
              "{0}: {1}={2}: the character {2} {3} the task, and its NpcSpriteTable row's {4} does not list it "
              "({5})",
              errands.PlaceOf(task), column, sprite, column == std::string_view("sprite_client") ? "gives" : "takes",
              list, characters.PlaceOf(sprite)));
        }
        if (!Holds(NumbersOf(m_Sprites.Find(sprite), "connect_task"), task)) {
          throw ContentError(
              Format("{0}: {1}={2}: the character's connect_task does not list the task {3}, so no flag "
                     "would stand over its head for it ({4})",
                     errands.PlaceOf(task), column, sprite, task, m_Sprites.PlaceOf(sprite)));
        }
      }
      const Json* talks = m_TaskTalks.Find(task);
      for (const int64_t sprite : talks ? Numbers(*talks, "sprite") : std::vector<int64_t>()) {
        if (sprite == Number(&row, "sprite_client") || sprite == Number(&row, "sprite_delivery")) continue;
        throw ContentError(
            Format("{0}: sprite={1}: the task's talk is with the character {1}, who neither gives nor "
                   "takes the task ({2})",
                   m_TaskTalks.PlaceOf(task), sprite, errands.PlaceOf(task)));
      }
    }
  }

  /// A first line that ends a task and waits for nothing is offered from the start: where it would win a tap over the
  /// first talk that offers the task (a tap opens the highest tid that is offered), the task could never be taken.
  void CheckHandInWaits(int64_t line, const Json& talk, int64_t task, std::span<const int64_t> starters) const {
    for (const auto& [key, row] : m_Talks.All()) {
      const int64_t offer = TidOf(row);
      if (offer >= line || !Numbers(row, "front").empty() || Number(&row, "sprite") != Number(&talk, "sprite") ||
          Number(&row, "mode") != Number(&talk, "mode")) {
        continue;
      }
      const std::vector<int64_t> conversation = ConversationOf(offer);
      if (std::ranges::none_of(starters, [&](int64_t each) { return Holds(conversation, each); })) continue;
      throw ContentError(
          Format("{0}: the talk {1} ends the task {2} and waits for nothing, so it is offered from the start, and a "
                 "tap opens it before the talk {3}, of a lower tid, which offers the task: the task could never be "
                 "taken; give it talks=[the answer that starts it]",
                 m_Talks.PlaceOf(line), line, task, offer));
    }
  }

  const ContentRows& m_Rows;
  const TableRows& m_Talks;
  const TableRows& m_Sprites;
  const TableRows& m_Initiatives;
  const TableRows& m_Tasks;
  const TableRows& m_TaskTalks;
  const TableRows& m_Stories;
  std::map<int64_t, std::vector<int64_t>> m_Next;
};

}  // namespace

void CheckTalkGraph(const ContentRows& rows) { TalkGraph(rows).Check(); }

}  // namespace pack
