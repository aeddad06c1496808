/*
 * Reads one connection in chunks of up to 16384 bytes, hands them out piecemeal and appends each
 * chunk to a running record. A read drains the buffer first and goes to the socket only when it is
 * empty; waits go through one poll helper with a time limit. The buffer is always the tail of the
 * record, which is what lets BeginRequest compute where a request starts.
 */
#include "standins/cloud/kit/KitSocketStream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace standins::cloud::kit {
namespace {

bool Wait(::socket_t socket, short events, int timeoutMs) {
  pollfd fd{socket, events, 0};
  for (;;) {
    int n = ::poll(&fd, 1, timeoutMs);
    if (n < 0 && errno == EINTR) continue;
    // A hang-up or error also counts as ready: the recv or send that follows then reports the
    // outcome.
    return n > 0 && (fd.revents & (events | POLLHUP | POLLERR));
  }
}

void Address(const sockaddr_storage& address, std::string& ip, int& port) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    const auto& in = reinterpret_cast<const sockaddr_in&>(address);
    ::inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
    port = ntohs(in.sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto& in6 = reinterpret_cast<const sockaddr_in6&>(address);
    ::inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text);
    port = ntohs(in6.sin6_port);
  }
  ip = text;
}

}  // namespace

bool KitSocketStream::is_readable() const {
  return !dropped_ && (offset_ < buffer_.size() || Wait(socket_, POLLIN, timeoutMs_));
}

bool KitSocketStream::is_writable() const {
  return !dropped_ && Wait(socket_, POLLOUT, timeoutMs_);
}

bool KitSocketStream::Fill() {
  if (dropped_ || !Wait(socket_, POLLIN, timeoutMs_)) return false;
  char chunk[16384];
  for (;;) {
    ssize_t n = ::recv(socket_, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // Replacing the buffer loses nothing, as read calls this only once offset_ has reached its
    // end. The same bytes must go to received_: with 500 recorded and 80 of them unread,
    // BeginRequest puts the next start at 420.
    buffer_.assign(chunk, static_cast<std::size_t>(n));
    offset_ = 0;
    received_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }
}

ssize_t KitSocketStream::read(char* ptr, size_t size) {
  if (offset_ >= buffer_.size() && !Fill()) return -1;
  std::size_t n = std::min(size, buffer_.size() - offset_);
  std::memcpy(ptr, buffer_.data() + offset_, n);
  offset_ += n;
  return static_cast<ssize_t>(n);
}

ssize_t KitSocketStream::write(const char* ptr, size_t size) {
  if (!is_writable()) return -1;
  for (;;) {
    ssize_t n = ::send(socket_, ptr, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

void KitSocketStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getpeername(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) Address(address, ip, port);
}

void KitSocketStream::get_local_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) Address(address, ip, port);
}

bool KitSocketStream::WaitForMore(int milliseconds) const {
  return !dropped_ && (offset_ < buffer_.size() || Wait(socket_, POLLIN, milliseconds));
}

void KitSocketStream::Drop() {
  // From here on waits, refills and writes fail at once; bytes already buffered can still be read.
  dropped_ = true;
  ::shutdown(socket_, SHUT_RDWR);
}

}  // namespace standins::cloud::kit
