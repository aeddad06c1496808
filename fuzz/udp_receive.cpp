// The UDP receive path: datagrams from the local peer and from another local process arrive at the system's
// socket (any length, empty ones included) and its receive thread hands them on. The input is a list of
// datagrams, each a sender byte, a length and its bytes; a last datagram from the peer marks the end.
//
// What must hold: every non-empty datagram of the peer is handed on once, in order, with its bytes (cut at
// the receive buffer's size) and its length; nothing of the other process and no empty datagram is handed
// on; and the receive thread keeps going to the end mark.
#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/UdpSocket.h"
#include "fuzz/support/FuzzCheck.h"

namespace {

constexpr char kEndMark[] = "end-of-input";

struct Received {
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<std::vector<std::uint8_t>> datagrams;
};

// A socket of its own on 127.0.0.1 (the peer, or a stranger).
int LocalSocket(std::uint16_t* port) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (fd < 0) std::abort();
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) std::abort();
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  *port = ntohs(address.sin_port);
  return fd;
}

struct Setup {
  int peer = -1;
  int stranger = -1;
  std::uint16_t peerPort = 0;
  std::uint16_t strangerPort = 0;
  Received received;
  NetSocket::UdpSocket socket;
  sockaddr_in system{};

  Setup() {
    peer = LocalSocket(&peerPort);
    stranger = LocalSocket(&strangerPort);
    socket.InitSocket(
        [this](const std::vector<std::uint8_t>& bytes, int length) {
          FUZZ_REQUIRE(length >= 0 && static_cast<std::size_t>(length) <= bytes.size(),
                       "the length handed on is within the bytes");
          std::lock_guard lock(received.mutex);
          received.datagrams.emplace_back(bytes.begin(), bytes.begin() + length);
          received.arrived.notify_all();
        },
        peerPort);
    system.sin_family = AF_INET;
    system.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    system.sin_port = htons(socket.localPort());
  }
  void Send(int from, const std::vector<std::uint8_t>& bytes) {
    if (::sendto(from, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&system),
                 sizeof system) < 0)
      std::abort();
  }
};

Setup& Sockets() {
  static Setup* setup = new Setup();  // lives for the process: its thread runs until exit
  return *setup;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Setup& s = Sockets();
  {
    std::lock_guard lock(s.received.mutex);
    s.received.datagrams.clear();
  }
  std::vector<std::vector<std::uint8_t>> expected;
  std::size_t at = 0;
  for (int n = 0; n < 8 && at + 2 <= size; ++n) {
    const bool fromPeer = (data[at] & 1) == 0;
    // Lengths up to 767 bytes: datagrams beyond the receive buffer are cut.
    const std::size_t length =
        std::min<std::size_t>(((data[at] >> 1) & 3) * 256 + data[at + 1], size - at - 2);
    at += 2;
    std::vector<std::uint8_t> bytes(data + at, data + at + length);
    at += length;
    s.Send(fromPeer ? s.peer : s.stranger, bytes);
    if (fromPeer && !bytes.empty()) {
      if (bytes.size() > NetSocket::UdpSocket::kReceiveBufferSize)
        bytes.resize(NetSocket::UdpSocket::kReceiveBufferSize);
      expected.push_back(std::move(bytes));
    }
  }
  const std::vector<std::uint8_t> end(kEndMark, kEndMark + sizeof kEndMark - 1);
  s.Send(s.peer, end);
  expected.push_back(end);

  std::unique_lock lock(s.received.mutex);
  const bool ended = s.received.arrived.wait_for(lock, std::chrono::seconds(5), [&] {
    return !s.received.datagrams.empty() && s.received.datagrams.back() == end;
  });
  FUZZ_REQUIRE(ended, "the receive thread keeps going to the end mark");
  FUZZ_REQUIRE(s.received.datagrams == expected,
               "every non-empty datagram of the peer is handed on once, in order, and nothing else");
  return 0;
}
