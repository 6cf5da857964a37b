// What the extension-function tests share: a function found by name as a
// plug-in finds it, an answer as text, a fake window's token, and three fake
// windows (the first the main one, the third current) with handles 100 + n.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "app/pluginhost/tests/plugin_fixture.h"

template <typename F>
F Ext(ZemPluginHandle* h, const char* name) {
  F f = reinterpret_cast<F>(ZemPluginHostApi()->GetExtensionApi(h, name));
  EXPECT_NE(f, nullptr) << name;
  return f;
}

inline std::string Answer(int32_t n, const char* buf) {
  return n < 0 ? "code " + std::to_string(n) : std::string(buf, n);
}

inline uint64_t Token(int slot) { return static_cast<uint64_t>(slot) | (Windows().generations[slot] << 32); }

inline void ThreeFakeWindows() {
  FakeWindows& w = Windows();
  for (int i = 0; i < 3; ++i) {
    w.slots.push_back(FakeWindow(i));
    w.byHwnd[reinterpret_cast<HWND>(static_cast<uintptr_t>(100 + i))] = FakeWindow(i);
  }
  w.main = FakeWindow(0);
  w.cur = FakeWindow(2);
}

// The window calls recorded so far, "; "-joined, and the record emptied.
inline std::string TakeWindowCalls() {
  std::string out;
  for (const std::string& c : FakeWindowCalls()) out += (out.empty() ? "" : "; ") + c;
  FakeWindowCalls().clear();
  return out;
}
