// The selected file-type categories of a result as text: reading a
// category list (a JSON array of names, or one plain name) into the 256-bit
// set, and the set back as a JSON array of names. Names are matched byte
// for byte against the engine's filter table; numbers are not accepted in
// their place ([80] is the name "80").
#pragma once
#include <cstdint>
#include <string>

#include "engine/database/rows/data_classes.h"
#include "engine/search/query/file_type_filter.h"

namespace rg_Zemlok_SouSuoJieGuo1 {

using TypeBits = uint8_t[32];  // bit k: byte k / 8, bit k % 8

// The set a category text selects: a JSON array sets the bit of every known
// name ("全部" 0, "目录"/"文件夹" 255 when the table has no such name),
// skipping the others; any other text is one name (unknown names give 0).
// A set left empty holds 0.
void ParseSelectedFilter(const rg_Zemlok_WenJianShaiXuan::rg_WenJianShaiXuanQi& table, const std::string& utf8,
                         uint8_t out[32]);
// Compact JSON array (UTF-8) of the names of the set bits in ascending
// order; an empty set reads as ["全部"].
std::string SelectedFilterJson(const rg_Zemlok_WenJianShaiXuan::rg_WenJianShaiXuanQi& table, const uint8_t set[32]);

// SetSelectedFilter and GetSelectedFilter on a result's set (copied and
// replaced whole under its mutex).
void SetSelectedFilter(const rg_Zemlok_WenJianShaiXuan::rg_WenJianShaiXuanQi& table,
                       rg_Zemlok_WenJianSouSuoGongJu_ShuJuLeiXing::rg_WenJianLeiXingGeJiLei& typeFilter,
                       const std::string& utf8);
std::string GetSelectedFilter(const rg_Zemlok_WenJianShaiXuan::rg_WenJianShaiXuanQi& table,
                              const rg_Zemlok_WenJianSouSuoGongJu_ShuJuLeiXing::rg_WenJianLeiXingGeJiLei& typeFilter);

inline bool TypeBitSet(const uint8_t set[32], int32_t type) { return (set[type >> 3] >> (type & 7)) & 1; }
// True when the set lets every file through (bit 0 set, or no bit set).
bool SelectsAllTypes(const uint8_t set[32]);

}  // namespace rg_Zemlok_SouSuoJieGuo1
