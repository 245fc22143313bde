/*
 * Turns a client's bytes into payloads and payloads into bytes for the client, once a handshake
 * has set the scrambler's key. Receive hands each complete frame to Verify until the proof and
 * then the client's time have been accepted; later frames are unscrambled for the caller.
 * Everything that goes out, the handshake's answer included, gathers in m_Output until TakeOutput.
 */
#include "orvanta/network/server_stream.h"

namespace orvanta {

// The key derives from the sent time alone, so that time is enough to scramble as the stream that
// did the handshake would.
ServerStream::ServerStream(int64_t sentTime) : m_Step(Step::Verified), m_SentTime(sentTime) {
  m_Scrambler.SetKey(handshake::MakeServerTime(sentTime));
}

std::vector<std::string> ServerStream::Receive(std::string_view bytes) {
  std::vector<std::string> payloads;
  for (FrameReader::Part part; (part = m_Reader.Read(bytes)) != FrameReader::Part::None;) {
    if (part == FrameReader::Part::Header) {
      // Tested when the header is read, so an oversized frame fails before its payload is
      // collected.
      if (!IsVerified() && m_Reader.PayloadLength() > kMaxHandshakeLength) {
        throw FrameError(Format("A frame of the handshake announces {0} bytes; the most is {1}",
                                m_Reader.PayloadLength(), kMaxHandshakeLength));
      }
    } else if (IsVerified()) {
      payloads.push_back(m_Scrambler.Xor(m_Reader.TakePayload()));
    } else {
      Verify(m_Reader.TakePayload());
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
  // Write does not scramble, so the time goes out plain although the key is already set.
  Write(time);
  m_Step = Step::ClientTime;
}

void ServerStream::Send(std::string payload) {
  if (!IsVerified()) throw FrameError("Nothing can be sent before the handshake is over");
  Write(m_Scrambler.Xor(std::move(payload)));
}

void ServerStream::SendFramed(std::string frame) {
  if (!IsVerified()) throw FrameError("Nothing can be sent before the handshake is over");
  const size_t length = frame.size() - kHeaderLength;
  const std::string header = GenHeader(length, kHeaderLength);
  std::ranges::copy(header, frame.begin());
  m_Scrambler.XorAt(frame.data() + kHeaderLength, length, 0);
  if (m_Output.empty()) {
    m_Output = std::move(frame);
  } else {
    m_Output += frame;
  }
}

void ServerStream::BeginFramed(size_t length, std::string first) {
  if (first.size() < kHeaderLength || first.size() - kHeaderLength > length)
    throw FrameError("The first part is longer than its frame");
  m_PartAt = 0;
  m_PartEnd = length;
  first.erase(0, kHeaderLength);
  m_Output += GenHeader(length, kHeaderLength);
  SendPart(std::move(first));
}

void ServerStream::SendPart(std::string part) {
  if (!IsVerified()) throw FrameError("Nothing can be sent before the handshake is over");
  // m_PartAt never passes m_PartEnd, so the subtraction cannot wrap: with 6 of 10 bytes sent, a
  // part of 4 is accepted and one of 5 throws.
  if (part.size() > m_PartEnd - m_PartAt) throw FrameError("A part goes beyond the length of its frame");
  // The offset carries on from the parts before, not from 0 each time.
  m_Scrambler.XorAt(part.data(), part.size(), m_PartAt);
  m_PartAt += part.size();
  if (m_Output.empty()) {
    m_Output = std::move(part);
  } else {
    m_Output += part;
  }
}

void ServerStream::Write(std::string_view payload) {
  m_Output.append(GenHeader(payload.size(), kHeaderLength)).append(payload);
}

}  // namespace orvanta
