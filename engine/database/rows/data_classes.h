// Small value types shared by the file database and the engine parts around
// it: FileTime40 (whole seconds since 1601-01-01 UTC in 40 bits, 0 = not set)
// and its conversion to and from local OLE dates through one fixed time-zone
// offset per process; the compact 16-bit attribute word and its letters; the
// per-row column arrays of the re-sort; the selected file-type set; the
// atomic search-settings cells; the callback slot.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

namespace rg_Zemlok_ShuJuKu {

// Local OLE date -> FileTime40. Dates that fall before 1601-01-01 UTC and the
// "not set" date -1.0 give 0.
int64_t OleDateToFileTime40(double date);
// FileTime40 -> local OLE date (0 gives 1601-01-01 00:00 UTC in local time).
double FileTime40ToOleDate(int64_t time);
// Fixes the time-zone bias (minutes, as the system reports it) both
// conversions use, in place of the system's; for tests.
void SetTimeZoneBiasMinutesForTests(int biasMinutes);
// The system's time-zone bias plus the bias in force; -480 when unknown.
int GetTimeZoneBiasMinutes();

uint16_t CompressFileAttributes(uint16_t* out, int32_t attributes);
int32_t ExpandFileAttributes(uint16_t word);
// Letters of the set bits in the order "ASHRDIOTPCEVNULG", then a zero byte;
// out holds at least 17 bytes. The number of letters.
int FileAttributeLetters(uint16_t word, char* out);

// Growable per-row column of the re-sort (storage from page memory).
template <class T>
class ColumnArray {
 public:
  ColumnArray() = default;
  ColumnArray(const ColumnArray& o) { CopyFrom(o); }
  ColumnArray& operator=(const ColumnArray& o) {
    if (this != &o) CopyFrom(o);
    return *this;
  }
  ~ColumnArray() { Release(); }
  // n elements, all 0.
  bool Resize(int32_t n);
  T* data() const { return data_; }
  int32_t count() const { return count_; }
  int32_t capacity() const { return capacity_; }
  void Release();

 private:
  void CopyFrom(const ColumnArray& o);
  T* data_ = nullptr;
  int32_t count_ = 0;
  int32_t capacity_ = 0;
};
// File types of the rows.
class rg_WenJianLeiXingShuZuLei : public ColumnArray<uint8_t> {};

}  // namespace rg_Zemlok_ShuJuKu

namespace rg_Zemlok_WenJianSouSuoGongJu_ShuJuLeiXing {

// Compact attribute words of the rows.
class rg_YaSuWenJianShuXingShuZu : public rg_Zemlok_ShuJuKu::ColumnArray<uint16_t> {};

// Selected file types of a result: bit k stands for 文件类型 k (255 = folder).
class rg_WenJianLeiXingGeJiLei {
 public:
  rg_WenJianLeiXingGeJiLei() = default;
  rg_WenJianLeiXingGeJiLei(const rg_WenJianLeiXingGeJiLei& o);
  rg_WenJianLeiXingGeJiLei& operator=(const rg_WenJianLeiXingGeJiLei& o);
  // Replaces both halves (32 bytes: types 0-127, then 128-255).
  void SetValues(const uint8_t in[32]);
  void CopyValues(uint8_t out[32]) const;
  void Reset();
  bool Equals(const rg_WenJianLeiXingGeJiLei& o) const;

 private:
  uint64_t low_[2] = {0, 0};
  uint64_t high_[2] = {0, 0};
  mutable std::mutex mutex_;
};

}  // namespace rg_Zemlok_WenJianSouSuoGongJu_ShuJuLeiXing

namespace rg_Zemlok_WenJianSouSuo_ShuJuJieGou {

// Match options of a result; each cell atomic on its own.
class rg_SouSuoSheZhi4 {
 public:
  rg_SouSuoSheZhi4() = default;
  rg_SouSuoSheZhi4(const rg_SouSuoSheZhi4& o) { *this = o; }
  rg_SouSuoSheZhi4& operator=(const rg_SouSuoSheZhi4& o);
  bool Equals(const rg_SouSuoSheZhi4& o) const;

  std::atomic<int32_t> matchFlags{0x6B};
  std::atomic<int32_t> homophoneMode{0};
  std::atomic<int32_t> homophoneRetry{0};
  std::atomic<uint16_t> andSeparator{u' '};
  std::atomic<uint16_t> orSeparator{u'|'};
  std::atomic<int32_t> trimSearchWord{1};
  std::atomic<int32_t> showAllWhenEmpty{1};
};

constexpr int32_t kMatchHomophone = 0x200;
int32_t SearchSettingsToMatchFlags(const rg_SouSuoSheZhi4& settings);

// One registered event callback: callback(userData, owner, arguments...).
struct rg_HuiDiaoXinXi2 {
  void* callback = nullptr;
  void* userData = nullptr;
  void Set(void* cb, void* data) {
    Reset();
    callback = cb;
    userData = data;
  }
  void Reset() { callback = userData = nullptr; }
  bool Equals(const rg_HuiDiaoXinXi2& o) const { return callback == o.callback && userData == o.userData; }
};

}  // namespace rg_Zemlok_WenJianSouSuo_ShuJuJieGou
