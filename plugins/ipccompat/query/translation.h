// What the query core hands the syntax translator and gets back: plain
// records, free of system headers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugins/ipccompat/service/settings.h"

namespace ipccompat {

struct NativeSegment {
  std::string mode, text, target;
};

struct TranslationResult {
  std::string sql;
  std::vector<NativeSegment> segments;
  uint8_t sqlEmpty = 0;
  std::string prefilter;
  std::vector<std::wstring> highlightTerms;
  uint8_t understood = 0;
  std::string skipped;
};

struct IndexFieldFlags {
  uint8_t size = 0, created = 0, modified = 0, accessed = 0, attributes = 0, rating = 0;
};

struct TranslateOptions {
  IpcSettings settings;
  uint32_t searchFlags = 0;
  uint32_t filterIndex = 0;
  IndexFieldFlags fields;
};

}  // namespace ipccompat
