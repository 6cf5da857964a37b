// The tests' scripted PDF renderer: a page size per path, an optional delay
// or failure, and a drawn page that shows scale and rotation.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/preview/pdf/pdf_renderer.h"

struct ZemPdfScript {
  double pageWidth = 612, pageHeight = 792;
  int32_t delayMs = 0;
  bool failMeasure = false, failRender = false;
};
ZemPdfRenderer* ZemPdfRendererScripted();
// Scripts by path; a path without one gets the defaults.
void ZemPdfScriptSet(const std::wstring& path, const ZemPdfScript& script);
void ZemPdfScriptsClear();
// Calls the scripted renderer served (measure, render).
int32_t ZemPdfScriptedCalls(bool render);
// Paths served, in order ("m:" measure, "r:" render).
std::vector<std::wstring> ZemPdfScriptedLog();
