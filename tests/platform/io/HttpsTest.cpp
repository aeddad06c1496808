// Certificate checks stay on: an https server on 127.0.0.1 with a self-signed certificate (made here) is
// refused as a network error, while the same server is reachable over plain http through the kit.
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include "platform/io/HttpClient.h"
#include "tests/platform/io/CompletionQueue.h"

namespace platform::io {
namespace {

// Writes a fresh self-signed certificate for "127.0.0.1" and its key as PEM files.
bool WriteSelfSigned(const std::filesystem::path& cert, const std::filesystem::path& key) {
  // Either allocation may fail; ok carries that through the later steps, and every path reaches
  // the two frees at the end, which accept null.
  EVP_PKEY* pkey = EVP_RSA_gen(2048);
  X509* x509 = X509_new();
  bool ok = pkey && x509;
  if (ok) {
    ASN1_INTEGER_set(X509_get_serialNumber(x509), 1);
    X509_gmtime_adj(X509_getm_notBefore(x509), 0);
    // Valid from now for 3600 s, so an expired date cannot be the reason for the refusal.
    X509_gmtime_adj(X509_getm_notAfter(x509), 3600);
    X509_set_pubkey(x509, pkey);
    X509_NAME* name = X509_get_subject_name(x509);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    // Issuer equal to subject is what makes the certificate self-signed. It must be set before
    // signing, because the signature covers it.
    X509_set_issuer_name(x509, name);
    // X509_sign returns the signature's size, or 0 on failure.
    ok = X509_sign(x509, pkey, EVP_sha256()) > 0;
  }
  if (ok) {
    FILE* c = std::fopen(cert.c_str(), "wb");
    FILE* k = std::fopen(key.c_str(), "wb");
    // Both handles are tested first, so neither PEM writer gets a null file. Closing them below
    // flushes the text before the server loads it.
    ok = c && k && PEM_write_X509(c, x509) == 1 &&
         PEM_write_PrivateKey(k, pkey, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    if (c) std::fclose(c);
    if (k) std::fclose(k);
  }
  X509_free(x509);
  EVP_PKEY_free(pkey);
  return ok;
}

TEST(Https, AnUntrustedCertificateIsANetworkError) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  auto folder = std::filesystem::temp_directory_path() / ("vessa-https-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(WriteSelfSigned(folder / "cert.pem", folder / "key.pem"));
  httplib::SSLServer server((folder / "cert.pem").c_str(), (folder / "key.pem").c_str());
  ASSERT_TRUE(server.is_valid());
  bool served = false;
  server.Get("/secret", [&](const httplib::Request&, httplib::Response& response) {
    served = true;
    response.set_content("secret", "text/plain");
  });
  int port = server.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread thread([&] { server.listen_after_bind(); });
  // The request waits for a running server, so a network error cannot be blamed on one that is not
  // up yet.
  while (!server.is_running())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));

  test::CompletionQueue queue;
  HttpResult result;
  int calls = 0;
  {
    HttpClient client(queue.poster());
    client.Get("https://127.0.0.1:" + std::to_string(port) + "/secret", [&](const HttpResult& r) {
      ++calls;
      result = r;
    });
    EXPECT_TRUE(queue.DrainUntil([&] { return calls > 0; }));
  }
  // listen_after_bind returns only once the server is stopped, so the stop must precede the join.
  // The handler's flag is read after the join, when no server thread can still write it.
  server.stop();
  thread.join();
  std::filesystem::remove_all(folder);

  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(result.isNetworkError())
      << "a certificate no authority signed is refused; error: " << result.error;
  EXPECT_EQ(result.body, "");
  EXPECT_FALSE(served) << "nothing is sent over a connection whose certificate failed";
}

}  // namespace
}  // namespace platform::io
