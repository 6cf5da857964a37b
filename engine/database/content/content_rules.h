// Content-read rules: whether the bytes of a file may be read for content
// search and the SQL column FileContent. A global size limit, a black list of
// wildcard patterns that always forbid and a white list of which one must
// allow. The rules are replaced or read as a whole through a JSON text with
// the keys "读取大小限制", "白名单" and "黑名单".
// The JSON goes through the engine JSON tree: parsed leniently (full-width
// braces and colon accepted), printed compact with members in key order.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/foundation/types.h"

namespace rg_Zemlok_ShuJuKu {

// One rule entry; the same class for both lists.
class rg_WenJianHeiBaiMingChan {
 public:
  std::string pattern;      // UTF-8, every "/" turned into "\"
  int32_t matchesPath = 0;  // 1: matched against the full path, 0: the name
  int64_t sizeLimitMiB = 0; // white-list entries only; 0 = none
  std::string description;  // UTF-8, never consulted

  // Stores the pattern and derives matchesPath.
  void SetPattern(const zem::Text& text);
  // Equality takes matchesPath and sizeLimitMiB only.
  bool Equals(const rg_WenJianHeiBaiMingChan& o) const {
    return matchesPath == o.matchesPath && sizeLimitMiB == o.sizeLimitMiB;
  }
};

class rg_XianZhiWenJianDouQu {
 public:
  rg_XianZhiWenJianDouQu() { FillDefaults(); }
  rg_XianZhiWenJianDouQu(const rg_XianZhiWenJianDouQu& o);
  rg_XianZhiWenJianDouQu& operator=(const rg_XianZhiWenJianDouQu& o);

  // The built-in table (150 white-list and 55 black-list entries), limit 2 MiB.
  void FillDefaults();
  void Reset();
  void AddWhitePatterns(const zem::Text& patterns, const zem::Text& description);
  void AddBlackPatterns(const zem::Text& patterns, const zem::Text& description);
  void AddWhiteEntry(const std::string& pattern, const zem::Text& description);
  void AddBlackEntry(const std::string& pattern, const zem::Text& description);

  // The decision for one file: its own name and full path (UTF-8,
  // NUL-terminated) and its size in bytes.
  bool CanReadFile(const char* name, const char* path, int64_t size) const;
  // Whether a black-list entry forbids the file (limit and white list not consulted).
  bool IsBlackListed(const char* name, const char* path) const;
  // Replaces the parts the JSON names; false (and nothing changed) when the
  // text is not a JSON object or the limit is negative.
  bool SetJSON(const zem::Text& json);
  zem::Text GetJSON() const;

  int64_t ReadSizeLimitMiB() const { return readSizeLimitMiB_.load(); }
  // The limit in bytes: MiB x 1048576, or 209715200 (200 MiB) for 0.
  int64_t ByteLimit() const;
  size_t WhiteCount() const;
  size_t BlackCount() const;
  std::vector<rg_WenJianHeiBaiMingChan> WhiteList() const;
  std::vector<rg_WenJianHeiBaiMingChan> BlackList() const;

 private:
  std::atomic<int64_t> readSizeLimitMiB_{2};
  std::vector<rg_WenJianHeiBaiMingChan> whiteList_;
  std::vector<rg_WenJianHeiBaiMingChan> blackList_;
  mutable std::mutex listMutex_;
};

// The byte limit for a limit in MiB (0 = 200 MiB), without overflow.
int64_t ContentByteLimit(int64_t limitMiB);

}  // namespace rg_Zemlok_ShuJuKu
