// Internals shared by the time kit's files: the platform's date conversions
// behind a portable interface, so the text logic stays free of <windows.h>.
#pragma once

namespace zem {
struct DateFields;  // timers.h
}  // namespace zem

namespace zem::time_internal {

constexpr double kOleDateMin = -657434.0;  // 100-01-01
constexpr double kOleDateMax = 2958465.0;  // 9999-12-31

int DaysInMonth(int year, int month);
// Clamps the fields to the calendar and converts them to an OLE date.
double FieldsToOleDate(int year, int month, int day, int hour, int minute, int second, int millis);
double CurrentLocalOleDate();
bool OleDateToFields(double date, DateFields& out);

}  // namespace zem::time_internal
