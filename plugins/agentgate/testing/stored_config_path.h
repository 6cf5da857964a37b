// The stored-values file of the test executables: none until a test names
// one (the executables' own folder is shared by every test process).
#pragma once
#include <string>

namespace agentgate::testing {

void SetStoredConfigPath(const std::wstring& path);

}  // namespace agentgate::testing
