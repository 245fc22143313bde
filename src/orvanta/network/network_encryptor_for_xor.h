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
  void DecryptPiece(const char* from, char* to, size_t count, size_t offset) const override {
    XorInto(from, to, count, offset);
  }

  std::string Xor(std::string bytes) const;
  /// The same in place, for `count` bytes that begin `offset` bytes into a payload.
  void XorAt(char* bytes, size_t count, size_t offset) const;
  /// The same from `from` into `to`, in one pass, for ranges that do not overlap.
  void XorInto(const char* from, char* to, size_t count, size_t offset) const;

 private:
  /// Calls `run(key, length)` for each stretch of `count` bytes from `offset` that the key covers without wrapping.
  template <class Run>
  void ForEachRun(size_t count, size_t offset, const Run& run) const;

  /// The key, repeated until it is long enough for vector instructions to pay.
  std::string m_Key;
};

}  // namespace orvanta
