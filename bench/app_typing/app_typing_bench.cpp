// Typing into the real program: tolvar.exe (started by run-app-typing over a
// walked drive of many paths) gets the letters of a few queries as WM_CHAR,
// one at a time; from its debug log, per letter: the keystroke to the first
// search's submission, to the last search's result and to the first frame
// painted after it, the searches submitted; per frame its time and each
// painter's. Medians and worst cases at the end. Times are the log's (ms
// since the program started; frame times measured inside the frame).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/win32.h"
#include "app/testing/e2e_program.h"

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

struct Letter {
  std::string query;
  wchar_t c;
  double submit = -1, result = -1, painted = -1;
  int searches = 0;
};

}  // namespace

int main() {
  std::printf("hardware threads seen: %u\n", std::thread::hardware_concurrency());
  ZemE2eProgram program;
  if (!program.Start(L"")) {
    std::fprintf(stderr, "tolvar.exe did not start\n");
    return 1;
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
    for (const Line& l : all)
      if (Starts(l.text, "index-ready")) std::printf("index ready %lld ms after start: %s\n", l.ms, l.text.c_str());
  }
  HWND h = ZemE2eFindMain(program.Id());
  if (!h) return 1;
  ZemE2eWaitSearchesSettled(30000);
  const struct {
    std::wstring text;
    const char* name;
  } queries[] = {{L"wireguard", "wireguard"}, {L"lib", "lib"}, {L"报告", "报告"}, {L"@大小:>1M ", "@大小:>1M"}};
  std::vector<Letter> letters;
  std::vector<std::vector<double>> frames(8);
  bool first = true;
  for (const auto& q : queries) {
    // The words of the last query out of the box (Esc on an empty box would hide the window).
    if (!first) PostMessageW(h, WM_KEYDOWN, VK_ESCAPE, 1);
    first = false;
    ZemE2eWaitSearchesSettled(10000);
    Sleep(300);
    for (wchar_t c : q.text) {
      size_t from = 0;
      LogFrom(0, &from);
      PostMessageW(h, WM_CHAR, c, 1);
      Letter l{q.name, c};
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
      for (const Line& x : lines) {
        double f[8];
        if (Starts(x.text, "frame-time") && FrameFigures(x.text, f))
          for (int k = 0; k < 8; ++k) frames[k].push_back(f[k]);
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
  PostMessageW(h, 0x8000 + 1, 8003, 0);
  program.Wait(20000);
  return 0;
}
