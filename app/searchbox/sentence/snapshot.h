// What a sentence split reads of the program, as one record: the current
// window's search mode, the category names, the sort fields, the index-field
// states and the dimension titles. The UI thread reads these live and
// publishes a fresh record (one atomic pointer swap) whenever they may have
// changed; a split on another thread uses the last published record and
// never touches a window, a result object or the plug-in dimensions.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

struct ZemSentenceSnapshot {
  int searchMode = 0;
  std::vector<std::wstring> categories;
  std::vector<std::wstring> sortFields;
  std::map<std::string, bool> fields;  // optional index field -> enabled
  std::map<int, std::wstring> titles;  // built-in dimension -> title
};

// UI thread: builds the record from the live state and publishes it.
void ZemSentenceSnapshotPublish();
std::shared_ptr<const ZemSentenceSnapshot> ZemSentenceSnapshotLatest();
// The record the calling thread splits with (null on the UI thread: live state).
const ZemSentenceSnapshot* ZemSentenceSnapshotInUse();
// Scoped: the calling thread reads the record instead of the live state.
class ZemSentenceSnapshotScope {
 public:
  explicit ZemSentenceSnapshotScope(const ZemSentenceSnapshot* snapshot);
  ~ZemSentenceSnapshotScope();
  ZemSentenceSnapshotScope(const ZemSentenceSnapshotScope&) = delete;
  ZemSentenceSnapshotScope& operator=(const ZemSentenceSnapshotScope&) = delete;

 private:
  const ZemSentenceSnapshot* previous_;
};
