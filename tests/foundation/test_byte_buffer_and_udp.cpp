// Byte-buffer layout and the local UDP socket.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "foundation/ByteBuffer.h"
#include "foundation/UdpSocket.h"

using Bytes = std::vector<std::uint8_t>;

TEST(ByteBuffer, LayoutOfEachItem) {
  struct Case {
    const char* name;
    std::function<void(Net::ByteBuffer&)> write;
    Bytes want;
  };
  const Case cases[] = {
      {"int 1 little-endian", [](auto& b) { b.WriteInt(1); }, {0x01, 0x00, 0x00, 0x00}},
      {"float 1.0 big-endian", [](auto& b) { b.WriteFloat(1.0f); }, {0x3f, 0x80, 0x00, 0x00}},
      {"short 1", [](auto& b) { b.WriteShort(1); }, {0x01, 0x00}},
      {"empty string", [](auto& b) { b.WriteString(""); }, {0x00, 0x00}},
      {"abc", [](auto& b) { b.WriteString("abc"); }, {0x03, 0x00, 0x61, 0x62, 0x63}},
      {"double 1.0 big-endian", [](auto& b) { b.WriteDouble(1.0); }, {0x3f, 0xf0, 0, 0, 0, 0, 0, 0}},
      {"long -2", [](auto& b) { b.WriteLong(-2); }, {0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}},
      {"bytes",
       [](auto& b) {
         b.WriteBytes({9, 8});
       },
       {0x02, 0x00, 0x00, 0x00, 9, 8}},
  };
  for (const auto& c : cases) {
    Net::ByteBuffer buffer;
    c.write(buffer);
    EXPECT_EQ(buffer.ToBytes(), c.want) << c.name;
  }
}

TEST(ByteBuffer, ReadsBackWhatWasWrittenAndRefusesTheWrongMode) {
  Net::ByteBuffer writer;
  writer.WriteByte(7);
  writer.WriteShort(65535);
  writer.WriteInt(-123456);
  writer.WriteLong(1'700'000'000'123LL);
  writer.WriteFloat(-2.5f);
  writer.WriteDouble(500123.25);
  writer.WriteString("路线 ok");
  writer.WriteBytes({1, 2, 3});
  Net::ByteBuffer reader(writer.ToBytes());
  EXPECT_EQ(reader.ReadByte(), 7);
  EXPECT_EQ(reader.ReadShort(), 65535);
  EXPECT_EQ(reader.ReadInt(), -123456);
  EXPECT_EQ(reader.ReadLong(), 1'700'000'000'123LL);
  EXPECT_EQ(reader.ReadFloat(), -2.5f);
  EXPECT_EQ(reader.ReadDouble(), 500123.25);
  EXPECT_EQ(reader.ReadString(), "路线 ok");
  EXPECT_EQ(reader.ReadBytes(), (Bytes{1, 2, 3}));
  EXPECT_THROW(reader.ReadByte(), std::out_of_range) << "reading past the end fails";
  EXPECT_THROW(reader.WriteInt(1), std::logic_error) << "a reading buffer has no writer";
  EXPECT_THROW(writer.ReadInt(), std::logic_error) << "a writing buffer has no reader";
  EXPECT_THROW(writer.WriteString(std::string(70000, 'x')), std::length_error) << "the count is 16 bits";
  Net::ByteBuffer missing(std::nullopt);
  EXPECT_NO_THROW(missing.WriteInt(1)) << "a missing array gives a writing buffer";
  Net::ByteBuffer truncated(Bytes{5, 0, 'a'});
  EXPECT_THROW(truncated.ReadString(), std::out_of_range) << "a count longer than the data fails";
}

TEST(UdpSocket, SendsToThePeerAndReceivesOnItsThread) {
  // The local peer: a plain socket on an ephemeral loopback port.
  int peer = ::socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(peer, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(peer, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  ASSERT_EQ(::getsockname(peer, reinterpret_cast<sockaddr*>(&address), &length), 0);

  std::mutex mutex;
  std::condition_variable cv;
  std::vector<std::string> received;  // every datagram the callback heard, in order
  std::thread::id callbackThread;
  NetSocket::UdpSocket socket;
  socket.InitSocket(
      [&](const Bytes& bytes, int n) {
        std::lock_guard lock(mutex);
        received.emplace_back(bytes.begin(), bytes.begin() + n);
        callbackThread = std::this_thread::get_id();
        cv.notify_all();
      },
      ntohs(address.sin_port));

  socket.SocketSend("hello peer");
  char buffer[64] = {};
  sockaddr_in from{};
  socklen_t fromLength = sizeof from;
  ssize_t n = ::recvfrom(peer, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
  ASSERT_EQ(std::string(buffer, static_cast<std::size_t>(n)), "hello peer");

  // Noise on the port is read and dropped, and the receive thread goes on: the peer's next datagram, sent
  // right after it, is the one the callback hears.
  int stranger = ::socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(stranger, 0);
  const struct {
    const char* name;
    int sender;
    const char* bytes;
    std::size_t length;
  } noise[] = {
      {"a datagram from another sender", stranger, "intruder", 8},
      {"an empty datagram from another sender", stranger, "", 0},
      {"an empty datagram from the peer", peer, "", 0},
  };
  for (const auto& n : noise) {
    {
      std::lock_guard lock(mutex);
      received.clear();
    }
    ASSERT_EQ(::sendto(n.sender, n.bytes, n.length, 0, reinterpret_cast<sockaddr*>(&from), fromLength),
              static_cast<ssize_t>(n.length))
        << n.name;
    ASSERT_EQ(::sendto(peer, "reply", 5, 0, reinterpret_cast<sockaddr*>(&from), fromLength), 5) << n.name;
    std::unique_lock lock(mutex);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return !received.empty(); }))
        << n.name << ": the peer's datagram after it must still arrive";
    EXPECT_EQ(received, std::vector<std::string>{"reply"})
        << n.name << ": only the configured peer's datagrams with bytes reach the callback";
    EXPECT_NE(callbackThread, std::this_thread::get_id()) << "the callback runs on the receive thread";
  }
  EXPECT_EQ(socket.recvLen(), 5);
  socket.SocketQuit();
  socket.SocketQuit();
  ::close(stranger);
  ::close(peer);
}
