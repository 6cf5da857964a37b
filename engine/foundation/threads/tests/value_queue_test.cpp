// Tests of the value queue: limits, order, empty pops and the texts of every
// entry kind.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/foundation/json/json_document.h"
#include "engine/foundation/threads/value_queue.h"

namespace zem {
namespace {

using duo_xian_cheng::rg_w_DuiLie;

TEST(ValueQueue, LimitOrderAndEmptyPop) {
  rg_w_DuiLie q;
  q.SetMaxCount(2);
  EXPECT_EQ(q.PushText(L"first"), 1);
  EXPECT_EQ(q.PushText(L""), 1);
  EXPECT_EQ(q.PushText(L"third"), 0);
  EXPECT_EQ(q.Count(), 2);
  Text out = L"x";
  EXPECT_EQ(q.PopText(out), 1);
  EXPECT_EQ(out, L"first");
  EXPECT_EQ(q.PopText(out), 1);
  EXPECT_EQ(out, L"");
  out = L"untouched";
  EXPECT_EQ(q.PopText(out), 0);
  EXPECT_EQ(out, L"untouched");
  q.SetMaxCount(0);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(q.PushText(std::to_wstring(i)), 1);
  EXPECT_EQ(q.Count(), 1000);
  q.Clear();
  EXPECT_EQ(q.Count(), 0);
}

Text PopOne(QueueValueKind kind, const void* payload, int32_t bytes) {
  rg_w_DuiLie q;
  EXPECT_EQ(q.PushEntry(kind, payload, bytes), 1);
  Text out;
  q.PopText(out);
  return out;
}

TEST(ValueQueue, TextsOfEveryKind) {
  struct Case {
    double value;
    const wchar_t* text;
  };
  for (Case c : {Case{0.0000005, L"0"}, Case{2.5, L"2.5"}, Case{1e20, L"1E+20"}, Case{-0.000001, L"0"},
                 Case{-3.25, L"-3.25"}})
    EXPECT_EQ(PopOne(QueueValueKind::Double, &c.value, 8), c.text) << c.value;
  const int32_t i32 = -42;
  EXPECT_EQ(PopOne(QueueValueKind::Int32, &i32, 4), L"-42");
  const int64_t i64 = 1234567890123LL;
  EXPECT_EQ(PopOne(QueueValueKind::Int64, &i64, 8), L"1234567890123");
  EXPECT_EQ(PopOne(QueueValueKind::IntPtr, &i64, 8), L"1234567890123");

  // 60 bytes: 80 Base64 characters with one CR LF after the 76th.
  std::vector<uint8_t> bytes(4 + 60);
  const int32_t n = 60;
  std::memcpy(bytes.data(), &n, 4);
  for (int i = 0; i < 60; ++i) bytes[4 + i] = uint8_t(i * 7);
  const Text b64 = PopOne(QueueValueKind::Bytes, bytes.data(), int32_t(bytes.size()));
  ASSERT_EQ(b64.size(), 82u);
  EXPECT_EQ(b64.substr(76, 2), L"\r\n");
  EXPECT_EQ(b64.find(L"\r\n", 78), Text::npos);
  const uint8_t abc[] = {3, 0, 0, 0, 'a', 'b', 'c'};
  EXPECT_EQ(PopOne(QueueValueKind::Bytes, abc, 7), L"YWJj");
  const uint8_t ab[] = {2, 0, 0, 0, 'a', 'b'};
  EXPECT_EQ(PopOne(QueueValueKind::Bytes, ab, 6), L"YWI=");
  EXPECT_EQ(Base64WithLineBreaks(nullptr, 0), L"");
  std::vector<uint8_t> exact(57, 1);  // 76 characters: no line break
  EXPECT_EQ(Base64WithLineBreaks(exact.data(), exact.size()).find(L"\r\n"), Text::npos);
}

TEST(ValueQueue, JsonEntriesYieldTheirText) {
  ::rg_TolvarMoKuai_json::rg_ShuZuLei3 array;
  array.AppendInt(1);
  array.AppendText(L"two");
  const ByteBuffer binary = array.ToBinary();
  std::vector<uint8_t> payload(4 + binary.size());
  const int32_t n = int32_t(binary.size());
  std::memcpy(payload.data(), &n, 4);
  std::memcpy(payload.data() + 4, binary.data(), binary.size());
  EXPECT_EQ(PopOne(QueueValueKind::JsonArray, payload.data(), int32_t(payload.size())), array.ToText(0, 0));
  // A payload that is not a binary form gives the text of an empty array.
  const uint8_t junk[] = {3, 0, 0, 0, 1, 2, 3};
  ::rg_TolvarMoKuai_json::rg_ShuZuLei3 empty;
  EXPECT_EQ(PopOne(QueueValueKind::JsonObject, junk, 7), empty.ToText(0, 0));
}

TEST(ValueQueue, ShortPayloadsAreRefused) {
  rg_w_DuiLie q;
  const uint8_t claimsTen[] = {10, 0, 0, 0, 'a'};
  EXPECT_EQ(q.PushEntry(QueueValueKind::Bytes, claimsTen, 5), 0);
  const double d = 1;
  EXPECT_EQ(q.PushEntry(QueueValueKind::Double, &d, 4), 0);
  EXPECT_EQ(q.PushEntry(QueueValueKind::Int32, nullptr, 4), 0);
  EXPECT_EQ(q.Count(), 0);
}

TEST(ValueQueue, ManyProducersAndConsumers) {
  rg_w_DuiLie q;
  std::atomic<int> popped{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) q.PushText(L"item");
    });
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      Text out;
      while (popped.load() < 8000)
        if (q.PopText(out)) ++popped;
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(popped.load(), 8000);
  EXPECT_EQ(q.Count(), 0);
}

}  // namespace
}  // namespace zem
