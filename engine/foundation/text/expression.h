// Arithmetic expressions written as text ("1024*1024", "2^10-1",
// "round(sqrt 2 * 100)"), used by the JSON conversions when a number setting
// holds a text. All state lives on the caller's stack.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zem {

// Result codes of EvaluateExpression.
enum ExpressionError : int {
  kExprOk = 0,
  kExprBadCharOrNumber = 1,   // a character above 126, an unreadable number, or nesting too deep
  kExprPiAfterOperand = 2,    // "Pi" where an operator was expected
  kExprPiBeforeParen = 3,     // "Pi("
  kExprPiPi = 4,              // "PiPi"
  kExprUnknownName = 5,       // letters that are no function name
  kExprMisplacedOperator = 6, // an operator where an operand was expected
  kExprPowerOfPower = 7,      // "2^3^2"
  kExprMissingOperator = 8,   // a number where an operator was expected
  kExprTooManyOperators = 9,  // at the end, more operators than values
  kExprTooFewValues = 10,     // too few values for an operator
};

// Nesting levels ("(((") accepted before failing with kExprBadCharOrNumber.
constexpr int kExpressionMaxDepth = 200;

// Evaluates NUL-terminated text. *end receives where evaluation stopped
// (after a level-closing ")" and one blank, or the end). *value is written
// only on success. end and value may be null.
int EvaluateExpression(const wchar_t* text, size_t* end, double* value);

// While the top of the operator stack is a function code (7..19), applies
// it to x and pops it; returns the result.
double ApplyPendingFunctions(double x, std::vector<uint16_t>& operators);

}  // namespace zem
