// The WHERE test over the table in storage order, as a bit per row id. The
// scans walk their input in its own order (the default order is name
// order), so each row tested there is a cache miss of its own; in storage
// order rows and names are read as they lie. A scan over most of the table
// with a WHERE tests here first, then walks its input reading bits only.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sql/front/sql_plan.h"
#include "engine/sql/run/sql_run_host.h"

namespace rg_Zemlok_WenJianMing {
class rg_WenJianMingGeJiLei;
}

namespace rg_Zemlok_SQL {

// Whether the WHERE reads FileContent (a file read per row).
bool SqlWhereReadsContent(const rg_SQLPGChaXunJiHua& plan);

// Whether a scan of inputCount ids with the plan's WHERE takes the pass:
// a WHERE not reading FileContent, an input of at least half the table.
bool SqlTestsRowsById(const rg_SQLPGChaXunJiHua& plan, const rg_SQLXiangLiangZhiHangShangXiaWen& context,
                      int64_t inputCount);

// Bit id of bits set for each live row the scope and the WHERE accept (the
// test of a row depends on its id alone, so the order does not change what
// passes). False when the search was cancelled or a task group skipped blocks.
bool SqlPassBitsById(const rg_SQLXiangLiangZhiHangShangXiaWen& context, const rg_SQLPGChaXunJiHua& plan,
                     const SqlRunHost* host, std::vector<uint64_t>& bits);

// Whether the WHERE is a test of a name alone: AND, OR, NOT, TRUE, FALSE and
// plain text comparisons, LIKE, regular expressions and IS [NOT] NULL of
// FName or Ext against a constant. Sets *readsExt / *readsName when a leaf
// reads that column.
bool SqlWhereDecidedByName(const SqlNodeArray& nodes, int32_t root, bool* readsExt, bool* readsName);

// Ext of a name: the text after the last dot, empty without one.
std::string_view SqlExtensionOf(std::string_view name);

// A name slot's bytes, read only when a test needs them (most tests end at
// the feature mask). No store: the empty name.
struct SqlLazyName {
  const rg_Zemlok_WenJianMing::rg_WenJianMingGeJiLei* store = nullptr;
  int32_t slot = -1;
  bool read = false;
  std::string_view bytes;
  std::string_view Get();
};

// A WHERE SqlWhereDecidedByName accepts, decided for a row with this name;
// feature: the name's feature mask; dir: the row is a folder (empty Ext);
// workerSlot: the match block of regular expressions. A regular expression
// past its limits sets *undecided (the name's rows are then tested one by
// one, where the limit fails the run: a name no live row has must not).
bool SqlEvaluateOnName(const SqlNodeArray& nodes, int32_t index, SqlLazyName& name, uint64_t feature, bool dir,
                       int32_t workerSlot = -1, bool* undecided = nullptr);

// A WHERE SqlWhereDecidedByName accepts, decided once per name slot as a
// bit each (slot k: bit k & 63 of word k >> 6). Ext compared = or <> to a
// text without a dot is a test of the name's last bytes; anything else
// goes through SqlEvaluateOnName.
class SqlNameVerdicts {
 public:
  // False when the WHERE is not over the name alone.
  bool Prepare(const SqlNodeArray& nodes, int32_t root);
  bool ReadsExt() const { return readsExt_; }
  // A regular expression may leave a slot undecided (Decide's doubtBits).
  bool HasRegex() const { return regex_; }
  // A folder's verdict when it does not depend on the folder's name (the
  // WHERE reads Ext, not FName: a folder's Ext is empty): 1 passes, 0
  // fails; -1 when folders need bits of their own.
  int32_t FolderConstant() const { return folderConstant_; }
  // The bits of slots [from, to), from a multiple of 64 (whole words but
  // the store's last): the file verdicts into fileBits, and when the WHERE
  // reads Ext and FolderConstant() < 0 the folder verdicts into dirBits;
  // with HasRegex() a bit in doubtBits for each slot a regular expression
  // could not decide (its rows are tested one by one).
  void Decide(const rg_Zemlok_WenJianMing::rg_WenJianMingGeJiLei& store, int32_t from, int32_t to,
              uint64_t* fileBits, uint64_t* dirBits, uint64_t* doubtBits = nullptr) const;

 private:
  const SqlNodeArray* nodes_ = nullptr;
  int32_t root_ = -1;
  bool readsExt_ = false, readsName_ = false, regex_ = false;
  int32_t folderConstant_ = -1;
  bool suffix_ = false, suffixNegated_ = false;  // Ext = / <> a dotless text: ".text" ends the name
  std::string dotted_;
  const rg_Zemlok_SQLShuJuLeiXing::rg_SQLBianYiBiaoDaShi* maskLeaf_ = nullptr;  // one leaf with a feature mask: most names end there
  uint64_t regexMask_ = 0;  // one case-sensitive regular expression: the mask of the texts it needs
};

// SqlNameVerdicts' bits for every slot of a name store, kept from one run
// for the next (SqlKeptOne): a run with the same WHERE over the same store
// decides only the slots added since; a slot rewritten anywhere
// (NameSlotRewrites) has all of them decided again.
class SqlStoreNameVerdicts {
 public:
  // Brings the bits up to date for the WHERE at root (verdicts prepared
  // from it) over store; false when cancelled (nothing is kept then, nor
  // after std::bad_alloc).
  bool Fill(const rg_SQLXiangLiangZhiHangShangXiaWen& context, const SqlRunHost* host, const SqlNodeArray& nodes,
            int32_t root, const SqlNameVerdicts& verdicts,
            const rg_Zemlok_WenJianMing::rg_WenJianMingGeJiLei& store, int32_t workers);
  const uint64_t* FileBits() const { return file_.data(); }
  // Null unless the WHERE reads Ext and folders need bits of their own.
  const uint64_t* DirBits() const { return dir_.empty() ? nullptr : dir_.data(); }
  // Null when a regular expression left no slot undecided.
  const uint64_t* DoubtBits() const { return anyDoubt_ ? doubt_.data() : nullptr; }
  // Slots decided since the object was made (for tests: a run that found
  // its slots decided adds none).
  int64_t SlotsDecided() const { return decided_; }

 private:
  std::vector<uint64_t> file_, dir_, doubt_;
  bool anyDoubt_ = false;
  // What the bits were decided for: the store, its rewrite count, the
  // slots decided, the WHERE as a key (its patterns held, so no other
  // pattern takes their address while kept).
  const void* store_ = nullptr;
  uint64_t rewrites_ = 0;
  int32_t names_ = 0;
  std::string key_;
  std::vector<rg_Zemlok_SQLShuJuLeiXing::SqlRegexCode> patterns_;
  int64_t decided_ = 0;
};

inline bool SqlPassBit(const std::vector<uint64_t>& bits, int32_t id) {
  return id >= 0 && size_t(id) < bits.size() * 64 && ((bits[size_t(id) >> 6] >> (id & 63)) & 1);
}

}  // namespace rg_Zemlok_SQL
