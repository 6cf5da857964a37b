// FILETIME to local OLE dates for a scan: the system's conversion
// (FileTimeToLocalFileTime with the current bias, then whole seconds to an
// OLE date) done in arithmetic, with the bias read once per drive. Dates
// before 1900 go through the system call (OLE's negative-day encoding).
#pragma once
#include <cstdint>

namespace rg_Zemlok_WenJianSouSuoGongJu {

// UTC minus local time in FILETIME ticks, as FileTimeToLocalFileTime applies it now.
int64_t CurrentLocalBiasTicks();

// The same value as tolvar_file::FileTimeToLocalOleDate for bias = CurrentLocalBiasTicks().
double FileTimeToLocalOleDateFast(uint64_t fileTime, int64_t biasTicks);

}  // namespace rg_Zemlok_WenJianSouSuoGongJu
