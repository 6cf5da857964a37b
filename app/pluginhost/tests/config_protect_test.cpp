// Protected setting values through the system's data protection.
#include <gtest/gtest.h>

#include <string>

// Checks that a protected value carries the mark enc:, stays on one line and reads back as it was,
// and that protecting it again changes nothing. Reading passes any text without the mark through
// as it is, while a marked text that cannot be decoded or unprotected becomes empty.
std::wstring ZemPluginConfigProtect(const std::wstring& plain);
std::wstring ZemPluginConfigUnprotect(const std::wstring& stored);

namespace {

TEST(ConfigProtect, ValuesRoundTripAndAreNeverProtectedTwice) {
  const std::wstring plains[] = {L"abc", L"密钥 sk-123", std::wstring(5000, L'x'), L"enc", L"x"};
  for (const std::wstring& plain : plains) {
    SCOPED_TRACE(plain.substr(0, 20));
    std::wstring stored = ZemPluginConfigProtect(plain);
    ASSERT_EQ(stored.rfind(L"enc:", 0), 0u);
    EXPECT_GT(stored.size(), 4u);
    // Shorter texts are left out: "enc" is part of the mark itself, and a lone "x" may well turn
    // up in the encoded text.
    if (plain.size() > 4) {
      EXPECT_EQ(stored.find(plain), std::wstring::npos);
    }
    EXPECT_EQ(stored.find_first_of(L"\r\n"), std::wstring::npos);
    EXPECT_EQ(ZemPluginConfigProtect(stored), stored);
    EXPECT_EQ(ZemPluginConfigUnprotect(stored), plain);
  }
  EXPECT_EQ(ZemPluginConfigProtect(L""), L"");
}

TEST(ConfigProtect, UnprotectPassesPlainTextsAndFailsToEmpty) {
  struct Case {
    std::wstring stored, expected;
  } cases[] = {
      {L"", L""},
      {L"enc", L"enc"},
      {L"plain", L"plain"},
      {L"ENC:abc", L"ENC:abc"},
      {L"enc:", L""},
      {L"enc:!!!!", L""},
      {L"enc:AAAAAAAA", L""},  // decodes, but is no protected blob
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.substr(0, 20));
    EXPECT_EQ(ZemPluginConfigUnprotect(c.stored), c.expected);
  }
}

}  // namespace
