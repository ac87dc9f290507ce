// The FLINT and Arb that the Windows build links statically are cross-built
// here, with a patched configure and probes that cannot run their programs.
// What a wrong build would break on Windows alone: exponents past 32 bits
// (long is 32 bits there), exact rationals on multi-limb integers through the
// GMP DLL, and FLINT's fast multiplication, whose tuning the build selects.
#include <gtest/gtest.h>

#include <string>

#include "core/exact/Exact.h"

namespace orvanta::core::exact {
namespace {

Integer IntegerOf(const char* decimal)
{
    Integer n;
    EXPECT_EQ(fmpz_set_str(n, decimal, 10), 0) << decimal;
    return n;
}

RatPoly RatPolyOf(const char* text)
{
    RatPoly p;
    EXPECT_EQ(fmpq_poly_set_str(p, text), 0) << text;
    return p;
}

std::string Text(const fmpq_poly_t p)
{
    char* s = fmpq_poly_get_str_pretty(p, "x");
    std::string text(s);
    flint_free(s);
    return text;
}

// 2^±n is exact with the exponent ±n + 1 (a mantissa in [1/2, 1)), and
// 2^(n + 1/2) · 2^-n is √2, for n past every 32- and 64-bit exponent.
TEST(ExactLibraries, PowersBeyondEveryMachineExponent)
{
    for (const char* decimal : {"2147483649", "9223372036854775809", "100000000000000000000",
                                "1000000000000000000000000000000"}) {
        SCOPED_TRACE(decimal);
        const Integer n = IntegerOf(decimal);
        Ball two;
        arb_set_ui(two, 2);
        for (const int sign : {1, -1}) {
            Integer power, want;
            fmpz_mul_si(power, n, sign);
            Ball z;
            arb_pow_fmpz(z, two, power, 64);
            ASSERT_TRUE(arb_is_exact(z));
            fmpz_add_ui(want, power, 1);
            EXPECT_TRUE(fmpz_equal(ARF_EXPREF(arb_midref(z.get())), want)) << "sign " << sign;
        }
        // A real exponent goes through exp and log at this size.
        Ball y, z, root2;
        arb_set_fmpz(y, n);
        arb_mul_2exp_si(y, y, 1);
        arb_add_ui(y, y, 1, 256);
        arb_mul_2exp_si(y, y, -1);
        arb_pow(z, two, y, 256);
        Integer minus;
        fmpz_neg(minus, n);
        arb_mul_2exp_fmpz(z, z, minus);
        arb_sqrt_ui(root2, 2, 256);
        EXPECT_TRUE(arb_overlaps(z, root2));
        EXPECT_GE(arb_rel_accuracy_bits(z), 100);
    }
}

// gcd(p, p') of (x - a)²(x - b) with a multi-limb a is x - a; FLINT's
// square-free factoring of the integer polynomial finds both factors with
// their multiplicities.
TEST(ExactLibraries, SquareFreePartsOfExactPolynomials)
{
    // a = 10^30 / 3, b = -7/2: (x - a)² = x² - 2a x + a².
    const RatPoly square = RatPolyOf(
        "3  1000000000000000000000000000000000000000000000000000000000000/9 "
        "-2000000000000000000000000000000/3 1");
    const RatPoly linear = RatPolyOf("2  7/2 1");
    RatPoly p, derivative, gcd;
    fmpq_poly_mul(p, square, linear);
    fmpq_poly_derivative(derivative, p);
    fmpq_poly_gcd(gcd, p, derivative);
    EXPECT_EQ(Text(gcd), "x-1000000000000000000000000000000/3");

    // 9 (3x - 10^30)² (2x + 7)³ over the integers.
    IntPoly a, b, q;
    fmpz_poly_set_str(a, "2  -1000000000000000000000000000000 3");
    fmpz_poly_set_str(b, "2  7 2");
    fmpz_poly_pow(a, a, 2);
    fmpz_poly_pow(b, b, 3);
    fmpz_poly_mul(q, a, b);
    fmpz_poly_scalar_mul_ui(q, q, 9);
    fmpz_poly_factor_t factors;
    fmpz_poly_factor_init(factors);
    fmpz_poly_factor_squarefree(factors, q);
    EXPECT_EQ(fmpz_get_si(&factors->c), 9);
    ASSERT_EQ(factors->num, 2);
    for (slong k = 0; k < factors->num; ++k) {
        char* s = fmpz_poly_get_str(factors->p + k);
        const std::string factor(s);
        flint_free(s);
        EXPECT_TRUE((factors->exp[k] == 2 && factor == "2  -1000000000000000000000000000000 3") ||
                    (factors->exp[k] == 3 && factor == "2  7 2"))
            << factor << " to the power " << factors->exp[k];
    }
    fmpz_poly_factor_clear(factors);
}

// The FFT and Kronecker products agree with the schoolbook product on long
// polynomials with large coefficients.
TEST(ExactLibraries, FastProductsAgreeWithTheSchoolbook)
{
    flint_rand_t state;
    flint_randinit(state);
    for (const slong length : {300, 1500}) {
        for (const flint_bitcnt_t bits : {60u, 3000u}) {
            SCOPED_TRACE(testing::Message() << length << " terms of " << bits << " bits");
            IntPoly a, b, fast, ss, schoolbook;
            fmpz_poly_randtest(a, state, length, bits);
            fmpz_poly_randtest(b, state, length, bits);
            fmpz_poly_mul(fast, a, b);
            fmpz_poly_mul_SS(ss, a, b);
            fmpz_poly_mul_classical(schoolbook, a, b);
            EXPECT_TRUE(fmpz_poly_equal(fast, schoolbook));
            EXPECT_TRUE(fmpz_poly_equal(ss, schoolbook));
        }
    }
    flint_randclear(state);
}

}  // namespace
}  // namespace orvanta::core::exact
