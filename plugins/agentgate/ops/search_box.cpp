// set_search, toggle_chip and set_scope: the query chain in a search
// window's box, set through the host on its UI thread as typing and capsule
// clicks would set it.
#include <cstring>

#include "plugins/agentgate/ops/ops.h"

namespace agentgate {

ChainFacts ChainFactsOf(const std::string& chain) {
  ChainFacts f;
  picojson::value v;
  if (chain.empty() || !picojson::parse(v, chain).empty() || !v.is<picojson::object>()) return f;
  auto str = [](const picojson::value& x) { return x.is<std::string>() ? x.get<std::string>() : std::string(); };
  auto list = [&str](const picojson::value& x) {
    std::vector<std::string> out;
    if (x.is<picojson::array>())
      for (const picojson::value& e : x.get<picojson::array>()) out.push_back(str(e));
    return out;
  };
  f.text = str(v.get("文本"));
  f.left = str(v.get("一句话未读完"));
  const picojson::value& failed = v.get("一句话失败");
  if (failed.is<picojson::object>()) {
    const picojson::value& code = failed.get("代码");
    f.failed = "[代码 " + (code.is<double>() ? std::to_string(static_cast<int>(code.get<double>())) : std::string("?")) +
               "] " + str(failed.get("提示"));
  }
  f.unsplit = list(v.get("一句话未拆"));
  f.missing = list(v.get("链上没有"));
  f.inert = list(v.get("条件没有生效"));
  f.scanning = v.get("扫描中").is<bool>() && v.get("扫描中").get<bool>();
  return f;
}

namespace {

// The sentence tokens of a text as an older host's box would read the plain
// ones: "@" (or the full-width one) at a word's start, a name of the sentence
// dimension, then the colon.
int CountSentencesPlain(const std::string& text) {
  static const char* const kAts[] = {"@", "\xEF\xBC\xA0"};
  static const char* const kNames[] = {"一句话", "自然语言", "人话"};
  auto wordStart = [&text](size_t p) {
    if (p == 0) return true;
    const char c = text[p - 1];
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || (p >= 3 && text.compare(p - 3, 3, "\xE3\x80\x80") == 0);
  };
  int n = 0;
  for (const char* at : kAts) {
    for (size_t p = text.find(at); p != std::string::npos; p = text.find(at, p + 1)) {
      if (!wordStart(p)) continue;
      for (const char* name : kNames) {
        const size_t q = p + strlen(at), r = q + strlen(name);
        if (text.compare(q, strlen(name), name) != 0 || r >= text.size()) continue;
        if (text[r] == ':' || text.compare(r, 3, "\xEF\xBC\x9A") == 0) ++n;
      }
    }
  }
  return n;
}

// The sentence tokens of a text as the window's token reader reads them
// (options in brackets included); on the UI thread.
int CountSentences(const std::string& text) {
  if (auto count = ExtAs<ZemExt_ChainSentences_Fn>(Ext::kChainSentences)) {
    const int32_t n = count(HostHandle(), text.c_str());
    if (n >= 0) return n;
  }
  return CountSentencesPlain(text);
}

// Only the chain's first sentence is split, and every capsule right of it
// is its own: a second one appended would be dropped at its next split.
constexpr const char* kSecondSentence =
    "链上已有一句话胶囊, 再追加一句不会拆成条件 (它右边的胶囊都归第一句, 第一句重拆时会把它冲掉); "
    "请把两句合成一句, 用缺省的整链替换";
constexpr const char* kTwoSentences =
    "文字里有两个一句话胶囊: 只有第一句会拆成条件, 第二句连同它拆出的条件会被第一句冲掉; 请把两句合成一句";

// Runs a host call that sets the window's box, on the UI thread; then the
// chain is read back in the same UI job, before anything else can change
// it. A text with two sentences is refused, nothing set; with oneSentence,
// so is a text that opens a sentence when the chain already holds one.
bool SetAndRead(const std::string& job, std::function<int32_t()> set, const std::string& failPrefix,
                ZemWindowToken token, const std::string& text, bool oneSentence, ChainFacts* facts,
                std::string* err) {
  auto chainGet = ExtAs<ZemExt_HostedChain_Fn>(Ext::kHostedChain);
  std::string chain;
  if (!RunOnUiThread(
          job,
          [set, failPrefix, chainGet, token, text, oneSentence](std::string* read, std::string* error) {
            const int sentences = CountSentences(text);
            if (sentences > 1) {
              *error = kTwoSentences;
              return 1;
            }
            if (oneSentence && chainGet && sentences > 0) {
              std::string before;
              if (HostFillString([chainGet, token](char* b, int32_t n) { return chainGet(HostHandle(), token, b, n); },
                                 &before) >= 0 &&
                  CountSentences(ChainFactsOf(before).text) > 0) {
                *error = kSecondSentence;
                return 1;
              }
            }
            const int32_t rc = set();
            if (rc != 0) {
              *error = failPrefix + HostCodeText(rc);
              return rc;
            }
            if (chainGet &&
                HostFillString([chainGet, token](char* b, int32_t n) { return chainGet(HostHandle(), token, b, n); },
                               read) < 0)
              read->clear();
            return 0;
          },
          UiTimeoutMs(kUiWaitNormal), &chain, err))
    return false;
  *facts = ChainFactsOf(chain);
  return true;
}

// A sentence read in part searches for its first clauses only: the reply
// says so and names the rest.
constexpr const char* kReadInPartNote =
    "一句话太长, 只读了前一部分: 链上只有它的条件, 结果比整句要的宽; 一句话未读完 里的几句没有变成条件, "
    "请分成几句, 或用 @档:值 写出余下的条件";
constexpr const char* kScanningNote =
    "索引正在扫描: 文字已放进搜索框, 但没有拆成胶囊也没有搜; 扫描完后再发一次 set_search";
std::string LeftMember(const std::string& left) {
  return left.empty() ? std::string() : ",\"一句话未读完\":" + JsonQuote(left);
}

std::string Joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : " ") + item;
  return out;
}

}  // namespace

// The window after a run, against what the text asked: empty when the
// chain holds every token and every sentence is split (a cut is named in
// the reply), else the refusal naming what is missing.
std::string ChainLacking(const ChainFacts& f) {
  std::string what;
  auto add = [&what](const std::string& part) { what += (what.empty() ? "" : "; ") + part; };
  if (!f.failed.empty()) add("一句话没拆成条件 " + f.failed + " (链上只有它读懂的那几句的条件, 结果比这句要的宽)");
  if (!f.unsplit.empty()) add("一句话没拆成条件: " + Joined(f.unsplit));
  if (!f.missing.empty()) add("链上没有: " + Joined(f.missing));
  if (!f.inert.empty()) add("条件在链上但没有生效 (值读不懂或字段没开): " + Joined(f.inert));
  if (what.empty()) return what;
  return "搜索没有按文字要的执行: " + what + "; 窗口现在的链: " + f.text +
         " —— 请改写那一句, 或用 @档:值 写出条件 (一句话胶囊右边的胶囊都归它, 别的胶囊写在它前面)";
}

int OpSetSearch(const Args& args, std::string* out, std::string* err) {
  ZemWindowToken token = ArgWindow(args);
  bool textGiven = ArgHas(args, "文字") || ArgHas(args, "text");
  std::string text = ArgStr(args, "文字", "text", "");
  std::string mode = ArgStr(args, "模式", "mode", "");
  bool run = ArgBool(args, "执行", "execute", true);
  bool append = ArgBool(args, "追加", "append", false);
  if (!textGiven && mode.empty()) {
    *err = "要给 文字 或 模式 (文字给空串 = 清空整链并重搜)";
    return 400;
  }
  const char* ran = run ? "true" : "false";
  if (append) {
    if (text.empty()) {
      *err = "追加模式要给非空 文字 (追加 = 往现链上打字; 清空/换一条用缺省的整链替换)";
      return 400;
    }
    const ZemHostApi* api = HostApi();
    if (!ZEM_HOST_HAS_SLOT(api, 11) || !api->SetSearchText) {
      *err = "宿主没有搜索框置词口";
      return 400;
    }
    auto set = api->SetSearchText;
    ChainFacts facts;
    if (!SetAndRead(
            "SearchSetText",
            [set, token, text, mode, run] {
              return set(HostHandle(), token, text.c_str(), mode.empty() ? nullptr : mode.c_str(), run ? 1 : 0);
            },
            "置词失败: ", token, text, true, &facts, err))
      return *err == kSecondSentence || *err == kTwoSentences ? 409 : 503;
    if (run && !facts.scanning) {
      *err = ChainLacking(facts);
      if (!err->empty()) return 422;
    }
    if (run && facts.scanning) ran = "false";
    const char* note = run && facts.scanning ? kScanningNote
                       : !facts.left.empty() ? kReadInPartNote
                                             : "链上旧胶囊全保留 —— 连续两次追加不同条件会 AND 成恒空, 要换一条请用缺省的替换";
    return ReplyOk(out, "{\"ok\":true,\"语义\":\"追加\",\"文字\":" + JsonQuote(text) + ",\"模式\":" + JsonQuote(mode) +
                            ",\"已执行\":" + ran + ",\"说明\":" + JsonQuote(note) + LeftMember(facts.left) + "}");
  }
  auto chainSet = ExtAs<ZemExt_SearchChainSet_Fn>(Ext::kSearchChainSet);
  if (!chainSet) {
    *err = "search.chainSet 需要更新的宿主";
    return 503;
  }
  ChainFacts facts;
  if (!SetAndRead(
          "search.chainSet",
          [chainSet, token, text, mode, run] {
            return chainSet(HostHandle(), token, text.empty() ? nullptr : text.c_str(),
                            mode.empty() ? nullptr : mode.c_str(), run ? 1 : 0);
          },
          "置链失败: ", token, text, false, &facts, err))
    return *err == kTwoSentences ? 409 : 503;
  if (run && !facts.scanning) {
    *err = ChainLacking(facts);
    if (!err->empty()) return 422;
  }
  if (run && facts.scanning) ran = "false";
  const char* note = run && facts.scanning ? kScanningNote
                     : !facts.left.empty() ? kReadInPartNote
                     : !text.empty()
                         ? "链上旧胶囊已全部摘除; 文字可写整条链 (@分类:视频 @修改时间:昨天 报告); 想取消搜索就把 文字 设为空串"
                     : run ? "空搜索词 = 已取消之前的搜索 (整链清空并按空词重搜); 想中止慢查询就传空串, 不必等超时"
                           : "搜索框已清空, 但 执行=false 没有重搜 —— 要取消之前的搜索请补 执行:true";
  return ReplyOk(out, "{\"ok\":true,\"语义\":\"整链替换\",\"文字\":" + JsonQuote(text) + ",\"模式\":" + JsonQuote(mode) +
                          ",\"已执行\":" + ran + ",\"说明\":" + JsonQuote(note) + LeftMember(facts.left) + "}");
}

int OpToggleChip(const Args& args, std::string* out, std::string* err) {
  static const char* const kOps[][2] = {{"切换", "toggle"}, {"加", "add"}, {"去", "remove"}, {"替换", "set"},
                                        {"查", "query"}};
  auto toggle = ExtAs<ZemExt_HostedToggle_Fn>(Ext::kHostedToggle);
  if (!toggle) {
    *err = "hosted.toggle 需要更新的宿主";
    return 503;
  }
  ZemWindowToken token = ArgWindow(args);
  std::string dim = ArgStr(args, "档", "dim", "");
  std::string value = ArgStr(args, "值", "value", "");
  std::string given = ArgStr(args, "增删", "op", "切换");
  int32_t code = -1;
  for (int32_t i = 0; i < 5; ++i) {
    if (given == kOps[i][0] || given == kOps[i][1]) code = i;
  }
  if (code < 0) {
    *err = "增删 只认 切换|加|去|替换|查";
    return 400;
  }
  if (dim.empty()) {
    *err = "要给 档 (如 分类/扩展名/路径/修改时间/大小/属性/排序)";
    return 400;
  }
  std::string values;
  bool ok = RunOnUiThread(
      "hosted.toggle",
      [toggle, token, dim, value, code](std::string* text, std::string* error) {
        int32_t rc = HostFillOnce(
            [&](char* b, int32_t n) { return toggle(HostHandle(), token, dim.c_str(), value.c_str(), code, b, n); },
            text);
        if (rc < 0) {
          *error = "hosted.toggle: " + HostCodeText(rc) + " —— 这个档不存在 或 这个值在该档读不懂 (档与有效值见 list_fields)";
          return rc;
        }
        return 0;
      },
      UiTimeoutMs(kUiWaitNormal), &values, err);
  if (!ok) return 503;
  return ReplyOk(out, "{\"ok\":true,\"档\":" + JsonQuote(dim) + ",\"增删\":" + JsonQuote(given) +
                          ",\"现在的值\":" + (values.empty() ? std::string("[]") : values) +
                          ",\"说明\":\"一颗胶囊内 | = 或 (同档多值合并成一颗, 不会变成两颗 AND 恒空); 改了链就即时重跑并记历史\"}");
}

int OpSetScope(const Args& args, std::string* out, std::string* err) {
  auto folders = ExtAs<ZemExt_HostedFolders_Fn>(Ext::kHostedFolders);
  if (!folders) {
    *err = "hosted.folders 需要更新的宿主";
    return 503;
  }
  ZemWindowToken token = ArgWindow(args);
  std::vector<std::string> list = ArgStrList(args, "目录", "folders");
  if (list.empty()) {
    *err = "要给 目录 (一组绝对路径)";
    return 400;
  }
  // The host looks at each folder: a UNC or device path would reach another
  // machine with the user's credentials.
  for (const std::string& folder : list) {
    if (!IsLocalDrivePath(Utf8ToWide(folder))) {
      *err = "目录 要给本机盘符路径 (如 D:\\资料), 不收 UNC/\\\\?\\/\\\\.\\ 路径: " + folder;
      return 400;
    }
  }
  std::string json = JsonStrArray(list);
  if (!UiHostCall(
          "hosted.folders", [folders, token, json] { return folders(HostHandle(), token, json.c_str()); },
          [](int32_t rc) { return "hosted.folders: " + HostCodeText(rc) + " (一个都不存在的目录 = 不动链)"; }, kUiWaitNormal, err))
    return 503;
  return ReplyOk(out, "{\"ok\":true,\"目录数\":" + std::to_string(list.size()) +
                          ",\"说明\":\"并成一颗 @路径: 胶囊 = 用户右键「搜索此文件夹」/Shift+Enter 的同一落点, 已重搜; "
                          "这是搜索框临时标签, 不改用户的搜索范围设置, 但随查询链存活 (此后该窗搜索都限定在这些目录直到改链/清空) "
                          "—— 临时限定用完记得还原\"}");
}

}  // namespace agentgate
