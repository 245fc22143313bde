#include "pack/talk_graph.h"

#include <set>

#include "base/text/text.h"
#include "rules/table/sprites.schema.h"
#include "rules/table/talks.schema.h"
#include "rules/table/tasks.schema.h"

namespace pack {
namespace {

bool Holds(std::span<const int64_t> ids, int64_t id) { return std::ranges::find(ids, id) != ids.end(); }

/// The talks as the talk window walks them: a line of a character's leads on to its next line, or shows the
/// player's answers as buttons; an answer leads on to the first of its next talks; a talk with no next closes.
class TalkGraph {
 public:
  explicit TalkGraph(const ContentRows& rows)
      : m_Talks(rows.Of(NpcTalkTable::s_Table.Name())),
        m_Sprites(rows.Of(SpriteTable::s_Table.Name())),
        m_Initiatives(rows.Of(NpcTalkInitiativeTable::s_Table.Name())),
        m_Tasks(rows.Of(TaskTable::s_Table.Name())),
        m_TaskTalks(rows.Of(TaskConnectedTalkTable::s_Table.Name())) {
    for (const auto& [key, row] : m_Talks.All()) m_Next[TidOf(row)] = Numbers(row, "next");
  }

  void Check() {
    CheckOpenings();
    CheckCircles();
    CheckAnswersLeadToLines();
    CheckErrandsInOneTalk();
    CheckHandIns();
  }

 private:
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
    for (const auto& [key, row] : m_TaskTalks.All()) {
      for (const int64_t talk : Numbers(row, "start_talk")) {
        if (talk > 0 && m_Talks.Find(talk) && IsAnswer(talk)) {
          throw ContentError(
              Format("{0}: start_talk={1}: the talk that the task opens with is an answer, which the player "
                     "speaks: it opens with the character's line that the answer follows",
                     m_TaskTalks.PlaceOf(TidOf(row)), talk));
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

  const TableRows& m_Talks;
  const TableRows& m_Sprites;
  const TableRows& m_Initiatives;
  const TableRows& m_Tasks;
  const TableRows& m_TaskTalks;
  std::map<int64_t, std::vector<int64_t>> m_Next;
};

}  // namespace

void CheckTalkGraph(const ContentRows& rows) { TalkGraph(rows).Check(); }

}  // namespace pack
