// HttpClient against a real local server (cpp-httplib on 127.0.0.1, ephemeral port).
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <gtest/gtest.h>

#include "engine/platform/HttpClient.h"
#include "engine/platform/Json.h"
#include "engine/platform/UrlEncode.h"
#include "tests/support/LoopbackSockets.h"
#include "tests/support/ThreadedHttpServer.h"

using testsupport::closedPort;
using testsupport::SilentListener;
using testsupport::ThreadedHttpServer;

namespace {

// Used by the plain and the TLS server alike, so both answer the same paths. The echo route sends
// back the query values as the server decoded them, which lets a test compare them after a full
// round trip.
void addRoutes(httplib::Server& s) {
  s.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [k, v] : req.params) j[k] = v;
    res.set_content(eng::dumpJson(j), "application/json");
  });
  s.Get("/fail", [](const httplib::Request&, httplib::Response& res) {
    res.status = 500;
    res.set_content("boom", "text/plain");
  });
  s.Get("/big", [](const httplib::Request& req, httplib::Response& res) {
    // The whole body is handed over at once, so its length goes out in the header before any of
    // it.
    res.set_content(std::string(std::stoul(req.get_param_value("n")), 'a'), "text/plain");
  });
  // No Content-Length: the size is only known while the body streams in.
  s.Get("/chunked", [](const httplib::Request& req, httplib::Response& res) {
    const size_t total = std::stoul(req.get_param_value("n"));
    res.set_chunked_content_provider("text/plain", [total, sent = size_t{0}](
                                                       size_t, httplib::DataSink& sink) mutable {
      // Called again until done, with the count kept in the lambda. For n = 900 the pieces are
      // 256, 256, 256 and 132 bytes.
      const std::string chunk(std::min<size_t>(256, total - sent), 'b');
      sent += chunk.size();
      sink.write(chunk.data(), chunk.size());
      if (sent >= total) sink.done();
      return true;
    });
  });
  s.Get("/to-echo", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("/echo?via=redirect");
  });
  // A redirect that leaves HTTP for a local file, which the client has to refuse.
  s.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("file:///etc/hostname");
  });
}

ThreadedHttpServer startPlain() {
  auto server = std::make_unique<httplib::Server>();
  // Routes are added before the wrapper takes over the server, since the caller gets it ready to
  // answer.
  addRoutes(*server);
  return ThreadedHttpServer(std::move(server));
}

// Polls as a frame loop would; the test may sleep, the engine never does.
bool waitDone(eng::HttpClient& client, const std::vector<std::shared_ptr<eng::HttpRequest>>& reqs,
              int maxPolls = 1000) {
  // With 5 ms between polls, 1000 rounds give up after about 5 s and return false. Polling comes
  // before the check, so finished requests are noticed in the same round.
  for (int i = 0; i < maxPolls; ++i) {
    client.poll();
    bool all = true;
    for (const auto& r : reqs) all = all && r->done;
    if (all) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

bool waitDone(eng::HttpClient& client, const std::shared_ptr<eng::HttpRequest>& r) {
  return waitDone(client, std::vector<std::shared_ptr<eng::HttpRequest>>{r});
}

}  // namespace

TEST(PlatformHttp, QueryValuesArriveDecodedUnchanged) {
  ThreadedHttpServer server = startPlain();
  ASSERT_TRUE(server.ok());
  eng::HttpClient client;
  std::vector<std::string> started;
  client.setObserver([&](const std::string& url) { started.push_back(url); });

  // Characters with a meaning in a URL, a space, an empty value and letters outside ASCII. The
  // literal %25 would turn into % if it were decoded twice.
  const std::vector<std::vector<std::pair<std::string, std::string>>> queries = {
      {{"id", "abc"}, {"isim", "Çağrı & =#+ ŞÖÜİ ığ"}, {"token", "x"}},
      {{"a", "a+b=c&d#e%25"}, {"b", " "}, {"c", ""}},
      {{"puan", "-100"}, {"sure", "60"}},
  };
  std::vector<std::shared_ptr<eng::HttpRequest>> reqs;
  std::vector<std::string> urls;
  for (const auto& q : queries) {
    std::string url = server.base() + "/echo";
    for (size_t i = 0; i < q.size(); ++i)
      url += (i == 0 ? "?" : "&") + q[i].first + "=" + eng::urlEncode(q[i].second);
    urls.push_back(url);
    reqs.push_back(client.get(url));  // all three under way at once
  }
  // Checked before the first poll: the observer is told inside get(), in the order of the calls.
  EXPECT_EQ(started, urls);
  EXPECT_EQ(client.pending(), 3u);
  ASSERT_TRUE(waitDone(client, reqs));
  EXPECT_EQ(client.pending(), 0u);

  for (size_t i = 0; i < queries.size(); ++i) {
    SCOPED_TRACE(urls[i]);
    EXPECT_EQ(reqs[i]->url, urls[i]);
    EXPECT_EQ(reqs[i]->status, 200);
    EXPECT_EQ(reqs[i]->error, "");
    const auto got = eng::parseJson(reqs[i]->body);
    ASSERT_TRUE(got) << reqs[i]->body;
    nlohmann::json want = nlohmann::json::object();
    for (const auto& [k, v] : queries[i]) want[k] = v;
    // Compared as JSON objects, so the order of the keys does not matter.
    EXPECT_EQ(*got, want);
  }
}

TEST(PlatformHttp, ErrorStatusIsAnAnswerNotATransportError) {
  ThreadedHttpServer server = startPlain();
  ASSERT_TRUE(server.ok());
  eng::HttpClient client;
  const auto fail = client.get(server.base() + "/fail");
  const auto missing = client.get(server.base() + "/no-such-path");
  ASSERT_TRUE(waitDone(client, {fail, missing}));
  EXPECT_EQ(fail->status, 500);
  EXPECT_EQ(fail->error, "");
  // The body of an error answer is kept, as it may explain the failure.
  EXPECT_EQ(fail->body, "boom");
  EXPECT_EQ(missing->status, 404);
  EXPECT_EQ(missing->error, "");
}

TEST(PlatformHttp, RefusedConnectionGivesErrorTextAndNoStatus) {
  eng::HttpClient client;
  const auto r = client.get("http://127.0.0.1:" + std::to_string(closedPort()) + "/giris?id=x");
  // Even a request that cannot succeed is not finished inside get(); the outcome comes through
  // poll().
  EXPECT_FALSE(r->done);
  ASSERT_TRUE(waitDone(client, r));
  // Status 0 means that no HTTP answer arrived, and the error text tells why.
  EXPECT_EQ(r->status, 0);
  EXPECT_FALSE(r->error.empty());
  EXPECT_EQ(r->body, "");
  EXPECT_EQ(client.pending(), 0u);
}

TEST(PlatformHttp, BodyOverTheBoundIsRefused) {
  ThreadedHttpServer server = startPlain();
  ASSERT_TRUE(server.ok());
  eng::HttpClient client;
  // The bound is inclusive: 1000 bytes pass and 1001 do not. One oversized body announces its
  // length, while the chunked one can only be caught by counting what arrives.
  client.setMaxBodyBytes(1000);
  const auto atBound = client.get(server.base() + "/big?n=1000");
  const auto announced = client.get(server.base() + "/big?n=1001");
  const auto streamed = client.get(server.base() + "/chunked?n=5000");
  const auto streamedSmall = client.get(server.base() + "/chunked?n=900");
  ASSERT_TRUE(waitDone(client, {atBound, announced, streamed, streamedSmall}));
  EXPECT_EQ(atBound->error, "");
  EXPECT_EQ(atBound->body.size(), 1000u);
  EXPECT_EQ(streamedSmall->error, "");
  EXPECT_EQ(streamedSmall->body, std::string(900, 'b'));
  for (const auto& r : {announced, streamed}) {
    SCOPED_TRACE(r->url);
    EXPECT_NE(r->error.find("larger than 1000 bytes"), std::string::npos) << r->error;
    // What had already come in is dropped, so a caller never sees part of a body.
    EXPECT_EQ(r->body, "");
  }
}

TEST(PlatformHttp, OnlyHttpAndHttpsEvenThroughRedirects) {
  ThreadedHttpServer server = startPlain();
  ASSERT_TRUE(server.ok());
  eng::HttpClient client;
  const auto viaRedirect = client.get(server.base() + "/to-echo");
  const auto toFile = client.get(server.base() + "/to-file");
  const auto fileUrl = client.get("file:///etc/hostname");
  ASSERT_TRUE(waitDone(client, {viaRedirect, toFile, fileUrl}));
  EXPECT_EQ(viaRedirect->error, "");
  // The status is that of the redirect's target, not of the redirect itself.
  EXPECT_EQ(viaRedirect->status, 200);
  EXPECT_EQ(eng::parseJson(viaRedirect->body), (nlohmann::json{{"via", "redirect"}}));
  // The scheme is checked for the first URL and again for a redirect's target, so both requests
  // fail and neither yields a file's contents.
  for (const auto& r : {toFile, fileUrl}) {
    SCOPED_TRACE(r->url);
    EXPECT_FALSE(r->error.empty());
    EXPECT_EQ(r->body, "");
  }
}

TEST(PlatformHttp, SilentServerTimesOutAndDestructionCancels) {
  SilentListener silent;
  {
    eng::HttpClient client;
    // Nothing answers here, so this one-second limit has to end the request, well within the
    // polling bound.
    client.setTimeoutSeconds(1);
    const auto r = client.get(silent.base() + "/");
    ASSERT_TRUE(waitDone(client, r));  // bounded: at most ~5 s of polling
    EXPECT_FALSE(r->error.empty());
    EXPECT_EQ(r->status, 0);
  }
  // Declared outside the block so that the request can still be read after its client is gone.
  std::shared_ptr<eng::HttpRequest> left;
  {
    eng::HttpClient client;
    left = client.get(silent.base() + "/");
    // One poll gets the transfer going, so the destructor has a request under way to cancel.
    client.poll();
    EXPECT_FALSE(left->done);
  }
  // Destroying the client marks what was unfinished as done, so a holder waiting for done does not
  // wait forever.
  EXPECT_TRUE(left->done);
  EXPECT_EQ(left->error, "cancelled");
}

TEST(PlatformHttp, FakeAnswersOnTheNextPollWithoutNetwork) {
  eng::HttpClient client;
  std::vector<std::string> started, answered;
  client.setObserver([&](const std::string& url) { started.push_back(url); });
  // Set by the first successful answer. The check on it keeps the chained request's own answer
  // from starting yet another.
  std::shared_ptr<eng::HttpRequest> chained;
  client.setFake([&](eng::HttpRequest& r) {
    answered.push_back(r.url);
    // Only the error is set on this path; returning early leaves status and body untouched, as
    // with a failed connection.
    if (r.url.find("fail") != std::string::npos) {
      r.error = "Could not connect to server";
      return;
    }
    r.status = 200;
    r.body = "[]";
    // A request started from inside an answer waits for the next poll.
    if (!chained) chained = client.get("http://unused.invalid/chained");
  });
  // Nothing listens on this port, so a request that went out to the network would fail; the status
  // 200 below can only come from the fake.
  const std::string closed = "http://127.0.0.1:" + std::to_string(closedPort());
  const auto ok = client.get(closed + "/giris?id=a");
  const auto bad = client.get(closed + "/fail");
  EXPECT_FALSE(ok->done);
  // The fake has not run yet, so the chained request does not exist and only these two count.
  EXPECT_EQ(client.pending(), 2u);

  client.poll();
  EXPECT_TRUE(ok->done);
  EXPECT_EQ(ok->status, 200);
  EXPECT_EQ(ok->error, "");
  EXPECT_EQ(ok->body, "[]");
  EXPECT_TRUE(bad->done);
  EXPECT_EQ(bad->error, "Could not connect to server");
  ASSERT_TRUE(chained);
  EXPECT_FALSE(chained->done);
  // The chained request was added while the poll was answering, and it is not served in that same
  // poll.
  EXPECT_EQ(client.pending(), 1u);

  client.poll();
  EXPECT_TRUE(chained->done);
  EXPECT_EQ(started, (std::vector<std::string>{closed + "/giris?id=a", closed + "/fail",
                                               "http://unused.invalid/chained"}));
  // The observer sees faked requests as well, and they are answered in the order they were
  // started.
  EXPECT_EQ(answered, started);
}

namespace {

// Builds a throw-away certificate signed with its own key, and the PEM text with which a client
// can be told to trust it. The key and certificate are owned here until the destructor, so it is
// passed by reference.
struct SelfSignedCert {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  std::string pem;

  explicit SelfSignedCert(const char* subjectAltName) {
    key = EVP_EC_gen("P-256");
    cert = X509_new();
    // The field counts from 0, so 2 means X.509 version 3, the one that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from an hour ago until a day from now, so a small clock difference does not matter.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("velnor test"), -1, -1, 0);
    // Issuer and subject are the same name, as a self-signed certificate requires.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate is passed as both issuer and subject, since it plays both parts.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    // CA:TRUE lets the certificate serve as a trust anchor, and the alternative name carries the
    // host or address a client compares with the URL.
    for (auto [nid, value] : {std::pair{NID_basic_constraints, "critical,CA:TRUE"},
                              std::pair{NID_subject_alt_name, subjectAltName}}) {
      X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
      X509_add_ext(cert, ext, -1);
      // X509_add_ext stores a copy, so this one still has to be freed.
      X509_EXTENSION_free(ext);
    }
    // The signature covers the fields and extensions set above, so signing has to come last; a
    // later change would make it invalid.
    X509_sign(cert, key, EVP_sha256());
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    // The pointer leads into the BIO's own buffer, so the text must be copied into pem before the
    // BIO is freed.
    const long len = BIO_get_mem_data(bio, &data);
    pem.assign(data, static_cast<size_t>(len));
    BIO_free(bio);
  }
  ~SelfSignedCert() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }
};

ThreadedHttpServer startTls(const SelfSignedCert& c) {
  auto server = std::make_unique<httplib::SSLServer>(c.cert, c.key);
  addRoutes(*server);
  // The scheme goes to the wrapper so that base() gives URLs starting with https.
  return ThreadedHttpServer(std::move(server), "https");
}

}  // namespace

TEST(PlatformHttp, HttpsPeerAndHostAreVerified) {
  // The tests connect by address, so the name must be an IP entry. The other certificate differs
  // only in its name, which keeps trust and host matching apart in the cases below.
  const SelfSignedCert good("IP:127.0.0.1");
  const SelfSignedCert otherHost("DNS:scores.example.org");
  ASSERT_FALSE(good.pem.empty());
  ThreadedHttpServer goodServer = startTls(good);
  ThreadedHttpServer wrongNameServer = startTls(otherHost);
  ASSERT_TRUE(goodServer.ok());
  ASSERT_TRUE(wrongNameServer.ok());

  {  // The system store does not know our throw-away certificate.
    eng::HttpClient client;
    const auto r = client.get(goodServer.base() + "/echo?a=1");
    ASSERT_TRUE(waitDone(client, r));
    EXPECT_FALSE(r->error.empty());
    // The handshake fails before any request is sent, so there is no HTTP status.
    EXPECT_EQ(r->status, 0);
    EXPECT_EQ(r->body, "");
  }
  {  // Trusted, but issued for another name.
    eng::HttpClient client;
    // With this certificate trusted, only the name is left to make the request fail.
    client.setCaCertificates(otherHost.pem);
    const auto r = client.get(wrongNameServer.base() + "/echo?a=1");
    ASSERT_TRUE(waitDone(client, r));
    EXPECT_FALSE(r->error.empty());
    EXPECT_EQ(r->body, "");
  }
  {  // Trusted and issued for this address.
    eng::HttpClient client;
    client.setCaCertificates(good.pem);
    const auto r = client.get(goodServer.base() + "/echo?a=" + eng::urlEncode("ş &"));
    ASSERT_TRUE(waitDone(client, r));
    EXPECT_EQ(r->error, "");
    EXPECT_EQ(r->status, 200);
    // The value also shows that encoding works over TLS as it does over plain HTTP.
    EXPECT_EQ(eng::parseJson(r->body), (nlohmann::json{{"a", "ş &"}}));
  }
}
