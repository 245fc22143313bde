#include "orvanta/network/handshake.h"

#include <openssl/evp.h>

#include "base/text/text.h"

namespace orvanta {

std::string HandshakeGenerator::Draw(size_t count) {
  std::string bytes(count, '\0');
  for (char& byte : bytes) byte = static_cast<char>(Draw());
  return bytes;
}

namespace handshake {
namespace {

constexpr size_t kKeyDraws = 24;
constexpr size_t kFillerDraws = 47;
constexpr size_t kPlainLength = 32;
constexpr size_t kCipherLength = 48;

enum class Direction { Decrypt = 0, Encrypt = 1 };

const unsigned char* Unsigned(std::string_view bytes) { return reinterpret_cast<const unsigned char*>(bytes.data()); }

/// Looked up once: given the library's built-in table instead, every run of the cipher would look it up again, and all
/// threads that do so at once queue on the library's one lock. Kept to the end, as other threads may still use it.
/// Null when the library has no such cipher.
const EVP_CIPHER* Aes256Ecb() {
  static const EVP_CIPHER* const cipher = EVP_CIPHER_fetch(nullptr, "AES-256-ECB", nullptr);
  return cipher;
}

/// AES-256 in ECB mode with PKCS7 padding, under the next key of `generator`. Absent when the padding is wrong.
std::optional<std::string> RunCipher(Direction direction, HandshakeGenerator& generator, std::string_view input) {
  std::string key = ToBase64(generator.Draw(kKeyDraws));
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  std::vector<unsigned char> output(input.size() + EVP_MAX_BLOCK_LENGTH);
  int body = 0;
  int tail = 0;
  const EVP_CIPHER* cipher = Aes256Ecb();
  bool done = context && cipher &&
              EVP_CipherInit_ex(context.get(), cipher, nullptr, Unsigned(key), nullptr, static_cast<int>(direction)) &&
              EVP_CipherUpdate(context.get(), output.data(), &body, Unsigned(input), static_cast<int>(input.size())) &&
              EVP_CipherFinal_ex(context.get(), output.data() + body, &tail);
  if (!done) return std::nullopt;
  return std::string(output.begin(), output.begin() + body + tail);
}

std::string PadWithSpaces(std::string_view text) {
  if (text.size() > kPlainLength) throw Error(Format("The proof text is longer than {0} bytes", kPlainLength));
  return std::string(text).append(kPlainLength - text.size(), ' ');
}

std::string Encrypt(HandshakeGenerator& generator, std::string_view text) {
  auto cipher = RunCipher(Direction::Encrypt, generator, PadWithSpaces(text));
  if (!cipher) throw Error("AES-256 is not available");
  return *cipher;
}

}  // namespace

std::string MakeProof(std::string_view proofText, int64_t nowMillisecond) {
  uint8_t seed = HandshakeGenerator(nowMillisecond).Draw();
  HandshakeGenerator generator(seed);
  std::string payload = Encrypt(generator, proofText);
  payload += generator.Draw(kFillerDraws);
  return payload + static_cast<char>(seed);
}

bool CheckProof(std::string_view payload, std::string_view proofText) {
  if (payload.size() != kCipherLength + kFillerDraws + 1) return false;
  HandshakeGenerator generator(static_cast<uint8_t>(payload.back()));
  return RunCipher(Direction::Decrypt, generator, payload.substr(0, kCipherLength)) == PadWithSpaces(proofText);
}

std::string MakeServerTime(int64_t serverTime) { return std::to_string(serverTime); }

std::optional<int64_t> ReadServerTime(std::string_view payload) { return ParseInt64(payload); }

std::string MakeClientTime(int64_t estimate, int64_t serverTime) {
  HandshakeGenerator generator(serverTime);
  return Encrypt(generator, std::to_string(estimate));
}

std::optional<int64_t> ReadClientTime(std::string_view payload, int64_t serverTime) {
  if (payload.size() != kCipherLength) return std::nullopt;
  HandshakeGenerator generator(serverTime);
  auto text = RunCipher(Direction::Decrypt, generator, payload);
  return text ? ParseInt64(*text) : std::nullopt;
}

}  // namespace handshake
}  // namespace orvanta
