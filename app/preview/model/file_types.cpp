// The file-type tables of the pane. Extensions are compared exactly after
// each UTF-16 unit went through towlower.
#include <cwctype>
#include <iterator>
#include <string>

#include "app/preview/preview.h"

namespace {

constexpr const wchar_t* kPicture[] = {L"jpg", L"jpeg", L"jfif", L"jpe", L"png", L"bmp", L"gif", L"tif",
                                       L"tiff", L"webp", L"heic", L"heif", L"avif", L"ico", L"dds"};
constexpr const wchar_t* kText[] = {
    L"txt",  L"log",   L"md",   L"markdown", L"json", L"ini",   L"cfg",  L"conf",  L"xml",        L"html",
    L"htm",  L"h",     L"c",    L"cpp",      L"hpp",  L"cs",    L"js",   L"ts",    L"py",         L"java",
    L"bat",  L"ps1",   L"css",  L"sql",      L"lua",  L"yaml",  L"yml",  L"rst",   L"srt",        L"csv",
    L"vtt",  L"lrc",   L"ssa",  L"ass",      L"tsv",  L"inf",   L"reg",  L"nfo",   L"tex",        L"diff",
    L"patch", L"sh",   L"php",  L"rb",       L"go",   L"rs",    L"toml", L"properties", L"cmake", L"mk",
    L"gitignore", L"gitattributes", L"editorconfig", L"npmrc"};
constexpr const wchar_t* kBareText[] = {L"readme",  L"license", L"copying", L"makefile", L"dockerfile",
                                        L"changelog", L"install", L"notice", L"authors", L"news",
                                        L"todo",    L"version", L"contributing"};
constexpr const wchar_t* kMedia[] = {
    L"mp4", L"m4v", L"mkv",  L"webm", L"avi", L"mov", L"wmv",  L"flv",  L"mpg", L"mpeg", L"m2ts",
    L"mts", L"m2t", L"mxf",  L"ts",   L"vob", L"3gp", L"ogv",  L"ogm",  L"rmvb", L"rm",  L"asf",
    L"divx", L"f4v", L"mp3", L"wav",  L"wma", L"aac", L"flac", L"m4a",  L"m4r", L"ogg",  L"oga",
    L"opus", L"ape", L"mka", L"aiff", L"aif", L"amr", L"m4b",  L"caf"};
static_assert(std::size(kPicture) == 15 && std::size(kText) == 54 && std::size(kBareText) == 13 &&
              std::size(kMedia) == 41);

std::wstring Lower(std::wstring s) {
  for (wchar_t& c : s) c = static_cast<wchar_t>(towlower(c));
  return s;
}

template <size_t N>
bool In(const wchar_t* const (&table)[N], const std::wstring& key) {
  if (key.empty()) return false;
  for (const wchar_t* e : table)
    if (key == e) return true;
  return false;
}

template <size_t N>
bool ExtIn(const std::wstring& name, const wchar_t* const (&table)[N]) {
  std::wstring ext;
  return ZemPreviewExtension(name, &ext) && In(table, ext);
}

}  // namespace

bool ZemPreviewExtension(const std::wstring& name, std::wstring* ext) {
  const size_t dot = name.rfind(L'.');
  if (dot == std::wstring::npos) return false;
  *ext = Lower(name.substr(dot + 1));
  return true;
}

bool ZemIsImageExt(const std::wstring& name) { return ExtIn(name, kPicture); }
bool ZemIsPdfExt(const std::wstring& name) {
  std::wstring ext;
  return ZemPreviewExtension(name, &ext) && ext == L"pdf";
}
bool ZemIsEmfExt(const std::wstring& name) {
  std::wstring ext;
  return ZemPreviewExtension(name, &ext) && ext == L"emf";
}
bool ZemIsMarkdownExt(const std::wstring& name) {
  std::wstring ext;
  return ZemPreviewExtension(name, &ext) && (ext == L"md" || ext == L"markdown");
}
bool ZemIsMediaExt(const std::wstring& name) { return ExtIn(name, kMedia); }
bool ZemIsTextFile(const std::wstring& name) {
  if (name.empty()) return false;
  if (name.find(L'.') == std::wstring::npos) return In(kBareText, Lower(name));
  return ExtIn(name, kText);
}
