// The libcurl client refuses a TLS peer whose certificate it cannot verify.
#include <gtest/gtest.h>

#include <thread>

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "MainQueue.h"
#include "net/HttpClient.h"

using petal::HttpClient;
using petal::HttpResponse;

namespace {

// A self-signed certificate for 127.0.0.1, made in memory: valid in every respect except that
// no trusted authority signed it.
struct SelfSigned {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;

    SelfSigned() {
        key = EVP_EC_gen("P-256");
        cert = X509_new();
        // Either pointer may be null after this return, so a test has to check both before using
        // them.
        if (!key || !cert) return;
        // Versions count from zero: 2 means X.509 v3, the first that allows extensions.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Starting an hour in the past keeps the certificate from counting as not yet valid.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        // Issuer and subject are the same name, which makes the certificate self-signed.
        X509_set_issuer_name(cert, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        // Clients match an IP address against this extension, so the name fits and only the
        // missing trust can cause the refusal.
        if (X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1")) {
            // X509_add_ext stores a copy, so the extension made here still has to be freed.
            X509_add_ext(cert, san, -1);
            X509_EXTENSION_free(san);
        }
        // Signing comes last because the signature covers all the fields set above.
        X509_sign(cert, key, EVP_sha256());
    }
    ~SelfSigned() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};

TEST(HttpClientTls, UnverifiedCertificateIsAFailure) {
    SelfSigned id;
    ASSERT_NE(id.key, nullptr);
    ASSERT_NE(id.cert, nullptr);
    httplib::SSLServer server(id.cert, id.key);
    ASSERT_TRUE(server.is_valid());
    server.Get("/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("secret", "text/plain"); });
    // Binding first makes the port known before the blocking listen call moves to its own thread.
    int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    MainQueue queue;
    {
        // With no transport given the client uses its default, and no CA file is configured that
        // could vouch for the server.
        HttpClient client(nullptr, queue.poster());
        HttpResponse got;
        int calls = 0;
        client.send({"https://127.0.0.1:" + std::to_string(port) + "/ok", "tls", [&](const HttpResponse& r) {
                         got = r;
                         ++calls;
                     }});
        EXPECT_TRUE(queue.runUntil([&] { return calls > 0; }));
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(got.succeeded);
        EXPECT_TRUE(got.body.empty());
        // The text separates a certificate refusal from other failures, such as a connection that
        // was never made.
        EXPECT_NE(got.errorText.find("certificate"), std::string::npos) << got.errorText;
        EXPECT_EQ(got.tag, "tls");
    }
    // Stopping makes the listen call return; without it the join would wait forever.
    server.stop();
    serving.join();
}

}  // namespace
