/*
 * Translates between category names and a 32-byte set with one bit per type number. Parsing looks
 * names up in the filter table and sets bits; printing walks the bits and asks the table for their
 * names. Bit 0 stands for no restriction, so parsing falls back to it rather than returning an
 * empty set. The last two functions apply both directions to a result's stored set.
 */
#include "engine/results/result_type_filter.h"

#include <cstring>

#include "engine/foundation/json/json.h"
#include "engine/foundation/text/text_utils.h"

namespace rg_Zemlok_SouSuoJieGuo1 {

namespace {

// type must lie in 0 to 255, as nothing checks it here. Type 80 lands in byte 10, bit 0, and type
// 255 in byte 31, bit 7.
void SetBit(uint8_t set[32], int32_t type) { set[type >> 3] = uint8_t(set[type >> 3] | (1u << (type & 7))); }

bool IsFolderName(const std::string& n) { return n == "目录" || n == "文件夹"; }

}  // namespace

bool SelectsAllTypes(const uint8_t set[32]) {
  // Bit 0 wins even when other bits are set beside it.
  if (TypeBitSet(set, 0)) return true;
  for (int i = 0; i < 32; ++i)
    if (set[i]) return false;
  return true;
}

void ParseSelectedFilter(const rg_Zemlok_WenJianShaiXuan::rg_WenJianShaiXuanQi& table, const std::string& utf8,
                         uint8_t out[32]) {
  std::memset(out, 0, 32);
  const zem::Text text = zem::Utf8ToUtf16(utf8);
  rg_TolvarMoKuai_json::rg_ShuZuLei3 list;
  size_t first = text.find_first_not_of(L" \t\r\n");
  // Leading whitespace is skipped just for this test. Text that starts with a bracket but does not
  // parse as an array is looked up as one plain name.
  const bool isArray = first != zem::Text::npos && text[first] == L'[' && list.Parse(text, 0, nullptr) == 1;
  if (isArray) {
    const int32_t n = list.Count();
    for (int32_t i = 0; i < n; ++i) {
      const std::string name = zem::Utf16ToUtf8(list.GetText(i));
      // The table is asked first, so a type it holds under one of the fixed names below takes
      // precedence over their bits 0 and 255.
      const int32_t type = table.TypeOfFilterName(name);
      if (type >= 0) SetBit(out, type);
      else if (name == "全部") SetBit(out, 0);
      else if (IsFolderName(name)) SetBit(out, 255);
    }
  } else {
    SetBit(out, table.FilterTypeOfName(utf8));
  }
  // Reached with no bit set when the array is empty or holds only unknown names.
  bool any = false;
  for (int i = 0; i < 32; ++i) any = any || out[i] != 0;
  if (!any) SetBit(out, 0);
}

std::string SelectedFilterJson(const rg_Zemlok_WenJianShaiXuan::rg_WenJianShaiXuanQi& table, const uint8_t set[32]) {
  rg_TolvarMoKuai_json::rg_ShuZuLei3 list;
  // The counter is wider than a byte because a uint8_t would wrap from 255 to 0 and the loop would
  // not end.
  for (int32_t type = 0; type < 256; ++type)
    if (TypeBitSet(set, type)) list.AppendText(zem::Utf8ToUtf16(table.GetTypeNameView(uint8_t(type))));
  if (list.Count() == 0) list.AppendText(zem::Utf8ToUtf16(table.GetTypeNameView(0)));
  return zem::Utf16ToUtf8(list.ToText());
}

void SetSelectedFilter(const rg_Zemlok_WenJianShaiXuan::rg_WenJianShaiXuanQi& table,
                       rg_Zemlok_WenJianSouSuoGongJu_ShuJuLeiXing::rg_WenJianLeiXingGeJiLei& typeFilter,
                       const std::string& utf8) {
  // Parsing goes into a local set, so typeFilter receives the finished set in one call.
  uint8_t set[32];
  ParseSelectedFilter(table, utf8, set);
  typeFilter.SetValues(set);
}

std::string GetSelectedFilter(const rg_Zemlok_WenJianShaiXuan::rg_WenJianShaiXuanQi& table,
                              const rg_Zemlok_WenJianSouSuoGongJu_ShuJuLeiXing::rg_WenJianLeiXingGeJiLei& typeFilter) {
  uint8_t set[32];
  typeFilter.CopyValues(set);
  return SelectedFilterJson(table, set);
}

}  // namespace rg_Zemlok_SouSuoJieGuo1
