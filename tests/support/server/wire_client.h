#pragma once

#include "orvanta/network/frame.h"
#include "orvanta/network/handshake.h"
#include "orvanta/network/network_encryptor_for_xor.h"
#include "rules/network/commands.h"
#include "rules/protobuf/envelope.pb.h"
#include "server/store/descriptor.h"
#include "server/store/role_store.h"

namespace server {

/// A connected socket.
Descriptor ConnectToLoopback(int port);

/// A client that sends only what the test tells it, and blocks for the answers.
class WireClient {
 public:
  /// With no proof it stops short of the handshake. Else that fails with an Error.
  explicit WireClient(int port, std::optional<std::string_view> proof = handshake::kDefaultProofText);
  /// The handshake in its two halves, for a client that stops in its middle: the proof sent and the server's time
  /// read, then the client's time sent.
  void SendProof(std::string_view proof);
  void AnswerServerTime();

  /// Sends a request and gives its reply, collecting the pushes before it. A refusal is an Error with its text.
  template <class Request, class Reply>
  Reply Ask(RequestCommand<Request, Reply> command, const std::type_identity_t<Request>& request, int64_t seq = 1) {
    Send(command.id, request, seq);
    return ParseMessage<Reply>(AwaitReply(command.id, seq));
  }
  RoleState LogIn(const std::string& account, bool reconnect = false);

  void Send(int64_t cmd, const Message& request, int64_t seq = 1);
  void SendPayload(std::string payload);
  /// A payload as it goes on the wire, to be sent with others at once.
  std::string Framed(std::string payload) const;
  void SendBytes(std::string_view bytes);
  std::string AwaitReply(int64_t cmd, int64_t seq);
  /// Collects pushes until the server closes the connection.
  void AwaitClose();
  /// Waits for the first bytes of whatever comes next, then breaks the connection off with a reset, as a client does
  /// that crashes while it is being told something.
  void BreakOff();

  /// The ids of the pushes so far, which are forgotten.
  std::vector<int64_t> TakePushIds();
  template <class M>
  M LastPush(PushPort<M> port) const {
    return ParseMessage<M>(m_LastPushes.at(port.id));
  }

  /// The label of the device that it logs in from.
  std::string device = "wire";
  /// Of the latest login.
  pb::role_login summary;
  pb::scene_login scene;
  Uid roleId = 0;

 private:
  std::optional<std::string> ReadFrame();
  std::optional<pb::s2c> ReadUntilReply();

  Descriptor m_Socket;
  std::string m_ServerTime;
  FrameReader m_Reader{4};
  std::deque<std::string> m_Frames;
  NetworkEncryptorForXor m_Scrambler;
  int64_t m_PushSeq = 0;
  std::vector<int64_t> m_PushIds;
  std::map<int64_t, std::string> m_LastPushes;
};

/// Writes them into a role's file as the server's commit does, each section into its own rows.
void SaveChanges(RoleStore& store, const pb::data_sync& changes);

// Of a login's state.
int64_t Held(const RoleState& state, Tid resourceTid);
int64_t PropertyOf(const RoleState& state, Uid entityUid, Tid propertyTid);

}  // namespace server
