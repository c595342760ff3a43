#pragma once

// Working-precision arithmetic of the calculator: every step runs in the
// 80-bit extended format of the x87 (64-bit significand, exponents up to
// ±16383, round to nearest with ties to even) and every named quantity is
// stored as a double before the next step reads it.
//
// `Extended` is that format in software, the same on every CPU: each
// operation is done by MPFR, correctly rounded at 64 bits inside the
// extended exponent range, and a differential test holds it to the x87
// hardware. Failures are detected explicitly at the step that causes them,
// so the result is the same at every optimisation level.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace velkaro {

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

// A number in the 80-bit extended format.
class Extended {
public:
    enum class Class : std::uint8_t { Zero, Regular, Infinite, NotANumber };

    constexpr Extended() noexcept = default;  // +0
    // Every double is an extended value, exactly.
    Extended(double value) noexcept;  // NOLINT(google-explicit-constructor)

    // The extended value nearest to a decimal or hexadecimal text, as an
    // extended literal gives it on the x87: "2.54" is 2.54L, "0x1p63" is 2^63.
    // A text that is not a number gives NaN.
    static Extended FromText(const char* text) noexcept;

    Class numberClass() const noexcept { return m_class; }
    bool isZero() const noexcept { return m_class == Class::Zero; }
    bool isNegative() const noexcept { return m_negative; }
    // A regular number is significand x 2^(exponent - 64), with the top bit
    // of the significand set; 1 is 0x8000000000000000 x 2^(1 - 64).
    std::uint64_t significand() const noexcept { return m_significand; }
    std::int32_t exponent() const noexcept { return m_exponent; }

    // The same value, bit for bit (+0 and -0 differ; NaN equals NaN).
    friend bool operator==(const Extended&, const Extended&) noexcept = default;

    // "-0x8000000000000000p-63" for -1, for messages.
    std::string describe() const;

private:
    friend struct ExtendedAccess;

    Class m_class = Class::Zero;
    bool m_negative = false;
    std::int32_t m_exponent = 0;
    std::uint64_t m_significand = 0;
};

// x * y, x / y and so on at extended precision, failing like the FPU would
// with overflow, zero-divide and invalid-operation exceptions unmasked.
Extended Multiply(const Extended& x, const Extended& y);
Extended Divide(const Extended& x, const Extended& y);  // 5 / 0 -> DivisionByZero, 0 / 0 -> InvalidOperation
Extended Add(const Extended& x, const Extended& y);
Extended Subtract(const Extended& x, const Extended& y);

// Rounds an extended value to the stored form. A magnitude that rounds beyond
// the largest double is an Overflow; underflow to a subnormal or zero is silent.
double Store(const Extended& x);

// Round to the nearest 64-bit integer, ties to even. Outside the int64 range:
// InvalidOperation.
Extended RoundToInteger(const Extended& x);

// 0.125 -> 0.12 (12.5 hundredths is an exact tie, going to the even 12);
// the double nearest 0.135 lies above it -> 0.14; 8.99938 -> 9.
double RoundTo2Decimals(double x);

}  // namespace velkaro
