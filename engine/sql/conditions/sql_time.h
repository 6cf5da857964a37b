// Time values of SQL conditions: the clock of one compile (now, today),
// NOW()/CURRENT_DATE and their relatives, INTERVAL texts and day numbers,
// sums and differences of these, and DATE_TRUNC (unit codes, truncation and
// labels in local time, the column form). Values are FileTime40 seconds
// (since 1601-01-01 UTC), signed; arithmetic saturates at the 64-bit range.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/foundation/json/json.h"
#include "engine/sql/front/sql_plan.h"

namespace rg_Zemlok_SQL {

using rg_TolvarMoKuai_json::rg_HaXiBiao7;
using rg_Zemlok_SQLShuJuLeiXing::rg_SQLBianYiBiaoDaShi;

// The clock a compile reads once: 0 in both means "read the machine's".
struct SqlCompileOptions {
  int64_t now = 0;    // FileTime40 of the local date and time
  int64_t today = 0;  // FileTime40 of the local date at 00:00
  // Off for callers that may not read file contents (gateways for remote
  // callers): any use of FileContent is refused.
  bool allowContentColumns = true;
};
// The machine's clock (local time, rounded to the second).
SqlCompileOptions SqlClockNow();

// Nesting of time expressions followed (NOW() - 1 - 1 ...); deeper is no time.
constexpr int kMaxTimeExpressionDepth = 200;

enum DateTruncUnit : int32_t { kTruncNone = 0, kTruncYear = 1, kTruncMonth = 2, kTruncDay = 3, kTruncWeek = 4, kTruncHour = 5 };

// UTC = local + bias: the seconds the database's conversions use.
int64_t SqlTimeZoneBiasSeconds();
struct SqlLocalDate {
  int64_t year, month, day, hour, minute, second;
  int weekday;  // 0 Sunday .. 6 Saturday
};
// Local calendar date of a time, clamped to the years 100..9999.
SqlLocalDate SqlLocalDateOf(int64_t time);

int32_t DateTruncUnitCode(std::string_view text);
int64_t FloorLocalTime(int64_t time, int64_t step);
int64_t TruncateTime(int64_t time, int32_t unit);
std::string TwoDigitText(int64_t n);
std::string DateTruncLabel(int64_t time, int32_t unit);
int64_t ParseIntervalText(std::string_view text);

bool IsCurrentTimeCall(rg_HaXiBiao7& tree, std::wstring_view path);
bool IsTimeExpression(const rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view path, int depth = 0);
int64_t TimeExpressionValue(const rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view path, int depth = 0);
bool IsIntervalOperand(rg_HaXiBiao7& tree, std::wstring_view path);
int64_t IntervalOperandSeconds(rg_HaXiBiao7& tree, std::wstring_view path);

// DATE_TRUNC('unit', time column) into node; false after SetTargetErrorOnce.
bool CompileDateTruncColumn(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view path,
                            rg_SQLBianYiBiaoDaShi& node);
// The first message of a compile is kept in pendingErrorText; the position
// follows the latest report.
void SetTargetErrorOnce(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view path,
                        const std::string& message);

}  // namespace rg_Zemlok_SQL
