// Typing into the real program: tolvar.exe (started by run-app-typing over a
// walked drive of many paths) gets the letters of a few queries as WM_CHAR,
// one at a time; from its debug log, per letter: the keystroke to the first
// search's submission, to the last search's result and to the first frame
// painted after it, the searches submitted; per frame its time and each
// painter's. Medians and worst cases at the end. Times are the log's (ms
// since the program started; frame times measured inside the frame). With
// ZEM_DEBUG_DRAW_CALLS set the program also logs each frame's drawing calls
// by slot: the totals by slot and the slowest frames' calls are printed.
// Before that, Y:'s drive type and file-system name as the system reports
// them, and a few letters typed while the program walks the drive (the box's
// echo, the result the search gets once the walk ends). Then the walk
// (entries a second, frames painted during it), the frames of an idle
// window, shown and hidden, and, after a restart that loads the saved index,
// the letters typed while the drive is walked again.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/base/win32.h"
#include "app/testing/e2e_program.h"
#include "bench/bench_enumeration.h"

namespace {

struct Line {
  long long ms = 0;
  std::string text;
};

std::vector<Line> LogFrom(size_t offset, size_t* end) {
  const std::string all = ZemE2eReadAll(ZemE2eLogPath());
  *end = all.size();
  std::vector<Line> out;
  std::istringstream in(offset < all.size() ? all.substr(offset) : std::string());
  std::string s;
  while (std::getline(in, s)) {
    const size_t space = s.find(' ');
    if (space == std::string::npos) continue;
    out.push_back(Line{std::atoll(s.substr(0, space).c_str()), s.substr(space + 1)});
  }
  return out;
}

bool Starts(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// "frame-time 12.30 ms top 1.00 sidebar ... over 0.10" -> the eight figures.
bool FrameFigures(const std::string& s, double out[8]) {
  return std::sscanf(s.c_str(), "frame-time %lf ms top %lf sidebar %lf list %lf preview %lf status %lf suggest %lf over %lf",
                     &out[0], &out[1], &out[2], &out[3], &out[4], &out[5], &out[6], &out[7]) == 8;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}
double Worst(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

const char* kParts[8] = {"frame", "top bar", "sidebar", "list", "preview", "status bar", "suggestions", "over"};

// "frame-calls 3.20 41 | FillRect 12 0.500 | DrawText 20 2.1" -> total ms, calls and slots.
struct Calls {
  double ms = 0;
  long calls = 0;
  std::vector<std::pair<std::string, std::pair<long, double>>> slots;
};
bool CallFigures(const std::string& s, Calls* out) {
  if (std::sscanf(s.c_str(), "frame-calls %lf %ld", &out->ms, &out->calls) != 2) return false;
  size_t at = s.find(" | ");
  while (at != std::string::npos) {
    const size_t next = s.find(" | ", at + 3);
    const std::string part = s.substr(at + 3, next == std::string::npos ? std::string::npos : next - at - 3);
    char name[64] = {};
    long n = 0;
    double ms = 0;
    if (std::sscanf(part.c_str(), "%63s %ld %lf", name, &n, &ms) == 3) out->slots.push_back({name, {n, ms}});
    at = next;
  }
  return true;
}

// "list-rows 0..31 details 32 4.10 ms icons 32 20.00 ms".
struct ListRows {
  int details = 0, icons = 0, pending = 0;
  double detailsMs = 0, iconsMs = 0, fetchMs = 0;
};
bool ListFigures(const std::string& s, ListRows* out) {
  int a = 0, b = 0;
  return std::sscanf(s.c_str(), "list-rows %d..%d details %d %lf ms icons %d %lf ms fetch %lf ms pending %d", &a, &b,
                     &out->details, &out->detailsMs, &out->icons, &out->iconsMs, &out->fetchMs, &out->pending) >= 6;
}

// One frame as the log tells it: the painters, the list's row data and the calls.
struct Frame {
  double f[8] = {};
  ListRows rows;
  Calls calls;
  bool hasCalls = false;
  std::string area;
};

// The frames of a run of lines: a frame's list-rows and frame-calls lines come
// around its frame-time line (list-rows before, frame-calls after).
std::vector<Frame> FramesOf(const std::vector<Line>& lines) {
  std::vector<Frame> out;
  ListRows pendingRows;
  for (const Line& x : lines) {
    if (Starts(x.text, "list-rows")) ListFigures(x.text, &pendingRows);
    Frame fr;
    if (Starts(x.text, "frame-time") && FrameFigures(x.text, fr.f)) {
      fr.rows = pendingRows;
      pendingRows = ListRows{};
      const size_t area = x.text.find(" area ");
      if (area != std::string::npos) fr.area = x.text.substr(area + 6);
      out.push_back(fr);
    }
    if (Starts(x.text, "frame-calls") && !out.empty() && !out.back().hasCalls)
      out.back().hasCalls = CallFigures(x.text, &out.back().calls);
  }
  return out;
}

struct Letter {
  std::string query;
  wchar_t c;
  double submit = -1, result = -1, painted = -1;
  int searches = 0;
};

double NowMs() {
  LARGE_INTEGER f, t;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);
}

// Posts one letter and follows it in the log: until the last submitted
// search has its result and a frame after it, then a quiet 200 ms. The
// frames painted meanwhile go to framesOut.
Letter TypeLetter(HWND h, wchar_t c, const std::string& query, std::vector<Frame>* framesOut) {
  size_t from = 0;
  LogFrom(0, &from);
  PostMessageW(h, WM_CHAR, c, 1);
  Letter l{query, c};
  // Until the last submitted search has its result and a frame after it, then a quiet 200 ms.
  long long keyAt = -1, lastFrameEnd = -1, doneAt = -1;
  int lastId = -1;
  std::vector<Line> lines;
  for (int i = 0; i < 400; ++i) {
    Sleep(25);
    size_t end = 0;
    lines = LogFrom(from, &end);
    keyAt = -1, lastId = -1, doneAt = -1, lastFrameEnd = -1;
    l.searches = 0;
    for (const Line& x : lines) {
      if (Starts(x.text, "key-char") && keyAt < 0) keyAt = x.ms;
      if (Starts(x.text, "search-submit id=")) {
        ++l.searches;
        lastId = std::atoi(x.text.c_str() + 17);
        doneAt = -1;
        if (l.submit < 0 && keyAt >= 0) l.submit = static_cast<double>(x.ms - keyAt);
      }
      if (Starts(x.text, "msg search-done") && lastId >= 0 &&
          x.text.find(" id=" + std::to_string(lastId)) != std::string::npos)
        doneAt = x.ms;
      if (Starts(x.text, "frame-time") && doneAt >= 0 && lastFrameEnd < doneAt) lastFrameEnd = x.ms;
    }
    // A quiet 200 ms after the painted result (a later search of the same letter would show by then).
    if (keyAt >= 0 && doneAt >= 0 && lastFrameEnd >= doneAt && i >= 8) break;
    if (keyAt >= 0 && l.searches == 0 && i >= 40) break;
  }
  if (keyAt >= 0 && doneAt >= 0) l.result = static_cast<double>(doneAt - keyAt);
  if (keyAt >= 0 && lastFrameEnd >= 0) l.painted = static_cast<double>(lastFrameEnd - keyAt);
  if (framesOut)
    for (const Frame& fr : FramesOf(lines)) framesOut->push_back(fr);
  return l;
}

// Y: as the system reports it to the engine: its type and file-system name.
void PrintDrive() {
  wchar_t fs[32] = {};
  const UINT type = GetDriveTypeW(L"Y:\\");
  if (!GetVolumeInformationW(L"Y:\\", nullptr, 0, nullptr, nullptr, nullptr, fs, 32)) fs[0] = 0;
  static const char* const kTypes[] = {"unknown", "no root", "removable", "fixed", "remote", "CD-ROM", "RAM disk"};
  std::printf("Y: drive type %u (%s), file system \"%ls\"\n", type, type < 7 ? kTypes[type] : "?", fs);
}

// Letters posted while the program walks the drive: per letter the keystroke
// to the first frame after it (the box's echo); the search waits for the end
// of the walk, when the program submits the box's text again.
struct WalkLetter {
  long long keyAt = -1;
  double echo = -1, result = -1, painted = -1;
};
std::vector<WalkLetter> TypeDuringWalk(HWND h, const std::wstring& text) {
  std::vector<WalkLetter> out;
  for (wchar_t c : text) {
    if (ZemE2eCountInLog("index-ready")) break;
    size_t from = 0, end = 0;
    LogFrom(0, &from);
    PostMessageW(h, WM_CHAR, c, 1);
    WalkLetter l;
    for (int i = 0; i < 80 && l.echo < 0; ++i) {
      Sleep(25);
      for (const Line& x : LogFrom(from, &end)) {
        if (Starts(x.text, "key-char") && l.keyAt < 0) l.keyAt = x.ms;
        if (Starts(x.text, "frame-time") && l.keyAt >= 0 && l.echo < 0) l.echo = static_cast<double>(x.ms - l.keyAt);
      }
    }
    out.push_back(l);
    Sleep(2000);
  }
  return out;
}

}  // namespace

int main() {
  std::printf("hardware threads seen: %u\n", std::thread::hardware_concurrency());
  PrintDrive();
  if (!std::getenv("ZEM_BENCH_NO_ENUMERATION")) {
    // The enumeration alone, twice (the second with the host's caches warm).
    for (int pass = 0; pass < 2; ++pass) {
      const double start = NowMs();
      const long long n = zem::bench::EnumerateTree(L"Y:\\");
      const double ms = NowMs() - start;
      std::printf("enumeration of Y: alone (pass %d): %lld entries in %.0f ms, %.0f entries a second\n", pass + 1, n, ms,
                  ms > 0 ? n * 1000.0 / ms : 0.0);
    }
  }
  ZemE2eProgram program;
  if (!program.Start(L"")) {
    std::fprintf(stderr, "tolvar.exe did not start\n");
    return 1;
  }
  std::vector<WalkLetter> walkLetters;
  {
    HWND w = nullptr;
    for (int i = 0; i < 2400 && !w; ++i) {
      w = ZemE2eFindMain(program.Id());
      if (!w) Sleep(25);
    }
    // A few seconds into the walk, then "lib" a letter every two seconds.
    Sleep(5000);
    if (w) walkLetters = TypeDuringWalk(w, L"lib");
  }
  std::string log;
  if (!ZemE2eWaitForLog("index-ready", 600000, &log)) {
    std::fprintf(stderr, "no index after 10 minutes\n");
    return 1;
  }
  {
    // The walk's pace, from the log's first marker to "index-ready".
    size_t end = 0;
    const std::vector<Line> all = LogFrom(0, &end);
    long long readyAt = -1;
    for (const Line& l : all) {
      if (!Starts(l.text, "index-ready")) continue;
      std::printf("index ready %lld ms after start: %s\n", l.ms, l.text.c_str());
      int files = 0, ms = 0;
      if (std::sscanf(l.text.c_str(), "index-ready scan files=%d ms=%d", &files, &ms) == 2 && ms > 0)
        std::printf("walk: %d entries in %d ms, %.0f entries a second\n", files, ms, files * 1000.0 / ms);
      if (readyAt < 0) readyAt = l.ms;
    }
    std::vector<Line> walk;
    for (const Line& l : all)
      if (l.ms <= readyAt) walk.push_back(l);
    const std::vector<Frame> walkFrames = FramesOf(walk);
    std::vector<double> ms;
    double sum = 0;
    for (const Frame& fr : walkFrames) ms.push_back(fr.f[0]), sum += fr.f[0];
    std::printf("frames painted during the walk: %zu, %.0f ms in all (median %.2f, worst %.2f ms)\n", walkFrames.size(),
                sum, Median(ms), Worst(ms));
    // The engine's step times of the walk (ZEM_DEBUG_SCAN_TIMING), a line a step.
    for (const Line& l : walk)
      if (Starts(l.text, "scan-performance ")) std::printf("%s\n", l.text.c_str());
  }
  HWND h = ZemE2eFindMain(program.Id());
  if (!h) return 1;
  ZemE2eWaitSearchesSettled(30000);
  if (!walkLetters.empty()) {
    // The letters typed during the walk get their result from the last search submitted after it.
    size_t end = 0;
    long long readyAt = -1, doneAt = -1, paintedAt = -1;
    int submitsDuring = 0, lastId = -1;
    for (const Line& x : LogFrom(0, &end)) {
      if (readyAt < 0 && Starts(x.text, "index-ready")) readyAt = x.ms;
      if (readyAt < 0 && walkLetters[0].keyAt >= 0 && x.ms >= walkLetters[0].keyAt && Starts(x.text, "search-submit id="))
        ++submitsDuring;
      if (readyAt >= 0 && Starts(x.text, "search-submit id=")) {
        lastId = std::atoi(x.text.c_str() + 17);
        doneAt = paintedAt = -1;
      }
      if (lastId >= 0 && doneAt < 0 && Starts(x.text, "msg search-done") &&
          x.text.find(" id=" + std::to_string(lastId)) != std::string::npos)
        doneAt = x.ms;
      if (doneAt >= 0 && paintedAt < 0 && Starts(x.text, "frame-time")) paintedAt = x.ms;
    }
    std::printf("\nletters typed during the walk: %zu; searches submitted before the walk ended: %d; walk ended %lld ms\n",
                walkLetters.size(), submitsDuring, readyAt);
    std::vector<double> echo, res, paint;
    for (WalkLetter& l : walkLetters) {
      if (l.keyAt >= 0 && doneAt >= 0) l.result = static_cast<double>(doneAt - l.keyAt);
      if (l.keyAt >= 0 && paintedAt >= 0) l.painted = static_cast<double>(paintedAt - l.keyAt);
      std::printf("during the walk  key at %lld ms  echo painted +%4.0f ms  result +%6.0f ms  painted +%6.0f ms\n",
                  l.keyAt, l.echo, l.result, l.painted);
      if (l.echo >= 0) echo.push_back(l.echo);
      if (l.result >= 0) res.push_back(l.result);
      if (l.painted >= 0) paint.push_back(l.painted);
    }
    std::printf("during the walk: key -> echo painted %.0f / %.0f ms, key -> result %.0f / %.0f ms, key -> painted %.0f / "
                "%.0f ms (median / worst)\n",
                Median(echo), Worst(echo), Median(res), Worst(res), Median(paint), Worst(paint));
    // The typed letters out of the box before the idle letters.
    PostMessageW(h, WM_KEYDOWN, VK_ESCAPE, 1);
    ZemE2eWaitSearchesSettled(10000);
  }
  const struct {
    std::wstring text;
    const char* name;
  } queries[] = {{L"wireguard", "wireguard"}, {L"lib", "lib"}, {L"报告", "报告"}, {L"@大小:>1M ", "@大小:>1M"}};
  std::vector<Letter> letters;
  std::vector<std::vector<double>> frames(8);
  std::vector<Frame> typed;
  bool first = true;
  for (const auto& q : queries) {
    // The words of the last query out of the box (Esc on an empty box would hide the window).
    if (!first) PostMessageW(h, WM_KEYDOWN, VK_ESCAPE, 1);
    first = false;
    ZemE2eWaitSearchesSettled(10000);
    Sleep(300);
    for (wchar_t c : q.text) {
      std::vector<Frame> seen;
      Letter l = TypeLetter(h, c, q.name, &seen);
      for (const Frame& fr : seen) {
        for (int k = 0; k < 8; ++k) frames[k].push_back(fr.f[k]);
        typed.push_back(fr);
      }
      char key[8] = {};
      WideCharToMultiByte(CP_UTF8, 0, &c, 1, key, sizeof key - 1, nullptr, nullptr);
      if (c == L' ') std::snprintf(key, sizeof key, "space");
      std::printf("%-10s %-5s  submitted +%4.0f ms  result +%4.0f ms  painted +%4.0f ms  searches %d\n", l.query.c_str(),
                  key, l.submit, l.result, l.painted, l.searches);
      letters.push_back(l);
    }
  }
  std::vector<double> submit, result, painted, searches;
  for (const Letter& l : letters) {
    if (l.submit >= 0) submit.push_back(l.submit);
    if (l.result >= 0) result.push_back(l.result);
    if (l.painted >= 0) painted.push_back(l.painted);
    searches.push_back(l.searches);
  }
  std::printf("\nletters %zu                    median    worst\n", letters.size());
  std::printf("key -> submitted            %7.1f  %7.1f ms\n", Median(submit), Worst(submit));
  std::printf("key -> result               %7.1f  %7.1f ms\n", Median(result), Worst(result));
  std::printf("key -> painted              %7.1f  %7.1f ms\n", Median(painted), Worst(painted));
  std::printf("searches per letter         %7.1f  %7.1f\n", Median(searches), Worst(searches));
  std::printf("\nframes while typing: %zu     median    worst\n", frames[0].size());
  for (int k = 0; k < 8; ++k) std::printf("%-26s %7.2f  %7.2f ms\n", kParts[k], Median(frames[k]), Worst(frames[k]));
  {
    std::vector<double> details, icons, detailsMs, iconsMs, fetchMs, pending;
    for (const Frame& fr : typed) {
      details.push_back(fr.rows.details), icons.push_back(fr.rows.icons);
      detailsMs.push_back(fr.rows.detailsMs), iconsMs.push_back(fr.rows.iconsMs);
      fetchMs.push_back(fr.rows.fetchMs), pending.push_back(fr.rows.pending);
    }
    std::printf("list: rows' facts read        %7.1f  %7.1f rows, %6.2f  %6.2f ms\n", Median(details), Worst(details),
                Median(detailsMs), Worst(detailsMs));
    std::printf("list: icons fetched, decoded  %7.1f  %7.1f icons, %6.2f  %6.2f ms\n", Median(icons), Worst(icons),
                Median(iconsMs), Worst(iconsMs));
    std::printf("list: of it the engine's fetch            %6.2f  %6.2f ms; pending icons %4.1f %4.1f\n",
                Median(fetchMs), Worst(fetchMs), Median(pending), Worst(pending));
  }
  // The drawing calls by slot over the typed frames.
  std::map<std::string, std::pair<long, double>> bySlot;
  std::vector<double> callsPerFrame, callMs;
  for (const Frame& fr : typed) {
    if (!fr.hasCalls) continue;
    callsPerFrame.push_back(static_cast<double>(fr.calls.calls));
    callMs.push_back(fr.calls.ms);
    for (const auto& sl : fr.calls.slots) {
      bySlot[sl.first].first += sl.second.first;
      bySlot[sl.first].second += sl.second.second;
    }
  }
  if (!callsPerFrame.empty()) {
    std::printf("\ndrawing calls a frame        %7.0f  %7.0f, in them %6.2f  %6.2f ms\n", Median(callsPerFrame),
                Worst(callsPerFrame), Median(callMs), Worst(callMs));
    std::vector<std::pair<std::string, std::pair<long, double>>> order(bySlot.begin(), bySlot.end());
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.second.second > b.second.second; });
    const double n = static_cast<double>(callsPerFrame.size());
    std::printf("slot                      calls/frame   ms/frame   us/call\n");
    for (const auto& o : order)
      std::printf("%-24s %11.1f %10.3f %9.1f\n", o.first.c_str(), o.second.first / n, o.second.second / n,
                  o.second.first ? 1000.0 * o.second.second / o.second.first : 0.0);
  }
  // The slowest frames, part by part.
  std::vector<const Frame*> slow;
  for (const Frame& fr : typed) slow.push_back(&fr);
  std::sort(slow.begin(), slow.end(), [](const Frame* a, const Frame* b) { return a->f[0] > b->f[0]; });
  std::printf("\nslowest frames: ms (top, list, suggestions) | list rows' facts, icons | calls\n");
  for (size_t i = 0; i < slow.size() && i < 6; ++i) {
    const Frame& fr = *slow[i];
    std::printf("%7.2f (%.2f, %.2f, %.2f) area %s | facts %d %.2f ms, icons %d %.2f ms (fetch %.2f, pending %d) |",
                fr.f[0], fr.f[1], fr.f[3], fr.f[6], fr.area.empty() ? "-" : fr.area.c_str(), fr.rows.details,
                fr.rows.detailsMs, fr.rows.icons, fr.rows.iconsMs, fr.rows.fetchMs, fr.rows.pending);
    if (fr.hasCalls) {
      std::printf(" %ld calls %.2f ms:", fr.calls.calls, fr.calls.ms);
      for (size_t k = 0; k < fr.calls.slots.size() && k < 4; ++k)
        std::printf(" %s %ld %.2f", fr.calls.slots[k].first.c_str(), fr.calls.slots[k].second.first,
                    fr.calls.slots[k].second.second);
    }
    std::printf("\n");
  }
  // Idle: no search, no pointer; then hidden (Esc on the emptied box hides the window).
  PostMessageW(h, WM_KEYDOWN, VK_ESCAPE, 1);
  ZemE2eWaitSearchesSettled(10000);
  Sleep(1000);
  for (int hidden = 0; hidden < 2; ++hidden) {
    if (hidden) {
      PostMessageW(h, WM_KEYDOWN, VK_ESCAPE, 1);
      Sleep(1000);
    }
    size_t from = 0, end = 0;
    LogFrom(0, &from);
    Sleep(3000);
    const std::vector<Frame> idle = FramesOf(LogFrom(from, &end));
    std::printf("\nidle 3 s, window %s: %zu frames%s", hidden ? (IsWindowVisible(h) ? "still shown" : "hidden") : "shown",
                idle.size(), idle.empty() ? "\n" : ", areas:");
    for (size_t i = 0; i < idle.size() && i < 8; ++i) std::printf(" [%s]", idle[i].area.c_str());
    if (!idle.empty()) std::printf("\n");
  }
  // The rescan after a load: the program saves its index at the exit, the
  // next start loads it and walks Y: again (a drive without a change
  // journal). Letters typed while that walk runs, against those above.
  PostMessageW(h, 0x8000 + 1, 8003, 0);
  program.Wait(20000);
  size_t mark = 0;
  LogFrom(0, &mark);
  ZemE2eProgram again;
  if (!again.Start(L"")) {
    std::fprintf(stderr, "tolvar.exe did not start again\n");
    return 1;
  }
  // The second start's own "index-ready loaded" (the log may go on or begin anew).
  bool loaded = false;
  for (int i = 0; i < 4800 && !loaded; ++i) {
    Sleep(25);
    size_t end = 0;
    LogFrom(0, &end);
    if (end < mark) mark = 0;
    for (const Line& l : LogFrom(mark, &end)) loaded = loaded || Starts(l.text, "index-ready loaded");
  }
  HWND h2 = loaded ? ZemE2eFindMain(again.Id()) : nullptr;
  if (!h2) {
    std::fprintf(stderr, "the second start loaded no index or has no window\n");
    return 1;
  }
  const double loadedAt = NowMs();
  const int scansBefore = ZemE2eCountInLog("index-ready scan");
  std::vector<Letter> during;
  bool rescanDone = false;
  for (int round = 0; round < 40 && !rescanDone; ++round) {
    for (wchar_t c : std::wstring(L"lib")) {
      Letter l = TypeLetter(h2, c, "lib", nullptr);
      rescanDone = ZemE2eCountInLog("index-ready scan") > scansBefore;
      if (rescanDone) break;  // the letter's search may have run after the walk
      std::printf("during the rescan  %-5lc  submitted +%4.0f ms  result +%4.0f ms  painted +%4.0f ms  searches %d\n", c,
                  l.submit, l.result, l.painted, l.searches);
      during.push_back(l);
    }
    PostMessageW(h2, WM_KEYDOWN, VK_ESCAPE, 1);
    Sleep(100);
    rescanDone = rescanDone || ZemE2eCountInLog("index-ready scan") > scansBefore;
  }
  for (int i = 0; i < 600 && !rescanDone; ++i) {
    Sleep(1000);
    rescanDone = ZemE2eCountInLog("index-ready scan") > scansBefore;
  }
  if (rescanDone)
    std::printf("rescan after the load: done %.0f ms after the load was reported\n", NowMs() - loadedAt);
  else
    std::printf("rescan after the load: none seen in %.0f ms (no scan-done in the log)\n", NowMs() - loadedAt);
  std::vector<double> duringResult, duringPainted;
  for (const Letter& l : during) {
    if (l.result >= 0) duringResult.push_back(l.result);
    if (l.painted >= 0) duringPainted.push_back(l.painted);
  }
  std::printf("\nletters during the rescan %zu     median    worst   (idle median)\n", during.size());
  std::printf("key -> result               %7.1f  %7.1f ms (%.1f)\n", Median(duringResult), Worst(duringResult),
              Median(result));
  std::printf("key -> painted              %7.1f  %7.1f ms (%.1f)\n", Median(duringPainted), Worst(duringPainted),
              Median(painted));
  PostMessageW(h2, 0x8000 + 1, 8003, 0);
  again.Wait(20000);
  return 0;
}
