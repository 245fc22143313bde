/*
 * Runs the client's network services over an in-memory wire instead of a socket. The constructor
 * starts the services and passes what the wire receives, and its errors, on to the client's own
 * connection. Tests then feed bytes with Receive or start afresh with Reopen, and the destructor
 * releases the singletons.
 */
#include "support/rules/socketless_client.h"
#include "rules/common.h"

#include "orvanta/base/singleton_manager.h"
#include "orvanta/localization/localization_manager.h"
#include "orvanta/network/network_encryptor_for_xor.h"
#include "orvanta/network/network_manager.h"
#include "orvanta/time/time.h"
#include "rules/network/network_codec_for_protobuf.h"
#include "rules/network/network_settings.h"

namespace rules {

SocketlessClient::SocketlessClient() {
  NetworkSettings::Current().UrlForQuorleSdk.clear();
  SingletonManager::CreateModule<LocalizationManager>();
  const auto registry = SingletonManager::CreateModule<orvanta::NetworkManager>();
  SingletonManager::CreateModule<NetworkManager>();
  SingletonManager::Initialize();

  const auto own = registry->GetConnection(NetworkManager::kConnectionName);
  m_Wire.OnReceived.Add([own](auto, const Any& message) { own->OnReceived(own, message); });
  m_Wire.OnError.Add([own](auto, NetworkError error, const std::string& text) { own->OnError(own, error, text); });
  // Each connect gets a new scrambler and codec, so no cipher state carries over.
  m_Wire.OnConnected.Add([](Ptr<NetworkConnection> wire) {
    auto scrambler = Make<NetworkEncryptorForXor>();
    scrambler->SetKey(ToText(Time::StartTime()));
    wire->SetNetworkEncryptor(scrambler);
    wire->SetNetworkCodec(Make<NetworkCodecForProtobuf>());
  });
}

SocketlessClient::~SocketlessClient() { SingletonManager::ReleaseAll(); }

void SocketlessClient::Reopen() {
  // The client hears of the loss first; then old output is cleared, so that written holds only
  // what follows.
  m_Wire.OnError(&m_Wire, NetworkError::ConnectError, "");
  m_Wire.written.clear();
  m_Wire.Open();
}

void SocketlessClient::Receive(std::string_view bytes) {
  // Long input goes in pieces: 20 buffer lengths arrive as 8, 8 and 4.
  constexpr size_t kPiece = 8 * NetworkConnection::DEFAULT_BUFFER_LENGTH;
  for (size_t at = 0; at < bytes.size(); at += kPiece) m_Wire.Deliver(bytes.substr(at, kPiece));
  while (!Guarded([this] { m_Wire.Update(0); })) continue;
}

}  // namespace rules
