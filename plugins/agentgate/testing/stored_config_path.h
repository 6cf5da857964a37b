// The stored-values file of the test executables: none until a test names
// one (the executables' own folder is shared by every test process); the
// wait for another request's read of it.
#pragma once
#include <string>

namespace agentgate::testing {

void SetStoredConfigPath(const std::wstring& path);
// How long a request waits for another's read of the store (2000 ms until set).
void SetRereadWaitMs(int ms);
// How many times the path was asked for.
int StoredConfigPathAsked();

}  // namespace agentgate::testing
