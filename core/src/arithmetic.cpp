#include "velkaro/core/arithmetic.h"

#include <cmath>

namespace velkaro {

namespace {

// The smallest magnitude that rounds to infinity when stored as a double:
// halfway between the largest double and 2^1024 (the tie goes to the even
// significand, which is 2^1024).
constexpr Extended kStoreOverflowLimit = 0x1.fffffffffffff8p+1023L;

// 2^63: the int64 range is [-2^63, 2^63).
constexpr Extended kInt64Limit = 0x1p+63L;

Extended CheckedResult(Extended r)
{
    if (std::isnan(r))
        throw ArithmeticError(ArithmeticError::Kind::InvalidOperation);
    if (std::isinf(r))
        throw ArithmeticError(ArithmeticError::Kind::Overflow);
    return r;
}

}  // namespace

ArithmeticError::ArithmeticError(Kind kind) : std::runtime_error(messageFor(kind)), m_kind(kind) {}

const char* ArithmeticError::messageFor(Kind kind) noexcept
{
    switch (kind) {
    case Kind::DivisionByZero:
        return "Floating point division by zero";
    case Kind::InvalidOperation:
        return "Invalid floating point operation";
    case Kind::Overflow:
        return "Floating point overflow";
    }
    return "Invalid floating point operation";
}

Extended Multiply(Extended x, Extended y) { return CheckedResult(x * y); }
Extended Add(Extended x, Extended y) { return CheckedResult(x + y); }
Extended Subtract(Extended x, Extended y) { return CheckedResult(x - y); }

Extended Divide(Extended x, Extended y)
{
    if (y == 0) {
        if (x == 0 || std::isnan(x))
            throw ArithmeticError(ArithmeticError::Kind::InvalidOperation);
        throw ArithmeticError(ArithmeticError::Kind::DivisionByZero);
    }
    return CheckedResult(x / y);
}

double Store(Extended x)
{
    if (std::isnan(x))
        throw ArithmeticError(ArithmeticError::Kind::InvalidOperation);
    if (std::fabs(x) >= kStoreOverflowLimit)
        throw ArithmeticError(ArithmeticError::Kind::Overflow);
    return static_cast<double>(x);
}

Extended RoundToInteger(Extended x)
{
    if (std::isnan(x))
        throw ArithmeticError(ArithmeticError::Kind::InvalidOperation);
    // nearbyint follows the current rounding mode, which this program never
    // changes from round-to-nearest-even; it raises no inexact flag.
    const Extended r = std::nearbyint(x);
    if (r < -kInt64Limit || r >= kInt64Limit)
        throw ArithmeticError(ArithmeticError::Kind::InvalidOperation);
    return r;
}

double RoundTo2Decimals(double x)
{
    const Extended hundredths = RoundToInteger(Multiply(x, 100.0L));
    return Store(Divide(hundredths, 100.0L));
}

}  // namespace velkaro
