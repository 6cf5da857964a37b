// A temporary program folder of its own for each test, so that no test
// touches the real Config folder.
#pragma once
#include <string>

#include <gtest/gtest.h>

class ZemTempProgramDir : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::wstring Path(const std::wstring& name) const { return dir_ + L"\\" + name; }
  std::wstring ConfigPath(const std::wstring& name) const { return dir_ + L"\\Config\\" + name; }
  // Writes bytes to a file (folders must exist); reads it back ("" when missing).
  static void Put(const std::wstring& path, const std::string& bytes);
  static std::string Get(const std::wstring& path);
  static bool Exists(const std::wstring& path);
  void PutConfig(const std::string& bytes);

  std::wstring dir_;
};

// Deletes a folder and everything below it.
void ZemTestRemoveTree(const std::wstring& path);
