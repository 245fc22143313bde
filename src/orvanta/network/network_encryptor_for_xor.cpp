#include "orvanta/network/network_encryptor_for_xor.h"

#include "base/text/text.h"

namespace orvanta {
namespace {

[[gnu::always_inline]] inline void XorRunBody(char* bytes, const char* key, size_t count) {
  for (size_t i = 0; i < count; ++i) bytes[i] ^= key[i];
}

void XorRunPlain(char* bytes, const char* key, size_t count) { XorRunBody(bytes, key, count); }
[[gnu::target("avx2")]] void XorRunAvx2(char* bytes, const char* key, size_t count) { XorRunBody(bytes, key, count); }
[[gnu::target("avx512bw")]] void XorRunAvx512(char* bytes, const char* key, size_t count) {
  XorRunBody(bytes, key, count);
}

/// The widest version that the processor has: a login reply is a megabyte. Chosen on the first call rather than
/// when the library is loaded, which the sanitizers' start-up does not survive.
void XorRun(char* bytes, const char* key, size_t count) {
  using Run = void (*)(char*, const char*, size_t);
  static const Run run = [] {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512bw")) return &XorRunAvx512;
    return __builtin_cpu_supports("avx2") ? &XorRunAvx2 : &XorRunPlain;
  }();
  run(bytes, key, count);
}

}  // namespace

void NetworkEncryptorForXor::SetKey(std::string_view key) {
  constexpr int kRepetitions = 64;
  if (key.empty()) return;
  std::string once;
  for (char16_t unit : ToUtf16(key)) once += {0, 0, static_cast<char>(unit >> 8), static_cast<char>(unit)};
  m_Key.clear();
  for (int i = 0; i < kRepetitions; ++i) m_Key += once;
}

std::string NetworkEncryptorForXor::Xor(std::string bytes) const {
  XorAt(bytes.data(), bytes.size(), 0);
  return bytes;
}

void NetworkEncryptorForXor::XorAt(char* bytes, size_t count, size_t offset) const {
  if (m_Key.empty()) return;
  // The key is a whole number of repetitions, so an offset into it is an offset into the text's repetition.
  for (size_t at = offset % m_Key.size(); count > 0; at = 0) {
    const size_t length = std::min(m_Key.size() - at, count);
    XorRun(bytes, m_Key.data() + at, length);
    bytes += length;
    count -= length;
  }
}

}  // namespace orvanta
