#pragma once

// Inside the cash-flow core: the amounts as integers, and every rate of return
// found and proven from them.

#include <vector>

#include "core/cashflow/Evaluate.h"
#include "core/exact/Exact.h"

namespace orvanta::core::cashflow::detail {

// The rows with their amounts in one unit (amount = digits · 10^scale), the
// first period of each row, and N, the last period.
struct IntFlow {
    std::vector<exact::Integer> amount;
    std::vector<long> start;
    long last = 0;
    long scale = 0;
};

IntFlow ToIntFlow(const std::vector<Row>& rows);

struct RatesAnswer {
    enum class Kind {
        Listed,     // `rates` are all of them (none: no rate of return)
        EveryRate,  // every amount is 0
        Unproven,   // a piece could not be settled within the bounds: claim nothing
    };
    Kind kind = Kind::Listed;
    std::vector<RateOfReturn> rates;
};

// Every r > −1 with NPV(r) = 0, ascending, each correctly rounded to 7 digits
// (more where two would show alike), a multiple root once.
RatesAnswer RatesOfReturn(const IntFlow& flow, std::string_view decimalSeparator);

}  // namespace orvanta::core::cashflow::detail
