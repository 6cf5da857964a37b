// The entry record: one JSON shape for a file of the index, its members
// chosen by the field list. Every value is read from the engine as it is
// written; optional index columns that are switched off are null.
#include <windows.h>

#include <cstring>

#include "plugins/agentgate/ops/ops.h"

namespace agentgate {
namespace {

// Chinese field names and the field they stand for.
const char* const kChineseNames[][2] = {
    {"大小", "size"},     {"路径", "path"},      {"名称", "name"},     {"文件名", "name"},
    {"修改时间", "mtime"}, {"创建时间", "ctime"}, {"访问时间", "atime"}, {"扩展名", "ext"},
    {"类型", "type"},     {"分类", "type"},      {"属性", "attrs"},    {"目录", "dir"},
    {"是否目录", "dir"},   {"别名", "alias"},     {"评分", "rating"},   {"盘符", "drive"},
    {"父目录", "parent"},  {"子项数", "children"}, {"子项", "children"}, {"存在", "exists"},
    {"在磁盘上", "exists"},
};

// A new field needs an enumerator here, a spelling in kWords, a case in EntryFieldJson and, if its
// index column can be switched off, a case in OptionalColumn.
enum class F { kId, kPath, kName, kExt, kSize, kMtime, kCtime, kAtime, kAttrs, kDir, kType, kAlias, kRating,
               kDrive, kParent, kParentId, kChildren, kSubtree, kExists, kBroken, kUnknown };

// One accepted spelling; several spellings may lead to the same field.
struct Word {
  const char* name;
  F field;
};
// Spellings are in lower case because ParseFieldText lowers names before they are looked up and
// FieldOf compares exactly.
const Word kWords[] = {
    {"id", F::kId},          {"fileid", F::kId},         {"path", F::kPath},       {"fullpath", F::kPath},
    {"name", F::kName},      {"filename", F::kName},     {"ext", F::kExt},         {"extension", F::kExt},
    {"size", F::kSize},      {"bytes", F::kSize},        {"mtime", F::kMtime},     {"modified", F::kMtime},
    {"ctime", F::kCtime},    {"created", F::kCtime},     {"atime", F::kAtime},     {"accessed", F::kAtime},
    {"attrs", F::kAttrs},    {"attributes", F::kAttrs},  {"dir", F::kDir},         {"isdir", F::kDir},
    {"type", F::kType},      {"filetype", F::kType},     {"alias", F::kAlias},     {"rating", F::kRating},
    {"score", F::kRating},   {"drive", F::kDrive},       {"parent", F::kParent},   {"dirpath", F::kParent},
    {"parentid", F::kParentId}, {"children", F::kChildren}, {"subtree", F::kSubtree}, {"exists", F::kExists},
    {"broken", F::kBroken},
};

// An unlisted name is no error: EntryFieldJson writes null for it and reports it in the unknown
// list.
F FieldOf(const std::string& name) {
  for (const Word& w : kWords) {
    if (name == w.name) return w.field;
  }
  return F::kUnknown;
}

// The optional index column behind a field, or null.
const char* OptionalColumn(F f) {
  // The names returned are the ones zem_db_IsFieldEnabled takes, and they are also what the reply
  // lists as switched off. Null means the field is read without asking whether a column is on.
  switch (f) {
    case F::kSize: return "文件大小";
    case F::kMtime: return "修改时间";
    case F::kCtime: return "创建时间";
    case F::kAtime: return "访问时间";
    case F::kAttrs: return "文件属性";
    case F::kAlias: return "别名";
    case F::kRating: return "文件评分";
    default: return nullptr;
  }
}

// Keeps the first-seen order and accepts a null list, so a caller that does not want the report
// can pass none. The search is linear, which suits lists bounded by FieldListFits.
void AddOnce(std::vector<std::string>* list, const std::string& name) {
  if (!list) return;
  for (const std::string& s : *list) {
    if (s == name) return;
  }
  list->push_back(name);
}

std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

// Each member starts with a comma, so out must already hold a first member; EntryJson opens with
// "id" for that reason. The value goes in as it is and must already be JSON, so strings pass
// through JsonQuote first.
void Member(std::string* out, const char* key, const std::string& value) {
  *out += ",\"";
  *out += key;
  *out += "\":";
  *out += value;
}

// One time field yields two members, the local text and the epoch seconds, both from the same
// millisecond value.
void TimePair(std::string* out, const char* key, const char* epochKey, long long ms) {
  Member(out, key, JsonQuote(LocalTimeText(ms)));
  Member(out, epochKey, std::to_string(EpochSeconds(ms)));
}

// Asks the file system at the time of the call, so the answer can differ from the index. Folders
// count as existing too, and so does nothing that GetFileAttributesW cannot query.
bool ExistsOnDisk(const std::string& path) {
  if (path.empty()) return false;
  return GetFileAttributesW(Utf8ToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

// Turns free text into field names without duplicates, in the order given. For example "大小; Path
// ,mtime_epoch,size" becomes size, path, mtime: the Chinese name is mapped, the case lowered, the
// epoch spelling folded and the second size dropped. Unknown names are kept so that they can be
// reported later.
std::vector<std::string> ParseFieldText(const std::string& text) {
  std::vector<std::string> list;
  size_t i = 0, n = text.size();
  while (i < n) {
    while (i < n && (text[i] == ',' || text[i] == ';' || text[i] == ' ' || text[i] == '\t')) ++i;
    // A blank is skipped in front of a name but does not end one: "size path" is a single name,
    // and an unknown one.
    size_t start = i;
    while (i < n && text[i] != ',' && text[i] != ';') ++i;
    std::string piece = text.substr(start, i - start);
    while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t')) piece.pop_back();
    // The Chinese names are matched before the case is lowered; their replacements are in lower
    // case already.
    for (const auto& cn : kChineseNames) {
      if (piece == cn[0]) {
        piece = cn[1];
        break;
      }
    }
    // Only ASCII letters change, so the bytes of a UTF-8 name stay intact.
    for (char& c : piece) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    // The epoch value is written together with its text by TimePair, so asking for either form
    // means the same field, and asking for both gives one entry.
    if (piece == "mtime_epoch") piece = "mtime";
    if (piece == "ctime_epoch") piece = "ctime";
    if (piece == "atime_epoch") piece = "atime";
    // Happens only when separators end the text, as in "size, ".
    if (piece.empty()) continue;
    AddOnce(&list, piece);
  }
  // Text that names nothing still gives a usable record, with its path.
  if (list.empty()) list.push_back("path");
  return list;
}

// Runs on the parsed list, so duplicates have already gone. The bounds matter because an unknown
// name is echoed in each entry as well as in the reply's list of unknown names.
bool FieldListFits(const std::vector<std::string>& fields, std::string* err) {
  if (fields.size() > kMaxFieldNames) {
    *err = "字段 最多 64 个";
    return false;
  }
  for (const std::string& f : fields) {
    // Counts UTF-8 bytes, not characters: a Chinese character usually takes three.
    if (f.size() > kMaxFieldNameBytes) {
      *err = "字段 名最长 256 字节";
      return false;
    }
  }
  return true;
}

std::vector<std::string> ParseFieldList(const Args& args, const char* def) {
  return ParseFieldText(ArgStr(args, "字段", "fields", def));
}

// Letters for the Windows attribute bits, in fixed order: 0x21 gives "RA" and 0x12 gives "HD". A
// value with none of these five bits, such as 0x80, gives "N".
std::string AttrLetters(uint32_t a) {
  std::string s;
  if (a & 0x1) s += 'R';
  if (a & 0x2) s += 'H';
  if (a & 0x4) s += 'S';
  if (a & 0x10) s += 'D';
  if (a & 0x20) s += 'A';
  return s.empty() ? "N" : s;
}

// Without an engine each optional column counts as off, so those fields come out as null.
bool IndexFieldOn(const char* chineseName) {
  zem_engine* e = Engine();
  return e && zem_db_IsFieldEnabled(e, chineseName) != 0;
}

// Appends one field to an open JSON object. The unknown and switched-off cases leave early with
// null under the caller's own spelling; a value is written under the fixed key of its field. So
// "modified" gives mtime and mtime_epoch when the column is on, and "modified":null when it is
// off.
void EntryFieldJson(std::string* out, int id, const std::string& name, std::vector<std::string>* disabled,
                    std::vector<std::string>* unknown) {
  F f = FieldOf(name);
  if (f == F::kUnknown) {
    AddOnce(unknown, name);
    *out += ",";
    *out += JsonQuote(name);
    *out += ":null";
    return;
  }
  const char* column = OptionalColumn(f);
  if (column && !IndexFieldOn(column)) {
    *out += ",";
    *out += JsonQuote(name);
    *out += ":null";
    // Reports the column's Chinese name, not the requested field: "size" and "bytes" both report
    // 文件大小, once.
    AddOnce(disabled, column);
    return;
  }
  zem_engine* e = Engine();
  switch (f) {
    case F::kId: Member(out, "id", std::to_string(id)); break;
    case F::kPath: Member(out, "path", JsonQuote(Text(zem_db_GetPath(e, id)))); break;
    case F::kName: Member(out, "name", JsonQuote(Text(zem_db_GetName(e, id)))); break;
    case F::kExt: Member(out, "ext", JsonQuote(Text(zem_db_GetFileExt(e, id)))); break;
    case F::kSize: Member(out, "size", std::to_string(static_cast<long long>(zem_db_GetFileSize(e, id)))); break;
    case F::kMtime: TimePair(out, "mtime", "mtime_epoch", zem_db_GetModifyTime(e, id)); break;
    case F::kCtime: TimePair(out, "ctime", "ctime_epoch", zem_db_GetCreateTime(e, id)); break;
    case F::kAtime: TimePair(out, "atime", "atime_epoch", zem_db_GetAccessTime(e, id)); break;
    case F::kAttrs: {
      uint32_t a = zem_db_GetFileAttributes(e, id);
      // The number is signed, so a value with the top bit set prints as negative; attr_text comes
      // from the unsigned one.
      Member(out, "attrs", std::to_string(static_cast<int32_t>(a)));
      Member(out, "attr_text", JsonQuote(AttrLetters(a)));
      break;
    }
    case F::kDir: Member(out, "dir", zem_db_IsDir(e, id) ? "true" : "false"); break;
    case F::kType: {
      Member(out, "type_code", std::to_string(zem_db_GetFileType(e, id)));
      Member(out, "type", JsonQuote(Text(zem_db_GetFileTypeStr(e, id))));
      break;
    }
    case F::kAlias: {
      std::string alias = Text(zem_db_GetAlias(e, id));
      // No alias is null rather than an empty string.
      Member(out, "alias", alias.empty() ? "null" : JsonQuote(alias));
      break;
    }
    case F::kRating: Member(out, "rating", std::to_string(static_cast<int16_t>(zem_db_GetRating(e, id)))); break;
    case F::kDrive: {
      int d = zem_db_GetDriveLetter(e, id);
      // The drive is written as a character code, not a letter: 'c' (99) becomes 67, the code of
      // 'C'. Zero or less becomes 0, meaning no drive.
      if (d >= 'a' && d <= 'z') d = d - 'a' + 'A';
      Member(out, "drive", std::to_string(d > 0 ? d : 0));
      break;
    }
    case F::kParent: Member(out, "parent", JsonQuote(Text(zem_db_GetParentDirectory(e, id)))); break;
    case F::kParentId: Member(out, "parent_id", std::to_string(zem_db_GetParentDirectoryId(e, id))); break;
    case F::kChildren:
      // The last argument selects what is counted. The values 3 and 4 give the direct files and
      // folders; 0 and 1 below give those of the whole subtree.
      Member(out, "children_files", std::to_string(zem_db_GetChildrenCount(e, id, 3)));
      Member(out, "children_dirs", std::to_string(zem_db_GetChildrenCount(e, id, 4)));
      break;
    case F::kSubtree:
      Member(out, "subtree_files", std::to_string(zem_db_GetChildrenCount(e, id, 0)));
      Member(out, "subtree_dirs", std::to_string(zem_db_GetChildrenCount(e, id, 1)));
      break;
    // The one field here that goes to the disk, once per entry, so it costs more than the others
    // on a long listing.
    case F::kExists: Member(out, "exists", ExistsOnDisk(Text(zem_db_GetPath(e, id))) ? "true" : "false"); break;
    case F::kBroken: Member(out, "broken", zem_db_IsFileIdBroken(e, id) ? "true" : "false"); break;
    case F::kUnknown: break;
  }
}

// Both report lists are added to, not cleared, so a caller can pass the same two for many entries
// and get each name once.
std::string EntryJson(int id, const std::vector<std::string>& fields, std::vector<std::string>* disabled,
                      std::vector<std::string>* unknown) {
  std::string out = "{\"id\":" + std::to_string(id);
  for (const std::string& name : fields) {
    // The object already opens with the id; writing it again would repeat the key.
    if (name != "id") EntryFieldJson(&out, id, name, disabled, unknown);
  }
  return out + "}";
}

}  // namespace agentgate
