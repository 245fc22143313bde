#pragma once

#include "orvanta/network/network_plugins.h"

namespace orvanta {

/// The payload scrambler of both ends: a repeating XOR that starts over with each payload. It hides nothing from
/// anyone who looks. Once keyed it is safe on any thread; without a key it changes nothing.
class NetworkEncryptorForXor : public NetworkEncryptor {
 public:
  /// Each UTF-16 unit of the text becomes four bytes, most significant first. An empty text keeps the former key.
  void SetKey(std::string_view key);

  std::string Encryption(std::string value) override { return Xor(std::move(value)); }
  std::string Decryption(std::string value) override { return Xor(std::move(value)); }
  bool DecryptsInPieces() const override { return true; }
  void DecryptPiece(char* piece, size_t count, size_t offset) const override { XorAt(piece, count, offset); }

  std::string Xor(std::string bytes) const;
  /// The same in place, for `count` bytes that begin `offset` bytes into a payload.
  void XorAt(char* bytes, size_t count, size_t offset) const;

 private:
  /// The key, repeated until it is long enough for vector instructions to pay.
  std::string m_Key;
};

}  // namespace orvanta
