/*
 * Wraps a GMP rational as a value type with arithmetic and a sign test. Each operator passes its
 * GMP function to Op, which writes the result into a fresh Q, so the operands stay as they were.
 */
#pragma once

#include <gmp.h>

namespace orvanta::test {

// An exact rational, for references that must not round: every float and
// double converts to one exactly.
class Q {
public:
    Q() { mpq_init(m_q); }
    // d must be finite: an infinity or a NaN has no rational value.
    explicit Q(double d) : Q() { mpq_set_d(m_q, d); }
    Q(const Q& o) : Q() { mpq_set(m_q, o.m_q); }
    Q& operator=(const Q& o)
    {
        mpq_set(m_q, o.m_q);
        return *this;
    }
    ~Q() { mpq_clear(m_q); }
    mpq_ptr get() { return m_q; }
    mpq_srcptr get() const { return m_q; }
    friend Q operator+(const Q& a, const Q& b) { return Op(mpq_add, a, b); }
    friend Q operator-(const Q& a, const Q& b) { return Op(mpq_sub, a, b); }
    friend Q operator*(const Q& a, const Q& b) { return Op(mpq_mul, a, b); }
    // b must not be zero, as GMP treats a zero divisor as a division by zero.
    friend Q operator/(const Q& a, const Q& b) { return Op(mpq_div, a, b); }
    int Sign() const { return mpq_sgn(m_q); }
    bool IsZero() const { return Sign() == 0; }

private:
    template <typename F>
    static Q Op(F f, const Q& a, const Q& b)
    {
        Q r;
        f(r.m_q, a.m_q, b.m_q);
        return r;
    }
    mpq_t m_q;
};

}  // namespace orvanta::test
