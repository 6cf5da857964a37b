// The search-mode dialog's part of the search box block.
#pragma once
#include <cstdint>
#include <string>

#include "app/ui/controls/edit_box.h"

struct ZemModeDlgState {
  bool open = false;
  bool editing = false;
  std::wstring editedId;
  int32_t kindIndex = 0;  // 0..4: wildcard, regex, sql, lua, lua-exec
  int32_t scope = 0;      // 0 shared by all windows, 1 only this window
  std::wstring owner;     // name of the window the dialog was opened in
  bool deleteArmed = false;
  // 0 none; 1..5 kind segments, 6 and 7 scope, 8 cancel, 9 save, 10 delete.
  int32_t pressed = 0;
  ZemEditBox name, description, templ;
  bool attached = false;
  HWND attachedTo = nullptr;
};
