// How game code talks to the server. Include the .pb.h of the messages that you use.
//
//     pb::nick_name_change request;
//     request.set_name(name);
//     Cmd::NickNameChange(request, {this, [this](const pb::nick_name_change_back& reply) { Show(reply.state()); }});
//
//     Port::ReplaceAccount({this, &Self::OnReplaceAccount});
//
// Any thread may send; the connection opens if it has to. Handlers run on the main thread, unless their target has
// gone. Before the client exists, nothing is sent or registered.
#pragma once

#include "rules/common.h"
#include "rules/network/command_list.h"
#include "rules/network/network_manager.h"

namespace rules {

namespace pb {
#define DECLARE_BOTH(id, name, request, reply) \
  class request;                               \
  class reply;
#define DECLARE_ONE(id, name, message) class message;
PROTOCOL_COMMANDS(DECLARE_BOTH, DECLARE_ONE)
PROTOCOL_PUSHES(DECLARE_ONE)
#undef DECLARE_BOTH
#undef DECLARE_ONE
}  // namespace pb

/// Hands `callback` what the bytes decode to.
template <class M>
DataHandler Decoding(Callback<void(const M&)> callback) {
  return [callback = std::move(callback)](std::string_view data) { callback(ParseMessage<M>(data)); };
}

template <class RequestMessage, class ReplyMessage>
struct RequestCommand {
  using Request = RequestMessage;
  using Reply = ReplyMessage;

  /// Without `exception`, a refusal is shown to the player as an error.
  void operator()(const Request& message, Callback<void(const Reply&)> callback, FailureHandler exception = {}) const {
    if (auto client = NetworkManager::Instance()) {
      client->Send(id, message, Decoding(std::move(callback)), std::move(exception));
    }
  }

  /// For a caller that must not be left waiting: exactly one of the two runs. `failed` does after a refusal, which is
  /// still shown or given to `exception`, a close, or a reply that cannot be decoded; and at once without a client.
  void OrElse(const Request& message, Callback<void(const Reply&)> callback, Action failed,
              FailureHandler exception = {}) const {
    const auto client = NetworkManager::Instance();
    if (!client) return failed();
    const auto decode = [=](std::string_view data) {
      Reply reply;
      Guarded([&] { MergeMessage(reply, data); }) ? callback(reply) : failed();
    };
    client->Send(id, message, decode, std::move(exception), failed);
  }

  /// For what the player did, which a cut must not lose: a close keeps the request, and it goes again once the game
  /// has logged in again. Only for a request that the server may take twice, since the cut may have come after it
  /// took the first. `failed` hears of a refusal, which is still shown, and of the way back to the login screen.
  void Repeating(const Request& message, Callback<void(const Reply&)> callback, Action failed = {}) const {
    if (auto client = NetworkManager::Instance()) {
      client->SendRepeating(id, message, Decoding(std::move(callback)), std::move(failed));
    }
  }

  int64_t id;
};

/// A command without a reply.
template <class RequestMessage>
struct NoticeCommand {
  using Request = RequestMessage;

  void operator()(const Request& message) const {
    if (auto client = NetworkManager::Instance()) client->Send(id, message);
  }

  int64_t id;
};

template <class PushMessage>
struct PushPort {
  using Push = PushMessage;

  /// A push has one handler: this replaces the former.
  void operator()(Callback<void(const Push&)> callback) const {
    if (auto client = NetworkManager::Instance()) client->Register(id, Decoding(std::move(callback)));
  }

  int64_t id;
};

struct Cmd {
#define DEFINE_REQUEST(id, name, request, reply) static constexpr RequestCommand<pb::request, pb::reply> name{id};
#define DEFINE_NOTICE(id, name, request) static constexpr NoticeCommand<pb::request> name{id};
  PROTOCOL_COMMANDS(DEFINE_REQUEST, DEFINE_NOTICE)
#undef DEFINE_REQUEST
#undef DEFINE_NOTICE
};

struct Port {
#define DEFINE_PUSH(id, name, message) static constexpr PushPort<pb::message> name{id};
  PROTOCOL_PUSHES(DEFINE_PUSH)
#undef DEFINE_PUSH
};

}  // namespace rules
