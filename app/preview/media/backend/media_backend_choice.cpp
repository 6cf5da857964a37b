// Which media engine a new player gets.
#include "app/base/program_utils.h"
#include "app/preview/media/backend/media_backend.h"

namespace {

ZemMediaBackend* (*g_maker)() = nullptr;

// The engine maker of zem_media_double.dll in the program's folder, or null.
ZemMediaBackendMaker MakerBesideTheProgram() {
  const std::wstring path = ZemExeDir() + L"\\zem_media_double.dll";
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return nullptr;
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module) return nullptr;
  return reinterpret_cast<ZemMediaBackendMaker>(
      reinterpret_cast<void*>(GetProcAddress(module, kZemMediaDoubleExport)));
}

}  // namespace

ZemMediaBackend* ZemMediaBackendNew() {
  if (g_maker) return g_maker();
  static const ZemMediaBackendMaker beside = MakerBesideTheProgram();
  return beside ? beside() : ZemMediaBackendMfNew();
}

void ZemSetMediaBackendMakerForTests(ZemMediaBackend* (*make)()) { g_maker = make; }
