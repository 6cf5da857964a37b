// The text reader: one process-wide thread that reads the previewed text
// file in 256 KiB chunks, finds its encoding on the first chunk (byte-order
// mark, binary test, strict UTF-8, else code page 936), decodes it, cuts it
// into lines and posts them to the window as WM_APP+7. Only the newest
// request waits; results are kept per sequence until their message is
// handled. Requests and results: UI thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct HWND__;
typedef HWND__* HWND;

constexpr unsigned kZemWmPreviewText = 0x8000 + 7;
constexpr size_t kZemTextChunk = 262144;
constexpr int64_t kZemTextStop = 67108864;
constexpr size_t kZemPartialLineMax = 524288;
// Markdown is rendered for files of at most this size, the file's own size
// as the reader finds it (the index may lag a growing file).
constexpr int64_t kZemMarkdownMax = 1048576;

// Queues a read for the current window (offset 0 when restarting).
void ZemTextRequest(int32_t fileId, const std::wstring& path, int64_t fileSize, bool restart, int64_t offset);
// Asks for the first or next chunk of the current window's target (the painter's call).
void ZemTextPreviewLoad(bool force);
// WM_APP+7: the window and the message's sequence.
void ZemTextResultReceive(HWND hwnd, uint64_t sequence);
// True while a request of the current window for the file waits or is read.
bool ZemTextRequestPending(int32_t fileId);

// Moves an incomplete UTF-8 sequence at the end of bytes into carry.
void ZemUtf8CarryTail(std::string* bytes, std::string* carry);
// Strict UTF-8, refusing what the system's strict conversion refuses (stray
// continuation bytes, overlong forms, surrogates, beyond U+10FFFF, a sequence
// cut short); false at the first fault, with out emptied.
bool ZemUtf8Strict(const char* bytes, size_t size, std::wstring* out);
// Code page 936 as the system's MultiByteToWideChar(936, 0) gives it.
std::wstring ZemCp936Decode(const char* bytes, size_t size);
// Appends the lines of a text that ends with a line feed (one CR before each LF dropped).
void ZemSplitLinesInto(const std::wstring& text, std::vector<std::wstring>* lines);

// ---- The reader's decoding, one chunk at a time (the thread's own state) ----
struct ZemTextDecoder {
  int encoding = 0;  // 0 undecided, 1 UTF-8, 2 code page 936, 3 UTF-16 LE, 4 UTF-16 BE
  std::string carry;
  std::wstring partial;
  bool binary = false;
  // Decodes the bytes read (after the carry); appends complete lines.
  void Feed(const std::string& bytesRead, std::vector<std::wstring>* lines);
  // End of reading: the partial line, when not empty, becomes the last line.
  void Finish(std::vector<std::wstring>* lines);
};

// Where reading stops for good (kZemTextStop; tests lower it).
void ZemSetTextStopForTests(int64_t stop);
// Results not yet taken (for tests: entries are freed as windows go).
size_t ZemTextResultsHeld();
