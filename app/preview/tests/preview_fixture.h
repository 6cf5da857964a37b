// Shared set-up of the preview tests: a clean window table with one current
// record, recording fakes of the neighbours, and a scripted index (files by
// id) behind the pane's engine-call table.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "app/preview/model/engine_calls.h"
#include "app/preview/preview.h"
#include "app/core/model/search_window.h"
#include "app/core/model/list_state.h"

struct FakeFile {
  std::string name, path, parent;
  int64_t size = 0;
  int64_t modified = 0;
  int32_t rating = 0;
  int32_t children = 0;
};

struct PreviewFakes {
  std::vector<std::string> calls;
  // Plug-in host.
  bool pluginAvailable = false;
  bool pluginTakes = false;
  struct Offer {
    int32_t file, requestNo;
    uint64_t token;
  };
  std::vector<Offer> offers;
  uint64_t token = 0x100000001ull;
  struct PanelEvent {
    uint64_t token;
    int32_t type;
    uint64_t surface;
    int32_t width, height;
    float scale;
    int32_t a[5];
  };
  std::vector<PanelEvent> panelEvents;
  bool boxSelecting = false;
  // Views.
  std::map<int32_t, int32_t> rowIds;
  std::map<int32_t, ZemRowDetails> rowDetails;
  bool aggregate = false;
  // Group tree and list: rows by point (keyed y), row kinds and groups, expanded groups.
  std::map<int, int32_t> rowAtY;
  std::map<int32_t, int32_t> rowGroup;  // group rows only
  std::map<int32_t, int32_t> groupFirstRow;
  std::vector<int32_t> expanded;
  int32_t listRows = 0;
  double rowHeight = 20;
  int32_t iconColumns = 0;  // 0: not an icon view
  double scrollSet = -1;
  int32_t scrolledToRow = -1;
  bool ordersBySize = false;
  int widthMax = 600;  // ZemPreviewWidthMax
  // Search box.
  int searchMode = -1;
  std::wstring searchText;
  // Index.
  std::map<int32_t, FakeFile> files;
  std::map<int32_t, int32_t> resultRows;  // file id -> row of the result
  bool sizeFieldOn = true;
  std::string icon;  // PNG bytes given for every file
  int Count(const std::string& name) const;
};
PreviewFakes& Fakes();
void FakesReset();
ZemPreviewEngineCalls FakeEngineCalls();

zem_engine* FakeEngine();
zem_result* FakeResult();

class PreviewTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A file in the scripted index; its row in the result is its id.
  void AddFile(int32_t id, const std::string& name, int64_t size = 10, const std::string& path = "");
  void Focus(int32_t row) { ZemSearchWindow::Cur()->listFocusedRow = row; }
  ZemPreviewState* P() { return ZemPreviewOf(w_); }
  ZemSearchWindow* w_ = nullptr;
};

// The loaders' tests: the window record gets a message-only window that the
// loaders post to; Pump hands their messages to the receivers.
class LoaderTest : public PreviewTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Handles loader messages until `count` arrived or `ms` passed; the number handled.
  int Pump(int count, int ms = 10000);
  static HWND MakeMessageWindow();
  // A folder of its own under the temporary folder, removed afterwards.
  std::wstring Dir() const { return dir_; }
  std::wstring WriteFile(const std::wstring& name, const std::string& bytes);
  // Makes the file the focused row's target (id = row) with the index's size.
  void Target(int32_t id, const std::wstring& path, int64_t size = -1);
  std::wstring dir_;
  int textMessages_ = 0, pageMessages_ = 0;
};

// Paint tests on the recording back end: a window of 1000 x 640 with its
// drawing resources, the default palette and the scale factor of SetScale.
class RecordingPaintTest : public PreviewTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // DPI scale times zoom; the text formats are made again.
  void SetScale(float factor);
  void Pane(float l, float t, float r, float b) { w_->layout.previewRect = ZemRectF{l, t, r, b}; }
  // The calls of one ZemPreviewPaint (or of `paint`).
  std::vector<std::string> Paint(void (*paint)() = nullptr);
  static int Count(const std::vector<std::string>& calls, const std::string& part);
  // Calls that draw a text (DrawText) containing `part`.
  static int Drawn(const std::vector<std::string>& calls, const std::string& part);
  static std::string Rect(const ZemRect& r);
  HWND hwnd_ = nullptr;
};
