// Arithmetic expression evaluator (see expression.h). One recursion level
// per parenthesis, bounded by kExpressionMaxDepth. `*`, `/`, `%` and `^`
// associate to the left: "2/3^2/4" is (2/9)/4.
#include "engine/foundation/text/expression.h"

#include <cmath>
#include <cwchar>

namespace zem {
namespace {

constexpr double kPi = 3.141592653589793;

// Codes stay below 32 so that functions can share the operator stack with character codes such as
// '+' and '*'; ApplyTop and ApplyPendingFunctions tell them apart by that bound.
struct FunctionName {
  const wchar_t* name;
  size_t length;
  uint16_t code;
};
// Lookup takes the first name that is a prefix of the text, so a name that extends another one
// must stand before it.
constexpr FunctionName kFunctions[] = {
    {L"sin", 3, 7},     {L"cos", 3, 8},     {L"tan", 3, 9},     {L"sqrt", 4, 10}, {L"arcsin", 6, 11},
    {L"arccos", 6, 12}, {L"arctan", 6, 13}, {L"lg", 2, 14},     {L"ln", 2, 15},   {L"exp", 3, 16},
    {L"ceil", 4, 17},   {L"floor", 5, 18},  {L"round", 5, 19},
};

// Angles are in radians. An argument outside a function's domain, such as sqrt of -1, gives NaN
// and not an error code.
double ApplyFunction(uint16_t code, double x) {
  switch (code) {
    case 7: return std::sin(x);
    case 8: return std::cos(x);
    case 9: return std::tan(x);
    case 10: return std::sqrt(x);
    case 11: return std::asin(x);
    case 12: return std::acos(x);
    case 13: return std::atan(x);
    case 14: return std::log10(x);
    case 15: return std::log(x);
    case 16: return std::exp(x);
    case 17: return std::ceil(x);
    case 18: return std::floor(x);
    case 19: return std::round(x);  // halves away from zero
  }
  return x;
}

bool IsLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }
bool StartsWith(const wchar_t* s, const wchar_t* w) {
  for (; *w; ++s, ++w)
    if (*s != *w) return false;
  return true;
}

// The value stack starts with 0 so that a leading sign works as a binary operator: "-2^2" is
// evaluated as 0 - (2^2) = -4.
struct Level {
  std::vector<double> values{0.0};
  std::vector<uint16_t> ops;

  // Applies the top operator; false (error 10) with too few values.
  bool ApplyTop() {
    uint16_t op = ops.back();
    ops.pop_back();
    if (op < 32) {  // a function left waiting: apply it to the top value
      if (values.empty()) return false;
      values.back() = ApplyFunction(op, values.back());
      return true;
    }
    if (values.size() < 2) return false;
    // The right operand is on top. It is popped first, and the result then overwrites the left one
    // in place.
    double r = values.back();
    values.pop_back();
    double& l = values.back();
    switch (op) {
      case L'+': l = l + r; break;
      case L'-': l = l - r; break;
      case L'*': l = l * r; break;
      case L'/': l = l / r; break;
      case L'%': l = std::fmod(l, r); break;
      case L'^': l = std::pow(l, r); break;
    }
    return true;
  }
  void PushValue(double x) { values.push_back(ApplyPendingFunctions(x, ops)); }
  // A multiplicative operator: first applies waiting operators of the same
  // or higher precedence, so these associate to the left.
  int Multiplicative(uint16_t op) {
    // In "8/2^2*3" the '*' first applies '^' (4), then '/' (2), and then waits for 3, giving 6.
    // The loop stops at '+' or '-', which bind weaker.
    while (!ops.empty() && (ops.back() == L'*' || ops.back() == L'/' || ops.back() == L'%' || ops.back() == L'^'))
      if (!ApplyTop()) return kExprTooFewValues;
    ops.push_back(op);
    return kExprOk;
  }
};

int EvaluateLevel(const wchar_t* s, size_t i, int depth, size_t* end, double* value) {
  // Nesting that is too deep returns the same code as a bad character.
  if (depth > kExpressionMaxDepth) return kExprBadCharOrNumber;
  for (size_t k = i; s[k]; ++k)
    if (s[k] > 126) return kExprBadCharOrNumber;
  Level lv;
  lv.ops.reserve(16);
  if (s[i] == L'-') {
    lv.ops.push_back(L'-');
    ++i;
  } else {
    lv.ops.push_back(L'+');
    if (s[i] == L'+') ++i;
  }
  // True right after an operand, when an operator or the end of the level should follow.
  bool expectOp = false;
  while (s[i]) {
    wchar_t c = s[i];
    bool implicitMul = false;
    if (c == L' ' || c == L'\t') {
      ++i;
      continue;
    }
    // This ends the top level too: "1+2)+3" gives 3 with end at 4. A missing ')' is not an error,
    // since the end of the text also closes a level.
    if (c == L')') {
      ++i;
      if (s[i] == L' ' || s[i] == L'\t') ++i;
      break;
    }
    if (c == L'(') {
      size_t e = 0;
      double v = 0;
      int r = EvaluateLevel(s, i + 1, depth + 1, &e, &v);
      if (r) return r;
      lv.PushValue(v);
      i = e;
      expectOp = true;
      // Pi is left out here, so "(2)Pi" is refused with kExprPiAfterOperand, while "2Pi" after a
      // plain number multiplies.
      implicitMul = s[i] == L'(' || (IsLetter(s[i]) && !StartsWith(s + i, L"Pi"));
    } else if (IsLetter(c)) {
      if (StartsWith(s + i, L"Pi")) {
        if (expectOp) return kExprPiAfterOperand;
        lv.PushValue(kPi);
        i += 2;
        if (s[i] == L'(') return kExprPiBeforeParen;
        if (StartsWith(s + i, L"Pi")) return kExprPiPi;
        expectOp = true;
      } else {
        const FunctionName* f = nullptr;
        for (const FunctionName& fn : kFunctions)
          if (StartsWith(s + i, fn.name)) {
            f = &fn;
            break;
          }
        if (!f) return kExprUnknownName;
        lv.ops.push_back(f->code);
        i += f->length;
      }
    } else if (c == L'+' || c == L'-') {
      // A sign is accepted only at the start of a level, so "2*-3" is refused and "2*(-3)" works.
      if (!expectOp) return kExprMisplacedOperator;
      while (!lv.ops.empty())
        if (!lv.ApplyTop()) return kExprTooFewValues;
      lv.ops.push_back(c);
      expectOp = false;
      ++i;
    } else if (c == L'*' || c == L'/' || c == L'%') {
      if (!expectOp) return kExprMisplacedOperator;
      if (int r = lv.Multiplicative(c)) return r;
      expectOp = false;
      ++i;
    } else if (c == L'^') {
      if (!expectOp) return kExprMisplacedOperator;
      // Chained powers need parentheses: "2^3^2" is an error, "2^(3^2)" is not.
      if (!lv.ops.empty() && lv.ops.back() == L'^') return kExprPowerOfPower;
      lv.ops.push_back(L'^');
      expectOp = false;
      ++i;
    } else {
      if (expectOp) return kExprMissingOperator;
      wchar_t* stop = nullptr;
      // wcstod also reads exponents, so "1e3" is one number, and its decimal point follows the C
      // locale.
      double v = std::wcstod(s + i, &stop);
      if (stop == s + i) return kExprBadCharOrNumber;
      lv.PushValue(v);
      i = static_cast<size_t>(stop - s);
      if (s[i] == L' ' || s[i] == L'\t') ++i;
      expectOp = true;
      implicitMul = s[i] == L'(' || IsLetter(s[i]);
    }
    // An implied product ranks like a written '*': "1/2Pi" is (1/2)*Pi.
    if (implicitMul) {
      if (int r = lv.Multiplicative(L'*')) return r;
      expectOp = false;
    }
  }
  // end is set before the final checks, so it is written even when they fail; value is written
  // only on success.
  if (end) *end = i;
  if (lv.ops.size() > lv.values.size()) return kExprTooManyOperators;
  while (!lv.ops.empty())
    if (!lv.ApplyTop()) return kExprTooFewValues;
  if (value) *value = lv.values.front();
  return kExprOk;
}

}  // namespace

double ApplyPendingFunctions(double x, std::vector<uint16_t>& operators) {
  // The top function is applied first: "lg sqrt 100" takes the root, 10, and then the logarithm,
  // 1.
  while (!operators.empty() && operators.back() < 32) {
    x = ApplyFunction(operators.back(), x);
    operators.pop_back();
  }
  return x;
}

int EvaluateExpression(const wchar_t* text, size_t* end, double* value) {
  // Null counts as empty text, which returns kExprTooFewValues because the initial '+' finds no
  // second value.
  if (!text) text = L"";
  return EvaluateLevel(text, 0, 0, end, value);
}

}  // namespace zem
