// The libcurl client refuses a TLS peer whose certificate it cannot verify, and trusts a private
// authority given as a CA file without giving up the host name check.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "MainQueue.h"
#include "net/HttpClient.h"
#include "net/curl/CurlTransport.h"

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
        if (!key || !cert) return;
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        X509_set_issuer_name(cert, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        if (X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1")) {
            X509_add_ext(cert, san, -1);
            X509_EXTENSION_free(san);
        }
        X509_sign(cert, key, EVP_sha256());
    }
    ~SelfSigned() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};

// An https server on a free loopback port with the certificate, serving "secret" at /ok.
struct TlsServer {
    httplib::SSLServer server;
    int port = 0;
    std::thread serving;

    explicit TlsServer(const SelfSigned& id) : server(id.cert, id.key) {
        if (!server.is_valid()) return;
        server.Get("/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("secret", "text/plain"); });
        port = server.bind_to_any_port("127.0.0.1");
        if (port <= 0) return;
        serving = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TlsServer() {
        server.stop();
        if (serving.joinable()) serving.join();
    }
};

HttpResponse fetch(std::unique_ptr<petal::HttpTransport> transport, const std::string& url) {
    MainQueue queue;
    HttpClient client(std::move(transport), queue.poster());
    HttpResponse got;
    int calls = 0;
    client.send({url, "tls", [&](const HttpResponse& r) {
                     got = r;
                     ++calls;
                 }});
    EXPECT_TRUE(queue.runUntil([&] { return calls > 0; }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got.tag, "tls");
    return got;
}

TEST(HttpClientTls, UnverifiedCertificateIsAFailure) {
    SelfSigned id;
    ASSERT_NE(id.key, nullptr);
    ASSERT_NE(id.cert, nullptr);
    TlsServer tls(id);
    ASSERT_GT(tls.port, 0);

    HttpResponse got = fetch(nullptr, "https://127.0.0.1:" + std::to_string(tls.port) + "/ok");
    EXPECT_FALSE(got.succeeded);
    EXPECT_TRUE(got.body.empty());
    EXPECT_NE(got.errorText.find("certificate"), std::string::npos) << got.errorText;
}

// With the certificate as the CA file the peer is trusted, under the name it was issued for only.
TEST(HttpClientTls, CaFileTrustsItsPeerUnderItsNameOnly) {
    SelfSigned id;
    ASSERT_NE(id.key, nullptr);
    ASSERT_NE(id.cert, nullptr);
    std::filesystem::path caFile =
        std::filesystem::temp_directory_path() / ("tls-ca-" + std::to_string(::getpid()) + ".pem");
    {
        FILE* out = std::fopen(caFile.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(PEM_write_X509(out, id.cert), 1);
        std::fclose(out);
    }
    TlsServer tls(id);
    ASSERT_GT(tls.port, 0);
    std::string port = std::to_string(tls.port);

    struct Case {
        std::string url;
        bool succeeds;
        const char* errorPart;
    };
    const Case cases[] = {
        {"https://127.0.0.1:" + port + "/ok", true, ""},
        // The certificate names 127.0.0.1, not localhost.
        {"https://localhost:" + port + "/ok", false, "certificate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        HttpResponse got = fetch(petal::makeCurlTransport({caFile.string()}), c.url);
        EXPECT_EQ(got.succeeded, c.succeeds) << got.errorText;
        if (c.succeeds) EXPECT_EQ(got.bodyText(), "secret");
        else EXPECT_NE(got.errorText.find(c.errorPart), std::string::npos) << got.errorText;
    }
    // A CA file that cannot be read trusts nothing: the transfer fails, it does not fall back.
    HttpResponse missing = fetch(petal::makeCurlTransport({(caFile.string() + ".missing")}),
                                 "https://127.0.0.1:" + port + "/ok");
    EXPECT_FALSE(missing.succeeded);
    std::filesystem::remove(caFile);
}

}  // namespace
