// The reader thread and both ends of its hand-over. The text lock guards the
// request, the copy being read and the results; it is never held while the
// file is read or decoded.
#include <windows.h>

#include <atomic>
#include <algorithm>
#include <iterator>

#include "app/preview/loaders/loader_channel.h"
#include "app/preview/loaders/text_reader.h"
#include "app/preview/model/engine_calls.h"
#include "app/preview/model/preview_state.h"
#include "app/preview/preview.h"
#include "app/core/bridge/bridge.h"
#include "app/core/model/search_window.h"
#include "app/base/program_utils.h"

namespace {

// A default-built Request, with pending false, stands for an empty slot, so assigning Request() is
// how a slot is cleared.
struct Request {
  bool pending = false;
  uint64_t sequence = 0;
  HWND window = nullptr;
  int32_t file = -1;
  std::wstring path;
  int64_t fileSize = 0;
  int64_t offset = 0;
  bool restart = false;
};

// Carries the request's window and sequence back, so a result can be matched with the message that
// announces it. nextOffset is where the following request has to start reading.
struct Result {
  uint64_t sequence = 0;
  HWND window = nullptr;
  int32_t file = -1;
  bool restart = false;
  std::vector<std::wstring> lines;
  bool more = false;
  int64_t fileSize = 0;
  int64_t nextOffset = 0;
};

// Read state: the reader thread's own.
struct ReadState {
  int32_t file = -1;
  std::wstring path;
  int64_t fileSize = 0;
  int64_t offset = 0;
  ZemTextDecoder decoder;
};

constexpr size_t kHeldMax = 64;
// Atomic because the reader thread loads it in Serve without taking the text lock.
std::atomic<int64_t> g_stop{kZemTextStop};

DWORD WINAPI ReaderThread(void*);

struct Shared {
  ZemLoaderChannel<Result> channel{ReaderThread, kHeldMax};
  Request request, inProgress;
};

// The object is created on first use and never deleted, so the reader thread can't touch a
// destroyed channel while the process shuts down.
Shared& S() {
  static Shared* s = new Shared;
  return *s;
}

struct Locked : ZemLoaderChannel<Result>::Guard {
  Locked() : Guard(S().channel) {}
};

// Replaces the whole state, decoder included, so no encoding, carried bytes or partial line of an
// earlier file leaks into this read.
void Reset(ReadState& r, const Request& q, int64_t offset) {
  r = ReadState();
  r.file = q.file;
  r.path = q.path;
  r.fileSize = q.fileSize;
  r.offset = offset;
}

// Reads one chunk and hands over its result. A follow-up request keeps the decoder only when file
// and offset match where the last read stopped: after a first full chunk r.offset is 262144, and a
// request for 262144 continues with the carried bytes and partial line. Any other offset starts a
// fresh decoder there.
void Serve(ReadState& r, const Request& q) {
  if (q.restart) Reset(r, q, 0);
  else if (q.file != r.file || q.offset != r.offset || r.path.empty()) Reset(r, q, q.offset);

  std::vector<std::wstring> lines;
  bool readable = false;
  // Sharing write access lets the file be read while another program holds it open for writing.
  HANDLE file = CreateFileW(r.path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    LARGE_INTEGER size{};
    // The size is taken again for each chunk, so a file that grows while it is being viewed keeps
    // offering more.
    if (GetFileSizeEx(file, &size)) r.fileSize = size.QuadPart;
    LARGE_INTEGER at{};
    at.QuadPart = r.offset;
    std::string bytes(kZemTextChunk, '\0');
    DWORD got = 0;
    // At the end of the file ReadFile succeeds with zero bytes, which counts as not readable here
    // and so ends the reading.
    if (SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
        ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) && got > 0) {
      bytes.resize(got);
      r.decoder.Feed(bytes, &lines);
      if (!r.decoder.binary) {
        readable = true;
        r.offset += got;
      }
    }
    CloseHandle(file);
  }
  // A 600000-byte file moves the offset to 262144, 524288 and 600000, giving true, true and false.
  // The stop offset ends reading in the same way, however large the file is.
  const bool more = readable && r.offset < r.fileSize && r.offset < g_stop.load();
  if (!more) r.decoder.Finish(&lines);

  // A result is built even when the file could not be opened or is binary, because its arrival is
  // what clears textLoading in the window.
  Result result;
  result.sequence = q.sequence;
  result.window = q.window;
  result.file = q.file;
  result.restart = q.restart;
  result.lines = std::move(lines);
  result.more = more;
  result.fileSize = r.fileSize;
  result.nextOffset = r.offset;
  {
    // The result is stored before the message is posted, so the window finds it when the message
    // arrives.
    Locked g;
    S().channel.HoldLocked(std::move(result));
    S().inProgress = Request();
  }
  PostMessageW(q.window, kZemWmPreviewText, 0, static_cast<LPARAM>(q.sequence));
}

// The inner loop runs until no request is pending, which picks up one queued while Serve was busy;
// only then does the thread wait again. The read state outlives single requests so that chunks can
// continue.
DWORD WINAPI ReaderThread(void*) {
  ReadState state;
  for (;;) {
    S().channel.Wait();
    for (;;) {
      Request q;
      {
        Locked g;
        if (!S().request.pending) break;
        q = S().request;
        // Both slots change under one lock, so ZemTextRequestPending can't catch the request in
        // neither of them.
        S().request.pending = false;
        S().inProgress = q;
      }
      // A request whose window has gone is dropped unread, and its slot is cleared so it no longer
      // counts as in progress.
      if (!IsWindow(q.window)) {
        Locked g;
        S().inProgress = Request();
        continue;
      }
      Serve(state, q);
    }
  }
}

}  // namespace

void ZemTextRequest(int32_t fileId, const std::wstring& path, int64_t fileSize, bool restart, int64_t offset) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemPreviewState* p = ZemPreviewOf(w);
  if (!p) return;
  p->textLoading = true;
  Locked g;
  // The slot is shared by all windows, and every field is overwritten, so nothing of a replaced
  // request remains.
  Request& q = S().request;
  q.pending = true;
  q.sequence = S().channel.NextSequence();
  q.window = w->hwnd;
  q.file = fileId;
  q.path = path;
  q.fileSize = fileSize;
  q.restart = restart;
  q.offset = restart ? 0 : offset;
  S().channel.Wake();
}

bool ZemTextRequestPending(int32_t fileId) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return false;
  Locked g;
  const Request& q = S().request;
  const Request& r = S().inProgress;
  return (q.pending && q.window == w->hwnd && q.file == fileId) ||
         (r.pending && r.window == w->hwnd && r.file == fileId);
}

// Does nothing while a request for the target is under way. If more text remains, the next chunk
// is read only when forced, when Markdown needs the whole text, or when no line has come out yet.
// Otherwise a first read starts only if this target has not been read.
void ZemTextPreviewLoad(bool force) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemPreviewState* p = ZemPreviewOf(w);
  zem_engine* engine = ZemEngine();
  if (!p || p->previewTarget < 0 || !engine) return;
  if (ZemTextRequestPending(p->previewTarget)) return;
  if (p->textMore) {
    // Comparing textLinesTarget as well keeps an empty file, which yields no lines, from being
    // read again at each call.
    if (!force && !p->renderAsMarkdown && !p->textLines.empty()) return;
  } else if (!p->textLines.empty() || p->textLinesTarget == p->previewTarget) {
    return;
  }
  const ZemPreviewEngineCalls& e = ZemPreviewEngine();
  const char* path = e.db_GetPath(engine, p->previewTarget);
  const std::wstring wide = ZemUtf8ToWide(path ? path : "");
  int64_t size = e.db_GetFileSize(engine, p->previewTarget);
  // Without that field in the index the size comes from the file system, with a negative answer
  // turned into 0.
  if (!e.db_IsFieldEnabled(engine, "文件大小")) size = std::max<int64_t>(ZemPreviewFileSystemSize(wide), 0);
  if (p->textMore) ZemTextRequest(p->previewTarget, wide, size, false, p->textNextOffset);
  else ZemTextRequest(p->previewTarget, wide, size, true, 0);
}

// Takes the result out under the lock and applies it after the lock is released. A result for a
// window that is gone, or for a file that is no longer the target, is taken out all the same and
// then discarded.
void ZemTextResultReceive(HWND hwnd, uint64_t sequence) {
  Result r;
  {
    Locked g;
    if (!S().channel.TakeLocked(hwnd, sequence, &r)) return;
  }
  ZemSearchWindow* w = ZemSearchWindow::FromHwnd(hwnd);
  ZemPreviewState* p = w && ZemSearchWindow::IsAlive(w) ? ZemPreviewOf(w) : nullptr;
  if (!p || r.file != p->previewTarget) return;
  // Only a restart replaces the lines and scroll position; later chunks are appended below what is
  // already shown.
  if (r.restart) {
    p->textLines.clear();
    p->textScroll = 0;
    p->textLinesTarget = r.file;
  }
  p->textLines.insert(p->textLines.end(), std::make_move_iterator(r.lines.begin()),
                      std::make_move_iterator(r.lines.end()));
  // The index's size chose Markdown; a file that is larger by now is shown
  // as plain text, read in chunks as it scrolls, not read whole and parsed.
  if (p->renderAsMarkdown && r.fileSize > kZemMarkdownMax) p->renderAsMarkdown = false;
  p->textMore = r.more;
  p->textFileSize = r.fileSize;
  p->textNextOffset = r.nextOffset;
  p->textLoading = false;
  const ZemRectF& pane = w->layout.previewRect;
  if (w->hwnd) {
    // The casts cut fractions off, so one is added at the right and bottom: an edge at 300.5 gives
    // 301 and its partly covered pixel is repainted too.
    RECT rc{static_cast<LONG>(pane.left), static_cast<LONG>(pane.top), static_cast<LONG>(pane.right + 1),
            static_cast<LONG>(pane.bottom + 1)};
    InvalidateRect(w->hwnd, &rc, FALSE);
  }
}

// Zero or a negative value restores the default stop.
void ZemSetTextStopForTests(int64_t stop) { g_stop.store(stop > 0 ? stop : kZemTextStop); }

size_t ZemTextResultsHeld() { return S().channel.Held(); }
