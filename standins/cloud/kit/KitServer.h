// The cloud kit's httplib server: serves each connection through a KitSocketStream so the raw request can be
// recorded, then hands it to the CloudKit. Internal to CloudKit.
#pragma once

#include <httplib.h>

namespace standins::cloud::kit {

class CloudKit;

class KitServer : public httplib::Server {
 public:
  explicit KitServer(CloudKit& kit);

 private:
  bool process_and_close_socket(::socket_t socket) override;
  void Handle(const httplib::Request& request, httplib::Response& response);

  CloudKit& kit_;
};

}  // namespace standins::cloud::kit
