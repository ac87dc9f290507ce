#pragma once

// The one place that includes Arb's and FLINT's headers: RAII owners of the
// few kinds the core uses, and the one family of functions that decides a
// rounded result from balls of rising precision. Arb's exponents are unbounded,
// so no result is left undecided for want of exponent range.

#include <functional>
#include <optional>
#include <utility>

#include <arb.h>
#include <arb_poly.h>
#include <flint/fmpq.h>
#include <flint/fmpq_poly.h>
#include <flint/fmpz.h>
#include <flint/fmpz_poly.h>

namespace orvanta::core::exact {

// An owner of one FLINT or Arb value: T is the element type (arb_struct, …),
// with its init, clear and set functions.
template <typename T, void (*Init)(T*), void (*Clear)(T*), void (*Set)(T*, const T*)>
class Owned {
public:
    Owned() { Init(v_); }
    Owned(const Owned& o) { Init(v_), Set(v_, o.v_); }
    Owned(Owned&& o) noexcept { Init(v_), Swap(o); }
    Owned& operator=(const Owned& o)
    {
        if (this != &o) Set(v_, o.v_);
        return *this;
    }
    Owned& operator=(Owned&& o) noexcept
    {
        Swap(o);
        return *this;
    }
    ~Owned() { Clear(v_); }

    T* get() { return v_; }
    const T* get() const { return v_; }
    operator T*() { return v_; }
    operator const T*() const { return v_; }
    // For the libraries' field macros (arb_midref, fmpq_numref, …).
    T* operator->() { return v_; }
    const T* operator->() const { return v_; }

private:
    void Swap(Owned& o) noexcept { std::swap(v_[0], o.v_[0]); }
    T v_[1];
};

namespace detail {
inline void ArbSet(arb_struct* r, const arb_struct* a) { arb_set(r, a); }
inline void ArfSet(arf_struct* r, const arf_struct* a) { arf_set(r, a); }
inline void FmpzSet(fmpz* r, const fmpz* a) { fmpz_set(r, a); }
inline void FmpqSet(fmpq* r, const fmpq* a) { fmpq_set(r, a); }
inline void FmpzPolySet(fmpz_poly_struct* r, const fmpz_poly_struct* a) { fmpz_poly_set(r, a); }
inline void FmpqPolySet(fmpq_poly_struct* r, const fmpq_poly_struct* a) { fmpq_poly_set(r, a); }
inline void FmpzInit(fmpz* r) { fmpz_init(r); }
inline void FmpzClear(fmpz* r) { fmpz_clear(r); }
inline void FmpqInit(fmpq* r) { fmpq_init(r); }
inline void FmpqClear(fmpq* r) { fmpq_clear(r); }
}  // namespace detail

using Ball = Owned<arb_struct, arb_init, arb_clear, detail::ArbSet>;
using Arf = Owned<arf_struct, arf_init, arf_clear, detail::ArfSet>;  // a ball's end
using Integer = Owned<fmpz, detail::FmpzInit, detail::FmpzClear, detail::FmpzSet>;
using Rational = Owned<fmpq, detail::FmpqInit, detail::FmpqClear, detail::FmpqSet>;
using IntPoly = Owned<fmpz_poly_struct, fmpz_poly_init, fmpz_poly_clear, detail::FmpzPolySet>;
using RatPoly = Owned<fmpq_poly_struct, fmpq_poly_init, fmpq_poly_clear, detail::FmpqPolySet>;

// A quantity as a ball at a working precision in bits. It returns false when
// the quantity is proven to have no value (a divisor exactly zero, the
// logarithm of a number proven not positive); otherwise it sets `out` to a
// ball that holds the exact value (an infinite or NaN ball: not settled at
// this precision).
using BallFunction = std::function<bool(slong precision, arb_t out)>;

// The exact sign of (quantity − q), where the quantity's exact value can be
// compared: a rational quantity, or a root of an exact polynomial. Nothing
// where it cannot. It decides an exact tie, which balls never can.
using ExactCompare = std::function<std::optional<int>(const fmpq_t q)>;

enum class Decided {
    Value,      // the correctly rounded value
    NoValue,    // none exists, or it rounds beyond the range of the result
    Unsettled,  // the precision bound was reached: claim nothing
};

// The quantity correctly rounded to single precision, ties to even (a zero
// with its sign). Beyond FLT_MAX + half an ulp: NoValue. The working precision
// climbs from 64 bits, doubling, to lastPrecision at most (0: the ladder's
// own bound).
struct SingleResult {
    Decided kind = Decided::Unsettled;
    float value = 0;
};
SingleResult RoundToSingle(const BallFunction& quantity, const ExactCompare& exact = {},
                           slong lastPrecision = 0);

// The quantity correctly rounded to `digits` significant decimal digits, ties
// to even: value = mantissa · 10^exponent with 10^(digits−1) ≤ |mantissa| <
// 10^digits, or mantissa 0 for an exact zero.
struct DecimalResult {
    Decided kind = Decided::Unsettled;
    Integer mantissa;
    slong exponent = 0;
};
DecimalResult RoundToDecimal(const BallFunction& quantity, int digits,
                             const ExactCompare& exact = {});

}  // namespace orvanta::core::exact
