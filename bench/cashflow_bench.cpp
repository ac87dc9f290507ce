// 計　算 of the cash-flow window: 30 annual rows with one sign change, 360
// monthly rows, and at N = 10, 30, 360, 1200 and 9999 the inputs built to be
// hardest for a proof (the most sign changes the row limit allows, a double
// root, two roots 10^-6 apart, and a double root among 978 alternating runs). With --flows=FILE it first writes these flows,
// the rates it proved and the memory over 10,000 calculations as JSON, for
// the peers' run on the same flows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/cashflow/Amount.h"
#include "core/cashflow/Evaluate.h"

namespace {

using namespace orvanta::core::cashflow;

struct Flow {
    std::string name;
    long n;
    std::vector<Row> rows;
};

Row R(const char* amount, int count = 1) { return {*ReadAmount(amount), count}; }
Row R(long digits, int exponent, int count) { return {Decimal{digits, exponent}, count}; }

// Periods 0 … n in at most 1000 rows of alternating sign, amounts 1 … 7.
std::vector<Row> MostChanges(long n)
{
    const long periods = n + 1;
    const long rows = std::min(periods, 1000L);
    std::vector<Row> out;
    long used = 0;
    for (long r = 0; r < rows; ++r) {
        const long count = periods / rows + (r < periods % rows ? 1 : 0);
        const long amount = (r % 2 == 0 ? -1 : 1) * (1 + (r * 5) % 7);
        out.push_back(R(amount, 0, static_cast<int>(count)));
        used += count;
    }
    return out;
}

// −(1 − 2x^m)(1 − b·x^m) with x = 1/(1 + r): a double root for b = 2, two close
// ones for b = 2.000001; a last zero period makes up an odd n.
std::vector<Row> PairOfRoots(long n, bool close)
{
    const int m = static_cast<int>(n / 2);
    std::vector<Row> out{R("-1")};
    if (m > 1) out.push_back(R(0, 0, m - 1));
    out.push_back(close ? R("4.000001") : R("4"));
    if (m > 1) out.push_back(R(0, 0, m - 1));
    out.push_back(close ? R("-4.000002") : R("-4"));
    if (n % 2 == 1) out.push_back(R(0, 0, 1));
    return out;
}

// The most changes times (1 − x^10)^2: a double root at 0 among 978 alternating
// runs, which only the square-free factors settle (N = 9799).
std::vector<Row> DoubleRootAmongChanges()
{
    const long runs = 978;
    const auto h = [](long r) { return r < 0 || r >= 978 ? 0 : (r % 2 ? 1 : -1) * (1 + (r * 5) % 7); };
    std::vector<Row> out;
    for (long j = 0; j < runs + 2; ++j) {
        out.push_back(R(h(j) - 2 * h(j - 1) + h(j - 2), 0, 10));
    }
    return out;
}

std::vector<Flow> AllFlows()
{
    std::vector<Flow> flows;
    {
        Flow f{"annual30_one_change", 29, {R("-10000")}};
        for (int k = 1; k < 30; ++k) f.rows.push_back(R(700 + 13 * k, 0, 1));
        flows.push_back(std::move(f));
    }
    {
        Flow f{"monthly360", 359, {R("-100000")}};
        for (int k = 1; k < 360; ++k) f.rows.push_back(R(900 + 20 * (k % 12), 0, 1));
        flows.push_back(std::move(f));
    }
    for (long n : {10L, 30L, 360L, 1200L, 9999L}) {
        flows.push_back({"most_changes_N" + std::to_string(n), n, MostChanges(n)});
        flows.push_back({"double_root_N" + std::to_string(n), n, PairOfRoots(n, false)});
        flows.push_back({"close_roots_N" + std::to_string(n), n, PairOfRoots(n, true)});
    }
    flows.push_back({"double_root_among_changes_N9799", 9799, DoubleRootAmongChanges()});
    return flows;
}

const Rates kRates{Decimal{8, -2}, Decimal{8, -2}, Decimal{8, -2}};

void BM_Evaluate(benchmark::State& state, const Flow& flow)
{
    std::size_t rates = 0;
    for (auto _ : state) {
        Results r = Evaluate(flow.rows, kRates);
        rates = r.irr.size();
        benchmark::DoNotOptimize(r);
    }
    state.counters["rates"] = static_cast<double>(rates);
}

long ResidentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4;
}

std::string Json(std::string_view s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The flows as period amounts, the proven rates, one timing, and the memory.
void WriteFlows(const std::string& path, const std::vector<Flow>& flows)
{
    std::ofstream out(path);
    out << "{\"flows\":[\n";
    for (std::size_t i = 0; i < flows.size(); ++i) {
        const Flow& f = flows[i];
        const auto t0 = std::chrono::steady_clock::now();
        const Results r = Evaluate(f.rows, kRates);
        const auto t1 = std::chrono::steady_clock::now();
        out << "{\"name\":" << Json(f.name) << ",\"n\":" << f.n << ",\"amounts\":[";
        bool first = true;
        for (const Decimal& d : Flows(f.rows)) {
            out << (first ? "" : ",") << DecimalToText(d);
            first = false;
        }
        out << "],\"rates\":[";
        for (std::size_t k = 0; k < r.irr.size(); ++k) {
            out << (k ? "," : "") << Json(r.irr[k].text);
        }
        out << "],\"unproven\":" << (r.irrUnproven ? "true" : "false")
            << ",\"first_call_us\":"
            << std::chrono::duration<double, std::micro>(t1 - t0).count() << "}"
            << (i + 1 < flows.size() ? ",\n" : "\n");
    }
    // Memory: 10,000 calculations over the ordinary flows.
    const long before = ResidentKiB();
    for (int k = 0; k < 10000; ++k) {
        benchmark::DoNotOptimize(Evaluate(flows[static_cast<std::size_t>(k % 2)].rows, kRates));
    }
    const long after = ResidentKiB();
    out << "],\"rss_kib_before\":" << before << ",\"rss_kib_after_10000\":" << after << "}\n";
}

}  // namespace

int main(int argc, char** argv)
{
    static const std::vector<Flow> flows = AllFlows();
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a.rfind("--flows=", 0) == 0) {
            WriteFlows(std::string(a.substr(8)), flows);
        } else {
            rest.push_back(argv[i]);
        }
    }
    for (const Flow& f : flows) {
        benchmark::RegisterBenchmark(("Evaluate/" + f.name).c_str(), BM_Evaluate, f)
            ->Unit(benchmark::kMicrosecond);
    }
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
