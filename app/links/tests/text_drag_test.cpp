// The drag-out data object, its enumerator and the shared drop source.
#include <gtest/gtest.h>

#include "app/links/text_drag.h"
#include "app/base/win32.h"
#include <ole2.h>

namespace {

FORMATETC Fmt(CLIPFORMAT cf, DWORD tymed, DWORD aspect = DVASPECT_CONTENT) {
  return FORMATETC{cf, nullptr, aspect, -1, tymed};
}

TEST(TextDrag, DataObjectOffersOnlyUnicodeTextInGlobalMemory) {
  IDataObject* d = ZemTextDataObjectCreate(L"@文件名:报告 x");
  ASSERT_NE(d, nullptr);
  FORMATETC ok = Fmt(CF_UNICODETEXT, TYMED_HGLOBAL);
  EXPECT_EQ(d->QueryGetData(&ok), S_OK);
  STGMEDIUM m{};
  ASSERT_EQ(d->GetData(&ok, &m), S_OK);
  EXPECT_EQ(m.tymed, static_cast<DWORD>(TYMED_HGLOBAL));
  const std::wstring expected = L"@文件名:报告 x";
  ASSERT_EQ(GlobalSize(m.hGlobal), (expected.size() + 1) * sizeof(wchar_t));
  auto* p = static_cast<const wchar_t*>(GlobalLock(m.hGlobal));
  EXPECT_EQ(std::wstring(p), expected);
  EXPECT_EQ(p[expected.size()], L'\0');
  GlobalUnlock(m.hGlobal);
  ReleaseStgMedium(&m);

  // Other formats, media and aspects.
  const FORMATETC refused[] = {Fmt(CF_TEXT, TYMED_HGLOBAL), Fmt(CF_HDROP, TYMED_HGLOBAL),
                               Fmt(CF_UNICODETEXT, TYMED_ISTREAM), Fmt(CF_UNICODETEXT, TYMED_HGLOBAL, DVASPECT_ICON)};
  for (FORMATETC f : refused) {
    EXPECT_EQ(d->QueryGetData(&f), DV_E_FORMATETC);
    STGMEDIUM none{};
    EXPECT_EQ(d->GetData(&f, &none), DV_E_FORMATETC);
  }
  STGMEDIUM here{};
  EXPECT_EQ(d->GetDataHere(&ok, &here), E_NOTIMPL);
  EXPECT_EQ(d->SetData(&ok, &here, FALSE), E_NOTIMPL);
  DWORD conn = 0;
  EXPECT_EQ(d->DAdvise(&ok, 0, nullptr, &conn), OLE_E_ADVISENOTSUPPORTED);
  EXPECT_EQ(d->DUnadvise(0), OLE_E_ADVISENOTSUPPORTED);
  IEnumSTATDATA* sd = nullptr;
  EXPECT_EQ(d->EnumDAdvise(&sd), OLE_E_ADVISENOTSUPPORTED);

  // The enumerator: that one format, for reading only.
  IEnumFORMATETC* e = nullptr;
  EXPECT_EQ(d->EnumFormatEtc(DATADIR_SET, &e), E_NOTIMPL);
  EXPECT_EQ(e, nullptr);
  ASSERT_EQ(d->EnumFormatEtc(DATADIR_GET, &e), S_OK);
  FORMATETC got[3]{};
  ULONG n = 0;
  EXPECT_EQ(e->Next(3, got, &n), S_FALSE);
  ASSERT_EQ(n, 1u);
  EXPECT_EQ(got[0].cfFormat, CF_UNICODETEXT);
  EXPECT_EQ(got[0].tymed, static_cast<DWORD>(TYMED_HGLOBAL));
  EXPECT_EQ(e->Next(1, got, &n), S_FALSE);
  EXPECT_EQ(n, 0u);
  IEnumFORMATETC* c = nullptr;
  ASSERT_EQ(e->Reset(), S_OK);
  ASSERT_EQ(e->Clone(&c), S_OK);
  EXPECT_EQ(c->Next(1, got, nullptr), S_OK);
  EXPECT_EQ(e->Skip(2), S_FALSE);
  EXPECT_EQ(e->Next(1, got, &n), S_FALSE);
  c->Release();
  e->Release();

  // Reference counting: a second holder keeps the object alive.
  EXPECT_EQ(d->AddRef(), 2u);
  EXPECT_EQ(d->Release(), 1u);
  EXPECT_EQ(d->Release(), 0u);
}

TEST(TextDrag, DropSourceCancelsOnEscDropsWithoutButtonsAndUsesDefaultCursors) {
  IDropSource* s = ZemDropSourceCreate();
  ASSERT_NE(s, nullptr);
  struct Case { BOOL escape; DWORD keys; HRESULT expected; } cases[] = {
      {TRUE, MK_LBUTTON, DRAGDROP_S_CANCEL}, {TRUE, 0, DRAGDROP_S_CANCEL},  {FALSE, 0, DRAGDROP_S_DROP},
      {FALSE, MK_CONTROL, DRAGDROP_S_DROP},  {FALSE, MK_LBUTTON, S_OK},       {FALSE, MK_RBUTTON, S_OK},
  };
  for (const Case& c : cases) EXPECT_EQ(s->QueryContinueDrag(c.escape, c.keys), c.expected) << c.keys;
  EXPECT_EQ(s->GiveFeedback(DROPEFFECT_COPY), DRAGDROP_S_USEDEFAULTCURSORS);
  EXPECT_EQ(s->Release(), 0u);
}

// What the recording hook saw.
std::wstring g_text;
unsigned long g_allowed = 0;
int g_calls = 0;
long Record(IDataObject* data, IDropSource*, unsigned long allowed, unsigned long* effect) {
  ++g_calls;
  g_allowed = allowed;
  FORMATETC f = Fmt(CF_UNICODETEXT, TYMED_HGLOBAL);
  STGMEDIUM m{};
  if (data->GetData(&f, &m) == S_OK) {
    g_text = static_cast<const wchar_t*>(GlobalLock(m.hGlobal));
    GlobalUnlock(m.hGlobal);
    ReleaseStgMedium(&m);
  }
  // A target that keeps the data object past the drag.
  data->AddRef();
  data->Release();
  *effect = DROPEFFECT_COPY;
  return DRAGDROP_S_DROP;
}

TEST(TextDrag, DragOutOffersTheTextWithTheCopyEffectOnly) {
  ZemSetDragDropHookForTests(Record);
  g_calls = 0;
  EXPECT_EQ(ZemDragTextOut(L""), S_FALSE);
  EXPECT_EQ(g_calls, 0);
  EXPECT_EQ(ZemDragTextOut(L"@大小:>1M"), DRAGDROP_S_DROP);
  EXPECT_EQ(g_calls, 1);
  EXPECT_EQ(g_text, L"@大小:>1M");
  EXPECT_EQ(g_allowed, static_cast<unsigned long>(DROPEFFECT_COPY));
  ZemSetDragDropHookForTests(nullptr);
}

TEST(TextDrag, TheSystemLoopReturnsAtOnceWithNoButtonHeld) {
  ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
  long hr = ZemDragTextOut(L"@文件名:x");
  // Wine asks the drop source at once; with no button held it drops (on no target).
  EXPECT_EQ(hr, DRAGDROP_S_DROP);
  OleUninitialize();
}

}  // namespace
