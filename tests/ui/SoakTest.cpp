// A simulated user clicks, types and closes at random on every window of the
// program; after every action the program's state and windows must still agree.
//
// The run is reproducible: the seed is printed at the start. Environment:
//   ORVANTA_SOAK_SEED     the seed (default 20240611)
//   ORVANTA_SOAK_ACTIONS  the number of actions (default 3000)
#include <QAbstractButton>
#include <QClipboard>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLocale>
#include <QPlainTextEdit>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include "GuiTest.h"
#include "core/Calculate.h"
#include "core/NumberText.h"
#include "ui/kit/CalcWindow.h"
#include "ui/windows/frmAbout.h"
#include "ui/windows/frmForm1.h"
#include "ui/windows/frmHelp.h"
#include "ui/windows/frmHelp2.h"
#include "ui/windows/frmPeriod.h"
#include "ui/windows/frmRate.h"
#include "ui/windows/frmValue.h"

using namespace orvanta;
using namespace orvanta::ui;
using orvanta::ui::test::GuiSession;

namespace {

constexpr const char* kWindowNames[] = {"frmForm1", "frmValue", "frmPeriod", "frmRate",
                                        "frmHelp",  "frmHelp2", "frmAbout"};
constexpr const char* kValueFields[] = {"txtP", "txtM", "txtS", "txti", "txtn", "txth"};
constexpr const char* kPeriodFields[] = {"txtC", "txtR", "txtn", "txti"};

using Rng = std::mt19937;

int Pick(Rng& rng, int count) { return std::uniform_int_distribution<int>(0, count - 1)(rng); }
bool Chance(Rng& rng, double p) { return std::bernoulli_distribution(p)(rng); }

QString Digits(Rng& rng, int count, bool leadingNonZero)
{
    QString out;
    out.reserve(count);
    for (int k = 0; k < count; ++k) {
        const int low = k == 0 && leadingNonZero ? 1 : 0;
        out += QChar('0' + std::uniform_int_distribution<int>(low, 9)(rng));
    }
    return out;
}

QString Garbage(Rng& rng, int length)
{
    static const QString pool =
        QStringLiteral("0123456789.-+eE ,abcxyzＥ０１２３．－＋　計算期間\t/*()'_");
    QString out;
    out.reserve(length);
    for (int k = 0; k < length; ++k) out += pool.at(Pick(rng, int(pool.size())));
    return out;
}

// What a user might type or paste into a field.
QString RandomText(Rng& rng)
{
    static const QStringList edges = {
        "0",
        "-0",
        "0.0",
        "1E+38",
        "3.4E+38",
        "3.402823E+38",
        "3.402824E+38",
        "-3.4E+38",
        "1e-45",
        "1.401298E-45",
        "1E-46",
        "1E+39",
        "-1E+39",
        "０．０３",
        "－５",
        "１０",
        "　１　",
        "-",
        "+",
        ".",
        " ",
        "",
        "-.",
        "1.",
        ".5",
        "-.5",
        "+5",
        " 7 ",
        "1,000",
        "1.2.3",
        "--1",
        "1e",
        "e5",
        "1E+",
        "1E+99999",
        "1e99999",
        "-1E-99999",
        "1E-99999",
        "nan",
        "NaN",
        "inf",
        "-inf",
        "Infinity",
        "0x1A",
        "１E＋３",
        "abc",
        "計算",
        "1\t2",
        "٣",
        "5-",
        "1e+3.5",
        "0.03",
        "10",
        "-1",
        "100",
        "0.05",
    };
    switch (Pick(rng, 9)) {
        case 0:
        case 1: {  // a plain decimal number
            QString t = Chance(rng, 0.15) ? QStringLiteral("-") : QString();
            t += QString::number(
                std::uniform_int_distribution<int>(0, Chance(rng, 0.5) ? 20 : 99999)(rng));
            if (Chance(rng, 0.6)) t += QLatin1Char('.') + Digits(rng, 1 + Pick(rng, 7), false);
            return t;
        }
        case 2: {  // a number as the program writes it, of any magnitude
            const float mantissa = std::uniform_real_distribution<float>(1.0f, 10.0f)(rng);
            const float value =
                mantissa * std::pow(10.0f, float(std::uniform_int_distribution<int>(-45, 38)(rng)));
            return QString::fromStdString(core::SingleToText(Chance(rng, 0.2) ? -value : value));
        }
        case 3:
        case 4: return edges.at(Pick(rng, int(edges.size())));
        case 5: {  // 400 digits
            const QString d = Digits(rng, 400, true);
            switch (Pick(rng, 4)) {
                case 0: return d;
                case 1: return QLatin1Char('-') + d;
                case 2: return d.left(200) + QLatin1Char('.') + d.mid(200);
                default:
                    return QStringLiteral("0.") + QString(399, QLatin1Char('0')) + QLatin1Char('1');
            }
        }
        case 6: return Garbage(rng, 5000);
        case 7: {  // a pasted paragraph
            QStringList lines;
            const int count = 2 + Pick(rng, 4);
            for (int k = 0; k < count; ++k)
                lines << (Chance(rng, 0.5) ? edges.at(Pick(rng, int(edges.size())))
                                           : Garbage(rng, 1 + Pick(rng, 30)));
            return lines.join(Chance(rng, 0.5) ? QStringLiteral("\r\n") : QStringLiteral("\n"));
        }
        default: return Garbage(rng, 1 + Pick(rng, 12));
    }
}

using Member = float core::CalcState::*;

// Each kind keeps its own periodic value.
Member PeriodicOf(core::SeriesKind kind)
{
    using S = core::CalcState;
    return kind == core::SeriesKind::Equ ? &S::M : kind == core::SeriesKind::Def ? &S::U : &S::A;
}

// The quantities, which only 計　算 writes.
constexpr Member kQuantities[] = {&core::CalcState::P, &core::CalcState::S, &core::CalcState::M,
                                  &core::CalcState::U, &core::CalcState::A, &core::CalcState::i,
                                  &core::CalcState::h, &core::CalcState::n, &core::CalcState::C,
                                  &core::CalcState::R};

// Bit for bit: a quantity rewritten with -0 for 0 has been written.
bool Same(float a, float b)
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// The rate window's own option buttons: the selector each writes (0 RCat,
// 1 RPay, 2 RKnown) and its code.
struct RateOption {
    const char* button;
    int selector;
    int code;
};
constexpr RateOption kRateOptions[] = {{"optEquR", 0, 0}, {"optDefR", 0, 1}, {"optRatR", 0, 2},
                                       {"optEndR", 1, 0}, {"optBegR", 1, 1}, {"optPM", 2, 0},
                                       {"optPS", 2, 1},   {"optMS", 2, 2}};

const RateOption* RateOptionNamed(const QString& name)
{
    for (const RateOption& o : kRateOptions) {
        if (name == QLatin1String(o.button)) return &o;
    }
    return nullptr;
}

int RateSelector(const core::CalcState& s, int selector)
{
    return selector == 0 ? int(s.RCat) : selector == 1 ? int(s.RPay) : int(s.RKnown);
}

bool KnowsP(const core::CalcState& s) { return s.RKnown != core::KnownPair::MS; }
bool KnowsM(const core::CalcState& s) { return s.RKnown != core::KnownPair::PS; }
bool KnowsS(const core::CalcState& s) { return s.RKnown != core::KnownPair::PM; }

// What the rate window must let the user type into: the two known values, n,
// and h for 等比; the third value and i are results.
QString RateEnabledFields(const core::CalcState& s)
{
    QStringList on;
    if (KnowsP(s)) on << "txtP";
    if (KnowsM(s)) on << "txtM";
    if (KnowsS(s)) on << "txtS";
    on << "txtn";
    if (s.RCat == core::SeriesKind::Rat) on << "txth";
    return on.join(' ');
}

// The value that the rate window computes besides i, and its field.
Member RateThird(const core::CalcState& s)
{
    return !KnowsS(s) ? &core::CalcState::S : !KnowsM(s) ? PeriodicOf(s.RCat) : &core::CalcState::P;
}
const char* RateThirdField(const core::CalcState& s)
{
    return !KnowsS(s) ? "txtS" : !KnowsM(s) ? "txtM" : "txtP";
}

// The rate window's two results, read-only: the third value's field and i.
QString RateResultFields(const core::CalcState& s)
{
    QStringList on;
    for (const char* name : {"txtP", "txtM", "txtS"}) {
        if (QLatin1String(name) == QLatin1String(RateThirdField(s))) on << name;
    }
    on << "txti";
    return on.join(' ');
}

const QString kNoRate = QStringLiteral("計算できません。入力値を確認してください。");
// The first line of the box; a second may list the rates.
const QString kNotOneRate = QStringLiteral("利率が一つに定まりません。");
bool NotOneRate(const QString& message) { return message.startsWith(kNotOneRate); }
// One rate, and no third value beside it.
const QStringList kRateAlone = {QStringLiteral("年価は計算できません。"),
                                QStringLiteral("終価は計算できません。"),
                                QStringLiteral("現価は計算できません。")};

// What a rate's 計　算 may end in, as a set.
enum RateOutcome { kOneRate = 1, kNoRateFound = 2, kManyRates = 4, kAnyOutcome = 7 };

// The series as payments: c_k at period k = 1..n, paid at time t_k = k (期末)
// or k - 1 (期首), with c_k = M (等価), (k - 1)·U (等差) or A·(1 + h)^(k - 1)
// (等比). With y = 1 + i its present value is Σ c_k y^-t_k and its future
// value Σ c_k y^(n - t_k). These are the definitions the closed forms come
// from, with no limit rows: they hold at i = 0 and h = i as anywhere.
long double Payment(const core::CalcState& s, long double k)
{
    const long double periodic = s.*PeriodicOf(s.RCat);
    switch (s.RCat) {
        case core::SeriesKind::Equ: return periodic;
        case core::SeriesKind::Def: return (k - 1) * periodic;
        case core::SeriesKind::Rat: return periodic * std::pow(1.0L + s.h, k - 1);
    }
    return 0;
}

// The outcomes that the series themselves leave for the stored values, where a
// short argument settles them; elsewhere anything may hold.
// - 現価と終価 is P·y^n = S: for n = 0 every y fits when P = S and none
//   otherwise; for n > 0 and P, S > 0 y = (S/P)^(1/n) is the one root.
// - Known values both 0 fit every rate; 等比 with 1 + h < 0 has no real value
//   for a fractional n.
// - Over a whole n with payments of one sign (all but 等比 with 1 + h < 0) a
//   series that is not 0 has that sign, and moves one way in y: the present
//   value falls from +∞ (or stays at c_1 when only c_1 is paid) to its t = 0
//   payment, the future value rises from its last 期末 payment to +∞ (or
//   stays there). No periods, and 等差 over one, pay nothing at all.
// A root that rounds to -1 or overflows, and a third value without a single-
// precision value, also end without a rate, so kNoRateFound stays allowed
// beside kOneRate except where the numbers are plainly inside the range.
int AllowedRateOutcomes(const core::CalcState& s)
{
    using core::KnownPair;
    using core::SeriesKind;
    const long double n = s.n;
    const bool whole = n == std::floor(n);
    if (s.RKnown == KnownPair::PS) {
        const long double P = s.P, S = s.S;
        if (n == 0) return P == S ? kManyRates : kNoRateFound;
        if (P == 0 && S == 0) return kManyRates;
        if (P == 0 || S == 0) return kNoRateFound;
        const long double root = std::pow(S / P, 1 / n) - 1;
        const bool inside = root > -1 + 0x1p-20L && root < 1e30L;
        if (s.RCat == SeriesKind::Equ && inside && n >= 1 && n <= 1e6L && P < 1e38L && S < 1e38L)
            return kOneRate;
        return kOneRate | kNoRateFound;
    }
    const long double M = s.*PeriodicOf(s.RCat);
    const long double known = s.RKnown == KnownPair::PM ? s.P : s.S;
    const long double base = 1.0L + s.h;
    const bool rat = s.RCat == SeriesKind::Rat;
    if (rat && base < 0 && !whole)
        return M == 0 && known == 0 ? kManyRates | kNoRateFound : kNoRateFound;
    if (M == 0 && known == 0) return kManyRates;
    if (!whole || std::isinf(n) || (rat && base < 0)) return kAnyOutcome;
    const bool firstPays = n >= 1 && M != 0 && s.RCat != SeriesKind::Def;
    const bool laterPay = n >= 2 && M != 0 && !(rat && base == 0);  // c_k for k >= 2
    if (!firstPays && !laterPay) return known == 0 ? kManyRates : kNoRateFound;
    if (M < 0 || known == 0) return kNoRateFound;  // a series of M's sign, never 0
    // Where the series stays, or from where it starts, and whether it moves.
    const bool beg = s.RPay == core::PayTiming::Beg;
    long double edge = 0;
    bool moves = true;
    if (s.RKnown == KnownPair::PM) {
        if (beg) {
            edge = firstPays ? Payment(s, 1) : 0;
            moves = laterPay;
        }
    } else if (!beg) {
        edge = Payment(s, n);
        moves = firstPays ? n >= 2 : laterPay && n >= 3;
    }
    // 等比's payments are rounded; near them the sums decide, not this.
    if (rat && std::fabs(known - edge) <= 0x1p-40L * std::max(known, edge)) return kAnyOutcome;
    if (!moves) return known == edge ? kManyRates : kNoRateFound;
    // The present value lies above its edge, the future value too.
    return known > edge ? kOneRate | kNoRateFound : kNoRateFound;
}

// The relation of the known pair at the rate x, in long double, from the
// series' definitions: the series' side minus the known value, and the size
// its rounding errors scale with.
struct RateRelation {
    long double value;
    long double scale;
};
// Whether the relation rises or falls with the rate, where it is monotone and
// Relation() evaluates it: 現価と終価 with P, S > 0, and the others with a
// positive known value and positive payments over a whole, small n.
// Elsewhere nothing.
std::optional<bool> RelationIncreases(const core::CalcState& s)
{
    const float n = s.n;
    if (s.RKnown == core::KnownPair::PS)
        return s.P > 0 && s.S > 0 && n > 0 && n <= 1000 ? std::optional(true) : std::nullopt;
    const float known = s.RKnown == core::KnownPair::PM ? s.P : s.S;
    if (s.*PeriodicOf(s.RCat) <= 0 || known <= 0 || n < 1 || n > 64 || n != std::floor(n) ||
        (s.RCat == core::SeriesKind::Rat && 1.0L + s.h < 0))
        return std::nullopt;
    return s.RKnown == core::KnownPair::MS;
}
RateRelation Relation(const core::CalcState& s, long double x)
{
    const long double y = 1 + x;
    if (s.RKnown == core::KnownPair::PS) {
        const long double grown = s.P * std::pow(y, (long double)s.n);
        return {grown - s.S, grown + s.S};
    }
    // The payments one by one, discounted or grown.
    const bool beg = s.RPay == core::PayTiming::Beg;
    const int count = int(s.n);
    long double sum = 0;
    for (int k = 1; k <= count; ++k) {
        const int t = beg ? k - 1 : k;
        const int e = s.RKnown == core::KnownPair::PM ? -t : count - t;
        sum += Payment(s, k) * std::pow(y, (long double)e);
    }
    const long double known = s.RKnown == core::KnownPair::PM ? s.P : s.S;
    return {sum - known, sum + known};
}

// The two midpoints beside a float: the interval of the reals it is the
// correctly rounded value of.
std::pair<long double, long double> RoundingInterval(float x)
{
    const long double down = std::nextafter(x, -std::numeric_limits<float>::infinity());
    long double up = std::nextafter(x, std::numeric_limits<float>::infinity());
    if (std::isinf(up)) up = 2.0L * x - down;
    return {(down + x) / 2, (x + up) / 2};
}

// The quantity of CalcState that a result field shows.
std::optional<float> QuantityOf(const core::CalcState& s, const QString& window,
                                const QString& field)
{
    if (window == QLatin1String("frmRate") && field == QLatin1String("txtM"))
        return s.*PeriodicOf(s.RCat);
    if (field == QLatin1String("txti")) return s.i;
    if (field == QLatin1String("txtn")) return s.n;
    if (window == QLatin1String("frmPeriod")) {
        if (field == QLatin1String("txtC")) return s.C;
        if (field == QLatin1String("txtR")) return s.R;
        return std::nullopt;
    }
    if (field == QLatin1String("txtP")) return s.P;
    if (field == QLatin1String("txtM")) return s.Periodic();
    if (field == QLatin1String("txtS")) return s.S;
    if (field == QLatin1String("txth")) return s.h;
    return std::nullopt;
}

// The fields that 計　算 of a window reads, in their order.
struct Step {
    const char* field;
    float core::CalcState::*quantity;
    bool signTest;
    QString message;
};

std::vector<Step> StepsOf(const QString& window, const core::CalcState& s)
{
    using S = core::CalcState;
    if (window == QLatin1String("frmPeriod")) {
        return {{"txtC", &S::C, true, "投資が不正です。"},
                {"txtR", &S::R, false, "報収が不正です。"},
                {"txti", &S::i, true, "利率が不正です。"}};
    }
    std::vector<Step> steps;
    if (window == QLatin1String("frmRate")) {
        // The enabled fields in tab order; i is the result, never read.
        if (KnowsP(s)) steps.push_back({"txtP", &S::P, true, "現価が不正です。"});
        if (KnowsM(s)) steps.push_back({"txtM", PeriodicOf(s.RCat), false, "年価が不正です。"});
        if (KnowsS(s)) steps.push_back({"txtS", &S::S, true, "終価が不正です。"});
        steps.push_back({"txtn", &S::n, true, "期間が不正です。"});
        if (s.RCat == core::SeriesKind::Rat)
            steps.push_back({"txth", &S::h, false, "変動率が不正です。"});
        return steps;
    }
    switch (s.Val) {
        case core::BaseValue::P: steps.push_back({"txtP", &S::P, true, "現価が不正です。"}); break;
        case core::BaseValue::M:
            steps.push_back({"txtM", PeriodicOf(s.Cat), false, "年価が不正です。"});
            break;
        case core::BaseValue::S: steps.push_back({"txtS", &S::S, true, "終価が不正です。"}); break;
    }
    steps.push_back({"txti", &S::i, true, "利率が不正です。"});
    steps.push_back({"txtn", &S::n, true, "期間が不正です。"});
    if (s.Cat == core::SeriesKind::Rat)
        steps.push_back({"txth", &S::h, false, "変動率が不正です。"});
    return steps;
}

QString Key(const QString& window, const QString& field) { return window + '/' + field; }

// What one action did, as far as the checks need to know.
struct Action {
    QString description;
    QString window;           // the window acted on
    QString button;           // the button pressed, by click or by Enter; "close" for the frame's
    QString rateOption;       // an option button of the rate window was clicked
    bool openedRate = false;  // 計算 > 利率を求める
    std::set<QString> typed;  // window/field
    QString calcWindow;       // 計　算 may have been pressed here
    QString clearWindow;      // クリア was pressed here
    bool ended = false;
    QPointer<QLineEdit> edit;  // a field typed into, with what it must hold now
    QString editText;
    bool replaced = false;
};

// The state before an action.
struct Snapshot {
    core::CalcState state;
    std::map<QString, QString> texts;  // window/field of the result fields
    std::size_t messages = 0;
};

}  // namespace

class SoakTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<GuiSession> s;
    Rng m_rng;
    std::deque<QString> m_log;
    int m_sessions = 0;
    int m_rateBracketed = 0;  // rates checked between the midpoints beside them
    int m_ratePassed = 0;     // rate presses whose fields all passed
    int m_rateNarrowed = 0;   // of those, the outcomes that the series narrowed down

    App& app() { return *s->app; }
    std::string sep() { return DecimalSeparator(); }

    // The windows in a fixed order, so that a seed replays the same run.
    std::vector<Window*> windows()
    {
        std::vector<Window*> out;
        for (Window* w : std::initializer_list<Window*>{
                 app().MainWindow(), app().ExistingValueWindow(), app().ExistingPeriodWindow(),
                 app().ExistingRateWindow(), app().ExistingHelpWindow(),
                 app().ExistingHelp2Window(), app().ExistingAboutWindow()}) {
            if (w) out.push_back(w);
        }
        return out;
    }
    std::vector<Window*> visibleWindows()
    {
        std::vector<Window*> out;
        for (Window* w : windows()) {
            if (w->isVisible()) out.push_back(w);
        }
        return out;
    }
    Window* slotNamed(const QString& name)
    {
        for (Window* w : windows()) {
            if (w->objectName() == name) return w;
        }
        return nullptr;
    }

    void newSession()
    {
        s.reset();
        s = std::make_unique<GuiSession>();
        ++m_sessions;
        note(QStringLiteral("-- program started (run %1)").arg(m_sessions));
    }
    void note(const QString& line)
    {
        m_log.push_back(line);
        if (m_log.size() > 40) m_log.pop_front();
    }

    Snapshot snapshot()
    {
        Snapshot snap{s->state, {}, s->messages.shown.size()};
        for (Window* w : windows()) {
            for (auto* edit : w->findChildren<QLineEdit*>())
                snap.texts[Key(w->objectName(), edit->objectName())] = edit->text();
        }
        return snap;
    }

    // Bookkeeping for a button that the action pressed, by click or by Enter.
    static void pressed(Action& a, QWidget* window, const QString& button)
    {
        a.button = button;
        if (button == QLatin1String("cmdCalc")) a.calcWindow = window->objectName();
        if (button == QLatin1String("cmdClear")) a.clearWindow = window->objectName();
    }

    // ---- the actions ----

    Action clickSomething()
    {
        std::vector<std::pair<Window*, QString>> buttons;
        for (Window* w : visibleWindows()) {
            for (auto* b : w->findChildren<QAbstractButton*>()) {
                if (b->objectName() == QLatin1String("cmdEnd")) continue;  // its own, rare action
                if (b->isEnabled() && b->isVisibleTo(w)) buttons.emplace_back(w, b->objectName());
            }
        }
        Action a;
        if (buttons.empty()) return a;
        const auto& [window, name] = buttons[Pick(m_rng, int(buttons.size()))];
        a.description = QStringLiteral("click %1.%2").arg(window->objectName(), name);
        a.window = window->objectName();
        if (a.window == QLatin1String("frmRate") && RateOptionNamed(name)) a.rateOption = name;
        note(a.description);
        pressed(a, window, name);
        GuiSession::click(window, qPrintable(name));
        return a;
    }

    Action calculate()
    {
        Action a;
        std::vector<Window*> calcWindows;
        for (Window* w : visibleWindows()) {
            if (GuiSession::find(w, "cmdCalc")) calcWindows.push_back(w);
        }
        if (calcWindows.empty()) return a;
        Window* w = calcWindows[Pick(m_rng, int(calcWindows.size()))];
        a.description = QStringLiteral("click %1.cmdCalc").arg(w->objectName());
        a.window = w->objectName();
        note(a.description);
        pressed(a, w, QStringLiteral("cmdCalc"));
        GuiSession::click(w, "cmdCalc");
        return a;
    }

    Action clickOn(const char* name)
    {
        Action a;
        Window* main = app().MainWindow();
        if (!main || !main->isVisible() || !GuiSession::find(main, name)->isEnabled()) return a;
        a.description = QStringLiteral("click frmForm1.%1").arg(QLatin1String(name));
        a.window = main->objectName();
        a.ended = qstrcmp(name, "cmdEnd") == 0;
        note(a.description);
        GuiSession::click(main, name);
        return a;
    }

    Action typeSomething()
    {
        std::vector<std::pair<Window*, QWidget*>> fields;
        for (Window* w : visibleWindows()) {
            for (auto* e : w->findChildren<QLineEdit*>()) {
                if (e->isEnabled() && !e->isReadOnly()) fields.emplace_back(w, e);
            }
            if (Chance(m_rng, 0.2)) {  // the help boxes take typing too, now and then
                for (auto* e : w->findChildren<QPlainTextEdit*>()) {
                    if (e->isEnabled()) fields.emplace_back(w, e);
                }
            }
        }
        Action a;
        if (fields.empty()) return a;
        const auto [window, field] = fields[Pick(m_rng, int(fields.size()))];
        const QString text = RandomText(m_rng);
        const bool replace = Chance(m_rng, 0.8);
        const int how = text.size() > 60 || text.contains('\n') || text.contains('\t')
                            ? 1 + Pick(m_rng, 2)
                            : Pick(m_rng, 3);
        QString shown = text.left(40);
        shown.replace('\n', QStringLiteral("\\n")).replace('\r', QStringLiteral("\\r"));
        a.description =
            QStringLiteral("%1 %2.%3 %4 \"%5\"%6")
                .arg(how == 0   ? "type"
                     : how == 1 ? "paste"
                                : "commit",
                     window->objectName(), field->objectName(), replace ? "replacing" : "appending",
                     shown,
                     text.size() > 40 ? QStringLiteral("... (%1 chars)").arg(text.size())
                                      : QString());
        note(a.description);
        a.window = window->objectName();
        a.typed.insert(Key(window->objectName(), field->objectName()));

        field->setFocus();
        if (replace) {
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(field, Qt::Key_Backspace);
        } else {
            QTest::keyClick(field, Qt::Key_End);
        }
        if (how == 0) {
            for (const QChar c : text) {
                if (c.unicode() >= 0x20 && c.unicode() < 0x7f) {
                    QTest::keyClick(field, char(c.unicode()));
                } else {
                    QInputMethodEvent commit;
                    commit.setCommitString(QString(c));
                    QApplication::sendEvent(field, &commit);
                }
            }
        } else if (how == 1) {
            QGuiApplication::clipboard()->setText(text);
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        } else {
            // A Japanese input method hands over what was composed in one piece.
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QApplication::sendEvent(field, &commit);
        }
        a.edit = qobject_cast<QLineEdit*>(field);
        a.editText = text;
        a.replaced = replace;
        return a;
    }

    Action pressKey()
    {
        std::vector<std::pair<Window*, QWidget*>> targets;
        for (Window* w : visibleWindows()) {
            for (auto* c : w->findChildren<QWidget*>()) {
                if (c->objectName() == QLatin1String("cmdEnd")) continue;
                const bool kind = qobject_cast<QLineEdit*>(c) || qobject_cast<QPlainTextEdit*>(c) ||
                                  qobject_cast<QAbstractButton*>(c);
                if (kind && c->isEnabled() && c->isVisibleTo(w) &&
                    c->focusPolicy() != Qt::NoFocus) {
                    targets.emplace_back(w, c);
                }
            }
        }
        Action a;
        if (targets.empty()) return a;
        const auto [window, target] = targets[Pick(m_rng, int(targets.size()))];
        const Qt::Key keys[] = {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape};
        const Qt::Key key = keys[Pick(m_rng, 3)];
        a.description = QStringLiteral("%1 in %2.%3")
                            .arg(key == Qt::Key_Escape ? "Esc" : "Enter", window->objectName(),
                                 target->objectName());
        note(a.description);
        a.window = window->objectName();
        if (key != Qt::Key_Escape) {
            if (qobject_cast<QPlainTextEdit*>(target)) {
                a.typed.insert(Key(window->objectName(), target->objectName()));
            } else if (qobject_cast<QPushButton*>(target)) {
                pressed(a, window, target->objectName());
            } else if (auto* def = window->AllControls().DefaultButton()) {
                pressed(a, window, def->objectName());
            }
        }
        target->setFocus();
        QTest::keyClick(target, key);
        return a;
    }

    Action closeSomething()
    {
        Action a;
        const auto open = visibleWindows();
        if (open.empty()) return a;
        // The main window only now and then: closing it ends the program.
        Window* w = open[Pick(m_rng, int(open.size()))];
        if (w == app().MainWindow() && !Chance(m_rng, 0.2)) return a;
        a.description = QStringLiteral("close %1").arg(w->objectName());
        a.window = w->objectName();
        a.button = QStringLiteral("close");
        note(a.description);
        w->close();
        return a;
    }

    // 計算 > 利率を求める, as a click on the menu runs it.
    Action openRate()
    {
        Action a;
        Window* main = app().MainWindow();
        if (!main || !main->isVisible()) return a;
        a.description = QStringLiteral("menu 計算 > 利率を求める");
        a.window = main->objectName();
        a.openedRate = true;
        note(a.description);
        main->MenuCommand("mnuCalcRate")->trigger();
        return a;
    }

    Action act()
    {
        // click, type, key, close, OK, mode or option, 計　算, 終了, 利率を求める
        static const std::vector<double> weights = {35, 30, 8, 4, 8, 8, 8, 0.15, 5};
        std::discrete_distribution<int> choice(weights.begin(), weights.end());
        static const char* options[] = {"optValue", "optPeriod", "optEqu",  "optDef",
                                        "optRat",   "optEndV",   "optBegV", "optP",
                                        "optM",     "optS",      "optEndP", "optBegP"};
        switch (choice(m_rng)) {
            case 0: return clickSomething();
            case 1: return typeSomething();
            case 2: return pressKey();
            case 3: return closeSomething();
            case 4: return clickOn("cmdOK");
            case 5: return clickOn(options[Pick(m_rng, int(std::size(options)))]);
            case 6: return calculate();
            case 7: return clickOn("cmdEnd");
            default: return openRate();
        }
    }

    // ---- the checks ----

    void checkSelectors()
    {
        const core::CalcState& st = s->state;
        QVERIFY2(int(st.Cat) >= 0 && int(st.Cat) <= 2, "Cat");
        QVERIFY2(int(st.PayV) >= 0 && int(st.PayV) <= 1, "PayV");
        QVERIFY2(int(st.PayP) >= 0 && int(st.PayP) <= 1, "PayP");
        QVERIFY2(int(st.Val) >= 0 && int(st.Val) <= 2, "Val");
        Window* main = app().MainWindow();
        if (!main) return;
        struct Group {
            const char* name;
            std::vector<const char*> buttons;
            int code;
        };
        const Group groups[] = {
            {"Cat", {"optEqu", "optDef", "optRat"}, int(st.Cat)},
            {"PayV", {"optEndV", "optBegV"}, int(st.PayV)},
            {"Val", {"optP", "optM", "optS"}, int(st.Val)},
            {"PayP", {"optEndP", "optBegP"}, int(st.PayP)},
        };
        for (const Group& g : groups) {
            QString checked;
            for (std::size_t k = 0; k < g.buttons.size(); ++k) {
                checked +=
                    GuiSession::find<QRadioButton>(main, g.buttons[k])->isChecked() ? '1' : '0';
            }
            QString want(int(g.buttons.size()), '0');
            want[g.code] = '1';
            QVERIFY2(checked == want,
                     qPrintable(QStringLiteral("%1 holds %2 but the buttons show %3")
                                    .arg(QLatin1String(g.name))
                                    .arg(g.code)
                                    .arg(checked)));
        }
        const bool value = GuiSession::find<QRadioButton>(main, "optValue")->isChecked();
        const bool period = GuiSession::find<QRadioButton>(main, "optPeriod")->isChecked();
        QVERIFY2(value != period, "exactly one mode is selected");
        QCOMPARE(GuiSession::find(main, "fraPayP")->isEnabled(), period);
        for (const char* frame : {"fraCat", "fraPayV", "fraVal"})
            QCOMPARE(GuiSession::find(main, frame)->isEnabled(), value);
        QCOMPARE(app().CurrentMode(),
                 value ? core::Mode::ValueConversion : core::Mode::PaybackPeriod);
    }

    void checkOneWindowEach()
    {
        std::map<QString, int> count;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            const QString name = w->objectName();
            if (std::find_if(std::begin(kWindowNames), std::end(kWindowNames), [&](const char* n) {
                    return name == QLatin1String(n);
                }) == std::end(kWindowNames)) {
                continue;
            }
            ++count[name];
            QVERIFY2(w == slotNamed(name),
                     qPrintable(name + QStringLiteral(" exists outside its slot")));
        }
        for (const auto& [name, n] : count)
            QVERIFY2(n == 1, qPrintable(QStringLiteral("%1 × %2").arg(name).arg(n)));
    }

    // After 計算できません。 (or, for a rate, 利率が一つに定まりません。) the
    // fields the case would have written are empty.
    void checkFields(const Action& a, const Snapshot& before, bool noValue)
    {
        const std::string separator = sep();
        for (Window* w : windows()) {
            const QString window = w->objectName();
            if (window != QLatin1String("frmValue") && window != QLatin1String("frmPeriod") &&
                window != QLatin1String("frmRate"))
                continue;
            for (auto* edit : w->findChildren<QLineEdit*>()) {
                const QString key = Key(window, edit->objectName());
                const QString text = edit->text();
                if (window == a.clearWindow) {
                    QVERIFY2(text.isEmpty(), qPrintable(key + " after クリア: " + text));
                    continue;
                }
                const auto was = before.texts.find(key);
                if ((was != before.texts.end() ? was->second : QString()) == text ||
                    a.typed.count(key))
                    continue;
                if (noValue && text.isEmpty()) continue;
                // The rate window empties its results whenever their inputs change.
                if (edit->isReadOnly() && text.isEmpty()) continue;
                // The program wrote this text.
                const std::string utf8 = text.toStdString();
                QVERIFY2(
                    core::IsNumericText(utf8, separator),
                    qPrintable(QStringLiteral("%1 was written \"%2\"").arg(key, text.left(80))));
                const std::optional<float> quantity =
                    QuantityOf(s->state, window, edit->objectName());
                QVERIFY2(quantity, qPrintable(key));
                const QString want =
                    QString::fromStdString(core::SingleToText(*quantity, separator));
                QVERIFY2(
                    text == want,
                    qPrintable(QStringLiteral("%1 shows %2 but holds %3").arg(key, text, want)));
            }
        }
    }

    // After a refusal the fields before the refused one are stored, the refused
    // one only if it was a number, and nothing else changed.
    void checkCalcClick(const Action& a, const Snapshot& before, const QString& message)
    {
        const bool refused = message.endsWith(QStringLiteral("が不正です。"));
        const bool noValue = message == QString::fromUtf8(core::kNoValueMessage.data(),
                                                          qsizetype(core::kNoValueMessage.size()));
        if (!refused && !noValue) return;
        QVERIFY2(!a.calcWindow.isEmpty(), qPrintable("a message without 計　算: " + message));
        if (a.calcWindow == QLatin1String("frmRate")) return;  // checkRateCalc's
        const std::string separator = sep();
        const auto steps = StepsOf(a.calcWindow, before.state);
        core::CalcState expected = before.state;
        bool found = !refused;
        for (const Step& step : steps) {
            const QString text = before.texts.at(Key(a.calcWindow, QLatin1String(step.field)));
            const std::string utf8 = text.toStdString();
            const bool number = core::IsNumericText(utf8, separator);
            if (number) expected.*step.quantity = core::TextToSingle(utf8, separator);
            const bool fails = !number || (step.signTest && expected.*step.quantity < 0);
            if (refused && step.message == message) {
                QVERIFY2(fails,
                         qPrintable(
                             QStringLiteral("%1 refused \"%2\"").arg(step.message, text.left(80))));
                found = true;
                break;
            }
            QVERIFY2(!fails, qPrintable(QStringLiteral("%1 passed \"%2\" but was not refused")
                                            .arg(QLatin1String(step.field), text.left(80))));
        }
        QVERIFY2(found, qPrintable("a message of no field that 計　算 reads: " + message));
        QVERIFY2(s->state == expected, "the stored quantities differ from the texts read");
        // Nothing was computed.
        const Snapshot after = snapshot();
        for (const auto& [key, text] : before.texts) {
            const auto now = after.texts.find(key);
            if (now != after.texts.end())
                QVERIFY2(now->second == text || (noValue && now->second.isEmpty()),
                         qPrintable(key + " changed"));
        }
    }

    // Every field of a window other than those listed keeps its text.
    static void checkUnchanged(const Snapshot& before, const std::map<QString, QString>& now,
                               const std::set<QString>& except, const char* why)
    {
        for (const auto& [key, text] : before.texts) {
            if (except.count(key)) continue;
            const auto it = now.find(key);
            if (it == now.end()) continue;  // the window is gone
            QVERIFY2(
                it->second == text,
                qPrintable(QStringLiteral("%1 changed %2: \"%3\" became \"%4\"")
                               .arg(key, QLatin1String(why), text.left(80), it->second.left(80))));
        }
    }

    // Only 計　算 writes quantities; the rate window's option buttons write
    // only its own selectors, and nothing else writes those.
    void checkQuantitiesAndRateSelectors(const Action& a, const Snapshot& before)
    {
        const core::CalcState& st = s->state;
        if (a.calcWindow.isEmpty()) {
            for (Member q : kQuantities)
                QVERIFY2(Same(st.*q, before.state.*q), "a quantity changed without 計　算");
        }
        const RateOption* option = RateOptionNamed(a.rateOption);
        for (int selector = 0; selector < 3; ++selector) {
            const int want = option && option->selector == selector
                                 ? option->code
                                 : RateSelector(before.state, selector);
            QVERIFY2(RateSelector(st, selector) == want,
                     qPrintable(QStringLiteral("rate selector %1 is %2, not %3")
                                    .arg(selector)
                                    .arg(RateSelector(st, selector))
                                    .arg(want)));
        }
        if (a.window == QLatin1String("frmRate")) {
            QVERIFY2(st.Cat == before.state.Cat && st.PayV == before.state.PayV &&
                         st.PayP == before.state.PayP && st.Val == before.state.Val,
                     "the rate window changed the main window's selectors");
        }
    }

    // What the rate window stores shows as it does in a field of that window.
    QString rateShows(const char* field)
    {
        return QString::fromStdString(core::SingleToText(
            *QuantityOf(s->state, QStringLiteral("frmRate"), QLatin1String(field)), sep()));
    }

    // The rate window as it must look whatever happened: its buttons show its
    // selectors, and what takes input follows them.
    void checkRateWindow(const Action& a, const Snapshot& before,
                         const std::map<QString, QString>& now)
    {
        Window* w = checkRateWindowOpenOrClosed(a);
        if (!w || QTest::currentTestFailed()) return;
        QStringList results;
        checkRateWindowFollowsItsSelectors(w, results);
        if (QTest::currentTestFailed()) return;
        checkRateResultsEmptiedWithTheirInputs(a, before, now, w, results);
        if (QTest::currentTestFailed()) return;
        if (a.openedRate) {
            // Opening fills every input from the state, typed texts replaced.
            for (const char* field : kValueFields) {
                if (results.contains(QLatin1String(field))) continue;
                QVERIFY2(
                    GuiSession::text(w, field) == rateShows(field),
                    qPrintable(QStringLiteral("opened, %1 shows \"%2\", not %3")
                                   .arg(QLatin1String(field), GuiSession::text(w, field).left(80),
                                        rateShows(field))));
            }
        }
        if (!a.rateOption.isEmpty()) {
            checkRateOptionClick(before, now, results);
        } else if (a.window != QLatin1String("frmRate") && !a.openedRate) {
            checkTextsOfOneSideUnchanged(before, now, false, "by another window");
        } else if (a.window == QLatin1String("frmRate")) {
            checkTextsOfOneSideUnchanged(before, now, true, "by the rate window");
        }
    }

    // The selectors in range, and the window there or gone as the action says.
    Window* checkRateWindowOpenOrClosed(const Action& a)
    {
        const core::CalcState& st = s->state;
        Window* w = app().ExistingRateWindow();
        [&] {
            QVERIFY2(int(st.RCat) >= 0 && int(st.RCat) <= 2, "RCat");
            QVERIFY2(int(st.RPay) >= 0 && int(st.RPay) <= 1, "RPay");
            QVERIFY2(int(st.RKnown) >= 0 && int(st.RKnown) <= 2, "RKnown");
            if (a.openedRate) {
                QVERIFY2(w && w->isVisible(), "利率を求める did not show the rate window");
            }
            if (a.window == QLatin1String("frmRate")) {
                if (a.button == QLatin1String("cmdClose") || a.button == QLatin1String("close"))
                    QVERIFY2(!w, "the rate window outlived its closing");
                if (a.button == QLatin1String("cmdHelp")) {
                    QWidget* help = app().ExistingHelp2Window();
                    QVERIFY2(help && help->isVisible(), "ヘルプ showed no context help");
                }
            }
        }();
        return w;
    }

    // The option buttons show the selectors; the inputs and the read-only results are
    // the fields they call for (the results' names go to `results`).
    void checkRateWindowFollowsItsSelectors(Window* w, QStringList& results)
    {
        const core::CalcState& st = s->state;
        for (const RateOption& o : kRateOptions) {
            const bool want = RateSelector(st, o.selector) == o.code;
            QVERIFY2(GuiSession::find<QRadioButton>(w, o.button)->isChecked() == want,
                     qPrintable(QStringLiteral("%1 is %2checked")
                                    .arg(QLatin1String(o.button), want ? "not " : "")));
        }
        QStringList on;
        for (const char* name : kValueFields) {
            auto* edit = GuiSession::find<QLineEdit>(w, name);
            if (edit->isEnabled() && !edit->isReadOnly()) on << QLatin1String(name);
            if (edit->isEnabled() && edit->isReadOnly()) results << QLatin1String(name);
        }
        const QString want = RateEnabledFields(st);
        QVERIFY2(on.join(' ') == want,
                 qPrintable(QStringLiteral("the rate window takes input in %1, not in %2")
                                .arg(on.join(' '), want)));
        QVERIFY2(results.join(' ') == RateResultFields(st),
                 qPrintable(QStringLiteral("the rate window shows results in %1, not in %2")
                                .arg(results.join(' '), RateResultFields(st))));
    }

    // An option click or an edited input leaves no result of other inputs.
    void checkRateResultsEmptiedWithTheirInputs(const Action& a, const Snapshot& before,
                                                const std::map<QString, QString>& now, Window* w,
                                                const QStringList& results)
    {
        const core::CalcState& st = s->state;
        const bool selectorsChanged = st.RCat != before.state.RCat ||
                                      st.RPay != before.state.RPay ||
                                      st.RKnown != before.state.RKnown;
        const bool inputsChanged =
            selectorsChanged ||
            std::any_of(a.typed.begin(), a.typed.end(), [&](const QString& key) {
                const auto was = before.texts.find(key), is = now.find(key);
                return key.startsWith(QLatin1String("frmRate/")) && was != before.texts.end() &&
                       is != now.end() && was->second != is->second;
            });
        if (!inputsChanged && !a.openedRate) return;
        for (const QString& field : results)
            QVERIFY2(GuiSession::text(w, qPrintable(field)).isEmpty(),
                     qPrintable(QStringLiteral("%1 kept \"%2\" as its inputs changed")
                                    .arg(field, GuiSession::text(w, qPrintable(field)))));
    }

    // A click on a kind shows that kind's periodic value, a result that becomes an input
    // shows its stored value, the results are emptied; nothing else changes any text.
    void checkRateOptionClick(const Snapshot& before, const std::map<QString, QString>& now,
                              const QStringList& results)
    {
        const bool kindChanged = s->state.RCat != before.state.RCat;
        const QString txtM = Key("frmRate", "txtM");
        std::set<QString> changing{Key("frmRate", "txtP"), txtM, Key("frmRate", "txtS"),
                                   Key("frmRate", "txti")};
        checkUnchanged(before, now, changing, "at an option click");
        if (QTest::currentTestFailed()) return;
        for (const char* field : {"txtP", "txtM", "txtS"}) {
            const QString key = Key("frmRate", QLatin1String(field));
            if (results.contains(QLatin1String(field))) continue;  // emptied, as checked
            const bool wasResult =
                QLatin1String(RateThirdField(before.state)) == QLatin1String(field);
            if (wasResult || (kindChanged && key == txtM)) {
                QVERIFY2(now.at(key) == rateShows(field),
                         qPrintable(QStringLiteral("%1 shows \"%2\" as an input, not %3")
                                        .arg(key, now.at(key), rateShows(field))));
            } else {
                QVERIFY2(now.at(key) == before.texts.at(key),
                         qPrintable(key + " changed at an option click"));
            }
        }
        if (kindChanged && !results.contains(QStringLiteral("txtM"))) {
            QVERIFY2(now.at(txtM) == rateShows("txtM"),
                     qPrintable(QStringLiteral("txtM shows \"%1\" for the new kind, not %2")
                                    .arg(now.at(txtM), rateShows("txtM"))));
        }
    }

    // Other windows leave the rate window's texts alone, and the rate window leaves theirs.
    static void checkTextsOfOneSideUnchanged(const Snapshot& before,
                                             const std::map<QString, QString>& now,
                                             bool actedInRateWindow, const char* where)
    {
        std::set<QString> keys;
        for (const auto& [key, text] : before.texts) {
            if (key.startsWith(QLatin1String("frmRate/")) == actedInRateWindow) keys.insert(key);
        }
        checkUnchanged(before, now, keys, where);
    }

    // 計　算 in the rate window: the model's own steps over the texts it had,
    // then one rate with its third value, or neither and both fields emptied.
    void checkRateCalc(const Action& a, const Snapshot& before,
                       const std::map<QString, QString>& now, const QString& message)
    {
        if (a.calcWindow != QLatin1String("frmRate")) return;
        core::CalcState expected = before.state;
        const QString refusal = ReadLikeTheWindow(a.calcWindow, before, expected, sep());
        const QString txti = Key(a.calcWindow, "txti");
        const QString thirdField = Key(a.calcWindow, QLatin1String(RateThirdField(expected)));
        if (!refusal.isEmpty()) {
            QVERIFY2(message == refusal,
                     qPrintable(QStringLiteral("%1 expected, \"%2\" shown").arg(refusal, message)));
            QVERIFY2(s->state == expected, "the stored quantities differ from the texts read");
            // Both results go with the refused input.
            checkUnchanged(before, now, {txti, thirdField}, "at a refusal");
            if (QTest::currentTestFailed()) return;
            QVERIFY2(now.at(txti).isEmpty() && now.at(thirdField).isEmpty(),
                     "a refusal left the results");
            return;
        }
        ++m_ratePassed;
        checkUnchanged(before, now, {txti, thirdField}, "at 計　算");
        if (QTest::currentTestFailed()) return;
        const int allowed = AllowedRateOutcomes(expected);
        m_rateNarrowed += allowed != kAnyOutcome;
        if (kRateAlone.contains(message)) {
            checkRateAlone(expected, now.at(txti), now.at(thirdField), message, allowed);
        } else if (!message.isEmpty()) {
            checkNoSingleRate(expected, now.at(txti), now.at(thirdField), message, allowed);
        } else {
            checkOneRate(expected, now.at(txti), now.at(thirdField), thirdField, allowed);
        }
    }

    // What 計　算 reads, field by field as the window does, into `expected`; the
    // message of the first refusal, or none.
    static QString ReadLikeTheWindow(const QString& window, const Snapshot& before,
                                     core::CalcState& expected, const std::string& separator)
    {
        for (const Step& step : StepsOf(window, before.state)) {
            const std::string text =
                before.texts.at(Key(window, QLatin1String(step.field))).toStdString();
            const bool number = core::IsNumericText(text, separator);
            if (number) expected.*step.quantity = core::TextToSingle(text, separator);
            if (!number || (step.signTest && expected.*step.quantity < 0)) return step.message;
        }
        return {};
    }

    // One rate: stored and shown, the third value without one.
    void checkRateAlone(const core::CalcState& expected, const QString& shownRate,
                        const QString& shownThird, const QString& message, int allowed)
    {
        QVERIFY2(allowed & kOneRate,
                 qPrintable(QStringLiteral("a rate where the series allow %1").arg(allowed)));
        QVERIFY2(
            message.startsWith(RateThirdField(expected) == std::string_view("txtS")   ? "終価"
                               : RateThirdField(expected) == std::string_view("txtP") ? "現価"
                                                                                      : "年価"),
            qPrintable("the note names another value: " + message));
        for (Member q : kQuantities) {
            if (q == &core::CalcState::i) continue;
            QVERIFY2(Same(s->state.*q, expected.*q), "a quantity other than i changed");
        }
        QVERIFY2(shownRate == QString::fromStdString(core::SingleToText(s->state.i, sep())),
                 "txti does not show the stored rate");
        QVERIFY2(shownThird.isEmpty(), "the third value's field was not emptied");
    }

    // No rate, or more than one: nothing stored, both results emptied.
    void checkNoSingleRate(const core::CalcState& expected, const QString& shownRate,
                           const QString& shownThird, const QString& message, int allowed)
    {
        QVERIFY2(message == kNoRate || NotOneRate(message),
                 qPrintable("after every field passed: " + message));
        const int outcome = message == kNoRate ? kNoRateFound : kManyRates;
        QVERIFY2(
            allowed & outcome,
            qPrintable(QStringLiteral("%1 where the series allow %2").arg(message).arg(allowed)));
        QVERIFY2(s->state == expected, "stored despite no single rate");
        QVERIFY2(shownRate.isEmpty() && shownThird.isEmpty(), "the result fields were not emptied");
    }

    // One rate with its third value, both stored and shown, the rate the rounded root.
    void checkOneRate(const core::CalcState& expected, const QString& shownRate,
                      const QString& shownThird, const QString& thirdField, int allowed)
    {
        QVERIFY2(allowed & kOneRate,
                 qPrintable(QStringLiteral("a rate where the series allow %1").arg(allowed)));
        const Member third = RateThird(expected);
        for (Member q : kQuantities) {
            if (q == &core::CalcState::i || q == third) continue;
            QVERIFY2(Same(s->state.*q, expected.*q),
                     "a quantity other than i and the third changed");
        }
        const float i = s->state.i;
        const float value = s->state.*third;
        QVERIFY2(std::isfinite(i) && i > -1, qPrintable(QStringLiteral("stored i = %1").arg(i)));
        QVERIFY2(std::isfinite(value), "the third value is not finite");
        const std::string separator = sep();
        const auto text = [&](float x) {
            return QString::fromStdString(core::SingleToText(x, separator));
        };
        QVERIFY2(shownRate == text(i),
                 qPrintable(QStringLiteral("txti shows %1, i is %2").arg(shownRate, text(i))));
        QVERIFY2(
            shownThird == text(value),
            qPrintable(
                QStringLiteral("%1 shows %2, holds %3").arg(thirdField, shownThird, text(value))));
        checkRateBracketed(expected, i);
    }

    // The program finds i from the closed forms with their denominators cleared, by
    // Descartes' rule and exact signs; here the relation of the series itself is evaluated
    // in long double at the two midpoints beside the stored i. A correctly rounded root
    // lies between them, so the relation changes sign there, give or take its own rounding
    // (2^-50 of its size, far inside one float step of i).
    void checkRateBracketed(const core::CalcState& expected, float i)
    {
        const auto increases = RelationIncreases(expected);
        if (!increases) return;
        const auto [lo, hi] = RoundingInterval(i);
        const RateRelation below = Relation(expected, lo);
        const RateRelation above = Relation(expected, hi);
        const long double sign = *increases ? 1 : -1;
        QVERIFY2(sign * below.value <= 0x1p-50L * below.scale &&
                     sign * above.value >= -0x1p-50L * above.scale,
                 qPrintable(QStringLiteral("i = %1 is not the rounded root: the relation is "
                                           "%2 below it and %3 above")
                                .arg(QString::fromStdString(core::SingleToText(i, sep())))
                                .arg(double(below.value))
                                .arg(double(above.value))));
        ++m_rateBracketed;
    }

    void check(const Action& a, const Snapshot& before)
    {
        QCoreApplication::processEvents();
        GuiSession::settle();
        const std::size_t shown = s->messages.shown.size() - before.messages;
        QVERIFY2(shown <= 1, "one action showed more than one message");
        if (a.edit) {
            // The simulated user's typing arrived as typed.
            const QString now = a.edit->text();
            QVERIFY2(a.replaced ? now == a.editText : now.endsWith(a.editText),
                     qPrintable(QStringLiteral("the field holds \"%1\"").arg(now.left(80))));
        }
        checkSelectors();
        if (QTest::currentTestFailed()) return;
        checkOneWindowEach();
        if (QTest::currentTestFailed()) return;
        const QString message = shown == 1 ? s->messages.shown.back().text : QString();
        const bool noValue =
            message == QString::fromUtf8(core::kNoValueMessage.data(),
                                         qsizetype(core::kNoValueMessage.size())) ||
            NotOneRate(message) || kRateAlone.contains(message);
        checkFields(a, before, noValue);
        if (QTest::currentTestFailed()) return;
        checkQuantitiesAndRateSelectors(a, before);
        if (QTest::currentTestFailed()) return;
        const std::map<QString, QString> now = snapshot().texts;
        checkRateWindow(a, before, now);
        if (QTest::currentTestFailed()) return;
        checkRateCalc(a, before, now, message);
        if (QTest::currentTestFailed()) return;
        if (NotOneRate(message) || kRateAlone.contains(message))
            QVERIFY2(a.calcWindow == QLatin1String("frmRate"),
                     qPrintable("the rate's message elsewhere: " + message));
        if (shown == 1) {
            static const QStringList known = {
                "現価が不正です。",
                "年価が不正です。",
                "終価が不正です。",
                "利率が不正です。",
                "期間が不正です。",
                "変動率が不正です。",
                "投資が不正です。",
                "報収が不正です。",
                QString::fromUtf8(core::kNoValueMessage.data(),
                                  qsizetype(core::kNoValueMessage.size())),
                kNotOneRate,
                "現時点ではｼｽﾃﾑ情報を使用できません",
                // Where the build's documents are not installed.
                "ヘルプ文書 orvanta.txt が見つかりません。",
                "解説文書 orvanta.pdf が見つかりません。",
            };
            QVERIFY2(known.contains(message) || NotOneRate(message) || kRateAlone.contains(message),
                     qPrintable("unknown message: " + message));
            checkCalcClick(a, before, message);
        }
    }

    // What a run did, for its closing lines.
    struct Tally {
        std::map<QString, int> messageCounts;
        int calcs = 0;
        int computed = 0;
        int rateCalcs = 0;
        int rates = 0;

        void count(const Action& a, const Snapshot& before, const test::MessageRecorder& messages)
        {
            const bool quiet = messages.shown.size() == before.messages;
            calcs += !a.calcWindow.isEmpty();
            if (a.calcWindow == QLatin1String("frmRate")) {
                ++rateCalcs;
                rates += quiet;
            }
            computed += !a.calcWindow.isEmpty() && quiet;
            if (messages.shown.size() > before.messages)
                ++messageCounts[messages.shown.back().text];
        }
    };

    void report(const Tally& t) const
    {
        qInfo("soak: %d program runs, %d calculate presses, %d of them computed", m_sessions,
              t.calcs, t.computed);
        qInfo(
            "soak: %d of the presses in the rate window, %d past the fields, %d of these with "
            "the outcome narrowed by the series, %d rates found, %d of them bracketed",
            t.rateCalcs, m_ratePassed, m_rateNarrowed, t.rates, m_rateBracketed);
        for (const auto& [text, n] : t.messageCounts) qInfo("  %5d × %s", n, qPrintable(text));
    }

    // The actions that led to a failure, for its replay.
    void replayLog(int action, unsigned seed) const
    {
        qInfo("soak failed at action %d of seed %u; the last actions, the failing one last:",
              action, seed);
        for (const QString& line : m_log) qInfo("  %s", qPrintable(line));
    }

private slots:
    // Over a long run the raise warnings would also hide the replay log.
    void initTestCase() { test::InstallRaiseWarningFilter(); }
    void cleanupTestCase() { test::RemoveRaiseWarningFilter(); }

    void randomUserSession()
    {
        const QByteArray seedText = qgetenv("ORVANTA_SOAK_SEED");
        const unsigned seed = seedText.isEmpty() ? 20240611u : seedText.toUInt();
        const int actions = qEnvironmentVariableIsSet("ORVANTA_SOAK_ACTIONS")
                                ? qEnvironmentVariableIntValue("ORVANTA_SOAK_ACTIONS")
                                : 3000;
        qInfo("soak: ORVANTA_SOAK_SEED=%u ORVANTA_SOAK_ACTIONS=%d", seed, actions);
        m_rng.seed(seed);
        newSession();

        Tally tally;
        for (int k = 0; k < actions; ++k) {
            if (visibleWindows().empty()) newSession();  // the program ended with its last window
            const Snapshot before = snapshot();
            const Action a = act();
            if (a.description.isEmpty()) continue;
            check(a, before);
            if (QTest::currentTestFailed()) {
                replayLog(k, seed);
                return;
            }
            tally.count(a, before, s->messages);
            if (a.ended) {
                QVERIFY(windows().empty());
                newSession();
            }
        }
        report(tally);
        s.reset();
        QCOMPARE(QApplication::topLevelWidgets().count(), 0);
    }
};

// Runs on the offscreen platform unless told otherwise, so that a long run
// needs nothing but the environment variables above.
int main(int argc, char* argv[])
{
    test::DefaultToOffscreen();
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    SoakTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "SoakTest.moc"
