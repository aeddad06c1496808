// The socket stream the cloud kit's server reads requests through: a buffered httplib::Stream over one
// connection that also keeps every byte read, so the kit can record headers in their order and the body as
// sent. Server thread only.
#pragma once

#include <httplib.h>

#include <string>
#include <string_view>

namespace standins::cloud::kit {

class KitSocketStream : public httplib::Stream {
 public:
  KitSocketStream(::socket_t socket, int timeoutMilliseconds)
      : socket_(socket), timeoutMs_(timeoutMilliseconds) {}

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  ::socket_t socket() const override { return socket_; }

  // Every byte of the current request handed to the server so far (request line, headers, body as on the
  // wire): on a kept-alive connection, those since BeginRequest.
  std::string_view received() const { return std::string_view(received_).substr(requestStart_); }
  // The next request on the connection starts with the next byte handed out.
  void BeginRequest() { requestStart_ = received_.size() - (buffer_.size() - offset_); }
  // Waits up to `milliseconds` for the first byte of another request; answers whether one came.
  bool WaitForMore(int milliseconds) const;
  // Ends the connection at once, without an answer.
  void Drop();
  bool dropped() const { return dropped_; }

 private:
  bool Fill();

  ::socket_t socket_;
  int timeoutMs_;
  std::string buffer_;  // read from the socket, not yet handed out
  std::size_t offset_ = 0;
  std::string received_;
  std::size_t requestStart_ = 0;  // where the current request starts in received_
  bool dropped_ = false;
};

}  // namespace standins::cloud::kit
