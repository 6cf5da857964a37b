// File kit benchmark: builds a tree of F folders x N files under the
// temporary folder and walks it the way the removable-drive scan does
// (callback counts and lists nothing), hashes a file of M MiB in 1 MiB
// blocks, and decodes UTF-8, GBK and UTF-16 text. Prints one line per
// operation with the time and the rate. The tree and file are removed.
// Usage: bench_files [folders] [files per folder] [MiB]  (default 200 100 64)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/foundation/win32.h"
#include "engine/textkit/files/dir_enum.h"
#include "engine/textkit/files/drives.h"
#include "engine/textkit/files/file_read.h"
#include "engine/textkit/files/text_decode.h"

using namespace tolvar_file;

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The user value is the address of the caller's int64_t counter, so that counter must outlive the
// Enumerate call. Only an entry with both bits set, such as a junction, gets kEntrySkipFolder; it
// is still counted first.
int32_t CountEntry(intptr_t user, const Text&, const Text&, const rg_WenJianJiBenXinXi& info) {
  ++*reinterpret_cast<int64_t*>(user);
  return (info.attributes & kAttributeReparsePoint) && (info.attributes & kAttributeDirectory) ? kEntrySkipFolder
                                                                                               : kEntryNoList;
}

// The folder must end in a backslash, because the pattern and the names are appended to it
// directly. Contents go before the folder itself, since RemoveDirectoryW removes only empty
// folders.
void RemoveTree(const Text& folder) {
  WIN32_FIND_DATAW d;
  HANDLE h = FindFirstFileW((folder + L"*").c_str(), &d);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const Text name = d.cFileName;
      // Without this test the recursion would climb through ".." and delete outside the tree. The
      // continue still runs FindNextFileW in the loop condition.
      if (name == L"." || name == L"..") continue;
      if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(folder + name + L"\\");
      else
        DeleteFileW((folder + name).c_str());
    } while (FindNextFileW(h, &d));
    // The search handle keeps the folder in use, so it is closed before the folder is removed.
    FindClose(h);
  }
  RemoveDirectoryW(folder.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const int folders = argc > 1 ? std::atoi(argv[1]) : 200;
  const int files = argc > 2 ? std::atoi(argv[2]) : 100;
  const int mib = argc > 3 ? std::atoi(argv[3]) : 64;
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  // The process id keeps two runs at the same time in separate trees.
  const Text root = Text(temp) + L"zemfiles_bench_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
  CreateDirectoryW(root.c_str(), nullptr);

  auto t0 = std::chrono::steady_clock::now();
  for (int f = 0; f < folders; ++f) {
    // Spreads the folders over 20 parents: f = 45 gives folder_5\sub_45\. The defaults make 20 +
    // 200 folders and 20,000 files.
    const Text dir = root + L"folder_" + std::to_wstring(f % 20) + L"\\sub_" + std::to_wstring(f) + L"\\";
    // CreateDirectoryW makes one level at a time, so the parent comes first. From f = 20 on it
    // already exists and the failed call changes nothing.
    CreateDirectoryW((root + L"folder_" + std::to_wstring(f % 20)).c_str(), nullptr);
    CreateDirectoryW(dir.c_str(), nullptr);
    for (int i = 0; i < files; ++i) {
      HANDLE h = CreateFileW((dir + L"文件_" + std::to_wstring(i) + L".txt").c_str(), GENERIC_WRITE, 0, nullptr,
                             CREATE_ALWAYS, 0, nullptr);
      CloseHandle(h);
    }
  }
  std::printf("%-24s %8.3f s\n", "build tree", Seconds(t0));

  for (int round = 0; round < 3; ++round) {
    rg_w_WenJianMeiJuLei walker;
    int64_t entries = 0;
    t0 = std::chrono::steady_clock::now();
    walker.Enumerate(root, L"*", &CountEntry, reinterpret_cast<intptr_t>(&entries));
    const double s = Seconds(t0);
    std::printf("%-24s %8.3f s  %10.0f entries/s  (%lld entries)\n", "walk", s, entries / s,
                static_cast<long long>(entries));
  }

  {
    // The entry records' share of the walk: three time conversions per entry.
    volatile double sink = 0;
    const int n = 60000;
    t0 = std::chrono::steady_clock::now();
    // FILETIME counts 100 ns units, so the step of 10,000,000 moves each conversion on by one
    // second and no input repeats.
    for (int i = 0; i < n; ++i) sink = sink + FileTimeToLocalOleDate(133000000000000000ull + i * 10000000ull);
    const double s = Seconds(t0);
    std::printf("%-24s %8.3f s  %10.0f conversions/s\n", "time conversion", s, n / s);
  }

  // Made after the walks, so it is not among their entries.
  const Text big = root + L"big.bin";
  {
    HANDLE h = CreateFileW(big.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    std::string block(1 << 20, '\0');
    // Only the low byte is kept: i = 9 gives 279, stored as 23.
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 31);
    DWORD put;
    for (int i = 0; i < mib; ++i) WriteFile(h, block.data(), static_cast<DWORD>(block.size()), &put, nullptr);
    CloseHandle(h);
  }
  for (int round = 0; round < 3; ++round) {
    // Each round opens the file anew, so hashing starts at offset 0; the open and the close stay
    // outside the timed span.
    HANDLE h = CreateFileW(big.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    t0 = std::chrono::steady_clock::now();
    const Text digest = FileMd5OfHandle(reinterpret_cast<intptr_t>(h), nullptr);
    const double s = Seconds(t0);
    CloseHandle(h);
    std::printf("%-24s %8.3f s  %10.1f MB/s  (%zu hex digits)\n", "file md5", s, mib / s, digest.size());
  }

  struct Sample {
    const char* name;
    std::string bytes;
  } samples[] = {{"decode utf-8", ""}, {"decode gbk", ""}, {"decode utf-16", ""}};
  for (int i = 0; i < 200000; ++i) {
    samples[0].bytes += "\xE4\xB8\xAD\xE6\x96\x87 text ";
    samples[1].bytes += "\xD6\xD0\xCE\xC4 text ";
    // The length is given because the bytes hold zeros: without it the string would end after five
    // bytes. No sample starts with a byte order mark.
    samples[2].bytes += std::string("\x2D\x4E\x87\x65\x20\x00\x74\x00", 8);
  }
  for (const Sample& sample : samples) {
    Text text;
    t0 = std::chrono::steady_clock::now();
    const int enc = DecodeTextAuto(reinterpret_cast<const uint8_t*>(sample.bytes.data()), sample.bytes.size(), &text,
                                   nullptr);
    const double s = Seconds(t0);
    // The rate counts encoded input bytes, not characters, in units of 1,048,576.
    std::printf("%-24s %8.3f s  %10.1f MB/s  (encoding %d)\n", sample.name, s, sample.bytes.size() / 1048576.0 / s,
                enc);
  }

  RemoveTree(root);
  return 0;
}
