// File-type filter table: parsing the table JSON, the extension lookup of
// every indexed file and the category names.
#include "engine/search/query/file_type_filter.h"

#include <cstring>

#include "engine/foundation/json/json_document.h"
#include "engine/foundation/json/json_node.h"
#include "engine/foundation/text/text_utils.h"

namespace rg_Zemlok_WenJianShaiXuan {

namespace {

const wchar_t kDefaultTable[] =
    L"[\r\n"
    L"\t{\r\n\t\t\"名称\":\"全部\"\r\n\t\t\"类型\":0\t/*  排序文件类型时,按数值排序,255是标记目录,所以,这里不能写255  */\r\n\t}\r\n"
    L"\t{\r\n\t\t\"名称\":\"文件夹\"\r\n\t\t\"类型\":255\r\n\t\t\"后缀\":\"\"\t/* 不能有后缀 */\r\n\t}\r\n"
    L"\t{\r\n\t\t\"名称\":\"快捷方式\"\r\n\t\t\"类型\":100\r\n\t\t\"后缀\":\"LNK\"\r\n\t}\r\n"
    L"\t{\r\n\t\t\"名称\":\"程序\"\r\n\t\t\"类型\":99\r\n\t\t\"后缀\":\"EXE,BAT,MSI\"\r\n\t}\r\n"
    L"\t{\r\n\t\t\"名称\":\"音频\"\r\n\t\t\"类型\":98\r\n"
    L"\t\t\"后缀\":\"AAC,APE,CDA,CUE,FLAC,M4A,MP3,NCM,OGG,WAV,WMA\"\r\n\t}\r\n"
    L"\t{\r\n\t\t\"名称\":\"视频\"\r\n\t\t\"类型\":97\r\n"
    L"\t\t\"后缀\":\"AVI,MP4,MOV,WMV,FLV,MKV,RMVB,3GP,ASF,M4V,VOB,M2TS,TS,WEBM,F4V,M4P,MPEG,MPG,DIVX,XVID,M2T,M2V,"
    L"MTS,MPV,OGV,RM,QT,H3D,NSV\"\r\n\t}\r\n"
    L"\t{\r\n\t\t\"名称\":\"图片\"\r\n\t\t\"类型\":96\r\n"
    L"\t\t\"后缀\":\"BMP,GIF,JPG,JPEG,PNG,ICO,TIFF,PSD,SVG,WEBP,PCX,TGA,EXIF,FPX,CDR,PCD,DXF,UFO,EPS,AI,HDRI,RAW,WMF,"
    L"FLIC,EMF\"\r\n\t}\r\n"
    L"\t{\r\n\t\t\"名称\":\"文档\"\r\n\t\t\"类型\":80\r\n\t\t\"后缀\":\"txt,html,cpp,ini,xml,csc\"\r\n\t}\r\n"
    L"\t{\r\n\t\t\"名称\":\"办公\"\r\n\t\t\"类型\":79\r\n"
    L"\t\t\"后缀\":\"doc,csv,pdf,pptx,ppt,docx,doc,xlsx,xls,et,ett,xlt,xlsm,dbf,prn\"\r\n\t}\r\n"
    L"\t{\r\n\t\t\"名称\":\"压缩包\"\r\n\t\t\"类型\":60\r\n"
    L"\t\t\"后缀\":\"RAR,ZIP,ZIPX,7Z,ISO,IMG,ISZ,CAB,ARJ,ACE,ALZ,UUE,TAR,GZ,GZIP,TGZ,TPZ,BZIP2,BZ2,BZ,TBZ,XPI,WIM,SWM,"
    L"XAR,DEB,DMG,HFS,CPIO,LZMA,LZMA86,SPLIT,001\"\r\n\t}\r\n"
    L"]\r\n"
    L"/* 0=全部文件 */\r\n"
    L"/* 255=目录   */\r\n"
    L"/* 其它数值类型随便填写 */\r\n"
    L"/* 类型只能1~254\r\n"
    L"/* 可以自己增加后缀, 增加筛选,前提是,类型没有重复的,类型也不能为0或者255 内部用来标记是否为目录 */\r\n";

bool IsBlank(wchar_t c) { return c < 33 || c == 0x3000; }

// Pieces of an extension text: split at "," and "，", blanks trimmed, empty
// pieces dropped, ASCII letters lower-cased.
std::vector<std::string> SplitExtensions(const zem::Text& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != L',' && text[i] != L'\xFF0C') continue;
    size_t a = start, b = i;
    while (a < b && IsBlank(text[a])) ++a;
    while (b > a && IsBlank(text[b - 1])) --b;
    if (b > a) {
      zem::Text piece = text.substr(a, b - a);
      for (wchar_t& c : piece)
        if (c >= L'A' && c <= L'Z') c = wchar_t(c + 32);
      out.push_back(zem::Utf16ToUtf8(piece));
    }
    start = i + 1;
  }
  return out;
}

}  // namespace

const wchar_t* rg_WenJianShaiXuanQi::DefaultTableText() { return kDefaultTable; }

rg_WenJianShaiXuanQi::rg_WenJianShaiXuanQi() { SetFilterJson(zem::Text()); }

rg_WenJianShaiXuanQi::rg_WenJianShaiXuanQi(const rg_WenJianShaiXuanQi& other) { *this = other; }

rg_WenJianShaiXuanQi& rg_WenJianShaiXuanQi::operator=(const rg_WenJianShaiXuanQi& other) {
  if (this == &other) return *this;
  allTypesName_ = other.allTypesName_;
  extensionList_ = other.extensionList_;
  for (int i = 0; i < 256; ++i) categories_[i] = other.categories_[i];
  nameMap_ = other.nameMap_;
  RebuildExtensionMap();
  return *this;
}

bool rg_WenJianShaiXuanQi::operator==(const rg_WenJianShaiXuanQi& other) const {
  if (allTypesName_ != other.allTypesName_ || extensionList_ != other.extensionList_ || nameMap_ != other.nameMap_)
    return false;
  for (int i = 0; i < 256; ++i)
    if (!(categories_[i] == other.categories_[i])) return false;
  return true;
}

void rg_WenJianShaiXuanQi::Reset() {
  allTypesName_.clear();
  extensionMap_.clear();
  extensionList_.clear();
  nameMap_.clear();
  for (int i = 0; i < 256; ++i) categories_[i] = rg_LeiXingChengYuan{};
}

void rg_WenJianShaiXuanQi::RebuildExtensionMap() {
  extensionMap_.clear();
  extensionMap_.reserve(extensionList_.size() * 2);
  for (const auto& [ext, type] : extensionList_) extensionMap_.emplace(std::string_view(ext), type);
}

bool rg_WenJianShaiXuanQi::Fill(const zem::Text& json) {
  rg_TolvarMoKuai_json::rg_ShuZuLei3 array;
  if (!array.Parse(json, 1, nullptr)) return false;
  bool taken[256] = {};
  std::unordered_map<std::string, uint8_t> claimed;
  const int32_t count = array.Count();
  for (int32_t i = 0; i < count; ++i) {
    if (array.GetKind(i) != zem::kJsonObject) continue;
    const std::vector<std::string> pieces = SplitExtensions(array.GetText(i, L"后缀"));
    const zem::Text extensionText = array.GetText(i, L"后缀");
    const int64_t number = array.GetInt64(i, L"类型");
    if (number < 0 || number > 255) continue;
    const uint8_t type = uint8_t(number);
    if (taken[type]) continue;
    taken[type] = true;
    rg_LeiXingChengYuan& cat = categories_[type];
    cat.type = type;
    cat.name = zem::Utf16ToUtf8(array.GetText(i, L"名称"));
    nameMap_.emplace(cat.name, type);
    if (type == kAllTypes) {
      allTypesName_ = cat.name;
      continue;
    }
    if (type == kDirectoryType) continue;
    cat.extensions = zem::Utf16ToUtf8(extensionText);
    for (const std::string& ext : pieces) {
      if (!claimed.emplace(ext, type).second) continue;
      extensionList_.emplace_back(ext, type);
    }
  }
  return true;
}

int32_t rg_WenJianShaiXuanQi::SetFilterJson(const zem::Text& json) {
  Reset();
  bool ok = !json.empty() && Fill(json);
  if (!ok) {
    Reset();
    ok = Fill(kDefaultTable);
  }
  if (!ok) {
    Reset();
    return 0;
  }
  RebuildExtensionMap();
  return 1;
}

std::string rg_WenJianShaiXuanQi::GetFilterJson() const {
  rg_TolvarMoKuai_json::rg_ShuZuLei3 array;
  for (int t = 0; t < 256; ++t) {
    const rg_LeiXingChengYuan& cat = categories_[t];
    if (cat.name.empty()) continue;
    rg_TolvarMoKuai_json::rg_HaXiBiao7 item = array.AppendObject();
    item.SetText(L"名称", zem::Utf8ToUtf16(cat.name));
    item.SetInt(L"类型", t);
    item.SetText(L"后缀", zem::Utf8ToUtf16(cat.extensions));
  }
  return zem::Utf16ToUtf8(array.ToText(0));
}

uint8_t rg_WenJianShaiXuanQi::TypeOfName(const char* name, int32_t length) const {
  if (!name || length <= 0) return 0;
  int32_t dot = length - 1;
  while (dot >= 0 && name[dot] != '.') --dot;
  if (dot < 0) return 0;
  const int32_t n = length - dot - 1;
  if (n >= kMaxExtensionBytes) return 0;
  char buffer[kMaxExtensionBytes];
  for (int32_t i = 0; i < n; ++i) {
    const char c = name[dot + 1 + i];
    buffer[i] = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
  }
  const auto it = extensionMap_.find(std::string_view(buffer, size_t(n)));
  return it == extensionMap_.end() ? 0 : it->second;
}

std::string_view rg_WenJianShaiXuanQi::GetTypeNameView(uint8_t type) const {
  const std::string& name = categories_[type].name;
  if (!name.empty()) return name;
  return type == kDirectoryType ? std::string_view("目录") : std::string_view("全部");
}

int32_t rg_WenJianShaiXuanQi::TypeOfFilterName(std::string_view name) const {
  const auto it = nameMap_.find(std::string(name));
  return it == nameMap_.end() ? -1 : it->second;
}

uint8_t rg_WenJianShaiXuanQi::FilterTypeOfName(std::string_view name) const {
  const int32_t type = TypeOfFilterName(name);
  if (type >= 0) return uint8_t(type);
  if (name == "目录" || name == "文件夹") return kDirectoryType;
  return 0;
}

}  // namespace rg_Zemlok_WenJianShaiXuan
