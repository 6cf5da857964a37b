// Tests of the manager window: the host's fixture (a program folder of the
// test's own, in-process plug-ins), the recording back end, the scripted
// owner with a main search window, and helpers that send the window input.
#pragma once
#include <string>
#include <vector>

#include "app/pluginhost/manager/manager.h"
#include "app/pluginhost/manager/state.h"
#include "app/pluginhost/manager/tests/fake_owner.h"
#include "app/pluginhost/tests/plugin_fixture.h"

class ManagerTest : public PluginHostTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Opens the manager with that client size and paints it once.
  HWND Open(const std::wstring& id = L"", int width = 1000, int height = 700);
  void Paint();
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  void Move(float x, float y);
  void Press(float x, float y);
  void Release(float x, float y);
  void Click(float x, float y);
  void Key(UINT vk);
  void Type(const std::wstring& text);
  // The text was drawn since the recording was last reset: a layout made of
  // it, or one kept from an earlier paint and drawn again.
  bool DrewText(const std::string& text);
  // The manager's notices, oldest first.
  std::vector<std::string> Notices();
  // A plug-in with an in-process module and the manifest members given.
  void AddProbe(const std::string& id, const std::string& members, bool enabled = true, FakeModule module = {});
  // The configuration file of a plug-in as text.
  std::string ConfigText(const std::wstring& id);
  // One stored value of that file as it is on disk (empty when none).
  std::wstring Stored(const std::wstring& id, const std::wstring& key);
  HWND hwnd = nullptr;
};

// A schema with one entry of every kind (keys k1..k10).
extern const char kEveryKindSchema[];
