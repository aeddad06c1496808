// A UDP socket that talks to a local peer on the same device (127.0.0.1, port 8888 unless told otherwise)
// with a background receive thread. The receive callback runs on that thread, not on the main thread: a
// receiver that touches scene objects must hand the data to the main thread itself. The socket binds
// 127.0.0.1 only and drops datagrams that do not come from the configured peer.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <netinet/in.h>

namespace NetSocket {

class UdpSocket {
 public:
  using ReceiveCallback = std::function<void(const std::vector<std::uint8_t>& bytes, int length)>;
  static constexpr std::uint16_t kDefaultPeerPort = 8888;
  static constexpr int kReceiveBufferSize = 512;

  UdpSocket() = default;
  ~UdpSocket();
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  // Sets the peer to 127.0.0.1:peerPort, opens the socket, starts the receive thread, then stores the
  // callback (a datagram arriving before that is read and dropped). Raises std::system_error when the
  // socket cannot be made. The socket itself binds an ephemeral local port.
  void InitSocket(ReceiveCallback callback, std::uint16_t peerPort = kDefaultPeerPort);
  // The text's bytes in one datagram to the peer.
  void SocketSend(std::string_view text);
  // Stops the receive thread and closes the socket. Safe to call twice.
  void SocketQuit();

  // The local port the socket is bound to (0 before InitSocket).
  std::uint16_t localPort() const;
  // Length of the last datagram received.
  int recvLen() const { return recvLen_.load(); }

 private:
  void ReceiveLoop();

  int socket_ = -1;
  sockaddr_in ipEnd_{};
  sockaddr_in serverEnd_{};
  std::atomic<int> recvLen_{0};
  std::vector<std::uint8_t> sendData_;
  std::thread connectThread_;
  std::atomic<bool> running_{false};
  std::mutex callbackMutex_;
  ReceiveCallback SocketReceiveCallBack_;
};

}  // namespace NetSocket
