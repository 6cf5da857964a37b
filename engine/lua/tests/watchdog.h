// Ends the test process when a step outlives its time: a script or search
// that nothing stops would otherwise hang the run instead of failing it.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

class Watchdog {
 public:
  Watchdog(std::string what, int ms) : what_(std::move(what)) {
    thread_ = std::thread([this, ms] {
      std::unique_lock<std::mutex> g(lock_);
      if (!wake_.wait_for(g, std::chrono::milliseconds(ms), [this] { return done_; })) {
        std::fprintf(stderr, "not stopped in time: %s\n", what_.c_str());
        std::fflush(stderr);
        std::_Exit(3);
      }
    });
  }
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> g(lock_);
      done_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

 private:
  std::string what_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool done_ = false;
  std::thread thread_;
};
