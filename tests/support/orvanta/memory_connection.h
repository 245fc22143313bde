#pragma once

#include "orvanta/network/network_connection.h"

namespace orvanta {

/// A connection without a socket or a thread, for when the test must decide exactly what arrives between two frames.
class MemoryConnection : public NetworkConnection {
 public:
  MemoryConnection() : NetworkConnection("Memory") { SetPacketHeaderLength(4); }

  void Open() { Connect("127.0.0.1", 1); }
  void Deliver(std::string_view bytes) {
    std::lock_guard lock(m_Mutex);
    ProcessBytes(bytes);
  }

  void ConnectByAddress(const std::string&, int) override {
    std::lock_guard lock(m_Mutex);
    m_Open = true;
    OnStreamOpened();
  }
  bool Connected() const override { return m_Open; }
  std::string RemoteIPAddress() const override { return "127.0.0.1"; }
  int RemotePort() const override { return 1; }

  std::string written;

 private:
  bool DoSend(std::string_view header, std::string_view payload) override {
    if (m_Open) written.append(header).append(payload);
    return m_Open;
  }
  void DropStream() override { m_Open = false; }

  bool m_Open = false;
};

}  // namespace orvanta
