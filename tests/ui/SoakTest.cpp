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
#include <cmath>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include "GuiTest.h"
#include "core/Calculate.h"
#include "core/NumberText.h"
#include "ui/CalcWindow.h"
#include "ui/frmAbout.h"
#include "ui/frmForm1.h"
#include "ui/frmHelp.h"
#include "ui/frmHelp2.h"
#include "ui/frmPeriod.h"
#include "ui/frmValue.h"

using namespace orvanta;
using namespace orvanta::ui;
using orvanta::ui::test::GuiSession;

namespace {

constexpr const char* kWindowNames[] = {"frmForm1", "frmValue", "frmPeriod",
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

// The quantity of CalcState that a result field shows.
std::optional<float> QuantityOf(const core::CalcState& s, const QString& window,
                                const QString& field)
{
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
    switch (s.Val) {
        case core::BaseValue::P: steps.push_back({"txtP", &S::P, true, "現価が不正です。"}); break;
        case core::BaseValue::M: {
            auto periodic = s.Cat == core::SeriesKind::Equ   ? &S::M
                            : s.Cat == core::SeriesKind::Def ? &S::U
                                                             : &S::A;
            steps.push_back({"txtM", periodic, false, "年価が不正です。"});
            break;
        }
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

    App& app() { return *s->app; }
    std::string sep() { return DecimalSeparator(); }

    // The windows in a fixed order, so that a seed replays the same run.
    std::vector<Window*> windows()
    {
        std::vector<Window*> out;
        for (Window* w : std::initializer_list<Window*>{
                 app().MainWindow(), app().ExistingValueWindow(), app().ExistingPeriodWindow(),
                 app().ExistingHelpWindow(), app().ExistingHelp2Window(),
                 app().ExistingAboutWindow()}) {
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
                if (e->isEnabled()) fields.emplace_back(w, e);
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
        note(a.description);
        w->close();
        return a;
    }

    Action act()
    {
        // click, type, key, close, OK, mode or option, 計　算, 終了
        static const std::vector<double> weights = {35, 30, 8, 4, 8, 8, 8, 0.15};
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
            default: return clickOn("cmdEnd");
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

    // After 計算できません。 the fields the case would have written are empty.
    void checkFields(const Action& a, const Snapshot& before, bool noValue)
    {
        const std::string separator = sep();
        for (Window* w : windows()) {
            const QString window = w->objectName();
            if (window != QLatin1String("frmValue") && window != QLatin1String("frmPeriod"))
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
        const bool noValue =
            shown == 1 && s->messages.shown.back().text ==
                              QString::fromUtf8(core::kNoValueMessage.data(),
                                                qsizetype(core::kNoValueMessage.size()));
        checkFields(a, before, noValue);
        if (QTest::currentTestFailed()) return;
        if (shown == 1) {
            const QString message = s->messages.shown.back().text;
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
                "現時点ではｼｽﾃﾑ情報を使用できません",
                // Where the build's documents are not installed.
                "ヘルプ文書 orvanta.txt が見つかりません。",
                "解説文書 orvanta.pdf が見つかりません。",
            };
            QVERIFY2(known.contains(message), qPrintable("unknown message: " + message));
            checkCalcClick(a, before, message);
        }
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

        std::map<QString, int> messageCounts;
        int calcs = 0;
        int computed = 0;
        for (int k = 0; k < actions; ++k) {
            if (visibleWindows().empty()) newSession();  // the program ended with its last window
            const Snapshot before = snapshot();
            const Action a = act();
            if (a.description.isEmpty()) continue;
            check(a, before);
            if (QTest::currentTestFailed()) {
                qInfo(
                    "soak failed at action %d of seed %u; the last actions, the failing one last:",
                    k, seed);
                for (const QString& line : m_log) qInfo("  %s", qPrintable(line));
                return;
            }
            calcs += !a.calcWindow.isEmpty();
            computed += !a.calcWindow.isEmpty() && s->messages.shown.size() == before.messages;
            if (s->messages.shown.size() > before.messages)
                ++messageCounts[s->messages.shown.back().text];
            if (a.ended) {
                QVERIFY(windows().empty());
                newSession();
            }
        }
        qInfo("soak: %d program runs, %d calculate presses, %d of them computed", m_sessions, calcs,
              computed);
        for (const auto& [text, n] : messageCounts) qInfo("  %5d × %s", n, qPrintable(text));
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
