// What the search box passes to the sentence splitter, and the splitter's
// error codes.
#pragma once
#include <cstdint>

// -1 engine busy, 0 not in the index, 1 folder, 2 file.
using ZemPathProbe = int32_t (*)(const wchar_t* path);

struct ZemSplitOptions {
  bool modificationTimesIndexed = false;
  bool creationTimesIndexed = false;
  bool accessTimesIndexed = false;
  ZemPathProbe probe = nullptr;  // none: the path look-ups are off
};

enum ZemNlError : int32_t {
  kZemNlNotUnderstood = 0,
  kZemNlFieldNotEnabled = 1,
  kZemNlMissingDimension = 2,
  kZemNlMissingColumn = 3,
  kZemNlTimeInFuture = 4,
  kZemNlPathNotIndexed = 5,
  // The work budget was spent before the clauses in the error text: they
  // are left as text (not conditions), with any clause read whose pending
  // value found nothing to apply to. The split succeeds when a condition was
  // read.
  kZemNlSentenceCut = 6,
};

// The path probe of a context's options, or null when look-ups are off.
inline ZemPathProbe ZemOptionsProbe(const ZemSplitOptions* options) {
  return options ? options->probe : nullptr;
}
