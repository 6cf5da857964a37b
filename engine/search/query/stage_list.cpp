// Stage-list parser of multi-stage searches.
#include "engine/search/query/stage_list.h"

#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/json/json_node.h"
#include "engine/foundation/text/text_utils.h"

namespace rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun {

using rg_TolvarMoKuai_json::rg_HaXiBiao7;
using rg_TolvarMoKuai_json::rg_ShuZuLei3;

namespace {

// Turns the JSON text of a stage list into stage records and refuses the list at its first fault.
// ParseStageList normalizes the punctuation, parses the array, then takes the objects in order,
// translating mode and target words into numbers before checking which combinations are allowed.
// The word tables compare through SameNoCase, which folds only A-Z, so Chinese words must match
// exactly. Faults leave through SetStageError and a return of -1.
bool SameNoCase(const zem::Text& a, const wchar_t* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    wchar_t x = a[i], y = b[i];
    if (x >= L'A' && x <= L'Z') x = wchar_t(x + 32);
    if (y >= L'A' && y <= L'Z') y = wchar_t(y + 32);
    if (x != y) return false;
  }
  // Both texts must end together: "SQ" against L"SQL" leaves the loop with i = 2 and b[2] = 'L',
  // so a mere prefix is no match.
  return i == a.size() && b[i] == 0;
}

bool OneOf(const zem::Text& t, std::initializer_list<const wchar_t*> words) {
  for (const wchar_t* w : words)
    if (SameNoCase(t, w)) return true;
  return false;
}

// Full-width brackets, braces, colons and commas outside strings become
// ASCII: the JSON reader takes them only at the outer level.
zem::Text NormalizeFullWidthPunctuation(const zem::Text& text) {
  zem::Text out = text;
  bool quoted = false;
  for (size_t i = 0; i < out.size(); ++i) {
    // Each replacement is one unit for one, written in place, so neither the length nor later
    // indexes shift.
    wchar_t& c = out[i];
    if (quoted) {
      // Skipping the escaped unit keeps \" from ending the string early, which would expose the
      // rest of a keyword to replacement.
      if (c == L'\\') ++i;
      else if (c == L'"') quoted = false;
      continue;
    }
    switch (c) {
      case L'"': quoted = true; break;
      case 0xFF3B: c = L'['; break;
      case 0xFF3D: c = L']'; break;
      case 0xFF5B: c = L'{'; break;
      case 0xFF5D: c = L'}'; break;
      case 0xFF1A: c = L':'; break;
      case 0xFF0C: c = L','; break;
      default: break;
    }
  }
  return out;
}

}  // namespace

zem::Text TrimStageText(const zem::Text& text) {
  auto blank = [](wchar_t c) { return c < 33 || c == 0x3000; };
  // The kept range is [b, e). Text that is all blank ends with b == e and yields an empty result,
  // which is how a keyword of spaces gets refused.
  size_t b = 0, e = text.size();
  while (b < e && blank(text[b])) ++b;
  while (e > b && blank(text[e - 1])) --e;
  return text.substr(b, e - b);
}

// Empty text matches no word here, so a stage must name its mode, whereas an empty target counts
// as 0.
int32_t StageModeFromText(const zem::Text& t) {
  if (OneOf(t, {L"通配符"})) return 0;
  if (OneOf(t, {L"正则"})) return 1;
  if (OneOf(t, {L"SQL", L"SQL语句"})) return 2;
  if (OneOf(t, {L"Lua", L"Lua过滤", L"脚本"})) return -3;
  if (OneOf(t, {L"多重搜索"})) return -2;
  return kUnknownWord;
}

int32_t StageTargetFromText(const zem::Text& t) {
  if (t.empty() || OneOf(t, {L"自动", L"auto"})) return 0;
  if (OneOf(t, {L"路径", L"完整路径", L"path", L"fullpath"})) return 1;
  if (OneOf(t, {L"完整文件名", L"fullname"})) return 2;
  if (OneOf(t, {L"主文件名", L"不含扩展名", L"base", L"basename", L"namewithoutext"})) return 3;
  if (OneOf(t, {L"扩展名", L"后缀", L"ext", L"extension", L"suffix"})) return 4;
  return kUnknownWord;
}

void SetStageError(rg_HaXiBiao7* errorObject, const zem::Text& message, int32_t stage) {
  if (!errorObject) return;
  errorObject->SetText(L"错误类型", L"多重搜索错误");
  errorObject->SetText(L"错误信息", message);
  if (stage != 0) errorObject->SetInt(L"阶段", stage);
}

int32_t ParseStageList(const zem::Text& text, std::vector<rg_DuoChongSouSuoJieDuan>& stages, rg_HaXiBiao7* err) {
  ZEM_FUNCTION_TAG(L"{8C2E5B71-0D4A-4F93-A1B6-3E7C9D2F4A58}");
  rg_ShuZuLei3 list;
  if (!list.Parse(NormalizeFullWidthPunctuation(text), 1, nullptr)) {
    SetStageError(err, L"JSON解析失败, 应为数组: [{\"搜索模式\":\"通配符\",\"搜索词\":\"你好\"}, ...]", 0);
    return -1;
  }
  const int32_t n = list.Count();
  if (n == 0) {
    SetStageError(err, L"阶段列表为空, 至少需要一个搜索阶段", 0);
    return -1;
  }
  // 32 stages pass and 33 are refused. The message spells the limit out, so it has to change
  // together with kMaxStages.
  if (n > kMaxStages) {
    SetStageError(err, L"阶段数量过多(最多32个阶段)", 0);
    return -1;
  }
  for (int32_t i = 0; i < n; ++i) {
    const int32_t stageNo = i + 1;
    rg_HaXiBiao7 element;
    if (list.GetKind(i) == zem::kJsonObject) element = list.GetObject(i);
    // An element of another kind leaves the object empty; {} is refused here as well.
    if (list.GetKind(i) != zem::kJsonObject || element.Count() == 0) {
      SetStageError(err, L"阶段元素必须是对象: {\"搜索模式\":\"..\",\"搜索词\":\"..\"}", stageNo);
      return -1;
    }
    const zem::Text modeText = TrimStageText(element.GetText(L"搜索模式"));
    const zem::Text keyword = TrimStageText(element.GetText(L"搜索词"));
    const zem::Text targetText = TrimStageText(element.GetText(L"匹配目标"));
    const int32_t mode = StageModeFromText(modeText);
    // -2 differs from kUnknownWord, so without this test a nested search would pass as a known
    // mode.
    if (mode == -2) {
      SetStageError(err, L"多重搜索里面不允许嵌套多重搜索", stageNo);
      return -1;
    }
    if (mode == kUnknownWord) {
      SetStageError(err, L"未知的搜索模式: \"" + modeText + L"\" (支持: 通配符/正则/SQL/SQL语句/Lua/Lua过滤/脚本)",
                    stageNo);
      return -1;
    }
    if (keyword.empty()) {
      SetStageError(err, L"搜索词不能为空", stageNo);
      return -1;
    }
    const int32_t target = StageTargetFromText(targetText);
    if (target == kUnknownWord) {
      SetStageError(err, L"未知的匹配目标: \"" + targetText + L"\" (支持: 自动/路径/完整文件名/主文件名/扩展名)",
                    stageNo);
      return -1;
    }
    // Modes 2 and -3 accept only target 0: "Lua" with "路径" gives -3 and 1 and is refused, with
    // "自动" it passes.
    if (target != 0 && mode != 0 && mode != 1) {
      SetStageError(err, L"匹配目标只支持 通配符/正则 阶段(SQL用WHERE列、Lua用脚本字段自选比对文本)", stageNo);
      return -1;
    }
    const zem::Text sortField = element.GetText(L"排序字段");
    int32_t ascending = 0;
    if (sortField.empty()) {
      // Presence alone counts: even a false value is refused without a sort field.
      if (element.HasMember(L"排序升序")) {
        SetStageError(err, L"排序升序 要配非空的 排序字段 才有意义", stageNo);
        return -1;
      }
    } else if (mode != -3) {
      SetStageError(err, L"排序字段 只支持 Lua过滤 阶段(统计列由该阶段脚本 output.GetKeyIndex 建): \"" + sortField + L"\"",
                    stageNo);
      return -1;
    } else {
      ascending = zem::JsonNode::ToBool(element.GetNode(L"排序升序"), 0);
    }
    rg_DuoChongSouSuoJieDuan stage;
    stage.mode = mode;
    stage.keyword = keyword;
    stage.matchTarget = target;
    stage.sortField = zem::Utf16ToUtf8(sortField);
    stage.ascending = ascending;
    // Appended only once all its checks pass. Earlier stages are not taken back: if the third is
    // faulty, two stay in the vector although -1 is returned.
    stages.push_back(std::move(stage));
  }
  return n;
}

}  // namespace rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun
