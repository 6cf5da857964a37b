// The configuration's engine calls over zemlok.dll. The engine's owner makes
// one for its engine and installs it with ZemSetConfigEngine.
#pragma once
#include "app/config/config_host.h"

struct zem_engine;

class ZemlokConfigEngine : public ZemConfigEngine {
 public:
  explicit ZemlokConfigEngine(zem_engine* engine) : engine_(engine) {}
  bool IsParentSizeSync() override;
  void SetParentSizeSync(bool on) override;
  bool SetFileReadLimitJson(const std::string& json) override;
  std::string GetFileReadLimitJson() override;
  bool SetPerfSwitch(int kind, bool on) override;
  bool IsPerfSwitch(int kind) override;
  bool SetFilterJson(const std::string& json, bool apply, bool refresh, int* error) override;
  bool SetAliasJson(const std::string& json, bool apply, bool refresh, int* error) override;
  std::string GetFilterJson() override;

 private:
  zem_engine* engine_;
};
