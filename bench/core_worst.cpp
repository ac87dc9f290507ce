// The slowest inputs of Calculate: for each of the 18 value conversion cases
// and both payback timings, a random search over extreme and ordinary inputs,
// then hill climbing from the slowest found, with a fixed seed and budget.
// Each input's time is the least of a few warm calls. The slowest input of
// each case is then timed once more as the first call of a fresh process.
//
//   core_worst [evaluations per case]      the search and the report
//   core_worst --first <case> <inputs...>  one call, as the first in its process
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/Calculate.h"

namespace {

using namespace orvanta::core;
using Clock = std::chrono::steady_clock;

struct Quiet : CalcTarget {
    void SetFieldText(ResultField, std::string_view) override {}
    void ReportNoValue(std::string_view) override {}
    void ReportNote(std::string_view) override {}
};

// Inputs: given value, i, n, h for a value conversion; C, R, i for payback.
struct Input {
    float v[4];
};

constexpr int kCases = 20;  // 18 value conversion cases, then payback 期末 and 期首

CalcState StateOf(int c, const Input& in)
{
    CalcState s;
    if (c < 18) {
        s.Cat = static_cast<SeriesKind>(c / 6);
        s.PayV = static_cast<PayTiming>(c / 3 % 2);
        s.Val = static_cast<BaseValue>(c % 3);
        if (s.Val == BaseValue::P) s.P = std::fabs(in.v[0]);
        if (s.Val == BaseValue::M) s.Periodic() = in.v[0];
        if (s.Val == BaseValue::S) s.S = std::fabs(in.v[0]);
        s.i = in.v[1];
        s.n = in.v[2];
        s.h = in.v[3];
    } else {
        s.PayP = static_cast<PayTiming>(c - 18);
        s.C = in.v[0];
        s.R = in.v[3];
        s.i = in.v[1];
    }
    return s;
}

Mode ModeOf(int c) { return c < 18 ? Mode::ValueConversion : Mode::PaybackPeriod; }

std::string CaseName(int c)
{
    static constexpr const char* kCat[] = {"Equ", "Def", "Rat"};
    static constexpr const char* kPay[] = {"End", "Beg"};
    static constexpr const char* kVal[] = {"P", "M", "S"};
    if (c >= 18) return std::string("Payback_") + kPay[c - 18];
    return std::string(kCat[c / 6]) + "_" + kPay[c / 3 % 2] + "_" + kVal[c % 3];
}

double CallMicros(int c, const Input& in)
{
    Quiet target;
    CalcState s = StateOf(c, in);
    const auto t0 = Clock::now();
    Calculate(s, ModeOf(c), target);
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

double WarmMicros(int c, const Input& in)
{
    double best = HUGE_VAL;
    for (int k = 0; k < 3; ++k) best = std::min(best, CallMicros(c, in));
    return best;
}

class Search {
public:
    explicit Search(unsigned seed) : m_rng(seed) {}

    // Ordinary values, powers of ten over the whole float range, and the
    // neighbourhoods where the closed forms cancel.
    Input Random()
    {
        Input in{};
        in.v[0] = Decade(-45, 38) * (Pick(8) == 0 ? -1.0f : 1.0f);
        switch (Pick(4)) {
            case 0: in.v[1] = Uniform(0.001f, 0.3f); break;
            case 1: in.v[1] = Decade(-45, -3); break;
            case 2: in.v[1] = Decade(-3, 38); break;
            default: in.v[1] = Pick(2) ? 0.0f : Decade(-20, -5); break;
        }
        switch (Pick(5)) {
            case 0: in.v[2] = static_cast<float>(Pick(60)); break;
            case 1: in.v[2] = Uniform(0.01f, 100); break;
            case 2: in.v[2] = Decade(-45, 0); break;
            case 3: in.v[2] = Decade(0, 38); break;
            default: in.v[2] = 1 + Decade(-7, -1) * (Pick(2) ? 1.0f : -1.0f); break;
        }
        switch (Pick(4)) {
            case 0: in.v[3] = std::nextafter(in.v[1], Pick(2) ? 1.0f : -1.0f); break;
            case 1: in.v[3] = in.v[1] * (1 + Decade(-7, -1)); break;
            case 2: in.v[3] = Uniform(-2.5f, 0.3f); break;
            default: in.v[3] = Decade(-45, 38) * (Pick(4) == 0 ? -1.0f : 1.0f); break;
        }
        return in;
    }
    // One input moved: a few float steps, a small factor, or a new decade.
    Input Neighbour(Input in)
    {
        float& x = in.v[Pick(4)];
        switch (Pick(3)) {
            case 0:
                for (int k = Pick(8) + 1; k > 0; --k) x = std::nextafter(x, Pick(2) ? HUGE_VALF : -HUGE_VALF);
                break;
            case 1: x *= 1 + Uniform(-0.1f, 0.1f); break;
            default: x *= Decade(-3, 3); break;
        }
        if (!std::isfinite(x)) x = 1;
        return in;
    }

private:
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(m_rng); }
    float Decade(float lo, float hi) { return std::pow(10.0f, Uniform(lo, hi)); }
    std::mt19937 m_rng;
};

// Nine significant digits: each input exactly as searched.
std::string Texts(const Input& in)
{
    std::string s;
    char buf[32];
    for (float x : in.v) {
        std::snprintf(buf, sizeof buf, " %.9g", static_cast<double>(x));
        s += buf;
    }
    return s;
}

// The first call in a fresh process, through --first.
double FirstCallMicros(const char* self, int c, const Input& in)
{
    int fd[2];
    if (pipe(fd) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fd[1], 1);
        close(fd[0]);
        std::vector<std::string> args = {self, "--first", std::to_string(c)};
        char buf[32];
        for (float x : in.v) {
            std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(x));
            args.emplace_back(buf);
        }
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(self, argv.data());
        _exit(127);
    }
    close(fd[1]);
    char out[64] = {};
    const ssize_t got = read(fd[0], out, sizeof out - 1);
    close(fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return got > 0 ? std::atof(out) : -1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 7 && std::string_view(argv[1]) == "--first") {
        Input in{};
        for (int k = 0; k < 4; ++k) in.v[k] = std::strtof(argv[3 + k], nullptr);
        std::printf("%.1f\n", CallMicros(std::atoi(argv[2]), in));
        return 0;
    }
    const int budget = argc > 1 ? std::atoi(argv[1]) : 1500;
    Search search(20261225);
    std::printf("%-12s %10s %10s  %s\n", "case", "worst, us", "first, us", "inputs (given or C, i, n, h or R)");
    double worst = 0, worstFirst = 0;
    for (int c = 0; c < kCases; ++c) {
        Input best = search.Random();
        double bestTime = WarmMicros(c, best);
        for (int k = 1; k < budget / 2; ++k) {
            const Input in = search.Random();
            const double t = WarmMicros(c, in);
            if (t > bestTime) best = in, bestTime = t;
        }
        for (int k = 0; k < budget / 2; ++k) {
            const Input in = search.Neighbour(best);
            const double t = WarmMicros(c, in);
            if (t > bestTime) best = in, bestTime = t;
        }
        bestTime = WarmMicros(c, best);  // once more, free of a stray interruption
        double first = 0;
        for (int k = 0; k < 5; ++k) first = std::max(first, FirstCallMicros(argv[0], c, best));
        std::printf("%-12s %10.1f %10.1f  %s\n", CaseName(c).c_str(), bestTime, first,
                    Texts(best).c_str());
        worst = std::max(worst, bestTime);
        worstFirst = std::max(worstFirst, first);
    }
    std::printf("slowest warm call %.1f us, slowest first call %.1f us (%d inputs per case, seed 20261225)\n",
                worst, worstFirst, budget);
    return 0;
}
