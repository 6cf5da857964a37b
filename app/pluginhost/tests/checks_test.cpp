// Handle checks, window tokens and the message core.
#include <thread>

#include "app/pluginhost/tests/plugin_fixture.h"

#include "app/base/win32.h"

namespace {

using Checks = PluginHostTest;

// Checks how the host refuses calls on a bad handle, a wrong thread, a stale window token or a
// message that cannot be delivered, each with its own negative code. Fake plug-ins are added
// first, then the start makes the test's thread the UI thread, and only then do the checks hold.
// Calls that must come from elsewhere go through OnWorker. The call log and the markers show which
// plug-ins were really reached.
template <typename F>
auto OnWorker(F f) {
  // Written by the worker and read only after the join, so it needs no lock. The type has to be
  // default constructible.
  decltype(f()) result{};
  std::thread([&] { result = f(); }).join();
  return result;
}

TEST_F(Checks, HandleChecksFromEveryThread) {
  AddFake("a", {}, true, "\"能力\":[\"sidebar\"]");
  AddFake("off", {}, true);
  ZemPluginHandle* early = nullptr;
  ZemPluginsScan();
  early = Record(L"a")->handle;
  EXPECT_EQ(ZemPluginCheck(early, 0), -3);  // before the start no thread is the UI thread
  EXPECT_FALSE(ZemIsUiThread());
  StartOnThisThread();
  ZemPluginHandle* h = Record(L"a")->handle;
  ZemPluginHandle* off = Record(L"off")->handle;
  // Set in the record directly: the handle stays genuine, so the checks give -2 for the plug-in's
  // state and not -1 for the handle.
  Record(L"off")->enabled = false;
  // Same magic and index as the real handle but another address, and still refused: a handle
  // counts by its address, not by its contents.
  ZemPluginHandle copy = *h;
  ZemPluginHandle wrongMagic = *h;
  wrongMagic.magic = 0x5A455048;
  ZemPluginHandle outOfRange{ZEM_PLUGIN_HANDLE_MAGIC, 99};
  // The mask names needed capabilities: a declares only sidebar, so 0x400 passes and 0x1000 gives
  // -2. The check from any thread takes no mask and lets the same handle through with 0.
  struct Case {
    ZemPluginHandle* handle;
    uint32_t mask;
    int32_t ui, any;
  } cases[] = {{h, 0, 0, 0},          {h, 0x400, 0, 0},           {h, 0x1000, -2, 0},
               {&copy, 0, -1, -1},    {nullptr, 0, -1, -1},       {&wrongMagic, 0, -1, -1},
               {&outOfRange, 0, -1, -1}, {off, 0, -2, -2}};
  for (const Case& c : cases) {
    EXPECT_EQ(ZemPluginCheck(c.handle, c.mask), c.ui);
    EXPECT_EQ(ZemPluginCheckAnyThread(c.handle), c.any);
    EXPECT_EQ(OnWorker([&] { return ZemPluginCheckAnyThread(c.handle); }), c.any);
    // From a worker the UI check fails with -3 once the handle itself passes.
    EXPECT_EQ(OnWorker([&] { return ZemPluginCheck(c.handle, 0); }), c.any == 0 ? -3 : c.any);
  }
  EXPECT_TRUE(ZemIsUiThread());
  EXPECT_FALSE(OnWorker([] { return ZemIsUiThread(); }));
  ZemPluginRecord* record = nullptr;
  EXPECT_EQ(ZemPluginCheckRecord(h, true, &record), 0);
  EXPECT_EQ(record, Record(L"a"));
  EXPECT_EQ(OnWorker([&] { return ZemPluginCheckRecord(h, true, &record); }), -3);
  // The earlier call left a's record here; a refused check has to clear it so that no caller works
  // on with an old pointer.
  EXPECT_EQ(record, nullptr);
  EXPECT_EQ(OnWorker([&] { return ZemPluginCheckRecord(h, false, &record); }), 0);
  EXPECT_EQ(ZemPluginCheckRecord(off, false, &record), -2);
}

// The worker keeps checking one handle while the UI thread rescans 30 times. The handle must stay
// valid at the same address throughout, even while the records are rebuilt.
TEST_F(Checks, ChecksRaceARescanWithoutTearing) {
  AddFake("a", {});
  StartOnThisThread();
  ZemPluginHandle* h = Record(L"a")->handle;
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::thread worker([&] {
    while (!stop) {
      if (ZemPluginCheckAnyThread(h) != 0) ++bad;
    }
  });
  for (int i = 0; i < 30; ++i) ZemPluginsScan();
  stop = true;
  worker.join();
  EXPECT_EQ(bad.load(), 0);
}

TEST_F(Checks, WindowTokens) {
  FakeWindows& w = Windows();
  for (int i = 0; i < 4; ++i) w.slots.push_back(FakeWindow(i));
  w.main = FakeWindow(0);
  w.cur = FakeWindow(3);
  HWND h3 = reinterpret_cast<HWND>(0x333);
  w.byHwnd[h3] = FakeWindow(3);
  EXPECT_EQ(ZemWindowFromToken(0), FakeWindow(0));
  // A token holds the slot in its low 32 bits and a generation in its high 32 bits. Nothing has
  // been removed yet, so slot 3 gives plain 3.
  uint64_t t3 = ZemWindowTokenOf(h3);
  EXPECT_EQ(t3, 3u);
  EXPECT_EQ(ZemCurrentWindowToken(), 3u);
  EXPECT_EQ(ZemWindowFromToken(t3), FakeWindow(3));
  EXPECT_EQ(ZemWindowSlotOf(h3), 3);
  EXPECT_EQ(ZemWindowSlotOf(reinterpret_cast<HWND>(0x999)), -1);
  EXPECT_EQ(ZemWindowTokenOf(reinterpret_cast<HWND>(0x999)), 0u);
  w.Remove(1);  // the window of slot 3 moves to slot 2
  // The generation went from 0 to 1 with the removal, so the old token is refused and cannot reach
  // a different window that later takes slot 3.
  EXPECT_EQ(ZemWindowFromToken(t3), nullptr);
  uint64_t fresh = ZemWindowTokenOf(h3);
  EXPECT_EQ(fresh, 2u | (1ull << 32));
  EXPECT_EQ(ZemWindowFromToken(fresh), FakeWindow(3));
  EXPECT_EQ(ZemWindowFromToken(5), nullptr);                        // beyond the live windows
  EXPECT_EQ(ZemWindowFromToken(0xFFFFFFFFull), nullptr);            // slot -1
  EXPECT_EQ(ZemWindowFromToken(200), nullptr);                      // slot above 127
  w.main = nullptr;
  EXPECT_EQ(ZemWindowFromToken(0), nullptr);
}

TEST_F(Checks, WindowCheck) {
  AddFake("a", {});
  StartOnThisThread();
  ZemPluginHandle* h = Record(L"a")->handle;
  Windows().slots.push_back(FakeWindow(0));
  Windows().main = FakeWindow(0);
  // Starts at a value the check does not give here, so the 0 below must have been written by the
  // call.
  int32_t code = 1;
  EXPECT_EQ(ZemPluginCheckWindow(h, 0, &code), FakeWindow(0));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ZemPluginCheckWindow(h, 7, &code), nullptr);
  EXPECT_EQ(code, -5);
  // The token is good; the thread is what fails, and the code tells the two apart: -3 here, -5 for
  // the unknown token above.
  EXPECT_EQ(OnWorker([&] { return ZemPluginCheckWindow(h, 0, &code); }), nullptr);
  EXPECT_EQ(code, -3);
  EXPECT_EQ(ZemPluginCheckWindow(nullptr, 0, &code), nullptr);
  EXPECT_EQ(code, -1);
}

class Messages : public PluginHostTest {
 protected:
  // Reads through the record without a test, so the id must already have been scanned.
  ZemPluginHandle* H(const wchar_t* id) { return Record(id)->handle; }
};

TEST_F(Messages, SendRules) {
  FakeModule b;
  b.onMessage = [](ZemPluginHandle*, const char* sender, const char* payload, char* reply, int32_t size) {
    CallLog().push_back(std::string("from ") + sender + " bytes " + std::to_string(strlen(payload)));
    // The answer is the length of the text without its terminator, 2 for "ok", even when the
    // sender passes no reply buffer.
    return ZemCopyOut(reply, size, "ok");
  };
  AddFake("a", {});
  AddFake("b", b);
  AddFake("off", {}, false);
  FakeModule quiet;
  quiet.noMessages = true;
  AddFake("quiet", quiet);
  StartOnThisThread();
  CallLog().clear();
  // The longest payload allowed, 1048576 bytes without the terminator; one more byte is refused
  // with -1 before the receiver is called.
  std::string max(kZemMaxMessagePayload, 'p');
  std::string over(kZemMaxMessagePayload + 1, 'p');
  char reply[8];
  EXPECT_EQ(ZemPluginSendMessage(H(L"a"), "b", max.c_str(), reply, sizeof reply), 2);
  EXPECT_STREQ(reply, "ok");
  EXPECT_EQ(ZemPluginSendMessage(H(L"a"), "b", over.c_str(), reply, sizeof reply), -1);
  EXPECT_EQ(ZemPluginSendMessage(H(L"a"), "b", "", nullptr, 0), 2);
  EXPECT_EQ(ZemPluginSendMessage(H(L"a"), "b", nullptr, nullptr, 0), -1);
  EXPECT_EQ(ZemPluginSendMessage(H(L"a"), "", "x", nullptr, 0), -1);
  // -4 means the target exists but cannot take the message, being disabled or without a message
  // function; -5 means no plug-in has that id, and case counts.
  EXPECT_EQ(ZemPluginSendMessage(H(L"a"), "off", "x", nullptr, 0), -4);
  EXPECT_EQ(ZemPluginSendMessage(H(L"a"), "quiet", "x", nullptr, 0), -4);
  EXPECT_EQ(ZemPluginSendMessage(H(L"a"), "nobody", "x", nullptr, 0), -5);
  EXPECT_EQ(ZemPluginSendMessage(H(L"a"), "B", "x", nullptr, 0), -5);
  EXPECT_EQ(ZemPluginSendMessage(nullptr, "b", "x", nullptr, 0), -1);
  EXPECT_EQ(ZemPluginSendMessage(nullptr, "nobody", "x", nullptr, 0), -5);  // target looked up first
  EXPECT_EQ(OnWorker([&] { return ZemPluginSendMessage(H(L"a"), "b", "x", nullptr, 0); }), -3);
  // Of all the sends above only the two accepted ones with b as target reached a plug-in.
  EXPECT_EQ(CallLogText(), "b:OnPluginMessage from a bytes 1048576 b:OnPluginMessage from a bytes 0");
  EXPECT_EQ(FakeMarkers().back(), L"plugin-msg:done");
  EXPECT_EQ(FakeMarkers()[FakeMarkers().size() - 2], L"plugin-msg:b");
}

TEST_F(Messages, NestingStopsAtTheSeventeenthDelivery) {
  static int deliveries = 0;
  static int refusedWith = 0;
  // The counters are static, so they are set again here for a repeated run in the same process.
  deliveries = 0;
  refusedWith = 0;
  FakeModule relay;
  relay.onMessage = [](ZemPluginHandle* self, const char*, const char*, char*, int32_t) -> int32_t {
    ++deliveries;
    int32_t r = ZemPluginSendMessage(self, "relay", "again", nullptr, 0);
    // Each outer delivery also gets -4 back and writes again, but the count no longer moves, so
    // the value stays 16.
    if (r == -4) refusedWith = deliveries;
    return r;
  };
  AddFake("relay", relay);
  StartOnThisThread();
  CallLog().clear();
  EXPECT_EQ(ZemPluginSendMessage(Record(L"relay")->handle, "relay", "go", nullptr, 0), -4);
  EXPECT_EQ(deliveries, 16);
  EXPECT_EQ(refusedWith, 16);  // the 16th receiver's send is the 17th: refused, nobody called
  // The depth is back at rest.
  deliveries = 100;
  EXPECT_EQ(ZemPluginBroadcast(Record(L"relay")->handle, "x"), 0);
}

TEST_F(Messages, BroadcastGoesToTheOthersInRegistryOrder) {
  AddFake("c", {});
  AddFake("a", {});
  AddFake("b", {});
  AddFake("off", {}, false);
  StartOnThisThread();
  CallLog().clear();
  EXPECT_EQ(ZemPluginBroadcast(Record(L"a")->handle, "hello"), 0);
  // Added as c, a, b but delivered b before c, so the registry order does not follow the order of
  // adding. The sender a and the disabled plug-in are left out.
  EXPECT_EQ(CallLogText(), "b:OnPluginMessage c:OnPluginMessage");
  EXPECT_EQ(ZemPluginBroadcast(Record(L"a")->handle, nullptr), -1);
  EXPECT_EQ(ZemPluginBroadcast(Record(L"off")->handle, "x"), -2);
  EXPECT_EQ(OnWorker([&] { return ZemPluginBroadcast(Record(L"a")->handle, "x"); }), -3);
}

TEST_F(Messages, ABroadcastFromTheOnlyActivePluginCallsNobody) {
  AddFake("a", {});
  AddFake("b", {}, false);
  StartOnThisThread();
  CallLog().clear();
  EXPECT_EQ(ZemPluginBroadcast(Record(L"a")->handle, "x"), 0);
  EXPECT_TRUE(CallLog().empty());
}

}  // namespace
