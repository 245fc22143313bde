// The stages between a message and its payload. A message is encoded, encrypted and compressed, in that order. The
// outgoing half of each runs on whichever thread sends, the incoming half on the main thread; but an encryptor that
// decrypts in pieces does so on the socket's thread, as the bytes arrive.
#pragma once

#include "orvanta/common.h"

namespace orvanta {

class NetworkCodec : public RefCounted {
 public:
  virtual std::string Encode(const Any& value) = 0;
  virtual Any Decode(std::string value) = 0;
};

class NetworkEncryptor : public RefCounted {
 public:
  virtual std::string Encryption(std::string value) = 0;
  virtual std::string Decryption(std::string value) = 0;

  /// Whether DecryptPiece serves, so that a payload needs no Decryption. Then it is called from any thread, once
  /// for each piece of a payload in the order of the pieces, and must keep no state between calls.
  virtual bool DecryptsInPieces() const { return false; }
  /// Decrypts `count` bytes that begin `offset` bytes into a payload, from where they arrived into their place in the
  /// payload; the two do not overlap.
  virtual void DecryptPiece(const char* from, char* to, size_t count, size_t /*offset*/) const {
    std::copy_n(from, count, to);
  }
};

class NetworkCompressor : public RefCounted {
 public:
  virtual std::string Compression(std::string value) = 0;
  virtual std::string Decompression(std::string value) = 0;
};

}  // namespace orvanta
