#pragma once

#include "rules/base/data_sync_manager.h"
#include "rules/common.h"
#include "rules/protobuf/data_sync.pb.h"
#include "rules/protobuf/login_section.pb.h"
#include "support/rules/scripted_server.h"
#include "tarnwick/authoring/content_compiler.h"

namespace rules {

class TarnwickAssetImplement;

/// The game's managers below the screen, composed as the game composes them, against a scripted server. As in the game,
/// the tables arrive through the loader, after the managers have been initialised.
///
///     StartGame("entity Plot = 20 ...");
///     (*saved.logic.mutable_entity_map())[1] = ...;
///     LogIn();
class WholeClientTest : public GameClientTest {
 protected:
  /// The sections of the login reply.
  struct Saved {
    pb::role_login role;
    pb::resource_login resources;
    pb::task_login tasks;
    pb::tarnwick_login logic;
    pb::talk_login talks;
  };

  void SetUp() override {}
  void TearDown() override;
  void StartGame(std::string_view contentText, std::vector<const TypeInfo*> singletons = {});
  int64_t Id(const std::string& name) const { return m_Content[name]; }

  /// With `saved`.
  pb::net_login_back LoginReply() const;
  /// Does what the login screen does, and answers with that.
  void LogIn();
  /// The same, but leaves what the login sets going to run in the frames that follow: for a test that holds some of
  /// the game back meanwhile.
  void LogInUnsettled();
  /// Waits for the next request, which must be this command, and decodes it. Answer `request`. Heartbeats are passed
  /// over: the connection sends one after 30 s of frames without traffic, and a long wait's frames add up to that.
  template <class Command>
  Command::Request Expect(const Command& command, std::source_location where = std::source_location::current()) {
    do request = NextRequest(where);
    while (request.cmd() == 0);
    if (request.cmd() != command.id) throw Error(Format("Command {0} came in place of {1}", request.cmd(), command.id));
    return ParseMessage<typename Command::Request>(request.data());
  }
  /// Waits for a data_sync and confirms it.
  pb::data_sync TakeSync(std::source_location where = std::source_location::current());
  /// Until the client has handled all that the server has sent, on every thread, and the server has read its answers.
  void Digest();

  Saved saved;
  pb::c2s request;

 private:
  /// Before the managers start, as the game's composition root does: plugs the game's services into them and the
  /// table loader into the logic runtime. A fixture over the screen names the screen's root in their place.
  virtual void Compose(std::vector<const TypeInfo*>& managers);
  /// Sends the login and answers it with `saved`.
  void AnswerLogin();

  CompiledContent m_Content;
  /// Composed here, and not by the screen's root.
  std::shared_ptr<TarnwickAssetImplement> m_TableLoader;
};

}  // namespace rules
