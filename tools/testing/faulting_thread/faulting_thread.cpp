// A program whose second thread writes through a null pointer: under the
// tests' Wine settings its process must end with a non-zero exit code.
#include <windows.h>

#include <cstdio>
#include <thread>

int main() {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  std::printf("thread started\n");
  std::fflush(stdout);
  std::thread([] {
    volatile int* p = nullptr;
    *p = 1;
  }).join();
  std::printf("the fault was survived\n");
  return 0;
}
