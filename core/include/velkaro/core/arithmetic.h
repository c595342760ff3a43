#pragma once

// Working-precision arithmetic of the calculator: every step runs in the x87
// 80-bit extended format and every named quantity is stored as a double before
// the next step reads it. Failures are detected explicitly at the step that
// causes them (never through undefined casts or hidden FPU traps), so the
// result is the same at every optimisation level.

#include <limits>
#include <stdexcept>
#include <string>

namespace velkaro {

using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64,
              "the calculations need the 80-bit extended format (64-bit significand)");
static_assert(std::numeric_limits<double>::is_iec559, "stored numbers are IEEE 754 doubles");

// The three arithmetic failures; what() is the platform's message, without a
// final full stop (the error report adds it).
class ArithmeticError : public std::runtime_error {
public:
    enum class Kind { DivisionByZero, InvalidOperation, Overflow };

    explicit ArithmeticError(Kind kind);
    Kind kind() const noexcept { return m_kind; }

    static const char* messageFor(Kind kind) noexcept;

private:
    Kind m_kind;
};

// x * y, x / y and so on at extended precision, failing like the FPU would
// with overflow, zero-divide and invalid-operation exceptions unmasked.
Extended Multiply(Extended x, Extended y);
Extended Divide(Extended x, Extended y);   // 5 / 0 -> DivisionByZero, 0 / 0 -> InvalidOperation
Extended Add(Extended x, Extended y);
Extended Subtract(Extended x, Extended y);

// Rounds an extended value to the stored form. A magnitude that rounds beyond
// the largest double is an Overflow; underflow to a subnormal or zero is silent.
double Store(Extended x);

// Round to the nearest 64-bit integer, ties to even. Outside the int64 range:
// InvalidOperation.
Extended RoundToInteger(Extended x);

// 0.125 -> 0.12 (12.5 hundredths is an exact tie, going to the even 12);
// the double nearest 0.135 lies above it -> 0.14; 8.99938 -> 9.
double RoundTo2Decimals(double x);

}  // namespace velkaro
