// Conversions between the matcher's encodings and UTF-16 for term texts,
// through the system's code-page conversion (UTF-8 and the ANSI code page).
#include "engine/foundation/win32.h"
#include "engine/textkit/text/feature_mask.h"
#include "engine/textkit/text/text_condition.h"

namespace rg_WenBenTiaoJian_TongPeiFu {

zem::Text DecodeTermBytes(const uint8_t* bytes, size_t count, int32_t encoding) {
  zem::Text out;
  if (count == 0) return out;
  if (encoding == zem::kEncodingUtf16) {
    out.resize(count / 2);
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<wchar_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return out;
  }
  const UINT codePage = encoding == zem::kEncodingUtf8 ? CP_UTF8 : CP_ACP;
  const char* src = reinterpret_cast<const char*>(bytes);
  const int n = MultiByteToWideChar(codePage, 0, src, static_cast<int>(count), nullptr, 0);
  if (n <= 0) return out;
  out.resize(n);
  MultiByteToWideChar(codePage, 0, src, static_cast<int>(count), out.data(), n);
  return out;
}

zem::ByteBuffer EncodeTermText(const zem::Text& text, int32_t encoding) {
  zem::ByteBuffer out;
  if (text.empty()) return out;
  if (encoding == zem::kEncodingUtf16) {
    out.reserve(text.size() * 2);
    for (wchar_t ch : text) {
      out.push_back(static_cast<uint8_t>(ch & 0xFF));
      out.push_back(static_cast<uint8_t>(ch >> 8));
    }
    return out;
  }
  const UINT codePage = encoding == zem::kEncodingUtf8 ? CP_UTF8 : CP_ACP;
  const int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                    nullptr);
  if (n <= 0) return out;
  out.resize(n);
  WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), reinterpret_cast<char*>(out.data()),
                      n, nullptr, nullptr);
  return out;
}

}  // namespace rg_WenBenTiaoJian_TongPeiFu
