#include "foundation/UdpSocket.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

#include "foundation/VireLog.h"

namespace NetSocket {

UdpSocket::~UdpSocket() {
  SocketQuit();
}

void UdpSocket::InitSocket(ReceiveCallback callback, std::uint16_t peerPort) {
  SocketQuit();
  ipEnd_ = {};
  ipEnd_.sin_family = AF_INET;
  ipEnd_.sin_port = htons(peerPort);
  ipEnd_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socket_ = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (socket_ < 0) throw std::system_error(errno, std::generic_category(), "UdpSocket: socket");
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  local.sin_port = 0;
  if (::bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    int error = errno;
    ::close(socket_);
    socket_ = -1;
    throw std::system_error(error, std::generic_category(), "UdpSocket: bind");
  }
  serverEnd_ = {};
  serverEnd_.sin_family = AF_INET;
  running_ = true;
  connectThread_ = std::thread([this] { ReceiveLoop(); });
  std::lock_guard lock(callbackMutex_);
  SocketReceiveCallBack_ = std::move(callback);
}

void UdpSocket::SocketSend(std::string_view text) {
  if (socket_ < 0) throw std::logic_error("UdpSocket: not initialised");
  sendData_.assign(text.begin(), text.end());
  if (::sendto(socket_, sendData_.data(), sendData_.size(), 0, reinterpret_cast<const sockaddr*>(&ipEnd_),
               sizeof ipEnd_) < 0) {
    throw std::system_error(errno, std::generic_category(), "UdpSocket: sendto");
  }
}

void UdpSocket::SocketQuit() {
  running_ = false;
  if (connectThread_.joinable()) connectThread_.join();
  if (socket_ >= 0) {
    ::close(socket_);
    socket_ = -1;
  }
}

std::uint16_t UdpSocket::localPort() const {
  if (socket_ < 0) return 0;
  sockaddr_in local{};
  socklen_t length = sizeof local;
  if (::getsockname(socket_, reinterpret_cast<sockaddr*>(&local), &length) != 0) return 0;
  return ntohs(local.sin_port);
}

void UdpSocket::ReceiveLoop() {
  constexpr auto kIdle = std::chrono::milliseconds(33);
  while (running_) {
    // Asking for the next datagram tells "nothing there" from an empty one: the byte count waiting
    // (FIONREAD) is 0 for both, and an empty datagram left unread would stay first in line for good.
    std::vector<std::uint8_t> buffer(kReceiveBufferSize);
    sockaddr_in sender{};
    socklen_t senderLength = sizeof sender;
    ssize_t received = ::recvfrom(socket_, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                  reinterpret_cast<sockaddr*>(&sender), &senderLength);
    if (received < 0) {
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
        VireLog::LogError(std::string("Socket Receive ERROR: ") + std::strerror(errno));
      std::this_thread::sleep_for(kIdle);
      continue;
    }
    // An empty datagram carries nothing to hand on; it is read and dropped.
    if (received == 0) continue;
    // Only the configured local peer may talk to us; anything else on the port is dropped.
    if (sender.sin_addr.s_addr != ipEnd_.sin_addr.s_addr || sender.sin_port != ipEnd_.sin_port) continue;
    serverEnd_ = sender;
    recvLen_ = static_cast<int>(received);
    ReceiveCallback callback;
    {
      std::lock_guard lock(callbackMutex_);
      callback = SocketReceiveCallBack_;
    }
    if (callback) callback(buffer, static_cast<int>(received));
  }
}

}  // namespace NetSocket
