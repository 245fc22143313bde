#include "orvanta/network/server_stream.h"

namespace orvanta {

std::vector<std::string> ServerStream::Receive(std::string_view bytes) {
  std::vector<std::string> payloads;
  for (std::string& payload : m_Reader.ReadAll(bytes)) {
    if (IsVerified()) {
      payloads.push_back(m_Scrambler.Xor(std::move(payload)));
    } else {
      Verify(payload);
    }
  }
  return payloads;
}

void ServerStream::Verify(std::string_view payload) {
  if (m_Step == Step::ClientTime) {
    if (!handshake::ReadClientTime(payload, m_SentTime)) throw FrameError("The client's time is unreadable");
    m_Step = Step::Verified;
    return;
  }
  if (!handshake::CheckProof(payload, m_ProofText)) throw FrameError("The client's proof is wrong");
  m_SentTime = m_Now();
  const std::string time = handshake::MakeServerTime(m_SentTime);
  m_Scrambler.SetKey(time);
  Write(time);
  m_Step = Step::ClientTime;
}

void ServerStream::Send(std::string payload) {
  if (!IsVerified()) throw FrameError("Nothing can be sent before the handshake is over");
  Write(m_Scrambler.Xor(std::move(payload)));
}

void ServerStream::Write(std::string_view payload) {
  m_Output.append(GenHeader(payload.size(), kHeaderLength)).append(payload);
}

}  // namespace orvanta
