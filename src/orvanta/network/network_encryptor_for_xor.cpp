#include "orvanta/network/network_encryptor_for_xor.h"

#include "base/text/text.h"

namespace orvanta {

void NetworkEncryptorForXor::SetKey(std::string_view key) {
  constexpr int kRepetitions = 64;
  if (key.empty()) return;
  std::string once;
  for (char16_t unit : ToUtf16(key)) once += {0, 0, static_cast<char>(unit >> 8), static_cast<char>(unit)};
  m_Key.clear();
  for (int i = 0; i < kRepetitions; ++i) m_Key += once;
}

std::string NetworkEncryptorForXor::Xor(std::string bytes) const {
  if (m_Key.empty()) return bytes;
  const char* key = m_Key.data();
  for (size_t start = 0; start < bytes.size(); start += m_Key.size()) {
    char* run = bytes.data() + start;
    const size_t length = std::min(m_Key.size(), bytes.size() - start);
    for (size_t i = 0; i < length; ++i) run[i] ^= key[i];
  }
  return bytes;
}

}  // namespace orvanta
