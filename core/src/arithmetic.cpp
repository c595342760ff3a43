#include "velkaro/core/arithmetic.h"

#include <mpfr.h>

#include <array>
#include <charconv>
#include <string_view>

namespace velkaro {

namespace {

constexpr mpfr_prec_t kPrecision = 64;

// MPFR writes a number as m x 2^e with 1/2 <= m < 1. The x87's largest
// finite value lies just below 2^16384; its smallest subnormal is 2^-16445.
constexpr mpfr_exp_t kMaxExponent = 16384;
constexpr mpfr_exp_t kMinExponent = -16444;

static_assert(GMP_NAIL_BITS == 0, "limbs must hold whole significand bits");
constexpr std::size_t kLimbCount = (kPrecision + GMP_NUMB_BITS - 1) / GMP_NUMB_BITS;
static_assert(kLimbCount * GMP_NUMB_BITS == kPrecision, "64 bits fill whole limbs, 32 or 64 bits wide");

// The extended exponent range, for the operations run while it lives. MPFR
// keeps the range per thread; it is put back as it was.
class ExtendedRange {
public:
    ExtendedRange() : m_min(mpfr_get_emin()), m_max(mpfr_get_emax())
    {
        mpfr_set_emin(kMinExponent);
        mpfr_set_emax(kMaxExponent);
    }
    ~ExtendedRange()
    {
        mpfr_set_emin(m_min);
        mpfr_set_emax(m_max);
    }
    ExtendedRange(const ExtendedRange&) = delete;
    ExtendedRange& operator=(const ExtendedRange&) = delete;

private:
    mpfr_exp_t m_min;
    mpfr_exp_t m_max;
};

}  // namespace

// An MPFR number over an Extended's parts, on the stack: the significand is
// copied into limbs here and read back after the operation, so nothing is
// allocated and Extended stays a plain value.
struct ExtendedAccess {
    class Slot {
    public:
        Slot() { load(Extended()); }
        explicit Slot(const Extended& x) { load(x); }
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;

        mpfr_ptr get() { return m_value; }

        Extended value() const
        {
            Extended x;
            const int kind = mpfr_custom_get_kind(m_value);
            x.m_negative = kind < 0;
            switch (kind < 0 ? -kind : kind) {
            case MPFR_NAN_KIND:
                x.m_class = Extended::Class::NotANumber;
                x.m_negative = false;
                break;
            case MPFR_INF_KIND:
                x.m_class = Extended::Class::Infinite;
                break;
            case MPFR_ZERO_KIND:
                x.m_class = Extended::Class::Zero;
                break;
            default:
                x.m_class = Extended::Class::Regular;
                x.m_exponent = static_cast<std::int32_t>(mpfr_custom_get_exp(m_value));
                for (std::size_t i = 0; i < kLimbCount; ++i)
                    x.m_significand |= static_cast<std::uint64_t>(m_limbs[i]) << (i * GMP_NUMB_BITS);
                break;
            }
            return x;
        }

    private:
        void load(const Extended& x)
        {
            int kind = MPFR_ZERO_KIND;
            switch (x.m_class) {
            case Extended::Class::Zero:
                kind = MPFR_ZERO_KIND;
                break;
            case Extended::Class::Regular:
                kind = MPFR_REGULAR_KIND;
                break;
            case Extended::Class::Infinite:
                kind = MPFR_INF_KIND;
                break;
            case Extended::Class::NotANumber:
                kind = MPFR_NAN_KIND;
                break;
            }
            for (std::size_t i = 0; i < kLimbCount; ++i)
                m_limbs[i] = static_cast<mp_limb_t>(x.m_significand >> (i * GMP_NUMB_BITS));
            mpfr_custom_init(m_limbs.data(), kPrecision);
            mpfr_custom_init_set(m_value, x.m_negative ? -kind : kind, x.m_exponent, kPrecision, m_limbs.data());
        }

        std::array<mp_limb_t, kLimbCount> m_limbs{};
        mpfr_t m_value;
    };

    // Runs one MPFR operation into a new extended value: rounded to nearest
    // at 64 bits by MPFR, then into the extended range with its subnormals.
    template <class Operation>
    static Extended Compute(Operation operation)
    {
        const ExtendedRange range;
        Slot result;
        const int ternary = operation(result.get());
        mpfr_subnormalize(result.get(), ternary, MPFR_RNDN);
        return result.value();
    }
};

namespace {

using Slot = ExtendedAccess::Slot;

[[noreturn]] void Fail(ArithmeticError::Kind kind) { throw ArithmeticError(kind); }

Extended CheckedResult(const Extended& r)
{
    if (r.numberClass() == Extended::Class::NotANumber)
        Fail(ArithmeticError::Kind::InvalidOperation);
    if (r.numberClass() == Extended::Class::Infinite)
        Fail(ArithmeticError::Kind::Overflow);
    return r;
}

// x op y at extended precision, failing as the FPU would.
using MpfrOperation = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);
Extended Binary(MpfrOperation operation, const Extended& x, const Extended& y)
{
    Slot a(x), b(y);
    return CheckedResult(
        ExtendedAccess::Compute([&](mpfr_ptr r) { return operation(r, a.get(), b.get(), MPFR_RNDN); }));
}

// The smallest magnitude that rounds to infinity when stored as a double:
// halfway between the largest double and 2^1024 (the tie goes to the even
// significand, which is 2^1024).
const Extended& StoreOverflowLimit()
{
    static const Extended limit = Extended::FromText("0x1.fffffffffffff8p+1023");
    return limit;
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

Extended::Extended(double value) noexcept
{
    // 53 bits fit 64, and every double's exponent fits the extended range.
    Slot slot;
    mpfr_set_d(slot.get(), value, MPFR_RNDN);
    *this = slot.value();
}

Extended Extended::FromText(const char* text) noexcept
{
    bool whole = false;
    Extended x = ExtendedAccess::Compute([&](mpfr_ptr r) {
        char* end = nullptr;
        const int ternary = mpfr_strtofr(r, text, &end, 0, MPFR_RNDN);
        whole = end != text && *end == '\0';
        return ternary;
    });
    if (!whole) {
        Slot nan;
        mpfr_set_nan(nan.get());
        x = nan.value();
    }
    return x;
}

std::string Extended::describe() const
{
    switch (m_class) {
    case Class::Zero:
        return m_negative ? "-0" : "0";
    case Class::Infinite:
        return m_negative ? "-inf" : "inf";
    case Class::NotANumber:
        return "nan";
    case Class::Regular:
        break;
    }
    char digits[24];
    const auto hex = std::to_chars(digits, digits + sizeof digits, m_significand, 16);
    const auto power = std::to_chars(hex.ptr, digits + sizeof digits, m_exponent - 64);
    const std::string_view all(digits, static_cast<std::size_t>(power.ptr - digits));
    const auto split = static_cast<std::size_t>(hex.ptr - digits);
    return std::string(m_negative ? "-0x" : "0x") + std::string(all.substr(0, split)) + "p" +
           std::string(all.substr(split));
}

Extended Multiply(const Extended& x, const Extended& y) { return Binary(mpfr_mul, x, y); }

Extended Add(const Extended& x, const Extended& y) { return Binary(mpfr_add, x, y); }

Extended Subtract(const Extended& x, const Extended& y) { return Binary(mpfr_sub, x, y); }

Extended Divide(const Extended& x, const Extended& y)
{
    if (y.isZero()) {
        if (x.isZero() || x.numberClass() == Extended::Class::NotANumber)
            Fail(ArithmeticError::Kind::InvalidOperation);
        Fail(ArithmeticError::Kind::DivisionByZero);
    }
    return Binary(mpfr_div, x, y);
}

double Store(const Extended& x)
{
    if (x.numberClass() == Extended::Class::NotANumber)
        Fail(ArithmeticError::Kind::InvalidOperation);
    Slot value(x);
    Slot limit(StoreOverflowLimit());
    if (mpfr_cmpabs(value.get(), limit.get()) >= 0)
        Fail(ArithmeticError::Kind::Overflow);
    // Correctly rounded to the nearest double, subnormals included.
    return mpfr_get_d(value.get(), MPFR_RNDN);
}

Extended RoundToInteger(const Extended& x)
{
    if (x.numberClass() == Extended::Class::NotANumber)
        Fail(ArithmeticError::Kind::InvalidOperation);
    Slot value(x);
    // mpfr_rint rounds to nearest with ties to even, as the FPU's default mode.
    const Extended r = ExtendedAccess::Compute([&](mpfr_ptr out) { return mpfr_rint(out, value.get(), MPFR_RNDN); });
    Slot rounded(r);
    // The int64 range is [-2^63, 2^63).
    if (mpfr_cmp_si_2exp(rounded.get(), -1, 63) < 0 || mpfr_cmp_si_2exp(rounded.get(), 1, 63) >= 0)
        Fail(ArithmeticError::Kind::InvalidOperation);
    return r;
}

double RoundTo2Decimals(double x)
{
    const Extended hundredths = RoundToInteger(Multiply(x, 100.0));
    return Store(Divide(hundredths, 100.0));
}

}  // namespace velkaro
