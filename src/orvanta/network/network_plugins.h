// The stages between a message and its payload. A message is encoded, encrypted and compressed, in that order. The
// outgoing half of each runs on whichever thread sends, the incoming half on the main thread.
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
};

class NetworkCompressor : public RefCounted {
 public:
  virtual std::string Compression(std::string value) = 0;
  virtual std::string Decompression(std::string value) = 0;
};

}  // namespace orvanta
