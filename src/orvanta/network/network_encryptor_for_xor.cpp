#include "orvanta/network/network_encryptor_for_xor.h"

#include "base/text/text.h"

namespace orvanta {
namespace {

// Two forms, so that neither needs the compiler's test for overlap: in place, and from where the bytes arrived into
// where they belong.
[[gnu::always_inline]] inline void XorBody(char* __restrict bytes, const char* __restrict key, size_t count) {
  for (size_t i = 0; i < count; ++i) bytes[i] ^= key[i];
}
[[gnu::always_inline]] inline void XorIntoBody(const char* __restrict from, char* __restrict to,
                                               const char* __restrict key, size_t count) {
  for (size_t i = 0; i < count; ++i) to[i] = static_cast<char>(from[i] ^ key[i]);
}

void XorPlain(char* bytes, const char* key, size_t count) { XorBody(bytes, key, count); }
[[gnu::target("avx2")]] void XorAvx2(char* bytes, const char* key, size_t count) { XorBody(bytes, key, count); }
[[gnu::target("avx512bw")]] void XorAvx512(char* bytes, const char* key, size_t count) { XorBody(bytes, key, count); }

void XorIntoPlain(const char* from, char* to, const char* key, size_t count) { XorIntoBody(from, to, key, count); }
[[gnu::target("avx2")]] void XorIntoAvx2(const char* from, char* to, const char* key, size_t count) {
  XorIntoBody(from, to, key, count);
}
[[gnu::target("avx512bw")]] void XorIntoAvx512(const char* from, char* to, const char* key, size_t count) {
  XorIntoBody(from, to, key, count);
}

struct XorRuns {
  void (*inPlace)(char* bytes, const char* key, size_t count);
  void (*into)(const char* from, char* to, const char* key, size_t count);
};

/// The widest versions that the processor has: a login reply is a megabyte. Chosen on the first call rather than
/// when the library is loaded, which the sanitizers' start-up does not survive.
const XorRuns& Widest() {
  static const XorRuns runs = [] {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512bw")) return XorRuns{&XorAvx512, &XorIntoAvx512};
    if (__builtin_cpu_supports("avx2")) return XorRuns{&XorAvx2, &XorIntoAvx2};
    return XorRuns{&XorPlain, &XorIntoPlain};
  }();
  return runs;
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

template <class Run>
void NetworkEncryptorForXor::ForEachRun(size_t count, size_t offset, const Run& run) const {
  // The key is a whole number of repetitions, so an offset into it is an offset into the text's repetition.
  for (size_t at = offset % m_Key.size(); count > 0; at = 0) {
    const size_t length = std::min(m_Key.size() - at, count);
    run(m_Key.data() + at, length);
    count -= length;
  }
}

void NetworkEncryptorForXor::XorAt(char* bytes, size_t count, size_t offset) const {
  if (m_Key.empty()) return;
  ForEachRun(count, offset, [&](const char* key, size_t length) {
    Widest().inPlace(bytes, key, length);
    bytes += length;
  });
}

void NetworkEncryptorForXor::XorInto(const char* from, char* to, size_t count, size_t offset) const {
  if (m_Key.empty()) return void(std::copy_n(from, count, to));
  ForEachRun(count, offset, [&](const char* key, size_t length) {
    Widest().into(from, to, key, length);
    from += length;
    to += length;
  });
}

}  // namespace orvanta
