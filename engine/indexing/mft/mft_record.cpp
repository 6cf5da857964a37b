// The FILE record parser and the two synchronous reads it shares with the
// reader (stream ranges by table offset, non-resident attribute values).
#include "engine/indexing/mft/mft_record.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace rg_Zemlok_WenJianSouSuoGongJu {
namespace {

constexpr uint64_t kMaxNonResidentValue = 0x10000000;  // 256 MiB
constexpr uint64_t kMaxNonResidentName = 0x10000;
constexpr uint32_t kMinFileNameValue = 68;
constexpr uint32_t kMinListEntry = 26;
constexpr uint64_t kPiece = 1 << 20;
constexpr uint64_t kRangePiece = 16 << 20;

bool ReadClusters(MftSource& source, MftHandle handle, const BootValues& boot, const std::vector<ClusterRun>& runs,
                  uint64_t wanted, uint8_t* out) {
  uint64_t done = 0;
  for (const ClusterRun& r : runs) {
    if (done >= wanted) break;
    uint64_t runBytes;
    if (__builtin_mul_overflow(r.length, boot.clusterSize, &runBytes)) return false;
    const uint64_t take = std::min(runBytes, wanted - done);
    if (r.sparse) {
      std::memset(out + done, 0, size_t(take));
    } else {
      uint64_t disk;
      if (r.startCluster < 0 || __builtin_mul_overflow(uint64_t(r.startCluster), boot.clusterSize, &disk))
        return false;
      for (uint64_t p = 0; p < take; p += kPiece) {
        const uint32_t n = uint32_t(std::min(kPiece, take - p));
        if (!source.ReadAt(handle, disk + p, out + done + p, n)) return false;
      }
    }
    done += take;
  }
  return done >= wanted;
}

void DecodeFileName(const uint8_t* value, uint32_t valueLength, MftRecordInfo& out) {
  MftFileNameEntry e;
  e.parentReference = Le64(value);
  e.created = Le64(value + 0x08);
  e.modified = Le64(value + 0x10);
  e.changed = Le64(value + 0x18);
  e.accessed = Le64(value + 0x20);
  e.allocatedSize = Le64(value + 0x28);
  e.realSize = Le64(value + 0x30);
  e.flags = Le32(value + 0x38);
  e.nameSpace = value[0x41];
  e.nameLength = std::min<uint32_t>(value[0x40], (valueLength - 66) / 2);
  e.nameOffset = uint32_t(out.nameUnits.size());
  for (uint32_t i = 0; i < e.nameLength; ++i) out.nameUnits.push_back(wchar_t(Le16(value + 0x42 + 2 * i)));
  out.names.push_back(e);
}

// A $FILE_NAME attribute, resident or (small) non-resident.
void TakeFileName(MftVolume& volume, const AttributeView& a, MftRecordInfo& out) {
  if (!a.nonResident()) {
    const uint8_t* v;
    uint32_t n;
    if (a.ResidentValue(&v, &n) && n >= kMinFileNameValue) DecodeFileName(v, n, out);
    return;
  }
  if (!volume.source) out.needsSource = true;
  if (!volume.source || a.length < 0x40 || a.realSize() > kMaxNonResidentName) return;
  if (!ReadNonResidentAttribute(*volume.source, MftHandle::kAttribute, volume.boot, a, volume.scratch)) return;
  if (volume.scratch.size() >= kMinFileNameValue)
    DecodeFileName(volume.scratch.data(), uint32_t(volume.scratch.size()), out);
}

void TakeData(const AttributeView& a, MftRecordInfo& out) {
  if (a.nonResident()) {
    if (a.length < 0x40) return;
    out.dataSize = a.realSize();
  } else {
    const uint8_t* v;
    uint32_t n;
    if (!a.ResidentValue(&v, &n)) return;
    out.dataSize = n;
  }
  out.hasData = true;
}

uint32_t AttributeLimit(const uint8_t* record, uint32_t size) { return std::min<uint32_t>(size, Le32(record + 0x18)); }

bool SameName(const MftRecordInfo& r, size_t a, size_t b) {
  const MftFileNameEntry& x = r.names[a];
  const MftFileNameEntry& y = r.names[b];
  return x.nameSpace == y.nameSpace && x.parentReference == y.parentReference && x.nameLength == y.nameLength &&
         std::equal(r.NameOf(x), r.NameOf(x) + x.nameLength, r.NameOf(y));
}

struct ListEntry {
  uint32_t type;
  uint8_t nameLength;
  uint64_t vcn;
  uint64_t record;
  uint16_t id;
};

bool ReadOneRecord(MftVolume& v, uint64_t number, std::vector<uint8_t>& bytes) {
  const uint32_t size = v.boot.recordSize;
  bytes.resize(size);
  uint64_t offset;
  if (__builtin_mul_overflow(number, uint64_t(size), &offset)) return false;
  if (!ReadMftStream(*v.source, MftHandle::kFallback, v.boot, v.runs, offset, bytes.data(), size)) return false;
  return ApplyFixup(bytes.data(), size, kFixupStride) && std::memcmp(bytes.data(), "FILE", 4) == 0;
}

void FollowAttributeList(MftVolume& v, const uint8_t* list, uint32_t listLength, MftRecordInfo& out) {
  std::vector<ListEntry> entries;
  for (uint32_t p = 0; uint64_t(p) + kMinListEntry <= listLength;) {
    const uint16_t len = Le16(list + p + 4);
    if (len < kMinListEntry || uint64_t(p) + len > listLength) break;
    ListEntry e{Le32(list + p), list[p + 6], Le64(list + p + 8), Le64(list + p + 0x10) & kRecordNumberMask,
                Le16(list + p + 0x18)};
    entries.push_back(e);
    p += len;
  }
  auto valid = [&](const ListEntry& e) { return e.record != 0 && e.record < v.totalRecords; };
  auto wanted = [&](const ListEntry& e) {
    return e.vcn == 0 && (e.type == kAttrFileName || (e.type == kAttrData && e.nameLength == 0));
  };
  std::vector<uint64_t> numbers;
  for (const ListEntry& e : entries)
    if (wanted(e) && valid(e) && (e.type == kAttrFileName || !out.hasData)) numbers.push_back(e.record);
  std::map<uint64_t, std::vector<uint8_t>> cache;
  const uint32_t size = v.boot.recordSize;
  if (numbers.size() >= 2) {
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    std::vector<uint8_t> piece;
    for (size_t i = 0; i < numbers.size();) {
      size_t j = i;
      while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
      // Records numbers[i]..numbers[j], read in pieces of at most 16 MiB.
      const uint64_t perPiece = std::max<uint64_t>(1, kRangePiece / size);
      for (uint64_t first = numbers[i]; first <= numbers[j]; first += perPiece) {
        const uint64_t count = std::min<uint64_t>(perPiece, numbers[j] - first + 1);
        piece.resize(size_t(count * size));
        if (!ReadMftStream(*v.source, MftHandle::kFallback, v.boot, v.runs, first * size, piece.data(),
                           count * size))
          continue;
        for (uint64_t k = 0; k < count; ++k) {
          uint8_t* r = piece.data() + k * size;
          if (ApplyFixup(r, size, kFixupStride)) cache[first + k].assign(r, r + size);
        }
      }
      i = j + 1;
    }
  }
  std::vector<uint8_t> alone;
  for (const ListEntry& e : entries) {
    if (!wanted(e) || !valid(e)) continue;
    const std::vector<uint8_t>* bytes = nullptr;
    auto it = cache.find(e.record);
    if (it != cache.end() && std::memcmp(it->second.data(), "FILE", 4) == 0) bytes = &it->second;
    else if (ReadOneRecord(v, e.record, alone)) bytes = &alone;
    if (!bytes) continue;
    const uint8_t* r = bytes->data();
    ForEachAttribute(r, AttributeLimit(r, size), [&](const AttributeView& a) {
      if (a.type != e.type || a.id() != e.id) return true;
      if (e.type == kAttrData) {
        if (a.nameLength() == 0 && !out.hasData) TakeData(a, out);
      } else {
        const size_t before = out.names.size();
        const size_t unitsBefore = out.nameUnits.size();
        TakeFileName(v, a, out);
        if (out.names.size() > before) {
          for (size_t k = 0; k < before; ++k)
            if (SameName(out, k, before)) {
              out.names.pop_back();
              out.nameUnits.resize(unitsBefore);
              break;
            }
        }
      }
      return false;
    });
  }
}

}  // namespace

bool ReadMftStream(MftSource& source, MftHandle handle, const BootValues& boot, const std::vector<ByteRun>& runs,
                   uint64_t streamOffset, void* buffer, uint64_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  ptrdiff_t i = FindByteRun(runs, streamOffset);
  if (i < 0) return false;
  uint64_t done = 0;
  while (done < count) {
    if (size_t(i) >= runs.size()) return false;
    const ByteRun& r = runs[size_t(i)];
    const uint64_t at = streamOffset + done;
    if (at < r.streamOffset || at - r.streamOffset >= r.byteLength) return false;  // a hole between runs
    const uint64_t inRun = at - r.streamOffset;
    const uint64_t take = std::min(r.byteLength - inRun, count - done);
    if (r.sparse) {
      std::memset(out + done, 0, size_t(take));
    } else {
      const uint64_t disk = uint64_t(r.startCluster) * boot.clusterSize + inRun;
      for (uint64_t p = 0; p < take; p += kRangePiece) {
        const uint32_t n = uint32_t(std::min(kRangePiece, take - p));
        if (!source.ReadAt(handle, disk + p, out + done + p, n)) return false;
      }
    }
    done += take;
    ++i;
  }
  return true;
}

bool ReadNonResidentAttribute(MftSource& source, MftHandle handle, const BootValues& boot,
                              const AttributeView& attribute, std::vector<uint8_t>& out) {
  std::vector<ClusterRun> runs;
  if (!DecodeAttributeRuns(attribute, runs)) return false;
  const uint64_t real = attribute.realSize();
  if (real > kMaxNonResidentValue) return false;
  const uint64_t sector = boot.SectorSize();
  const uint64_t rounded = (real + sector - 1) / sector * sector;
  out.resize(size_t(rounded));
  if (!ReadClusters(source, handle, boot, runs, rounded, out.data())) return false;
  out.resize(size_t(real));
  return true;
}

bool ParseFileRecord(MftVolume& volume, const uint8_t* record, uint64_t recordNumber, MftRecordInfo& out) {
  const uint32_t size = volume.boot.recordSize;
  if (size < kMinRecordBytes || std::memcmp(record, "FILE", 4) != 0) return false;
  out.names.clear();
  out.nameUnits.clear();
  if (out.names.capacity() < 8) out.names.reserve(8);
  out.hasStandardInformation = out.hasData = out.needsSource = out.hasAttributeList = false;
  out.created = out.modified = out.accessed = 0;
  out.attributes = 0;
  out.dataSize = 0;
  out.updateSequenceOffset = Le16(record + 0x04);
  out.updateSequenceCount = Le16(record + 0x06);
  out.logFileSequence = Le64(record + 0x08);
  out.sequenceNumber = Le16(record + 0x10);
  out.hardLinkCount = Le16(record + 0x12);
  out.firstAttributeOffset = Le16(record + 0x14);
  out.rawFlags = Le16(record + 0x16);
  out.bytesInUse = Le32(record + 0x18);
  out.bytesAllocated = Le32(record + 0x1C);
  out.baseReference = Le64(record + 0x20);
  out.nextAttributeId = Le16(record + 0x28);
  out.recordNumberField = size >= 0x30 ? Le32(record + 0x2C) : 0;
  out.recordNumber = recordNumber;
  out.ownReference = (uint64_t(out.sequenceNumber) << 48) | (recordNumber & kRecordNumberMask);
  out.isExtension = out.baseReference != 0;
  out.isBase = !out.isExtension;
  out.inUse = (out.rawFlags & 1) != 0;
  out.isDirectory = (out.rawFlags & 2) != 0;
  if (out.firstAttributeOffset >= size || out.firstAttributeOffset >= out.bytesInUse) return true;

  bool haveList = false;
  std::vector<uint8_t> list;
  ForEachAttribute(record, AttributeLimit(record, size), [&](const AttributeView& a) {
    switch (a.type) {
      case kAttrStandardInformation: {
        if (out.hasStandardInformation) break;
        const uint8_t* v;
        uint32_t n;
        if (a.ResidentValue(&v, &n) && n >= 48) {
          out.created = Le64(v);
          out.modified = Le64(v + 0x08);
          out.accessed = Le64(v + 0x18);
          out.attributes = Le32(v + 0x20);
          out.hasStandardInformation = true;
        }
        break;
      }
      case kAttrAttributeList: {
        if (haveList) break;
        haveList = true;
        if (!a.nonResident()) {
          const uint8_t* v;
          uint32_t n;
          if (a.ResidentValue(&v, &n)) list.assign(v, v + n);
          else haveList = false;
        } else if (!volume.source) {
          out.needsSource = true;
          list.clear();
        } else if (!ReadNonResidentAttribute(*volume.source, MftHandle::kAttribute, volume.boot, a, list)) {
          list.clear();
        }
        break;
      }
      case kAttrFileName:
        TakeFileName(volume, a, out);
        break;
      case kAttrData:
        if (!out.hasData && a.nameLength() == 0) TakeData(a, out);
        break;
      default:
        break;
    }
    return true;
  });
  out.hasAttributeList = haveList;
  if (!list.empty() && !volume.source) out.needsSource = true;
  if (!list.empty() && volume.source)
    FollowAttributeList(volume, list.data(), uint32_t(std::min<size_t>(list.size(), UINT32_MAX)), out);
  return true;
}

}  // namespace rg_Zemlok_WenJianSouSuoGongJu
