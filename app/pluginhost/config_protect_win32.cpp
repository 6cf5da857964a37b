// Protected setting values: "enc:" + Base64 of the data-protection blob of the
// value's UTF-16LE units. Every failure to unprotect gives the empty text.
#include <windows.h>

#include <wincrypt.h>

#include <string>

namespace {
constexpr wchar_t kPrefix[] = L"enc:";

bool HasPrefix(const std::wstring& s) { return s.size() >= 4 && s.compare(0, 4, kPrefix) == 0; }

void Wipe(void* p, size_t n) { SecureZeroMemory(p, n); }
}  // namespace

std::wstring ZemPluginConfigProtect(const std::wstring& plain) {
  if (plain.empty() || HasPrefix(plain)) return plain;
  DATA_BLOB in{static_cast<DWORD>(plain.size() * sizeof(wchar_t)),
               reinterpret_cast<BYTE*>(const_cast<wchar_t*>(plain.data()))};
  DATA_BLOB out{};
  if (!CryptProtectData(&in, L"Tolvar.PluginConfig", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
    return plain;
  std::wstring text;
  DWORD size = 0;
  const DWORD flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
  if (CryptBinaryToStringW(out.pbData, out.cbData, flags, nullptr, &size) && size > 1) {
    text.resize(size);
    if (CryptBinaryToStringW(out.pbData, out.cbData, flags, text.data(), &size))
      text.resize(size);
    else
      text.clear();
  }
  Wipe(out.pbData, out.cbData);
  LocalFree(out.pbData);
  // Some encoders end the text with a line break even without CRLF.
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L'\0')) text.pop_back();
  return text.empty() ? plain : kPrefix + text;
}

std::wstring ZemPluginConfigUnprotect(const std::wstring& stored) {
  if (!HasPrefix(stored)) return stored;
  const wchar_t* b64 = stored.c_str() + 4;
  const DWORD chars = static_cast<DWORD>(stored.size() - 4);
  DWORD size = 0;
  if (!CryptStringToBinaryW(b64, chars, CRYPT_STRING_BASE64, nullptr, &size, nullptr, nullptr) || size == 0)
    return {};
  std::string blob(size, '\0');
  if (!CryptStringToBinaryW(b64, chars, CRYPT_STRING_BASE64, reinterpret_cast<BYTE*>(blob.data()), &size, nullptr,
                            nullptr))
    return {};
  DATA_BLOB in{size, reinterpret_cast<BYTE*>(blob.data())};
  DATA_BLOB out{};
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return {};
  std::wstring plain;
  if (out.cbData > 0 && out.cbData % 2 == 0)
    plain.assign(reinterpret_cast<const wchar_t*>(out.pbData), out.cbData / 2);
  Wipe(out.pbData, out.cbData);
  LocalFree(out.pbData);
  return plain;
}
