/*
 * Plays the server's side of the game's protocol and drives a real client against it. Every
 * message leaves in the same envelope: replies and refusals echo the request's command and number,
 * while pushes carry a count of their own. The client's waits poll the server, so both sides
 * advance in one loop.
 */
#include "support/rules/scripted_server.h"
#include "rules/common.h"

#include "orvanta/localization/localization_manager.h"
#include "orvanta/network/network_manager.h"
#include "rules/base/pending_texts.h"
#include "rules/network/network_settings.h"

namespace rules {

std::string ReplyPayload(int64_t cmd, int64_t seq, bool status, std::string data) {
  pb::s2c envelope;
  envelope.set_cmd(cmd);
  envelope.set_seq(seq);
  envelope.set_status(status);
  envelope.set_data(std::move(data));
  return SerializeMessage(envelope);
}

void ScriptedServer::Reply(const pb::c2s& request, const Message& reply) {
  Send(ReplyPayload(request.cmd(), request.seq(), true, SerializeMessage(reply)));
}

void ScriptedServer::Refuse(const pb::c2s& request, const std::string& failureText) {
  Send(ReplyPayload(request.cmd(), request.seq(), false, failureText));
}

void ScriptedServer::Push(int64_t id, const Message& push) {
  // The count goes up before sending, so a connection's first push is 1.
  Send(ReplyPayload(id, ++PushSeq(), true, SerializeMessage(push)));
}

// After two pushes a marker carries 2 again, and the next push is still 3.
void ScriptedServer::PushMarker(int64_t id) { Send(ReplyPayload(id, PushSeq(), true, "")); }

int64_t& ScriptedServer::PushSeq() {
  // exchange returns the connection count seen last time. When it goes from 1 to 2, the numbering
  // restarts from 0.
  if (std::exchange(m_PushConnection, AcceptedCount()) != AcceptedCount()) m_PushSeq = 0;
  return m_PushSeq;
}

void GameClientTest::StartClient(std::vector<const TypeInfo*> singletons) {
  NetworkSettings::Current() = {.port = server.Port()};
  // The network services go ahead of the fixture's own singletons.
  singletons.insert(singletons.begin(),
                    {&TypeOf<LocalizationManager>(), &TypeOf<orvanta::NetworkManager>(), &TypeOf<NetworkManager>()});
  Start(singletons);
  client = NetworkManager::Instance();
}

void GameClientTest::Await(const Condition& condition, std::source_location where) {
  auto polled = [&] {
    server.Poll();
    return condition();
  };
  WaitUntil(polled, where);
}

pb::c2s GameClientTest::NextRequest(std::source_location where) {
  Await([&] { return !server.received.empty(); }, where);
  // The request leaves the queue only after the return value has been parsed from it.
  ScopeExit taken([&] { server.received.pop_front(); });
  return ParseMessage<pb::c2s>(server.received.front());
}

void GameClientTest::Drain(std::source_location where) {
  // A marker makes the round trip behind everything else.
  constexpr int64_t kMarker = 9999;
  // The client answers the marker with the same command, which shows the server that the round
  // trip is complete.
  client->Register(kMarker, [] { NetworkManager::Instance()->Send(kMarker, pb::net_empty()); });
  server.PushMarker(kMarker);
  auto isMarker = [](const std::string& payload) { return ParseMessage<pb::c2s>(payload).cmd() == kMarker; };
  // Only markers are erased; real requests stay queued for NextRequest.
  Await([&] { return std::erase_if(server.received, isMarker) != 0; }, where);
}

std::string GameClientTest::TakeShownError() { return std::exchange(PendingTexts::error, {}); }

}  // namespace rules
