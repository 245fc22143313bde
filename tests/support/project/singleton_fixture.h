// The game's managers and the game-state singletons against a scripted server:
//
//     StartSingletons("table ChapterInfoTable ...");
//     Held(1, TaskState::Over);
//     LogIn();
//     Push(2, TaskState::Over);
//     EXPECT_THAT(heard, ElementsAre("running 3 2 100"));
#pragma once

#include "orvanta/task/task.h"
#include "project/common.h"
#include "rules/protobuf/entity.pb.h"
#include "rules/table/entities.schema.h"
#include "support/project/whole_client.h"

namespace project {

inline constexpr auto kStart = TaskState::Start, kComplete = TaskState::Complete, kOver = TaskState::Over;

class SingletonTest : public WholeClientTest {
 protected:
  /// Every described game-state singleton.
  static std::vector<const TypeInfo*> StateSingletons();
  /// Starts the game with every game-state singleton and `more`, kTaskContent and the task type CONDITION, then
  /// `content`. A task with no counters completes by itself, and asks the server; give those that are to wait
  /// `counter=[Catches]`.
  void StartSingletons(std::string_view content, const std::vector<const TypeInfo*>& more = {});
  static constexpr Uid kBaseUid = 1;

  /// An entity of the login, with its properties. The base entity is there from the start, with uid kBaseUid.
  using Properties = std::vector<std::pair<Tid, Ref<Object>>>;
  static pb::entity EntityMessage(Uid uid, Tid tid, const Properties& properties = {});
  pb::entity& LoggedInEntity(Uid uid, Tid tid, const Properties& properties = {});
  /// The server adds or changes an entity, and the client has handled it.
  void PushEntity(const pb::entity& entity);
  /// A task of the login.
  void Held(Tid taskTid, TaskState state, Uid uid = 0);
  /// The server moves tasks, in one push, and the client has handled it.
  void Push(const std::vector<std::pair<Tid, TaskState>>& tasks);
  void Push(Tid taskTid, TaskState state) { Push({{taskTid, state}}); }
  /// Logs in once more with the same data, as after a lost connection.
  void Reconnect();

  /// Records each raise of the event as the name and its arguments, for the life of the test.
  template <class... Args>
  void Hear(Event<Args...>& event, std::string name) {
    m_Hearing.push_back(event.Subscribe([this, name](Args... args) {
      std::string text = name;
      ((text += " " + ToText(args)), ...);
      heard.push_back(text);
    }));
  }
  /// What was heard since the last call.
  std::vector<std::string> Heard() { return std::exchange(heard, {}); }

  std::vector<std::string> heard;

 private:
  std::vector<Subscription> m_Hearing;
};

}  // namespace project
