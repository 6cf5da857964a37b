// Times the group value compiler, the group phrase recogniser, the fragment
// memo and the failure explanation on one thread (run by hand under Wine;
// never part of a test run's pass/fail).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/plainspeech/group/group_phrase.h"
#include "app/plainspeech/group/group_value.h"
#include "app/plainspeech/split/explain.h"
#include "app/plainspeech/split/frame.h"
#include "app/plainspeech/split/interpret.h"
#include "app/plainspeech/split/options.h"
#include "app/plainspeech/text.h"

namespace {

using Clock = std::chrono::steady_clock;
double Us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// Sorts its own copy, so the caller's order is kept. For an even count it returns the upper of the
// two middle values, entry 2 of 4, and for an empty vector 0.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

const wchar_t* const kGroupValues[] = {
    L"扩展名", L"重名", L"重复,至少3份,前10组", L"修改日期=月", L"年月", L"大小,按总大小升序", L"首字母,按名称降序",
    L"修改日期,按平均大小", L"重复,只有一份", L"评分,升序", L"扩展名,前十组", L"父文件夹", L"扩展名,按份数,按名称"};
const wchar_t* const kGroupClauses[] = {L"按扩展名分组", L"按类型分组按大小降序", L"每个文件夹多大",
                                        L"出现3次以上的文件", L"重复文件前5组", L"分组", L"哪种类型最少",
                                        L"有多少种扩展名", L"分散在几个文件夹里", L"照片"};
const wchar_t* const kFragments[] = {L"报告", L"昨天的照片", L"大于1G的视频", L"pdf", L"按大小排序", L"上周修改的文档",
                                     L"不要临时文件", L"名字包含合同", L"D盘里的图片", L"按扩展名分组"};

}  // namespace

int main() {
  // context keeps a pointer to this object, so it must live as long as context is in use.
  ZemSplitOptions options{true, true, true, nullptr};
  ZemSplitContext context;
  context.options = &options;

  // All measurements share this one thread, so the memo carries over from one section to the next
  // unless it is cleared.
  std::thread([&] {
    std::vector<double> sql;
    for (const wchar_t* v : kGroupValues) {
      auto t0 = Clock::now();
      for (int i = 0; i < 1000; ++i) ZemGroupValueToSql(v);
      // Each entry is the mean of 1000 calls, so the worst figure below is the slowest value on
      // average, not the slowest single call.
      sql.push_back(Us(Clock::now() - t0) / 1000);
    }
    std::printf("ZemGroupValueToSql          median %7.2f us  worst %7.2f us (%zu values)\n", Median(sql),
                *std::max_element(sql.begin(), sql.end()), sql.size());

    std::vector<double> phrase;
    for (const wchar_t* c : kGroupClauses) {
      // Cleared before each clause and outside the timed part, so no clause profits from fragments
      // stored by an earlier one.
      ZemClearFragmentMemo();
      ZemChipList list;
      auto t0 = Clock::now();
      ZemRecognizeGroupPhrase(c, list, context);
      phrase.push_back(Us(Clock::now() - t0));
    }
    std::printf("ZemRecognizeGroupPhrase     median %7.1f us  worst %7.1f us (cold memo)\n", Median(phrase),
                *std::max_element(phrase.begin(), phrase.end()));

    ZemClearFragmentMemo();
    ZemChipList list;
    // This untimed call fills the memo after the clear, so the loop below measures repeated
    // lookups only.
    ZemSplitFragment(kFragments[0], list, context);
    auto t0 = Clock::now();
    for (int i = 0; i < 10000; ++i) {
      // Emptied each round so that chips do not carry over; the cost of clearing is part of the
      // reported time.
      list.clear();
      ZemSplitFragment(kFragments[0], list, context);
    }
    std::printf("memo hit                           %7.2f us\n", Us(Clock::now() - t0) / 10000);

    std::vector<double> explain;
    uint64_t mostRuns = 0;
    for (const wchar_t* head : {L"昨天修改的报告", L"大于1G的视频", L"名字包含合同的文档"}) {
      std::wstring clause = head;
      while (clause.size() < 30) clause += L"喵呜";
      // The filler is added two characters at a time and can overshoot by one: a head of 7
      // characters grows to 31 and is cut back to 30.
      clause.resize(30);
      ZemClearFragmentMemo();
      t0 = Clock::now();
      int32_t code = 0;
      ZemDescribeClauseError(clause, &code, context);
      explain.push_back(Us(Clock::now() - t0));
      // Read after each clause, keeping the highest count of the three for comparison with the
      // budget.
      mostRuns = std::max(mostRuns, ZemCentralRuns());
    }
    std::printf("explain a failed 30-char clause   worst %8.1f us, central runs at most %llu (budget %llu)\n",
                *std::max_element(explain.begin(), explain.end()), (unsigned long long)mostRuns,
                (unsigned long long)kZemCentralRunBudget);

    // The memo at its bound: distinct fragments made from the samples.
    ZemClearFragmentMemo();
    size_t textBytes = 0, chipBytes = 0;
    // The loop is bounded by the memo's size, not by i, so it ends only if new texts add entries.
    // The appended number keeps them distinct: the first sample returns as 报告0, 报告10, 报告20.
    for (size_t i = 0; ZemFragmentMemoSize() < kZemFragmentMemoBound; ++i) {
      const std::wstring text = std::wstring(kFragments[i % std::size(kFragments)]) + std::to_wstring(i);
      ZemChipList chips;
      ZemSplitFragment(text, chips, context);
      // Counts characters in use, not reserved capacity, so the total is an estimate.
      textBytes += text.size() * sizeof(wchar_t);
      for (const ZemChip& c : chips) chipBytes += sizeof(ZemChip) + c.value.size() * sizeof(wchar_t);
    }
    const size_t nodes = ZemFragmentMemoSize() * 160;  // map node, entry and string headers
    std::printf("memo at %zu entries           about %.2f MiB (texts %.2f, chips %.2f, nodes %.2f)\n",
                ZemFragmentMemoSize(), double(textBytes + chipBytes + nodes) / 1048576.0, textBytes / 1048576.0,
                chipBytes / 1048576.0, nodes / 1048576.0);
  }).join();
  return 0;
}
