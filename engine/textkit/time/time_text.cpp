// Date texts: fills {年} {月} {日} {时} {分} {秒} of a template from an OLE date.
#include <cmath>

#include "engine/foundation/text/templates.h"
#include "engine/foundation/time/time_internal.h"
#include "engine/foundation/time/timers.h"

namespace zem {

Text FormatDateTimeText(double date, const Text& templateText) {
  using namespace time_internal;
  // A date within a millionth of -1 stands for no date and gives an empty text whatever the
  // template holds.
  if (std::fabs(date + 1.0) < 1e-6) return Text();
  // Zero is replaced before the clamp, so the current time passes the same range check.
  if (std::fabs(date) < 1e-6) date = CurrentLocalOleDate();
  if (date < kOleDateMin) date = kOleDateMin;
  if (date > kOleDateMax) date = kOleDateMax;
  DateFields f;
  const bool haveFields = OleDateToFields(date, f);
  Text out;
  rg_TolvarMoKuai_WenBenCaoZuo::rg_w_WenBenMoBanLei segments;
  segments.Parse(templateText, L'{', L'}');
  for (size_t i = 0; i < segments.Count(); ++i) {
    const Text& text = segments.segments[i];
    if (!segments.IsPlaceholder(i)) {
      out += text;
      continue;
    }
    // A placeholder of more than one character adds nothing; if the date can't be split into
    // fields, plain text is still copied.
    if (text.size() != 1 || !haveFields) continue;
    int v = -1;
    switch (text[0]) {
      case L'年': v = f.year; break;
      case L'月': v = f.month; break;
      case L'日': v = f.day; break;
      case L'时': v = f.hour; break;
      case L'分': v = f.minute; break;
      case L'秒': v = f.second; break;
    }
    if (v < 0) continue;
    // Pads to two digits only: 3 becomes 03, while the years 100 and 2024 stay as they are.
    if (v < 10) out += L'0';
    out += std::to_wstring(v);
  }
  return out;
}

}  // namespace zem
