// Replies and request bodies over real loopback sockets, with a router of the
// test's own: bodies of every size whole and framed on one keep-alive
// connection, a request that arrives in pieces, a client that reads slower
// than the server writes, and a stop while a client has stopped reading.
#include <httplib.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "plugins/agentgate/http/http.h"
#include "plugins/agentgate/tests/test_support.h"

namespace agentgate {
namespace {

using testing::RunningPlugin;

std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i + i / 251) % 26);
  return s;
}

// GET /sized?n=N answers N bytes of Pattern; POST /echo answers the body's
// length and whether it is Pattern of that length.
void SizedRouter(const HttpRequestView& req, HttpReply* res) {
  res->status = 200;
  res->contentType = "application/octet-stream";
  if (req.path == "/sized") {
    const std::string* n = req.Param("n");
    res->body = Pattern(n ? std::stoull(*n) : 0);
  } else if (req.path == "/echo") {
    const std::string& b = *req.body;
    res->body = std::to_string(b.size()) + (b == Pattern(b.size()) ? " same" : " differs");
  } else {
    res->status = 404;
  }
}

// A running plug-in whose router is SizedRouter (the real one comes back after).
struct SizedServer {
  RunningPlugin plugin;
  SizedServer() { SetRouter(&SizedRouter); }
  ~SizedServer() { SetRouter(&Route); }
};

SOCKET OpenLoopback(int port, int receiveBuffer = 0) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (receiveBuffer) {
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&receiveBuffer), sizeof receiveBuffer);
  }
  DWORD ms = 30000;
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<u_short>(port));
  connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  return s;
}

void SendAll(SOCKET s, const std::string& d) { send(s, d.data(), static_cast<int>(d.size()), 0); }

// Reads one reply with a Content-Length; pauseEvery > 0 sleeps 20 ms after
// each pauseEvery bytes. The body, or "<no reply>" when the reply broke off.
std::string ReadReply(SOCKET s, size_t pauseEvery = 0) {
  std::string in;
  size_t sincePause = 0;
  char buf[16384];
  size_t headEnd = std::string::npos, want = std::string::npos;
  while (want == std::string::npos || in.size() < want) {
    int n = recv(s, buf, sizeof buf, 0);
    if (n <= 0) return "<no reply>";
    in.append(buf, static_cast<size_t>(n));
    sincePause += static_cast<size_t>(n);
    if (pauseEvery && sincePause >= pauseEvery) {
      Sleep(20);
      sincePause = 0;
    }
    if (headEnd == std::string::npos && (headEnd = in.find("\r\n\r\n")) != std::string::npos) {
      size_t at = in.find("Content-Length: ");
      if (at == std::string::npos || at > headEnd) return "<no length>";
      want = headEnd + 4 + std::stoull(in.substr(at + 16));
    }
  }
  return in.substr(headEnd + 4);
}

TEST(Replies, BodiesOfEverySizeArriveWholeAndFramedOnOneConnection) {
  SizedServer server;
  ASSERT_EQ(server.plugin.initResult(), 0);
  httplib::Client c("127.0.0.1", server.plugin.port());
  c.set_keep_alive(true);
  c.set_read_timeout(60, 0);
  // Around the size up to which head and body go out together, and one far
  // beyond what the socket buffers hold (written in several sends).
  for (size_t n : {size_t(0), size_t(1), size_t(4095), size_t(262143), size_t(262144), size_t(262145),
                   size_t((8u << 20) + 3)}) {
    const std::string path = "/sized?n=" + std::to_string(n);
    auto get = c.Get(path.c_str());
    ASSERT_TRUE(get) << n;
    EXPECT_EQ(get->status, 200) << n;
    EXPECT_EQ(get->body.size(), n);
    EXPECT_TRUE(get->body == Pattern(n)) << n;
    auto head = c.Head(path.c_str());
    ASSERT_TRUE(head) << n;
    EXPECT_EQ(head->get_header_value("Content-Length"), std::to_string(n));
    EXPECT_TRUE(head->body.empty()) << n;
  }
  auto ping = c.Get("/ping");
  ASSERT_TRUE(ping);
  EXPECT_EQ(ping->status, 200);
}

TEST(Replies, ARequestThatArrivesInPiecesIsReadWhole) {
  SizedServer server;
  ASSERT_EQ(server.plugin.initResult(), 0);
  const std::string body = Pattern(300000);
  SOCKET s = OpenLoopback(server.plugin.port());
  // The head in two pieces, then the body in two, each after a pause.
  SendAll(s, "POST /ec");
  Sleep(200);
  SendAll(s, "ho HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n");
  Sleep(200);
  SendAll(s, body.substr(0, 1000));
  Sleep(200);
  SendAll(s, body.substr(1000));
  EXPECT_EQ(ReadReply(s), "300000 same");
  // The connection serves the next request.
  SendAll(s, "GET /sized?n=5 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  EXPECT_EQ(ReadReply(s), "abcde");
  closesocket(s);
}

TEST(Replies, AClientThatReadsSlowerThanTheServerWritesGetsTheWholeReply) {
  SizedServer server;
  ASSERT_EQ(server.plugin.initResult(), 0);
  const size_t n = 6u << 20;
  SOCKET s = OpenLoopback(server.plugin.port(), 8192);
  SendAll(s, "GET /sized?n=" + std::to_string(n) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  Sleep(300);  // the server's send buffer fills first
  std::string got = ReadReply(s, 256 * 1024);
  EXPECT_EQ(got.size(), n);
  EXPECT_TRUE(got == Pattern(n));
  closesocket(s);
}

TEST(Lifecycle, StoppingDoesNotWaitOutAClientThatStoppedReading) {
  auto server = std::make_unique<SizedServer>();
  ASSERT_EQ(server->plugin.initResult(), 0);
  // A reply far larger than the socket buffers, of which the client reads
  // one piece: the worker waits for room to write the rest.
  SOCKET s = OpenLoopback(server->plugin.port(), 8192);
  SendAll(s, "GET /sized?n=" + std::to_string(32u << 20) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  char buf[4096];
  EXPECT_GT(recv(s, buf, sizeof buf, 0), 0);
  Sleep(500);
  DWORD start = GetTickCount();
  ZemPlugin_OnDisabled(server->plugin.host().Handle());
  EXPECT_LT(GetTickCount() - start, 1000u);
  closesocket(s);
  server.reset();
}

}  // namespace
}  // namespace agentgate
