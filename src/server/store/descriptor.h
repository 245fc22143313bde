#pragma once

#include <unistd.h>

#include <cstring>

#include "server/common.h"

namespace server {

/// Gives the result of a system call back, or throws its error after `what`.
inline int Checked(int result, std::string_view what) {
  if (result < 0) throw Error(Format("{0}: {1}", what, std::strerror(errno)));
  return result;
}

/// Owns an open file, socket or signal queue.
class Descriptor {
 public:
  explicit Descriptor(int number) : m_Number(number) {}
  Descriptor(Descriptor&& other) : m_Number(std::exchange(other.m_Number, -1)) {}
  Descriptor& operator=(Descriptor&& other) {
    if (this != &other) Close(), m_Number = std::exchange(other.m_Number, -1);
    return *this;
  }
  ~Descriptor() { Close(); }

  operator int() const { return m_Number; }
  void Close() {
    if (m_Number >= 0) close(std::exchange(m_Number, -1));
  }

 private:
  int m_Number;
};

}  // namespace server
