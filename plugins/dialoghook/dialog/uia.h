// The five UI Automation interfaces the type-filter fallback uses, in vtable
// order, with their ids (mingw-w64's own header does not compile as C++).
// Slots the plug-in never calls are declared as placeholders to keep the order.
#pragma once
#include <windows.h>
#include <oleauto.h>

namespace dialoghook::uia {

constexpr GUID kClsidCUIAutomation = {0xff48dba4, 0x60ef, 0x4201, {0xaa, 0x87, 0x54, 0x10, 0x3e, 0xef, 0x59, 0x4e}};
constexpr GUID kIidIUIAutomation = {0x30cbe57d, 0xd9d0, 0x452a, {0xab, 0x13, 0x7a, 0xc5, 0xac, 0x48, 0x25, 0xee}};
constexpr GUID kIidValuePattern = {0xa94cd8b1, 0x0844, 0x4cd6, {0x9d, 0x2d, 0x64, 0x05, 0x37, 0xab, 0x39, 0xe9}};
constexpr int kAutomationIdPropertyId = 30011;
constexpr int kClassNamePropertyId = 30012;
constexpr int kValuePatternId = 10002;
constexpr int kTreeScopeDescendants = 4;

#define ZEM_UIA_SLOT(n) virtual HRESULT STDMETHODCALLTYPE Unused##n() = 0

struct Condition : IUnknown {};

struct Element;

struct ElementArray : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Length(int* length) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetElement(int index, Element** element) = 0;
};

struct Element : IUnknown {
  ZEM_UIA_SLOT(0);  // SetFocus
  ZEM_UIA_SLOT(1);  // GetRuntimeId
  virtual HRESULT STDMETHODCALLTYPE FindFirst(int scope, Condition* condition, Element** found) = 0;
  virtual HRESULT STDMETHODCALLTYPE FindAll(int scope, Condition* condition, ElementArray** found) = 0;
  ZEM_UIA_SLOT(4);   // FindFirstBuildCache
  ZEM_UIA_SLOT(5);   // FindAllBuildCache
  ZEM_UIA_SLOT(6);   // BuildUpdatedCache
  ZEM_UIA_SLOT(7);   // GetCurrentPropertyValue
  ZEM_UIA_SLOT(8);   // GetCurrentPropertyValueEx
  ZEM_UIA_SLOT(9);   // GetCachedPropertyValue
  ZEM_UIA_SLOT(10);  // GetCachedPropertyValueEx
  ZEM_UIA_SLOT(11);  // GetCurrentPatternAs
  ZEM_UIA_SLOT(12);  // GetCachedPatternAs
  virtual HRESULT STDMETHODCALLTYPE GetCurrentPattern(int patternId, IUnknown** pattern) = 0;
  ZEM_UIA_SLOT(14);  // GetCachedPattern
  ZEM_UIA_SLOT(15);  // GetCachedParent
  ZEM_UIA_SLOT(16);  // GetCachedChildren
  ZEM_UIA_SLOT(17);  // get_CurrentProcessId
  ZEM_UIA_SLOT(18);  // get_CurrentControlType
  ZEM_UIA_SLOT(19);  // get_CurrentLocalizedControlType
  virtual HRESULT STDMETHODCALLTYPE get_CurrentName(BSTR* name) = 0;
};

struct ValuePattern : IUnknown {
  ZEM_UIA_SLOT(0);  // SetValue
  virtual HRESULT STDMETHODCALLTYPE get_CurrentValue(BSTR* value) = 0;
};

struct Automation : IUnknown {
  ZEM_UIA_SLOT(0);  // CompareElements
  ZEM_UIA_SLOT(1);  // CompareRuntimeIds
  ZEM_UIA_SLOT(2);  // GetRootElement
  virtual HRESULT STDMETHODCALLTYPE ElementFromHandle(HWND window, Element** element) = 0;
  ZEM_UIA_SLOT(4);   // ElementFromPoint
  ZEM_UIA_SLOT(5);   // GetFocusedElement
  ZEM_UIA_SLOT(6);   // GetRootElementBuildCache
  ZEM_UIA_SLOT(7);   // ElementFromHandleBuildCache
  ZEM_UIA_SLOT(8);   // ElementFromPointBuildCache
  ZEM_UIA_SLOT(9);   // GetFocusedElementBuildCache
  ZEM_UIA_SLOT(10);  // CreateTreeWalker
  ZEM_UIA_SLOT(11);  // get_ControlViewWalker
  ZEM_UIA_SLOT(12);  // get_ContentViewWalker
  ZEM_UIA_SLOT(13);  // get_RawViewWalker
  ZEM_UIA_SLOT(14);  // get_RawViewCondition
  ZEM_UIA_SLOT(15);  // get_ControlViewCondition
  ZEM_UIA_SLOT(16);  // get_ContentViewCondition
  ZEM_UIA_SLOT(17);  // CreateCacheRequest
  ZEM_UIA_SLOT(18);  // CreateTrueCondition
  ZEM_UIA_SLOT(19);  // CreateFalseCondition
  virtual HRESULT STDMETHODCALLTYPE CreatePropertyCondition(int propertyId, VARIANT value, Condition** condition) = 0;
};

#undef ZEM_UIA_SLOT

}  // namespace dialoghook::uia
