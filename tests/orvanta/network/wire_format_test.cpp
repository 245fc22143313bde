/*
 * Checks the wire format from the bottom up: length headers, frames read back from bytes cut
 * anywhere, the XOR scrambler, the handshake messages and a ServerStream that joins them. The
 * scrambler takes its key position from the byte offset in the payload, which lets it run as a
 * filter inside FrameReader while a frame is still arriving. A ServerStream wants a proof frame,
 * then a client time frame, before it yields payloads or accepts a reply.
 */
#include "orvanta/network/server_stream.h"

#include "base/text/text.h"

namespace orvanta {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;

TEST(Frame, HeadersAreBigEndianAndNeverCutShort) {
  EXPECT_EQ(ToHex(GenHeader(255, 1)), "ff");
  EXPECT_EQ(ToHex(GenHeader(256, 2)), "0100");
  EXPECT_EQ(ToHex(GenHeader(0x010203, 4)), "00010203");
  EXPECT_THROW(GenHeader(256, 1), FrameError);
  EXPECT_THROW(GenHeader(65536, 2), FrameError);
  EXPECT_THROW(GenHeader(kMaxPayloadLength + 1, 4), FrameError);
  EXPECT_THROW(GenHeader(1, 3), FrameError);
}

TEST(Frame, IsPutTogetherHoweverTheBytesAreCut) {
  // The empty payload has to be reported from its header alone. The 0xff bytes would read as huge
  // lengths if the reader lost its place.
  const std::vector<std::string> payloads = {"one", "", std::string(200, '\xff'), "four"};
  for (int width : {1, 2, 4}) {
    std::string stream;
    for (const auto& payload : payloads) stream += GenHeader(payload.size(), width) + payload;
    // Pieces of 1 split the wider headers themselves; 1000 is longer than the whole stream, at
    // most 223 bytes, and brings all four frames in one call.
    for (size_t piece : {1, 2, 3, 7, 1000}) {
      FrameReader reader(width);
      std::vector<std::string> read;
      for (size_t at = 0; at < stream.size(); at += piece) {
        std::ranges::move(reader.ReadAll(stream.substr(at, piece)), std::back_inserter(read));
      }
      EXPECT_EQ(read, payloads) << width << " " << piece;
    }
  }
}

TEST(Frame, APayloadLeftUntakenGivesWayToTheNextOne) {
  FrameReader reader(1);
  const std::string stream = GenHeader(3, 1) + "abc" + GenHeader(2, 1) + "de";
  std::string_view bytes = stream;
  using Part = FrameReader::Part;
  // Read stops after one part and leaves the rest in bytes, so four calls walk through two frames.
  for (const Part expected : {Part::Header, Part::Payload, Part::Header, Part::Payload}) {
    EXPECT_EQ(reader.Read(bytes), expected);
  }
  EXPECT_EQ(reader.TakePayload(), "de");
}

TEST(Frame, AnAnnouncedLengthIsBoundedAndReservesLittle) {
  // The s suffix keeps the zero bytes; as a plain C string the header would end after its first
  // byte.
  EXPECT_THROW(FrameReader(4).ReadAll("\x04\0\0\x01"s), FrameError);
  EXPECT_THROW(FrameReader(4).ReadAll("\xff\xff\xff\xff"), FrameError);
  FrameReader reader(4);
  reader.ReadAll(GenHeader(kMaxPayloadLength, 4) + std::string(100, 'x'));
  EXPECT_LT(reader.TakePayload().capacity(), 10'000u);
}

TEST(Scrambler, ChangesEveryFourthByteAndStartsOverWithEachPayload) {
  NetworkEncryptorForXor scrambler;
  scrambler.SetKey("123");
  // An empty key leaves the earlier one in force, as the expected bytes still come from "123".
  scrambler.SetKey("");
  std::string expected(10'001, '\0');
  // Zero bytes turn into the key itself: index 3 gets '1', 7 gets '2', 11 gets '3' and 15 gets '1'
  // again. The 2,500 key bytes used end one past a full round, so a position carried into the
  // decryption below would show.
  for (size_t i = 3; i < expected.size(); i += 4) expected[i] = "123"[i / 4 % 3];
  EXPECT_EQ(scrambler.Encryption(std::string(10'001, '\0')), expected);
  EXPECT_EQ(scrambler.Decryption(expected), std::string(10'001, '\0'));

  scrambler.SetKey("岛");
  // A character beyond one byte spreads over two: U+5C9B puts 5c in the third byte and 9b in the
  // fourth. The fifth byte begins a new group of four and stays as it is.
  EXPECT_EQ(ToHex(scrambler.Xor(std::string(5, '\0'))), "00005c9b00");
}

TEST(Scrambler, WritesOnlyTheBytesItIsGiven) {
  NetworkEncryptorForXor scrambler;
  scrambler.SetKey("1700000000000");
  // The 13 characters touch every fourth byte, so the key repeats after 52 bytes, and 3'328 is 64
  // such rounds.
  const std::string whole = scrambler.Xor(std::string(8'000, '\0'));
  // Every count from 1 to 8 ends a run on a byte of the key that is not zero, and 3'327 to 3'329 near its wrap.
  for (size_t offset : {0, 1, 3, 3'326, 3'328}) {
    for (size_t count : {1, 2, 3, 4, 5, 6, 7, 8, 3'327, 3'328, 3'329}) {
      // One spare byte on either side catches a write before or past the run.
      std::string inPlace(count + 2, '\0');
      scrambler.XorAt(inPlace.data() + 1, count, offset);
      std::string into(count + 2, '\0');
      const std::string from(count + 2, '\0');
      scrambler.XorInto(from.data() + 1, into.data() + 1, count, offset);
      const std::string expected = '\0' + whole.substr(offset, count) + '\0';
      EXPECT_EQ(ToHex(inPlace), ToHex(expected)) << offset << " " << count;
      EXPECT_EQ(ToHex(into), ToHex(expected)) << offset << " " << count;
    }
  }
}

TEST(Scrambler, InPiecesAsAFrameArrivesIsTheSameAsWhole) {
  std::string payload(100'000, '\0');
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 7);
  auto check = [&](std::string_view key, size_t cut) {
    NetworkEncryptorForXor scrambler;
    scrambler.SetKey(key);
    const std::string wire = GenHeader(payload.size(), 4) + scrambler.Xor(payload);
    FrameReader reader(4);
    std::vector<size_t> offsets;
    std::string_view rest = wire;
    while (!rest.empty()) {
      std::string_view piece = rest.substr(0, cut);
      rest.remove_prefix(piece.size());
      while (!piece.empty()) {
        const FrameReader::Part part = reader.Read(piece);
        // The filter goes in between the header and the first payload byte, so that nothing
        // reaches the payload unfiltered and the first offset is 0.
        if (part != FrameReader::Part::Header) continue;
        reader.FilterPayload([&](const char* from, char* to, size_t count, size_t offset) {
          offsets.push_back(offset);
          scrambler.DecryptPiece(from, to, count, offset);
        });
      }
    }
    EXPECT_EQ(reader.TakePayload(), payload) << key << " " << cut;
    // Even when one piece holds the entire wire, the filter must be called more than once, with
    // offsets that never go back.
    EXPECT_TRUE(offsets.size() > 1 && offsets.front() == 0 && std::ranges::is_sorted(offsets)) << cut;
  };
  for (size_t cut : {1, 3, 52, 3'333, 8'192, 60'000, 200'000}) check("1700000000000", cut);
  check("", 8'192);  // without a key the pieces still have to reach the payload
}

// The examples of docs/server/protocol.md, worked out independently of this code.
TEST(Handshake, MatchesTheDocumentedExample) {
  EXPECT_EQ(ToHex(HandshakeGenerator(0).Draw(8)), "3c47d1aa629f57a3");
  EXPECT_EQ(ToHex(handshake::MakeProof("island", 1'700'000'000'000)),
            "90d9e86485cc524b2c759e3589b0c7f3492a5b8aa538ac1a2f677382973dcf3eca937c46f7f22057b6b6b5df9ad27174"
            "9a94a3d500b570d65f929ec8575ed681e9069525bdf8a32d3ab51099e5d8db3ed38da32035a40d513bc5b4cbd75ededa");
  EXPECT_EQ(ToHex(handshake::MakeClientTime(1'700'000'000'490, 1'700'000'000'500)),
            "8fe274246bc53d2b53b9afd8164d2dd647de16fc3623b44eadaff82de2a7560d6a6df4677e2202bd5dde8e26bafcc540");
}

TEST(Handshake, TheServerTimeMayHaveASignAndWhiteSpace) {
  EXPECT_EQ(handshake::ReadServerTime(" +17\r\n"), 17);
  for (const char* text : {"17a", "1 7", "99999999999999999999", "\xff"}) {
    EXPECT_EQ(handshake::ReadServerTime(text), std::nullopt) << text;
  }
}

TEST(ServerStream, RefusesAWrongProofOrClientTime) {
  auto framed = [](const std::string& payload) { return GenHeader(payload.size(), 4) + payload; };
  // Each call starts a fresh server whose clock stands at 5, so one refusal cannot affect the next
  // case.
  auto receive = [](const std::string& bytes) { return ServerStream("island", [] { return 5; }).Receive(bytes); };
  const std::string proof = framed(handshake::MakeProof("island", 1));

  EXPECT_THAT(receive(proof + framed(handshake::MakeClientTime(4, 5)) + framed("")), ElementsAre(""));
  EXPECT_THROW(receive(framed(handshake::MakeProof("other", 1))), FrameError);
  EXPECT_THROW(receive(framed("short")), FrameError);
  EXPECT_THROW(receive(proof + framed(handshake::MakeClientTime(4, 600))), FrameError);
  // A stranger's long frame is refused at its header, before its bytes are kept.
  EXPECT_THROW(receive(GenHeader(ServerStream::kMaxHandshakeLength + 1, 4)), FrameError);
  EXPECT_THROW(receive(proof + GenHeader(ServerStream::kMaxHandshakeLength + 1, 4)), FrameError);
}

// A reply written into its frame already, behind room for the header, or sent in parts, goes out as the same bytes.
TEST(ServerStream, SendsAPayloadInItsFrameAsItWouldSendItAlone) {
  const std::string handshake =
      GenHeader(96, 4) + handshake::MakeProof("island", 1) + GenHeader(48, 4) + handshake::MakeClientTime(4, 5);
  ServerStream stream("island", [] { return 5; });
  stream.Receive(handshake);
  // Drops what the handshake left to send, so that the outputs compared below hold the reply
  // alone.
  stream.TakeOutput();
  stream.Send("reply");
  const std::string sent = stream.TakeOutput();
  stream.SendFramed("    reply");
  EXPECT_EQ(stream.TakeOutput(), sent);
  // The 5 is the length of the whole payload: "re" after the four bytes of header room, then "ply"
  // to complete it. Announcing 4 with five bytes in hand is refused below.
  stream.BeginFramed(5, "    re");
  stream.SendPart("ply");
  EXPECT_EQ(stream.TakeOutput(), sent);
  stream.BeginFramed(5, "    reply");
  EXPECT_EQ(stream.TakeOutput(), sent) << "the whole payload in the first part";
  EXPECT_THROW(stream.BeginFramed(4, "    reply"), FrameError);
  stream.Send("reply");
  EXPECT_EQ(stream.TakeOutput(), sent) << "a frame refused at its start leaves nothing of it";
  EXPECT_THROW(ServerStream("island", [] { return 5; }).SendFramed("    reply"), FrameError);
}

}  // namespace
}  // namespace orvanta
