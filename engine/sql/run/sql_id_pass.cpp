/*
 * Answers a WHERE for the whole table as one bit per row id, in two parallel passes. When the
 * WHERE reads nothing but FName or Ext, the first pass decides it per name slot, and the second
 * looks up the verdict through the row's name index. Rows without a usable verdict, and a WHERE of
 * another shape, go through the full row test. Prepare must come before Decide and Fill, and Fill
 * must succeed before its bits are read. Tasks share the bit arrays without locks because their
 * blocks cover separate words.
 */
#include "engine/sql/run/sql_id_pass.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <string_view>

#include "engine/database/database.h"
#include "engine/database/names/name_extension.h"
#include "engine/database/rows/db_support.h"
#include "engine/database/orders/id_filter.h"
#include "engine/sql/front/sql_catalog.h"
#include "engine/sql/conditions/sql_constants.h"
#include "engine/sql/conditions/sql_evaluate.h"
#include "engine/sql/run/sql_kept.h"
#include "engine/sql/run/sql_parallel.h"
#include "engine/sql/run/sql_prefetch.h"

namespace rg_Zemlok_SQL {

namespace {

// A multiple of 64, so block b starts on a word boundary and covers 256 words of its own. With a
// size such as 1000, two tasks would update the same word and lose bits.
constexpr int32_t kIdBlock = 16384;  // ids per task (whole bit words); the cancel test at each block's start

bool Cancelled(const SqlRunHost* host) { return host && host->IsCancelled(); }

bool IsRegexOp(int32_t op) {
  using namespace rg_Zemlok_SQLShuJuLeiXing;
  return op == kOpRegex || op == kOpNotRegex || op == kOpRegexNoCase || op == kOpNotRegexNoCase;
}

// Walks the tree and gives up at the first node that needs more than the name. The three flags
// collect what the leaves read and may be partly set when the result is false. A missing node or a
// depth over 64 counts as not decidable, so such a WHERE is tested row by row.
bool NameDecides(const SqlNodeArray& nodes, int32_t index, int32_t depth, bool& readsExt, bool& readsName,
                 bool& regex) {
  using namespace rg_Zemlok_SQLShuJuLeiXing;
  const rg_SQLBianYiBiaoDaShi* n = nodes.At(index);
  if (!n || depth > 64) return false;
  switch (n->kind) {
    case kNodeTrue: case kNodeFalse: return true;
    case kNodeAnd: case kNodeOr: case kNodeNot:
      for (int32_t i = 0; i < n->children.count(); ++i)
        if (!NameDecides(nodes, n->children[i], depth + 1, readsExt, readsName, regex)) return false;
      return true;
    case kNodeLeaf: {
      // The leaf must compare one bare column with a text constant. AppendNameWhereKey leaves
      // these three fields out of its key because they are 0 in every leaf accepted here.
      if (n->rightColumnId != 0 || n->exprKind != 0 || n->outerExprKind != 0 || n->valueClass != kClassText)
        return false;
      if (n->columnId != kColFName && n->columnId != kColExt) return false;
      // The range test relies on the comparison operators from kOpEq to kOpGe having consecutive
      // codes. A regular expression without compiled code is refused.
      const bool plain = (n->op >= kOpEq && n->op <= kOpGe) || n->op == kOpLike || n->op == kOpNotLike ||
                         n->op == kOpILike || n->op == kOpNotILike || n->op == kOpIsNull || n->op == kOpIsNotNull ||
                         (IsRegexOp(n->op) && n->regexCode);
      if (!plain) return false;
      regex = regex || IsRegexOp(n->op);
      (n->columnId == kColExt ? readsExt : readsName) = true;
      return true;
    }
    default: return false;
  }
}

// The WHERE under index as a key of what its verdicts depend on: each
// node's kind, operator, column, mask and text, and its pattern by address
// (held in patterns).
void AppendNameWhereKey(const SqlNodeArray& nodes, int32_t index, int32_t depth, std::string& key,
                        std::vector<rg_Zemlok_SQLShuJuLeiXing::SqlRegexCode>& patterns) {
  const rg_Zemlok_SQLShuJuLeiXing::rg_SQLBianYiBiaoDaShi* n = nodes.At(index);
  auto put = [&key](int64_t v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); };
  // The same depth limit as NameDecides, so a tree accepted there is written into the key in full.
  if (!n || depth > 64) {
    put(-1);
    return;
  }
  put(n->kind);
  put(n->op);
  put(n->columnId);
  put(n->valueClass);
  put(n->constFeatureMask);
  // The length goes before the text, and the child count before the children, so two different
  // trees cannot run together into the same bytes.
  put(int64_t(n->textValue.size()));
  key += n->textValue;
  put(int64_t(reinterpret_cast<uintptr_t>(n->regexCode.get())));
  if (n->regexCode) patterns.push_back(n->regexCode);
  put(n->children.count());
  for (int32_t i = 0; i < n->children.count(); ++i)
    AppendNameWhereKey(nodes, n->children[i], depth + 1, key, patterns);
}

}  // namespace

bool SqlWhereDecidedByName(const SqlNodeArray& nodes, int32_t root, bool* readsExt, bool* readsName) {
  // Collected in locals so that callers may pass null for either flag. Both are written even when
  // the result is false.
  bool ext = false, name = false, regex = false;
  const bool decides = NameDecides(nodes, root, 0, ext, name, regex);
  if (readsExt) *readsExt = ext;
  if (readsName) *readsName = name;
  return decides;
}

std::string_view SqlExtensionOf(std::string_view name) { return rg_Zemlok_ShuJuKu::NameExtension(name); }

std::string_view SqlLazyName::Get() {
  if (!read && store) {
    const auto view = store->View(slot);  // an empty slot reads as an empty name, as a row's reader gives it
    if (view.bytes) bytes = std::string_view(view.bytes, size_t(view.length));
  }
  // Set even without a store or for an empty slot, so that later calls return the same view
  // without another lookup.
  read = true;
  return bytes;
}

// Recursive test that stops early: an AND ends at its first false child and an OR at its first
// true one, so a regular expression behind that point is neither run nor able to set *undecided.
// An AND without children is true, an OR without children false.
bool SqlEvaluateOnName(const SqlNodeArray& nodes, int32_t index, SqlLazyName& name, uint64_t feature, bool dir,
                       int32_t slot, bool* undecided) {
  using namespace rg_Zemlok_SQLShuJuLeiXing;
  const rg_SQLBianYiBiaoDaShi* n = nodes.At(index);
  if (!n) return true;
  switch (n->kind) {
    case kNodeTrue: return true;
    case kNodeFalse: return false;
    case kNodeAnd:
      for (int32_t i = 0; i < n->children.count(); ++i)
        if (!SqlEvaluateOnName(nodes, n->children[i], name, feature, dir, slot, undecided)) return false;
      return true;
    case kNodeOr:
      for (int32_t i = 0; i < n->children.count(); ++i)
        if (SqlEvaluateOnName(nodes, n->children[i], name, feature, dir, slot, undecided)) return true;
      return false;
    case kNodeNot:
      return n->children.count() > 0 ? !SqlEvaluateOnName(nodes, n->children[0], name, feature, dir, slot, undecided) : true;
    case kNodeLeaf: {
      // The mask can show that the name lacks something the constant needs, which settles the leaf
      // without reading the name: = and LIKE fail, <> and NOT LIKE hold. The feature describes the
      // whole name, and this serves Ext too because Ext is a part of the name.
      if (n->constFeatureMask != 0 && (n->op == kOpEq || n->op == kOpNe || n->op == kOpLike || n->op == kOpNotLike) &&
          SqlFeatureRejects(uint64_t(n->constFeatureMask), feature))
        return n->op == kOpNe || n->op == kOpNotLike;
      const std::string_view text =
          n->columnId == kColExt ? (dir ? std::string_view() : SqlExtensionOf(name.Get())) : name.Get();
      if (IsRegexOp(n->op) && !text.empty() && !n->textValue.empty()) {
        const int32_t verdict = MatchSqlRegex(*n, text, slot);
        if (verdict < 0) {
          // The false returned here is a placeholder that an enclosing NOT would turn into true.
          // Once *undecided is set, the overall result must be ignored.
          if (undecided) *undecided = true;
          return false;
        }
        // Verdict 1 is a match. For kOpNotRegex with verdict 0 both sides are false, so the
        // comparison gives true and the leaf holds.
        return (n->op == kOpRegex || n->op == kOpRegexNoCase) == (verdict == 1);
      }
      return ApplySqlTextOperator(n->op, text, *n, -1, nullptr);
    }
    default: return true;
  }
}

// Meant for a fresh object, since the shortcut fields are set here but not cleared. The nodes are
// kept by address and must outlive the calls to Decide.
bool SqlNameVerdicts::Prepare(const SqlNodeArray& nodes, int32_t root) {
  using namespace rg_Zemlok_SQLShuJuLeiXing;
  if (!SqlWhereDecidedByName(nodes, root, &readsExt_, &readsName_)) return false;
  bool ext = false, name = false;
  // A second walk just for regex_, which SqlWhereDecidedByName does not hand out.
  NameDecides(nodes, root, 0, ext, name, regex_);
  nodes_ = &nodes;
  root_ = root;
  // Without FName the test of a folder sees an empty text whatever its name.
  SqlLazyName empty;
  // The empty text also keeps this call away from the regular expression matcher, so it needs
  // neither a worker slot nor an undecided flag.
  folderConstant_ = readsExt_ && !readsName_ ? (SqlEvaluateOnName(nodes, root, empty, 0, true) ? 1 : 0) : -1;
  const rg_SQLBianYiBiaoDaShi* leaf = nodes.At(root);
  if (!leaf || leaf->kind != kNodeLeaf) return true;
  // The shortcuts below apply to a WHERE of a single leaf. An empty text is excluded because a
  // name without a dot also has an empty Ext, which an "ends with a dot" test would miss. A text
  // with a dot cannot equal an Ext, so a suffix test would accept wrong names.
  if (leaf->columnId == kColExt && (leaf->op == kOpEq || leaf->op == kOpNe) && !leaf->textValue.empty() &&
      leaf->textValue.find('.') == std::string::npos) {
    suffix_ = true;
    suffixNegated_ = leaf->op == kOpNe;
    dotted_ = "." + leaf->textValue;
  } else if (leaf->constFeatureMask != 0 &&
             (leaf->op == kOpEq || leaf->op == kOpNe || leaf->op == kOpLike || leaf->op == kOpNotLike)) {
    maskLeaf_ = leaf;
  } else if (leaf->op == kOpRegex && leaf->regexCode) {
    // A name without a text the pattern needs cannot match: its mask says
    // so without reading the name (LIKE '%text%' takes the same test).
    for (const std::string& text : leaf->regexTexts.Texts()) regexMask_ |= SqlTextMask(text, false);
  }
  return true;
}

void SqlNameVerdicts::Decide(const rg_Zemlok_WenJianMing::rg_WenJianMingGeJiLei& store, int32_t from, int32_t to,
                             uint64_t* fileBits, uint64_t* dirBits, uint64_t* doubtBits) const {
  using namespace rg_Zemlok_SQLShuJuLeiXing;
  namespace names = rg_Zemlok_WenJianMing;
  const bool folders = readsExt_ && folderConstant_ < 0 && dirBits;
  // Taken inside Decide because it belongs to the worker thread running this block.
  const int32_t slot = regex_ ? rg_Zemlok_ShuJuKu::CurrentWorkerSlot() : -1;
  for (int32_t word = from; word < to; word += 64) {
    const int32_t end = std::min(to, word + 64);
    uint64_t file = 0, dir = 0, doubt = 0;
    // This WHERE reads Ext alone, so folderConstant_ is 0 or 1, folders is false, and no folder
    // bits are needed.
    if (suffix_) {
      // The Ext of a name is the text after its last dot: a dotless text
      // is it exactly when the name ends with the dot and the text.
      const size_t want = dotted_.size();
      for (int32_t k = word; k < end; ++k) {
        PrefetchSqlNameEntry(store, k, to);
        const names::NameEntry* e = store.Entry(k);
        const size_t length = e ? size_t(names::EntryLength(e)) : 0;
        // The length test must come first: it keeps the subtraction from going below zero and
        // stops a missing entry, whose length is 0, from being read. With ".txt" and the name
        // "a.txt", want is 4 and length 5, so the bytes from offset 1 are compared.
        const bool ends =
            length >= want && zem::db::SameBytes(names::EntryBytes(e) + length - want, dotted_.data(), int32_t(want));
        // An empty Ext is a text like any other: it is unequal to the text.
        const bool holds = suffixNegated_ ? e && !ends : ends;
        file |= uint64_t(holds) << (k - word);
      }
    } else {
      const uint64_t rejected = maskLeaf_ && (maskLeaf_->op == kOpNe || maskLeaf_->op == kOpNotLike) ? 1 : 0;
      for (int32_t k = word; k < end; ++k) {
        const uint64_t feature = store.Entry(k) ? store.GetTextFeature(k) : 0;
        // Skipping leaves the slot's bits at 0, which is the right verdict because regexMask_ is
        // set only for a lone kOpRegex leaf, where no match means failure.
        if (regexMask_ && SqlFeatureRejects(regexMask_, feature)) continue;
        if (maskLeaf_ && SqlFeatureRejects(uint64_t(maskLeaf_->constFeatureMask), feature)) {
          file |= rejected << (k - word);
          dir |= rejected << (k - word);
          continue;
        }
        // Shared by the file and the folder test below, so the name is fetched at most once for
        // both.
        SqlLazyName name{&store, k};
        bool undecided = false;
        if (SqlEvaluateOnName(*nodes_, root_, name, feature, false, slot, &undecided))
          file |= uint64_t(1) << (k - word);
        if (folders && SqlEvaluateOnName(*nodes_, root_, name, feature, true, slot, &undecided))
          dir |= uint64_t(1) << (k - word);
        // One doubt bit covers both tests: if either was undecided, files and folders with this
        // name are tested row by row.
        doubt |= uint64_t(undecided) << (k - word);
      }
    }
    // The word is replaced, not merged, so every slot in it up to the end must have been decided
    // in this call.
    fileBits[size_t(word) >> 6] = file;
    if (folders) dirBits[size_t(word) >> 6] = dir;
    if (doubtBits) doubtBits[size_t(word) >> 6] = doubt;
  }
}

bool SqlStoreNameVerdicts::Fill(const rg_SQLXiangLiangZhiHangShangXiaWen& context, const SqlRunHost* host,
                                const SqlNodeArray& nodes, int32_t root, const SqlNameVerdicts& verdicts,
                                const rg_Zemlok_WenJianMing::rg_WenJianMingGeJiLei& store, int32_t workers) {
  std::string key;
  std::vector<rg_Zemlok_SQLShuJuLeiXing::SqlRegexCode> patterns;
  AppendNameWhereKey(nodes, root, 0, key, patterns);
  const int32_t names = store.count();
  // Read before the pass: if a slot is rewritten meanwhile, the older count is what gets stored,
  // and the next run decides everything again.
  const uint64_t rewrites = rg_Zemlok_WenJianMing::NameSlotRewrites();
  const bool resume = store_ == &store && rewrites_ == rewrites && names_ <= names && key_ == key;
  // Decide takes whole words: with slots added, the last word decided
  // before is decided again.
  const int32_t first = !resume ? 0 : names_ == names ? names : names_ & ~63;
  // A cancelled pass or a failed allocation can leave words from two different WHEREs side by
  // side. With a null store_ the next call cannot resume from them.
  store_ = nullptr;  // set again once this pass has ended well
  const size_t words = size_t(names) / 64 + 1;
  const bool dirs = verdicts.ReadsExt() && verdicts.FolderConstant() < 0;
  // Resizing keeps the words already decided, which a resumed pass relies on.
  file_.resize(words);
  if (dirs) dir_.resize(words);
  else dir_.clear();
  if (verdicts.HasRegex()) doubt_.resize(words);
  else doubt_.clear();
  // A word past the last slot is never decided: no bits of an older store.
  if (names % 64 == 0) {
    file_.back() = 0;
    if (dirs) dir_.back() = 0;
    // The scan for anyDoubt_ reads this spare word too, so a stale bit would report doubt where
    // there is none.
    if (!doubt_.empty()) doubt_.back() = 0;
  }
  // Rounded up: 40000 slots from 0 make 3 blocks. When nothing is new, first equals names, the
  // result is 0 blocks, and the pass counts as complete.
  const int32_t blocks = (names - first + kIdBlock - 1) / kIdBlock;
  std::atomic<int32_t> ran{0};
  parallel::ParallelPositions(context, workers, blocks, [&](int32_t b) {
    if (Cancelled(host)) return;
    const int32_t from = first + b * kIdBlock, to = std::min(names, from + kIdBlock);
    verdicts.Decide(store, from, to, file_.data(), dirs ? dir_.data() : nullptr, doubt_.empty() ? nullptr : doubt_.data());
    ran.fetch_add(1, std::memory_order_relaxed);
  });
  // Blocks are counted after their work, so a shortfall reveals both a cancelled block and one
  // that was not run.
  if (ran.load() != blocks) return false;
  anyDoubt_ = false;
  for (uint64_t w : doubt_) anyDoubt_ = anyDoubt_ || w != 0;
  // Counts repeated slots as well: growing from 100 to 130 slots restarts at 64 and adds 66, not
  // 30.
  decided_ += names - first;
  store_ = &store;
  rewrites_ = rewrites;
  names_ = names;
  key_ = std::move(key);
  patterns_ = std::move(patterns);
  return true;
}

bool SqlTestsRowsById(const rg_SQLPGChaXunJiHua& plan, const rg_SQLXiangLiangZhiHangShangXiaWen& context,
                      int64_t inputCount) {
  if (!context.database || !plan.hasWhere || plan.whereNodes.empty()) return false;
  const int64_t rows = context.database->RowCount();
  // With 1000 rows an input of 500 qualifies and 499 does not. The product is 64 bits wide, so
  // doubling cannot overflow.
  return rows > 0 && inputCount * 2 >= rows && !SqlWhereReadsContent(plan);
}

bool SqlPassBitsById(const rg_SQLXiangLiangZhiHangShangXiaWen& context, const rg_SQLPGChaXunJiHua& plan,
                     const SqlRunHost* host, std::vector<uint64_t>& bits) {
  // The database is used without a null check and the WHERE must have nodes. SqlTestsRowsById
  // returning true establishes both.
  const rg_WenJianShuJuKu& db = *context.database;
  const int32_t rows = db.RowCount();
  // The root is the last node of the array.
  const int32_t root = plan.whereNodes.count() - 1;
  const bool scope = host && host->HasScope();
  const SqlReadDamage* damage = host ? host->ReadDamage() : nullptr;
  try {
    bits.assign(size_t(rows) / 64 + 1, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const int32_t blocks = (rows + kIdBlock - 1) / kIdBlock;
  std::atomic<int32_t> ran{0};
  std::atomic<bool> stop{false};
  const int32_t workers = parallel::WorkerCap();
  rg_WenJianShuJuKu::ParallelPassGuard guard(db);
  // A WHERE over the name alone is decided once per name slot, in the name
  // store's order; the rows then read only their name index (and, for Ext,
  // whether they are a folder).
  const int32_t nameSlots = db.NameStore().count();
  const int32_t typeOffset = db.KnownFieldOffset(rg_Zemlok_ShuJuKu::kKnownFileType);
  SqlNameVerdicts verdicts;
  // Without a known type offset a row's folder test could not be made, so the name path is not
  // taken.
  bool byName = typeOffset >= 0 && nameSlots > 0 && verdicts.Prepare(plan.whereNodes, root);
  const bool readsExt = byName && verdicts.ReadsExt();
  const int32_t folderConstant = verdicts.FolderConstant();
  std::unique_ptr<SqlStoreNameVerdicts> kept;
  // Hands the arrays back on every way out, including the early return after a failed Fill. The
  // bit pointers below point into this object, so it has to stay here until the row pass has
  // ended.
  struct GiveBack {
    std::unique_ptr<SqlStoreNameVerdicts>& kept;
    ~GiveBack() { SqlKeptOne<SqlStoreNameVerdicts>::Give(std::move(kept)); }
  } giveBack{kept};
  const uint64_t *fileNames = nullptr, *dirNames = nullptr, *doubtNames = nullptr;
  if (byName) {
    try {
      kept = SqlKeptOne<SqlStoreNameVerdicts>::Take();
      if (!kept->Fill(context, host, plan.whereNodes, root, verdicts, db.NameStore(), workers)) return false;
      fileNames = kept->FileBits();
      dirNames = kept->DirBits();
      doubtNames = kept->DoubtBits();
    } catch (const std::bad_alloc&) {
      // The bit pointers are still null at this point. Clearing byName gives every row k = -1, so
      // they are not read.
      byName = false;  // every row by its own test
    }
  }
  auto bit = [](const uint64_t* bits, int32_t k) { return (bits[size_t(k) >> 6] >> (k & 63)) & 1; };
  parallel::ParallelPositions(context, workers, blocks, [&](int32_t b) {
    if (stop.load(std::memory_order_relaxed) || Cancelled(host)) {
      stop.store(true);
      return;
    }
    const int32_t slot = rg_Zemlok_ShuJuKu::CurrentWorkerSlot();
    const int32_t from = b * kIdBlock, to = std::min(rows, from + kIdBlock);
    for (int32_t id = from; id < to; ++id) {
      // A regular expression over its limit fails the run: the rest is skipped.
      if (damage && (damage->Kinds() & kRegexLimitReached)) {
        stop.store(true);
        return;
      }
      const uint8_t* row = db.GetLiveRow(id);
      if (!row) continue;
      if (scope && !host->IsInScope(db, id)) continue;
      int32_t k = byName ? rg_Zemlok_ShuJuKu::RowNameIndex(row) : -1;
      // Slots at or past nameSlots have no verdict to rely on, and doubtful ones have no valid
      // verdict. Both fall back to the row test, as does a negative name index.
      if (k >= nameSlots || (k >= 0 && doubtNames && bit(doubtNames, k))) k = -1;  // tested row by row
      if (k >= 0) {
        const bool dir = readsExt && row[typeOffset] == rg_Zemlok_ShuJuKu::kDirectoryType;
        // A folder takes the constant when there is one: for Ext = 'txt' it is 0, so folders are
        // skipped without a lookup. If the WHERE reads FName alone, dir stays false and folders
        // use the file bits, since their name is tested the same way.
        if (dir && folderConstant >= 0 ? folderConstant == 0 : !bit(dir ? dirNames : fileNames, k)) continue;
      } else if (!EvaluateSqlNode(db, id, plan.whereNodes, root, slot, host)) {
        continue;
      }
      bits[size_t(id) >> 6] |= uint64_t(1) << (id & 63);  // the block's own words
    }
    ran.fetch_add(1, std::memory_order_relaxed);
  });
  // A false result means the bits are incomplete and must not be used, not that no row passed.
  return !stop.load() && ran.load() == blocks;
}

bool SqlWhereReadsContent(const rg_SQLPGChaXunJiHua& plan) {
  // Scans the flat node array instead of walking the tree, looking at all three places where a
  // node can name a column.
  for (int32_t i = 0; i < plan.whereNodes.count(); ++i) {
    const auto& node = plan.whereNodes[i];
    if (node.columnId == kColFileContent || node.rightColumnId == kColFileContent ||
        node.argColumnId == kColFileContent)
      return true;
  }
  return false;
}

}  // namespace rg_Zemlok_SQL
