// The pipe commands that are not searches: versions, property look-ups, the
// index state, the change probe and the run counts.
#include "plugins/ipccompat/common/common.h"
#include "plugins/ipccompat/pipe/pipe.h"
#include "plugins/ipccompat/runcount/runcount.h"

namespace ipccompat {
namespace {

// Answers the commands that are not searches by filling a body and returning a status: 200 for
// success, 400 for an unusable payload, 404 for a property that is not found and 501 for an
// unknown command. HandlePipeCommand empties the body, reads the property id up front for the
// commands that take one, and then branches on the command number. Most answers are a single
// 32-bit number written by Number. Between calls only the change probe keeps state here, in the
// connection's PipeCommandState.
std::string Reduced(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (c == ' ' || c == '-' || c == '_') continue;
    out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return out;
}

// The index field a property needs (0 none) is stored.
bool FieldOn(uint32_t field, const IndexFieldFlags& f) {
  // The field number is wrapped in a temporary SortRow so that the check made for sort rows also
  // serves properties.
  return field <= 5 && IsIndexFieldOn(SortRow{nullptr, static_cast<int>(field)}, f);
}

uint32_t Number(std::vector<uint8_t>* body, uint32_t v) {
  AppendU32(body, v);
  return 200;
}

std::wstring PayloadName(const PipeRequestReader& r, size_t length) {
  return Utf8ToWide(reinterpret_cast<const char*>(r.data), static_cast<int>(length));
}

}  // namespace

uint32_t HandlePipeCommand(PipeCommandState* connection, uint32_t command, PipeRequestReader* r,
                           std::vector<uint8_t>* body) {
  body->clear();
  // This list must match the cases below that use id or p; a command left out would run with id 0
  // and a null p.
  const auto idCommand = [command] {
    switch (command) {
      case 9: case 10: case 11: case 12: case 13: case 25: case 26: case 27: return true;
      default: return false;
    }
  };
  uint32_t id = 0;
  const Ipc3Property* p = nullptr;
  if (idCommand()) {
    id = r->U32();
    if (r->failed) return 400;
    p = FindIpc3Property(id);
  }
  switch (command) {
    case 0: return Number(body, 1);
    case 1: case 2: case 3: case 4: {
      const ReportedVersionParts v = ReportedVersion(LoadIpcSettings());
      return Number(body, command == 1 ? v.major : command == 2 ? v.minor : command == 3 ? v.revision : v.build);
    }
    case 5: return Number(body, 2);
    case 6: {
      const std::string want = Reduced(std::string(reinterpret_cast<const char*>(r->data), r->size));
      // Both sides are reduced, so "Date Modified", "date-modified" and "DATE_MODIFIED" all
      // compare as "datemodified" and give 5.
      if (!want.empty())
        for (const Ipc3Property& row : Ipc3Properties())
          if (Reduced(row.name) == want) return Number(body, row.id);
      return 404;
    }
    case 8: return Number(body, IsIndexLoaded() ? 1 : 0);
    case 9: return Number(body, p && FieldOn(p->field, GetIndexedFieldFlags()) ? 1 : 0);
    case 10: {
      const SortRow* row = FindIpc3SortRow(id);
      return Number(body, row && IsIndexFieldOn(*row, GetIndexedFieldFlags()) ? 1 : 0);
    }
    case 11: case 12:
      if (!p) return 404;
      AppendBytes(body, p->name, strlen(p->name));
      return 200;
    case 13: return p ? Number(body, 2) : 404;
    case 14: {
      zem_engine* e = GetEngineHandle();
      // Packs the file count above the low three bits of the engine state: 1000 files in state 2
      // give 8002. All ones stand for no engine.
      const uint64_t state =
          e ? static_cast<uint64_t>(zem_db_GetFileCount(e)) * 8 + (zem_db_GetEngineState(e) & 7) : ~0ull;
      // The first probe on a connection has nothing to compare with and answers 0. Each probe then
      // stores its state, so one change is reported once.
      const bool changed = connection->hasChangeState && state != connection->lastChangeState;
      connection->hasChangeState = true;
      connection->lastChangeState = state;
      return Number(body, changed ? 1 : 0);
    }
    case 15: case 17: {
      const std::wstring name = PayloadName(*r, r->size);
      // The name is checked before the switch for run counts, so a name that does not fit gets 400
      // even with counting off.
      if (!RunCountNameFits(name)) return 400;
      if (!IsRunCountEnabled()) return Number(body, 0);
      return Number(body, command == 15 ? GetRunCount(name).count : IncrementRunCount(name));
    }
    case 16: {
      if (r->size < 4) return 400;
      // The count is the last four bytes and the name is all that comes before it: a 10-byte
      // payload holds a 6-byte name.
      const size_t n = r->size - 4;
      PipeRequestReader tail{r->data + n, 4};
      const uint32_t count = tail.U32();
      const std::wstring name = PayloadName(*r, n);
      if (!RunCountNameFits(name)) return 400;
      // With counting off the command still answers 200 but stores nothing.
      if (IsRunCountEnabled()) SetRunCount(name, count, true);
      return 200;
    }
    case 25: return Number(body, p && (p->type == 3 || p->type == 5 || p->type == 11) ? 1 : 0);
    // Decided by the id alone, so an id outside the table answers 0 and not 404.
    case 26: return Number(body, id == 2 || id == 5 || id == 6 || id == 7 ? 1 : 0);
    case 27: {
      if (!p) return Number(body, 0);
      switch (id) {
        case 0: case 1: case 322: return Number(body, 320);
        case 3: case 8: return Number(body, 80);
        case 4: return Number(body, 110);
        case 240: return Number(body, 420);
        default: return Number(body, 96);
      }
    }
    default: return 501;
  }
}

}  // namespace ipccompat
