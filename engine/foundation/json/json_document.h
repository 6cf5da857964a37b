// JSON documents and views. rg_HaXiBiao7 (object) and rg_ShuZuLei3 (array)
// derive from rg_JSONJiChuLei. A wrapper either owns its storage (a
// document: viewFlag 0 and ownerMark == this) or shares the storage of a
// member of a document (a view). Only an owning wrapper releases anything.
// Every operation that returns a nested object or array returns a view,
// valid only while the document holds that member.
//
// Copying a wrapper (copy construction, CopyFrom, Clone) copies its member
// words: the copy is an alias that owns nothing. Moving transfers
// ownership, so returning a document by value is safe. A wrapper that
// creates storage for itself (first use) owns it.
#pragma once
#include <cstdint>
#include <string_view>

#include "engine/foundation/json/json_node.h"
#include "engine/foundation/json/json_printer.h"
#include "engine/foundation/object.h"
#include "engine/foundation/types.h"

namespace rg_TolvarMoKuai_json {

class rg_HaXiBiao7;
class rg_ShuZuLei3;

class rg_JSONJiChuLei : public zem::ObjectImpl<rg_JSONJiChuLei> {
 public:
  ZEM_CLASS_INFO(rg_JSONJiChuLei, L"rg_TolvarMoKuai_json::rg_JSONJiChuLei")
  ZEM_MEMBERS(rg_JSONJiChuLei, storage, viewFlag, lock, ownerMark)

  rg_JSONJiChuLei() : ownerMark(reinterpret_cast<intptr_t>(this)) {}
  rg_JSONJiChuLei(const rg_JSONJiChuLei&) = default;  // word copy: an alias
  rg_JSONJiChuLei& operator=(const rg_JSONJiChuLei&) = default;
  ~rg_JSONJiChuLei() override = default;

  virtual int32_t Count() { return 0; }
  // Gives the document a re-entrant mutex (views made later share it).
  void EnableLock();
  // 0 when there is no lock; otherwise locks (re-entrant) and returns 1.
  int32_t Lock();
  void Unlock();

  bool OwnsStorage() const { return viewFlag == 0 && ownerMark == reinterpret_cast<intptr_t>(this); }
  bool IsView() const { return viewFlag != 0; }

  // Parse events (one handler each).
  zem::Event<const zem::Text& /*text*/, const zem::Text& /*message*/, int32_t /*pos*/, int32_t /*line*/,
             const zem::Text& /*tag*/>
      OnParseError;
  zem::Event<double> OnParseProgress;
  zem::Event<rg_HaXiBiao7* /*doc*/, const zem::Text& /*name*/, int32_t /*line*/> OnMemberParsed;
  zem::Event<rg_ShuZuLei3* /*doc*/, int32_t /*index*/, int32_t /*line*/> OnElementParsed;

  intptr_t storage = 0;    // JsonMembers* or JsonElements*, 0 until first use
  int32_t viewFlag = 0;    // 1 for a view
  intptr_t lock = 0;       // std::recursive_mutex* of the document, or 0
  intptr_t ownerMark = 0;  // the constructing wrapper's address

 protected:
  void ReleaseLock();
};

class rg_HaXiBiao7 : public zem::ObjectImpl<rg_HaXiBiao7, rg_JSONJiChuLei> {
 public:
  ZEM_CLASS_INFO(rg_HaXiBiao7, L"rg_TolvarMoKuai_json::rg_HaXiBiao7")
  ZEM_NO_MEMBERS()

  rg_HaXiBiao7() = default;
  rg_HaXiBiao7(const rg_HaXiBiao7&) = default;  // alias
  rg_HaXiBiao7(rg_HaXiBiao7&& other) noexcept;
  rg_HaXiBiao7& operator=(const rg_HaXiBiao7& other);
  rg_HaXiBiao7& operator=(rg_HaXiBiao7&& other) noexcept;
  ~rg_HaXiBiao7() override;
  // A view of an existing member storage.
  static rg_HaXiBiao7 MakeView(zem::JsonMembers* members, intptr_t lock);

  zem::JsonMembers& EnsureStorage();
  zem::JsonMembers* Members() const { return reinterpret_cast<zem::JsonMembers*>(storage); }
  int32_t Count() override;
  // Releases all members (the storage stays).
  void Clear();

  int32_t HasMember(std::wstring_view key);
  zem::JsonNode* GetNode(std::wstring_view key);
  int32_t SetNull(std::wstring_view key);
  int32_t SetBool(std::wstring_view key, int32_t v);
  int32_t SetInt(std::wstring_view key, int32_t v);
  int32_t SetInt64(std::wstring_view key, int64_t v);
  int32_t SetIntPtr(std::wstring_view key, int64_t v);
  int32_t SetDouble(std::wstring_view key, double v);
  int32_t SetText(std::wstring_view key, std::wstring_view v);
  int32_t SetBytes(std::wstring_view key, const zem::ByteBuffer& v);
  int32_t SetFromText(std::wstring_view key, std::wstring_view text);
  // Stores a node the caller allocated (ownership passes); 0 for null.
  int32_t SetNode(std::wstring_view key, zem::JsonNode* node);
  int32_t RemoveMember(std::wstring_view key);

  int32_t GetBool(std::wstring_view key);
  int32_t GetInt(std::wstring_view key);
  int64_t GetInt64(std::wstring_view key);
  double GetDouble(std::wstring_view key, double def = 0);
  zem::Text GetText(std::wstring_view key, const zem::Text& def = zem::Text());
  zem::ByteBuffer GetBytes(std::wstring_view key, const zem::ByteBuffer& def = zem::ByteBuffer());

  rg_HaXiBiao7 GetObject(std::wstring_view key, int32_t create = 0);
  rg_ShuZuLei3 GetArray(std::wstring_view key, int32_t create = 0);
  // Replaces the member by a deep copy of source (null or omitted: empty).
  rg_HaXiBiao7 SetObject(std::wstring_view key, const rg_HaXiBiao7* source = nullptr);
  rg_ShuZuLei3 SetArray(std::wstring_view key, const rg_ShuZuLei3* source = nullptr);

  int32_t Parse(std::wstring_view text, int32_t lenient, rg_HaXiBiao7* error);
  int32_t LoadIni(std::wstring_view text);
  zem::Text ToText(int32_t pretty = 0, int32_t noComma = 0);
  void Dump(zem::Text& out, int32_t limit);
  using zem::ObjectImpl<rg_HaXiBiao7, rg_JSONJiChuLei>::Dump;
  zem::ByteBuffer ToBinary();
  int32_t LoadBinary(const zem::ByteBuffer& buffer);
  int32_t GetKeys(zem::TextArray* out);
  int32_t LowercaseKeys();
  zem::Text FillTemplate(std::wstring_view tpl, wchar_t open = L'{', wchar_t close = L'}');

  int32_t GetIntByPath(std::wstring_view path, int32_t def = 0);
  zem::Text GetTextByPath(std::wstring_view path, const zem::Text& def = zem::Text());
  int32_t HasPath(std::wstring_view path);
  int32_t CountAtPath(std::wstring_view path);

  bool CopyFrom(const zem::Object& other) override;
  void Reset() override;
  void ClearMembers() override { Release(); }
  // Reads the member words; a wrapper read from a stream never owns.
  bool Read(zem::ByteReader& in) override;

 private:
  void Release();
  zem::JsonNode* SetScalar(std::wstring_view key, uint8_t kind, const void* payload, size_t bytes);
  intptr_t* ReplaceSlot(std::wstring_view key);
};

class rg_ShuZuLei3 : public zem::ObjectImpl<rg_ShuZuLei3, rg_JSONJiChuLei> {
 public:
  ZEM_CLASS_INFO(rg_ShuZuLei3, L"rg_TolvarMoKuai_json::rg_ShuZuLei3")
  ZEM_NO_MEMBERS()

  rg_ShuZuLei3() = default;
  rg_ShuZuLei3(const rg_ShuZuLei3&) = default;  // alias
  rg_ShuZuLei3(rg_ShuZuLei3&& other) noexcept;
  rg_ShuZuLei3& operator=(const rg_ShuZuLei3& other);
  rg_ShuZuLei3& operator=(rg_ShuZuLei3&& other) noexcept;
  ~rg_ShuZuLei3() override;
  static rg_ShuZuLei3 MakeView(zem::JsonElements* elements, intptr_t lock);

  zem::JsonElements& EnsureStorage();
  zem::JsonElements* Elements() const { return reinterpret_cast<zem::JsonElements*>(storage); }
  int32_t Count() override;
  void Clear();
  // Reserves room for n more elements (a hint; growth stays geometric).
  void SetGrowStep(int32_t n);

  int32_t AppendNull();
  int32_t AppendBool(int32_t v);
  int32_t AppendInt(int32_t v);
  int32_t AppendInt64(int64_t v);
  int32_t AppendIntPtr(int64_t v);
  int32_t AppendDouble(double v);
  int32_t AppendText(std::wstring_view v);
  int32_t AppendBytes(const zem::ByteBuffer& v);
  // Appends a node the caller allocated (ownership passes); 0 for null.
  int32_t AppendNode(zem::JsonNode* node);
  rg_HaXiBiao7 AppendObject(const rg_HaXiBiao7* source = nullptr);
  rg_ShuZuLei3 AppendArray(const rg_ShuZuLei3* source = nullptr);
  rg_HaXiBiao7 PrependObject(const rg_HaXiBiao7* source = nullptr);

  // name null: the element itself; otherwise that member of an object element.
  zem::JsonNode* GetNode(int32_t index, const wchar_t* name = nullptr);
  int32_t GetKind(int32_t index, const wchar_t* name = nullptr);
  int32_t GetInt(int32_t index, const wchar_t* name = nullptr);
  int64_t GetInt64(int32_t index, const wchar_t* name = nullptr);
  double GetDouble(int32_t index, const wchar_t* name = nullptr, double def = 0);
  int32_t GetBool(int32_t index, const wchar_t* name = nullptr, int32_t def = 0);
  zem::Text GetText(int32_t index, const wchar_t* name = nullptr, const zem::Text& def = zem::Text());
  rg_HaXiBiao7 GetObject(int32_t index);
  rg_ShuZuLei3 GetArray(int32_t index);
  int32_t RemoveAt(int32_t index);
  int32_t IndexOfText(std::wstring_view text, const wchar_t* name = nullptr);
  int32_t GetTexts(zem::TextArray& out, const wchar_t* name = nullptr);
  int32_t RemoveDuplicates(const wchar_t* name = nullptr);

  int32_t Parse(std::wstring_view text, int32_t lenient, rg_HaXiBiao7* error);
  zem::Text ToText(int32_t pretty = 0, int32_t noComma = 0);
  void Dump(zem::Text& out, int32_t limit);
  using zem::ObjectImpl<rg_ShuZuLei3, rg_JSONJiChuLei>::Dump;
  zem::ByteBuffer ToBinary();
  int32_t LoadBinary(const zem::ByteBuffer& buffer, int32_t keep = 0);

  bool CopyFrom(const zem::Object& other) override;
  void Reset() override;
  void ClearMembers() override { Release(); }
  // Reads the member words; a wrapper read from a stream never owns.
  bool Read(zem::ByteReader& in) override;

 private:
  void Release();
};

// The parser's input feed. Every feed the engine makes has no file, so
// Refill returns the position unchanged.
class rg_JSONWenJianLiu : public zem::ObjectImpl<rg_JSONWenJianLiu> {
 public:
  ZEM_CLASS_INFO(rg_JSONWenJianLiu, L"rg_TolvarMoKuai_json::rg_JSONWenJianLiu")
  ZEM_MEMBERS(rg_JSONWenJianLiu, file, encoding, bytesRead, fileSize, isOpen)
  int32_t Refill(const zem::Text& text, int32_t position) {
    (void)text;
    return position;
  }
  intptr_t file = 0;
  int32_t encoding = 0;
  int64_t bytesRead = 0;
  int64_t fileSize = 0;
  int32_t isOpen = 0;
};

}  // namespace rg_TolvarMoKuai_json

namespace zem {

// The JSON text parser (the printer is in json_printer.h).
namespace JsonText {
// Position after the closing bracket, 0 when the text ends right after the
// opening one (success), -1 on failure (error object filled).
int32_t ParseObject(rg_TolvarMoKuai_json::rg_JSONJiChuLei* eventDoc, rg_TolvarMoKuai_json::rg_JSONWenJianLiu* feed,
                    const Text& text, int32_t start, rg_TolvarMoKuai_json::rg_HaXiBiao7& target, int32_t lenient,
                    int32_t& line, rg_TolvarMoKuai_json::rg_HaXiBiao7* error);
int32_t ParseArray(rg_TolvarMoKuai_json::rg_JSONJiChuLei* eventDoc, rg_TolvarMoKuai_json::rg_JSONWenJianLiu* feed,
                   const Text& text, int32_t start, rg_TolvarMoKuai_json::rg_ShuZuLei3& target, int32_t lenient,
                   int32_t& line, rg_TolvarMoKuai_json::rg_HaXiBiao7* error);
}  // namespace JsonText

// The binary form.
namespace JsonBinary {
void WriteObject(ByteBuffer& out, const JsonMembers* members);
void WriteArray(ByteBuffer& out, const JsonElements* elements);
void WriteValue(ByteBuffer& out, const JsonNode* node);
// Position after the body, or -1.
int32_t ReadObject(const uint8_t* bytes, int32_t count, rg_TolvarMoKuai_json::rg_HaXiBiao7& doc, int32_t position);
int32_t ReadArray(const uint8_t* bytes, int32_t count, rg_TolvarMoKuai_json::rg_ShuZuLei3& doc, int32_t position);
// The same on raw storages.
int32_t ReadObjectInto(const uint8_t* bytes, int32_t count, JsonMembers& members, int32_t position, int depth);
int32_t ReadArrayInto(const uint8_t* bytes, int32_t count, JsonElements& elements, int32_t position, int depth);
// Whole-document form: 8 length bytes, then the body.
ByteBuffer ObjectToBinary(const JsonMembers* members);
ByteBuffer ArrayToBinary(const JsonElements* elements);
}  // namespace JsonBinary

}  // namespace zem
