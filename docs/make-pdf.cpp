// Generates the explanation document from the program's own help texts,
// formulas and concept diagram, and computes its examples with the real core,
// so that the document always says what the program does.
//
// Usage: make-pdf <output.pdf>

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextObjectInterface>
#include <QTextTable>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "BuildInfo.h"
#include "core/CalcState.h"
#include "core/Calculate.h"
#include "core/NumberText.h"
#include "docs/WorkedExamples.h"
#include "help/HelpTexts.h"
#include "ui/Fonts.h"
#include "ui/Pictures.h"

namespace orvanta::doc {
namespace {

using core::BaseValue;
using core::PayTiming;
using core::ResultField;
using core::SeriesKind;

// Page geometry in millimetres (A4).
constexpr double kPageWidthMm = 210;
constexpr double kPageHeightMm = 297;
constexpr double kMarginSideMm = 22;
constexpr double kMarginTopMm = 24;
constexpr double kMarginBottomMm = 24;

const QString kAccent = QStringLiteral("#1f4e79");
const QString kAccentLight = QStringLiteral("#e6eef6");
const QString kRule = QStringLiteral("#b4c4d6");
const QString kNoteGround = QStringLiteral("#f4f6f9");
const QString kMuted = QStringLiteral("#5b6672");

QString Str(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString Esc(std::string_view text) { return Str(text).toHtmlEscaped(); }

QStringList Lines(std::string_view text) { return Str(text).split(QStringLiteral("\r\n")); }

// An expression in running text, kept on one line.
QString Math(QString expr) { return expr.replace(QLatin1Char(' '), QChar(0x00A0)); }

QFont SansFont(qreal points)
{
    QFont font;
    font.setFamilies(ui::GothicFamilies());
    font.setPointSizeF(points);
    return font;
}

QString CssFamilies(const QStringList& families)
{
    QStringList quoted;
    for (const QString& f : families) quoted << QLatin1Char('\'') + f + QLatin1Char('\'');
    return quoted.join(QStringLiteral(", "));
}

// Painting works in device pixels of the writer; the text layout scales the lengths of the HTML
// from CSS pixels (1/96 inch) itself.
class Units {
public:
    explicit Units(int dpi) : m_dpi(dpi) {}
    qreal FromPt(qreal pt) const { return pt * m_dpi / 72.0; }
    qreal FromMm(qreal mm) const { return mm * m_dpi / 25.4; }
    QString Px(qreal pt) const { return QString::number(qRound(pt * 96.0 / 72.0)); }

private:
    int m_dpi;
};

// --- The concept diagram as a text object, painted as vectors into the page ---------------------

constexpr int kConceptObject = QTextFormat::UserObject + 1;

class ConceptDiagramObject : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    ConceptDiagramObject(QSizeF size, qreal border, QObject* parent)
        : QObject(parent), m_size(size), m_border(border)
    {
    }

    QSizeF intrinsicSize(QTextDocument*, int, const QTextFormat&) override { return m_size; }

    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                    const QTextFormat&) override
    {
        ui::PaintConceptDiagram(*painter, rect);
        painter->save();
        painter->setPen(QPen(QColor(kRule), m_border));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(rect.adjusted(-m_border / 2, -m_border / 2, m_border / 2, m_border / 2));
        painter->restore();
    }

private:
    QSizeF m_size;
    qreal m_border;
};

const QString kConceptMarker = QStringLiteral("[[concept-diagram]]");

// --- Worked examples ---------------------------------------------------------------------------

QString PeriodicSymbol(SeriesKind cat)
{
    switch (cat) {
        case SeriesKind::Equ: return QStringLiteral("M");
        case SeriesKind::Def: return QStringLiteral("U");
        case SeriesKind::Rat: return QStringLiteral("A");
    }
    return {};
}

QString Num(float value) { return Str(core::SingleToText(value)); }

QString Assign(const QString& name, float value)
{
    return name + QStringLiteral(" = ") + Num(value);
}

// A rate as the percentage a reader would say.
QString Pct(float rate) { return Num(rate * 100.0f); }

QString InputsText(const WorkedExample& e)
{
    const core::CalcState& s = e.state;
    QStringList parts;
    if (e.mode == core::Mode::PaybackPeriod) {
        parts << Assign(QStringLiteral("C"), s.C) << Assign(QStringLiteral("R"), s.R)
              << Assign(QStringLiteral("i"), s.i);
        return parts.join(QStringLiteral(", "));
    }
    switch (s.Val) {
        case BaseValue::P: parts << Assign(QStringLiteral("P"), s.P); break;
        case BaseValue::M: parts << Assign(PeriodicSymbol(s.Cat), s.Periodic()); break;
        case BaseValue::S: parts << Assign(QStringLiteral("S"), s.S); break;
    }
    parts << Assign(QStringLiteral("i"), s.i) << Assign(QStringLiteral("n"), s.n);
    if (s.Cat == SeriesKind::Rat) parts << Assign(QStringLiteral("h"), s.h);
    return parts.join(QStringLiteral(", "));
}

// The results in the order Calculate computes them.
QString ResultsText(const WorkedExample& e, const ExampleResult& r)
{
    const auto text = [&](ResultField f) { return Str(r.texts.at(f)); };
    if (e.mode == core::Mode::PaybackPeriod)
        return QStringLiteral("n = ") + text(ResultField::PeriodN);
    const auto m = [&] {
        return PeriodicSymbol(e.state.Cat) + QStringLiteral(" = ") + text(ResultField::ValueM);
    };
    const auto p = [&] { return QStringLiteral("P = ") + text(ResultField::ValueP); };
    const auto s = [&] { return QStringLiteral("S = ") + text(ResultField::ValueS); };
    switch (e.state.Val) {
        case BaseValue::P: return m() + QStringLiteral(", ") + s();
        case BaseValue::M: return p() + QStringLiteral(", ") + s();
        case BaseValue::S: return m() + QStringLiteral(", ") + p();
    }
    return {};
}

QString TimingName(PayTiming pay)
{
    return pay == PayTiming::End ? QStringLiteral("期末払い") : QStringLiteral("期首払い");
}

struct Example {
    WorkedExample input;
    ExampleResult result;
    QString Field(ResultField f) const { return Str(result.texts.at(f)); }
    // "name = value", unbroken, for running text.
    QString Shown(const QString& name, ResultField f) const
    {
        return Math(name + QStringLiteral(" = ") + Field(f));
    }
};

std::vector<Example> ExamplesOf(ExampleTopic topic)
{
    std::vector<Example> list;
    for (const WorkedExample& e : kWorkedExamples) {
        if (e.topic != topic) continue;
        list.push_back({e, RunExample(e)});
        if (list.back().result.outcome != core::CalcOutcome::Written) {
            std::fprintf(stderr, "make-pdf: a worked example has no result\n");
            std::exit(1);
        }
    }
    return list;
}

// --- The document text -------------------------------------------------------------------------

struct Chapter {
    QString anchor;
    QString title;
};

class Writer {
public:
    Writer(const Units& units, const help::HelpTables& tables) : m_u(units), m_tables(tables) {}

    QString StyleSheet() const
    {
        return QStringLiteral(
                   "p { margin-top: 0px; margin-bottom: %1px; line-height: 165%; }"
                   "h2 { font-size: 11pt; font-weight: bold; color: %2; }"
                   "p.formula { font-family: %4; font-size: 8.8pt; white-space: pre;"
                   " margin-bottom: 0px; line-height: 135%; }"
                   "p.legend { font-size: 8.5pt; color: %5; margin-bottom: 0px;"
                   " line-height: 140%; }"
                   "p.quote { margin-bottom: 0px; line-height: 150%; white-space: pre-wrap; }"
                   "p.cell { margin-bottom: 0px; line-height: 140%; }"
                   "p.caption { font-size: 8.5pt; color: %5; margin-top: %3px; }"
                   "p.small { font-size: 8.5pt; color: %5; line-height: 150%; }")
            .arg(m_u.Px(6), kAccent, m_u.Px(5), CssFamilies(ui::FixedGothicFamilies()), kMuted);
    }

    // The whole document; pages gives the first page of each chapter, when known.
    QString Html(const std::vector<int>& pages)
    {
        m_chapters.clear();
        m_html.clear();
        m_pages = pages;
        TitlePage();
        Introduction();
        Values();
        Kinds();
        Usage();
        SeriesChapter(SeriesKind::Equ);
        SeriesChapter(SeriesKind::Def);
        SeriesChapter(SeriesKind::Rat);
        Payback();
        Limits();
        Notes();
        // The table of contents is written first but filled last, once every chapter is known.
        m_html.replace(QStringLiteral("[[contents]]"), Contents());
        return QStringLiteral("<html><body>") + m_html + QStringLiteral("</body></html>");
    }

    const std::vector<Chapter>& Chapters() const { return m_chapters; }

private:
    void Add(const QString& html) { m_html += html; }
    void P(const QString& html) { Add(QStringLiteral("<p>") + html + QStringLiteral("</p>")); }
    void H2(const QString& text)
    {
        Add(QStringLiteral("<h2 style=\"margin-top: %1px; margin-bottom: %2px;\">%3</h2>")
                .arg(m_u.Px(14), m_u.Px(7), text));
    }

    void Spacer(qreal pt)
    {
        Add(QStringLiteral(
                "<p style=\"margin: 0px; font-size: 1pt; line-height: %1px;\">&nbsp;</p>")
                .arg(m_u.Px(pt)));
    }

    QString TableOpen(bool border, qreal padPt, const QString& extra = QString()) const
    {
        return QStringLiteral(
                   "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"%1\" border=\"%2\" "
                   "style=\"border-collapse: collapse; border-style: solid; border-color: %3;%4\">")
            .arg(m_u.Px(padPt), border ? m_u.Px(0.6) : QStringLiteral("0"), kRule, extra);
    }

    void ChapterHeading(const QString& title, bool newPage)
    {
        const int no = static_cast<int>(m_chapters.size()) + 1;
        const QString anchor = QStringLiteral("ch%1").arg(no);
        m_chapters.push_back({anchor, title});
        if (!newPage) Spacer(10);
        Add(TableOpen(false, 5,
                      newPage ? QStringLiteral(" page-break-before: always;") : QString()) +
            QStringLiteral(
                "<tr><td width=\"%1\" align=\"center\" valign=\"middle\" bgcolor=\"%2\">"
                "<span style=\"color: #ffffff; font-size: 14pt; font-weight: bold;\">%3</span></td>"
                "<td valign=\"middle\" bgcolor=\"%4\"><a name=\"%5\"></a>"
                "<span style=\"color: %2; font-size: 14pt; font-weight: bold;\">%6</span></td></tr>"
                "</table>")
                .arg(m_u.Px(30), kAccent, QString::number(no), kAccentLight, anchor, title));
        Spacer(8);
    }

    // Text the program shows, line for line, in a quiet box with its window's caption.
    void Quote(const QString& caption, std::string_view text)
    {
        QString body;
        for (const QString& line : Lines(text)) {
            body += line.isEmpty()
                        ? QStringLiteral("<p class=\"quote\">&nbsp;</p>")
                        : QStringLiteral("<p class=\"quote\">%1</p>").arg(line.toHtmlEscaped());
        }
        Add(TableOpen(true, 7) +
            QStringLiteral(
                "<tr><td bgcolor=\"%1\"><p class=\"small\" style=\"margin-bottom: %2px;\">"
                "<b>%3</b></p>%4</td></tr></table>")
                .arg(kNoteGround, m_u.Px(3), caption, body));
        Spacer(8);
    }

    void TitlePage()
    {
        Spacer(40);
        Add(TableOpen(false, 18) +
            QStringLiteral(
                "<tr><td bgcolor=\"%1\">"
                "<p style=\"margin-bottom: 0px; line-height: 120%;\"><span style=\"color: #ffffff;"
                " font-size: 34pt; font-weight: bold;\">%2</span></p>"
                "<p style=\"margin-bottom: %3px; line-height: 130%;\"><span style=\"color: #ffffff;"
                " font-size: 18pt; font-weight: bold;\">解説書</span></p>"
                "<p style=\"margin-bottom: 0px;\"><span style=\"color: #d6e2ef; font-size: 11pt;\">"
                "現価・年価・終価の相互変換と回収期間の計算</span></p>"
                "</td></tr></table>")
                .arg(kAccent, Str(kAppTitle), m_u.Px(10)));
        Add(QStringLiteral(
                "<p align=\"right\" style=\"margin-top: %1px; color: %2;\">バージョン %3.%4.%5</p>")
                .arg(m_u.Px(6), kMuted)
                .arg(kVersionMajor)
                .arg(kVersionMinor)
                .arg(kVersionRevision));
        Spacer(18);
        P(QStringLiteral(
              "%1 は、工学的な経済計算のための小さな計算ソフトです。利率 i のもとで n 期にわたる"
              "支払いの列について、現在の価値「現価」、毎期の価値「年価」、将来の価値「終価」の三つ"
              "を"
              "相互に変換します。また、初期投資を毎期の報収で取り戻すのに要する「回収期間」を求めま"
              "す。")
              .arg(Str(kAppTitle)));
        P(QStringLiteral(
            "本書はソフトの考え方と、ソフトが用いる算式のすべてを説明します。算式の行、機能の説明、"
            "注意事項はソフトのヘルプ画面に出るものと同じ文で、計算例の数値はソフトの計算部で求めた"
            "ものです。"));
        Spacer(16);
        Add(QStringLiteral("[[contents]]"));
    }

    QString Contents() const
    {
        QString rows;
        for (std::size_t k = 0; k < m_chapters.size(); ++k) {
            const QString page =
                k < m_pages.size() ? QString::number(m_pages[k]) : QStringLiteral("00");
            rows += QStringLiteral(
                        "<tr><td width=\"%1\" align=\"right\"><p class=\"cell\"><b>%2</b></p></td>"
                        "<td><p class=\"cell\">%3</p></td>"
                        "<td width=\"%4\" align=\"right\"><p class=\"cell\">%5</p></td></tr>")
                        .arg(m_u.Px(24))
                        .arg(k + 1)
                        .arg(m_chapters[k].title, m_u.Px(40), page);
        }
        return QStringLiteral("<h2>目次</h2>") + TableOpen(false, 3.5) + rows +
               QStringLiteral("</table>");
    }

    void Introduction()
    {
        ChapterHeading(QStringLiteral("はじめに"), true);
        P(QStringLiteral(
            "お金の価値は、それがいつのお金かによって違います。利息のつく世界では、今日の１万円を"
            "預ければ１０年後には利息の分だけ増えていますから、今日の１万円と１０年後の１万円は同じ"
            "価値ではありません。時点の違う金額を比べたり足し合わせたりするには、利率を使ってそれら"
            "を"
            "一つの時点の価値にそろえる必要があります。このそろえる計算が<b>価値の変換</b>です。"));
        P(QStringLiteral(
            "メイン画面の「ヘルプ」ボタンで開くヘルプ画面には、次のように書かれています。"));
        Quote(QStringLiteral("ヘルプ画面「価値の種別と変換」"), help::Help1Text());
        P(QStringLiteral(
            "ここで「解説ボタン」と呼ばれているのが、ヘルプ画面の「解　説」ボタンです。そのボタンで"
            "開くのが本書です。"));
        P(QStringLiteral(
            "本書では、まず三つの価値と年価の種別を説明し（第２章・第３章）、画面の使い方を簡単に"
            "述べます（第４章）。続いて、ソフトが用いる算式を年価の種別ごとにすべて示し、計算例を"
            "添えます（第５章〜第７章）。回収期間（第８章）、算式がそのままでは使えない特別な場合の"
            "扱い（第９章）、入力と結果についての注意（第１０章）で終わります。"));
    }

    void Values()
    {
        ChapterHeading(QStringLiteral("三つの価値と概念図"), false);
        P(
            QStringLiteral("このソフトが扱うのは、n "
                           "期にわたる支払い（または受け取り）の列の価値です。同じ列の価値を、"
                           "どの時点で見るかによって三通りに表します。"));
        const auto row = [&](const QString& term, const QString& sym, const QString& text) {
            return QStringLiteral(
                       "<tr><td width=\"%1\" bgcolor=\"%2\"><p class=\"cell\"><b>%3</b></p></td>"
                       "<td width=\"%4\" align=\"center\"><p class=\"cell\">%5</p></td>"
                       "<td><p class=\"cell\">%6</p></td></tr>")
                .arg(m_u.Px(58), kAccentLight, term, m_u.Px(66), sym, text);
        };
        Add(TableOpen(true, 4.5) +
            row(QStringLiteral("現価"), QStringLiteral("P"),
                QStringLiteral(
                    "時点 0（最初の期の始め）での価値。列全体を、いま一度に受け払いする額に"
                    "置き換えたもの。")) +
            row(QStringLiteral("年価"), QStringLiteral("M / U / A"),
                QStringLiteral("毎期（毎年、毎月など）に対応させた価値。年価の種別によって記号が"
                               "M（等価）、U（等差）、A（等比）と変わる。")) +
            row(QStringLiteral("終価"), QStringLiteral("S"),
                QStringLiteral("時点 n（最後の期の終わり）での価値。列全体を、最後に一度に受け払い"
                               "する額に置き換えたもの。")) +
            row(QStringLiteral("利率"), QStringLiteral("i"),
                QStringLiteral("一期あたりの利率。小数で表し、3% は 0.03。")) +
            row(QStringLiteral("期間"), QStringLiteral("n"),
                QStringLiteral(
                    "期の数。年、半年、月など、利率と同じ期の単位で数える。整数でなくてもよい。")) +
            row(QStringLiteral("変動率"), QStringLiteral("h"),
                QStringLiteral(
                    "等比年価で、毎期の支払いが変わる割合。2% ずつの増加は 0.02、減少は負の値。")) +
            QStringLiteral("</table>"));
        Spacer(8);
        P(QStringLiteral(
              "現価と終価の関係は、n 期のあいだ利率 i で複利運用したときの関係 "
              "%1 です。年価は毎期の支払いの列を一つの値で表したもので、"
              "支払いの一つ一つを時点 0 に割り戻して合計すると現価に、時点 n まで運用して合計すると"
              "終価になります。三つのうちどれか一つが分かれば、残りの二つが決まります。")
              .arg(Math(QStringLiteral("S = P × (1 + i)<sup>n</sup>"))));

        const QString figureText =
            QStringLiteral(
                "<p class=\"cell\" style=\"margin-bottom: "
                "%1px;\"><b>上半分</b>　三つの価値と、その変換。"
                "年価（水色）、現価（赤紫）、終価（黄）の三つの箱を緑の両向きの矢印が結び、どの価値"
                "からでも"
                "他の二つを求められることを表します。</p>"
                "<p class=\"cell\" style=\"margin-bottom: "
                "%1px;\"><b>下半分</b>　時間の上での価値。左端の赤紫の"
                "棒が時点 0 の現価、右端の黄の棒が時点 n "
                "の終価です。あいだの棒は、利息によって価値が"
                "期ごとに増えていく様子を表します。各期の足もとの水色の立方体が、毎期の年価です。</"
                "p>"
                "<p "
                "class=\"cell\">"
                "色は上下で対応しています。現価は期間の始め、年価は毎期、終価は期間の"
                "終わりの価値です。</p>")
                .arg(m_u.Px(6));
        Add(TableOpen(false, 0) +
            QStringLiteral("<tr><td width=\"%1\" valign=\"top\">%2</td><td width=\"%3\"></td>"
                           "<td valign=\"top\">%4</td></tr></table>")
                .arg(m_u.Px(235 * 0.75 + 2), kConceptMarker, m_u.Px(14), figureText));
        Add(QStringLiteral(
            "<p class=\"caption\">図１　概念図（メイン画面の「概念図」と同じ図）</p>"));
    }

    void Kinds()
    {
        ChapterHeading(QStringLiteral("年価の種別と支払時期"), false);
        P(QStringLiteral("ヘルプ画面の「年価の種別」には、次のようにあります。"));
        Quote(QStringLiteral("ヘルプ画面「年価の種別」"), help::Help2Text());
        P(QStringLiteral("三つの種別で、毎期の支払いは次のように続きます。"));
        const auto row = [&](const QString& kind, const QString& sym, const QString& seq,
                             const QString& text) {
            return QStringLiteral(
                       "<tr><td width=\"%1\" bgcolor=\"%2\"><p class=\"cell\"><b>%3</b></p></td>"
                       "<td width=\"%4\" align=\"center\"><p class=\"cell\">%5</p></td>"
                       "<td width=\"%6\"><p class=\"cell\">%7</p></td><td><p "
                       "class=\"cell\">%8</p></td></tr>")
                .arg(m_u.Px(64), kAccentLight, kind, m_u.Px(30), sym, m_u.Px(150), seq, text);
        };
        Add(TableOpen(true, 4.5) +
            QStringLiteral(
                "<tr><td bgcolor=\"%1\"><p class=\"cell\"><b>種別</b></p></td>"
                "<td bgcolor=\"%1\" align=\"center\"><p class=\"cell\"><b>記号</b></p></td>"
                "<td bgcolor=\"%1\"><p class=\"cell\"><b>毎期の支払い</b></p></td>"
                "<td bgcolor=\"%1\"><p class=\"cell\"><b>例</b></p></td></tr>")
                .arg(kAccentLight) +
            row(QStringLiteral("等価年価"), QStringLiteral("M"), QStringLiteral("M, M, M, …"),
                QStringLiteral("ローンの元利均等返済、毎月一定額の積立")) +
            row(QStringLiteral("等差年価"), QStringLiteral("U"), QStringLiteral("0, U, 2U, 3U, …"),
                QStringLiteral("毎期一定額ずつ増える（U が負なら減る）保守費")) +
            row(QStringLiteral("等比年価"), QStringLiteral("A"),
                QStringLiteral("A, A(1 + h), A(1 + h)<sup>2</sup>, …"),
                QStringLiteral("物価とともに一定率で増える費用、一定率で減る収益")) +
            QStringLiteral("</table>"));
        Spacer(8);
        P(
            QStringLiteral("等差年価の列は 0 から始まり、U は毎期の<b>増分</b>です。「最初が B "
                           "で毎期 U ずつ増える」"
                           "列は、等価年価 B の列と等差年価 U "
                           "の列の和として、二つの計算結果を足して求められます。"));
        H2(QStringLiteral("支払時期"));
        P(QStringLiteral(
            "支払いが各期の終わりにあるものを<b>期末払い</b>、各期の始めにあるものを<b>期首払い</"
            "b>と"
            "いいます。ローンの返済や年金の受け取りは期末払い、家賃や保険料の前払いは期首払いの例で"
            "す。"
            "期首払いでは支払いの一つ一つが一期ずつ早いので、同じ年価でも、現価と終価はどの種別でも"
            "期末払いのちょうど (1 + i) 倍になります。"));
        P(
            QStringLiteral("メイン画面では、年価の種別（３通り）、支払時期（２通り）、与える値すな"
                           "わち基準価値（現価・"
                           "年価・終価の３通り）を選びます。合わせて１８通りの場合があり、それぞれ"
                           "の算式を第５章から"
                           "第７章に示します。"));
    }

    void Usage()
    {
        ChapterHeading(QStringLiteral("画面の使い方"), false);
        P(QStringLiteral(
            "操作の詳しい説明は、ヘルプ画面の「Help」ボタンで開く orvanta.txt にあります。"
            "ここでは流れだけを示します。"));
        const auto step = [&](const QString& no, const QString& title, const QString& text) {
            return QStringLiteral(
                       "<tr><td width=\"%1\" align=\"center\" valign=\"top\" bgcolor=\"%2\">"
                       "<p class=\"cell\"><span style=\"color: #ffffff; font-weight: "
                       "bold;\">%3</span></p></td>"
                       "<td><p class=\"cell\"><b>%4</b>　%5</p></td></tr>")
                .arg(m_u.Px(20), kAccent, no, title, text);
        };
        Add(TableOpen(true, 5) +
            step(QStringLiteral("1"), QStringLiteral("メイン画面で選ぶ"),
                 QStringLiteral(
                     "「価値変換」か「回収期間」の見出しの丸いボタンで計算の種類を選びます。"
                     "価値変換では「年価種別」（等価・等差・等比）、「支払時期」（期末・期首）、"
                     "「基準価値」（現価・年価・終価、つまり与える値）を、回収期間では"
                     "「支払時期」を選びます。")) +
            step(QStringLiteral("2"), QStringLiteral("OK を押す"),
                 QStringLiteral(
                     "選んだ計算の画面（「価値変換」画面または「回収期間」画面）が、"
                     "前回までの値を入れて開きます。入力できるのは、与える値の欄と利率・期間"
                     "（等比では変動率も）、回収期間では投資・報収・利率の欄です。")) +
            step(QStringLiteral("3"), QStringLiteral("値を入れて「計　算」"),
                 QStringLiteral("求める値が欄に表示されます。入力に誤りがあれば「…が不正です。」と"
                                "知らせ、計算しません。Enter キーでも計算できます。")) +
            step(QStringLiteral("4"), QStringLiteral("必要なら「ヘルプ」"),
                 QStringLiteral("計算画面の「ヘルプ」ボタンは、いま選んでいる場合の機能・算式・"
                                "注意事項を表示します。本書の第５章〜第８章と同じ内容です。")) +
            QStringLiteral("</table>"));
        Spacer(8);
        P(
            QStringLiteral("計算画面を開いたままメイン画面の選択を変えると、次の「計　算」から新し"
                           "い選択で計算します。"
                           "利率と期間は二つの計算画面で共通で、回収期間の計算結果は、価値変換の期"
                           "間として次に使われます。"
                           "値はソフトを終えるまで覚えていますが、ファイルには保存しません。"));
    }

    // Reading rules once, before the first formulas.
    void ReadingRules()
    {
        Add(TableOpen(true, 6) +
            QStringLiteral(
                "<tr><td bgcolor=\"%1\"><p class=\"small\" style=\"margin-bottom: "
                "%2px;\"><b>算式の読み方</b></p>"
                "<p class=\"cell\">^ はべき乗で、* と / より先に計算します。* と / は + と - "
                "より先に、"
                "同じ順位の演算は左から順に計算します。%3 は (1 + i) の -n 乗、"
                "つまり %4 です。</p>"
                "<p "
                "class=\"cell\">"
                "各場合の二つの算式は番号の順に計算されます。二つ目の算式は、一つ目で"
                "求めて欄に表示した値（7 桁に丸めた単精度の値）を使います。</p></td></tr></table>")
                .arg(kNoteGround, m_u.Px(3), Math(QStringLiteral("(1 + i) ^ -n")),
                     Math(QStringLiteral("1 / (1 + i)<sup>n</sup>"))));
        Spacer(8);
    }

    // One case: what it computes and its two formulas with their legends, as the help shows them.
    void CaseCard(SeriesKind cat, PayTiming pay, BaseValue val)
    {
        const auto formulaCell = [&](int step) {
            const QStringList lines = Lines(m_tables.FormText(step, val, pay, cat));
            return QStringLiteral(
                       "<tr><td width=\"%1\" align=\"center\" valign=\"top\"><p class=\"formula\" "
                       "style=\"color: %2;\"><b>%3</b></p></td><td><p class=\"formula\">%4</p>"
                       "<p class=\"legend\">%5</p></td></tr>")
                .arg(m_u.Px(20), kAccent)
                .arg(step + 1)
                .arg(lines.value(0).toHtmlEscaped(), lines.value(1).toHtmlEscaped());
        };
        Add(TableOpen(true, 4.5) +
            QStringLiteral(
                "<tr><td colspan=\"2\" bgcolor=\"%1\"><p class=\"cell\"><b>%2</b></p></td></tr>")
                .arg(kAccentLight, Esc(m_tables.FuncText(val, pay, cat))) +
            formulaCell(0) + formulaCell(1) + QStringLiteral("</table>"));
        Spacer(7);
    }

    void ExampleTable(const std::vector<Example>& examples)
    {
        QString rows = QStringLiteral(
                           "<tr><td bgcolor=\"%1\"><p class=\"cell\"><b>支払時期</b></p></td>"
                           "<td bgcolor=\"%1\"><p class=\"cell\"><b>与える値</b></p></td>"
                           "<td bgcolor=\"%1\"><p class=\"cell\"><b>計算結果</b></p></td></tr>")
                           .arg(kAccentLight);
        for (const Example& e : examples) {
            const PayTiming pay =
                e.input.mode == core::Mode::PaybackPeriod ? e.input.state.PayP : e.input.state.PayV;
            rows += QStringLiteral(
                        "<tr><td width=\"%1\"><p class=\"cell\">%2</p></td>"
                        "<td><p class=\"cell\">%3</p></td><td><p "
                        "class=\"cell\"><b>%4</b></p></td></tr>")
                        .arg(m_u.Px(64), TimingName(pay), InputsText(e.input),
                             ResultsText(e.input, e.result));
        }
        Add(TableOpen(true, 4.5) + rows + QStringLiteral("</table>"));
        Spacer(8);
    }

    void SeriesChapter(SeriesKind cat)
    {
        static const QString kTitles[] = {QStringLiteral("等価年価（M）"),
                                          QStringLiteral("等差年価（U）"),
                                          QStringLiteral("等比年価（A）")};
        const int k = static_cast<int>(cat);
        ChapterHeading(kTitles[k], true);
        const int no = static_cast<int>(m_chapters.size());
        switch (cat) {
            case SeriesKind::Equ:
                P(QStringLiteral(
                    "毎期同じ額 M "
                    "を支払う（受け取る）列です。ローンの元利均等返済や、毎月一定額の積立が"
                    "これにあたります。以下、各場合について、ソフトが求めるもの（ヘルプ画面の「機能"
                    "」）と、"
                    "計算に使う二つの算式（「算式」）を、ヘルプ画面と同じ文で示します。"));
                ReadingRules();
                break;
            case SeriesKind::Def:
                P(
                    QStringLiteral("支払いが毎期一定額 U ずつ変わる列です。支払いは 0, U, 2U, … "
                                   "と続き、第 1 期の支払いは "
                                   "0 です。U が負なら、支払いは一定額ずつ減ります。"));
                break;
            case SeriesKind::Rat:
                P(QStringLiteral(
                    "支払いが毎期一定の割合 h で変わる列です。最初の支払いが A で、以後 A(1 + h), "
                    "A(1 + h)<sup>2</sup>, … と続きます。h が負なら、支払いは一定率で減ります。"
                    "算式には変動率 h が加わります。"));
                break;
        }
        for (PayTiming pay : {PayTiming::End, PayTiming::Beg}) {
            H2(QStringLiteral("%1.%2　%3")
                   .arg(no)
                   .arg(pay == PayTiming::End ? 1 : 2)
                   .arg(TimingName(pay)));
            for (BaseValue val : {BaseValue::P, BaseValue::M, BaseValue::S})
                CaseCard(cat, pay, val);
        }
        H2(QStringLiteral("%1.3　計算例").arg(no));
        const auto examples = ExamplesOf(static_cast<ExampleTopic>(k));
        const Example& end = examples.at(0);
        const Example& beg = examples.at(1);
        const core::CalcState& in = end.input.state;
        switch (cat) {
            case SeriesKind::Equ:
                P(QStringLiteral(
                      "%1 を利率 %2%（%3）で %4 期借り、毎期末に同じ額を返すとき、返す額は %5 "
                      "です。"
                      "同じ額を毎期末に積み立てると、%4 期後には %6 になります。これは %1 を %4 期"
                      "そのまま運用した額 %7 と同じです。期首払いでは支払いが一期早い分だけ、"
                      "年価は少なくて済みます。")
                      .arg(Num(in.P), Pct(in.i), Math(Assign(QStringLiteral("i"), in.i)), Num(in.n),
                           end.Shown(QStringLiteral("M"), ResultField::ValueM),
                           end.Shown(QStringLiteral("S"), ResultField::ValueS),
                           Math(QStringLiteral("P × (1 + i)<sup>n</sup>"))));
                break;
            case SeriesKind::Def:
                P(QStringLiteral(
                      "%1 期後に %2 を得たいとします（%3）。支払いを 0, U, 2U, … と毎期一定額ずつ"
                      "増やすとき、その増分は期末払いで %4、期首払いで %5 "
                      "です。期首払いでは支払いが"
                      "一期早く利息が多くつく分、増分は小さくて済みます。現価はどちらも、終価を %1 "
                      "期"
                      "割り戻した %6 にあたります。")
                      .arg(Num(in.n), Num(in.S), Math(InputsText(end.input)),
                           end.Shown(QStringLiteral("U"), ResultField::ValueM),
                           beg.Shown(QStringLiteral("U"), ResultField::ValueM),
                           Math(QStringLiteral("S / (1 + i)<sup>n</sup>"))));
                break;
            case SeriesKind::Rat:
                P(QStringLiteral("最初の支払い %1 が毎期 %2% ずつ変わる %3 期の列（%4）を、利率 "
                                 "%5% で評価します。"
                                 "期末払いでは現価 %6、終価 %7 です。期首払いではどちらも (1 + i) "
                                 "倍の %8、%9 に"
                                 "なります。")
                      .arg(Num(in.A), Pct(in.h), Num(in.n), Math(InputsText(end.input)), Pct(in.i),
                           end.Shown(QStringLiteral("P"), ResultField::ValueP),
                           end.Shown(QStringLiteral("S"), ResultField::ValueS),
                           beg.Shown(QStringLiteral("P"), ResultField::ValueP))
                      .arg(beg.Shown(QStringLiteral("S"), ResultField::ValueS)));
                break;
        }
        ExampleTable(examples);
    }

    void Payback()
    {
        ChapterHeading(QStringLiteral("回収期間（n）"), true);
        P(QStringLiteral(
            "初期投資 C を、毎期の同じ額の報収（等価報収）R で取り戻すのに要する期間 n を求めます。"
            "報収の一つ一つを時点 0 に割り戻して合計した額が、投資額 C に等しくなるまでの期間が"
            "回収期間です。利息を考えるので、単純な割り算 C ÷ R より長くなります。"
            "メイン画面の「回収期間」で支払時期を選び、「回収期間」画面で投資（C）、報収（R）、利率"
            "（i）"
            "を入れて計算します。"));
        for (PayTiming pay : {PayTiming::End, PayTiming::Beg}) {
            Add(TableOpen(true, 4.5) +
                QStringLiteral("<tr><td bgcolor=\"%1\"><p class=\"cell\"><b>%2</b></p></td></tr>"
                               "<tr><td><p class=\"formula\">%3</p></td></tr>")
                    .arg(kAccentLight, Esc(m_tables.FuncTextP(pay)), Esc(m_tables.FormTextP(pay))) +
                QStringLiteral("</table>"));
            Spacer(7);
        }
        P(QStringLiteral(
              "C は初期投資、R は等価報収、i は利率、n は回収期間で、LOG "
              "は自然対数です。報収が投資の"
              "利息にも満たないとき（期末払いで %1、期首払いで %2）は、いつまでも回収できないので"
              "計算できません。")
              .arg(Math(QStringLiteral("R ≦ i × C")), Math(QStringLiteral("R × (1 + i) ≦ i × C"))));
        H2(QStringLiteral("%1.1　計算例").arg(m_chapters.size()));
        const auto examples = ExamplesOf(ExampleTopic::Payback);
        const core::CalcState& in = examples.at(0).input.state;
        P(QStringLiteral(
              "投資 %1 を毎期 %2 の報収で回収します（%3）。利息を考えなければ %4 期ですが、"
              "利率 %5% では期末払いで %6 期、報収が一期ずつ早い期首払いでは %7 期かかります。"
              "回収期間はふつう整数になりません。")
              .arg(Num(in.C), Num(in.R), Math(InputsText(examples.at(0).input)),
                   Math(QStringLiteral("C ÷ R = ") + Num(in.C / in.R)), Pct(in.i),
                   examples.at(0).Shown(QStringLiteral("n"), ResultField::PeriodN),
                   examples.at(1).Shown(QStringLiteral("n"), ResultField::PeriodN)));
        ExampleTable(examples);
    }

    void Limits()
    {
        ChapterHeading(QStringLiteral("利率が 0 のとき、変動率が利率に等しいとき"), false);
        P(QStringLiteral(
            "第５章〜第８章の算式は、利率 i、または等比年価では (1 + h) と (1 + i) の差で割る形を"
            "しています。そのため利率が 0 のとき、また等比年価で変動率が利率に等しい（h = i）とき"
            "には、算式のままでは 0 で割ることになり計算できません。このソフトは、そのときは算式の"
            "極限にあたる次の式で計算します（ヘルプ画面の算式欄には、通常の算式が表示されます）"
            "。"));
        const auto row = [&](const QString& when, const QString& formula) {
            return QStringLiteral(
                       "<tr><td width=\"%1\"><p class=\"cell\">%2</p></td>"
                       "<td><p class=\"cell\">%3</p></td></tr>")
                .arg(m_u.Px(150), when, formula);
        };
        Add(TableOpen(true, 4.5) +
            QStringLiteral("<tr><td bgcolor=\"%1\"><p class=\"cell\"><b>場合</b></p></td>"
                           "<td bgcolor=\"%1\"><p class=\"cell\"><b>使う関係</b></p></td></tr>")
                .arg(kAccentLight) +
            row(QStringLiteral("等価年価、i = 0"), QStringLiteral("P = S = n × M")) +
            row(QStringLiteral("等差年価、i = 0"), QStringLiteral("P = S = U × n × (n - 1) / 2")) +
            row(QStringLiteral("等比年価、h = i、期末払い"),
                QStringLiteral("P = A × n / (1 + i)、　S = A × n × (1 + i)<sup>n - 1</sup>")) +
            row(QStringLiteral("等比年価、h = i、期首払い"),
                QStringLiteral("P = A × n、　S = A × n × (1 + i)<sup>n</sup>")) +
            row(QStringLiteral("回収期間、i = 0"), QStringLiteral("n = C / R")) +
            QStringLiteral("</table>"));
        Spacer(8);
        P(QStringLiteral(
            "利息がなければ価値は時点によらないので、現価と終価は等しく、どちらも支払いの単純な合計"
            "です"
            "（等差年価では 0 + U + 2U + … + (n - 1)U）。h = i のときは、支払いの一つ一つを時点 0 "
            "に"
            "割り戻すと、どれも同じ値（期末払いで A / (1 + i)、期首払いで A）になるので、その n "
            "倍が"
            "現価です。年価を求める場合は、同じ関係を逆に使います（例えば M = P / n）。"
            "どの式も、通常の算式で i を 0 に（等比年価では h を i "
            "に）近づけたときの極限の値です。"));
        H2(QStringLiteral("%1.1　計算例").arg(m_chapters.size()));
        QString rows = QStringLiteral(
                           "<tr><td bgcolor=\"%1\"><p class=\"cell\"><b>場合</b></p></td>"
                           "<td bgcolor=\"%1\"><p class=\"cell\"><b>与える値</b></p></td>"
                           "<td bgcolor=\"%1\"><p class=\"cell\"><b>計算結果</b></p></td></tr>")
                           .arg(kAccentLight);
        for (const Example& e : ExamplesOf(ExampleTopic::Limit)) {
            QString what;
            const core::CalcState& s = e.input.state;
            if (e.input.mode == core::Mode::PaybackPeriod) {
                what = QStringLiteral("回収期間、") + TimingName(s.PayP);
            } else {
                static const QString kKinds[] = {QStringLiteral("等価年価"),
                                                 QStringLiteral("等差年価"),
                                                 QStringLiteral("等比年価")};
                what = kKinds[static_cast<int>(s.Cat)] + QStringLiteral("、") + TimingName(s.PayV);
            }
            rows +=
                QStringLiteral(
                    "<tr><td width=\"%1\"><p class=\"cell\">%2</p></td>"
                    "<td><p class=\"cell\">%3</p></td><td><p "
                    "class=\"cell\"><b>%4</b></p></td></tr>")
                    .arg(m_u.Px(120), what, InputsText(e.input), ResultsText(e.input, e.result));
        }
        Add(TableOpen(true, 4.5) + rows + QStringLiteral("</table>"));
        Spacer(8);
    }

    void Notes()
    {
        ChapterHeading(QStringLiteral("注意事項"), false);
        P(QStringLiteral("計算画面のヘルプには、どの場合にも次の注意事項が表示されます。"));
        Quote(QStringLiteral("ヘルプ画面「注意事項」"), m_tables.CommText());
        P(QStringLiteral(
            "<b>入力</b>　利率と変動率は小数で入れます（3% は 0.03、-2% は -0.02）。期間は整数で"
            "なくてもよく、たとえば 2.5 期と入れられます。期間は利率と同じ期の単位で数えます。"
            "年利 6% で 5 年の毎月払いなら、i = 0.005、n = 60 です。"));
        P(QStringLiteral(
            "<b>入力の誤り</b>　数値でない欄や、0 "
            "より小さくてはならない値（現価・終価・利率・期間・投資）"
            "が負のときは、その欄の名前で「現価が不正です。」のように知らせ、計算しません。"
            "メッセージは「現価」「年価」「終価」「利率」「期間」「変動率」「投資」「報収」のいずれ"
            "かに"
            "「が不正です。」を付けたものです。年価、変動率、報収は負の値も入れられます。"));
        P(QStringLiteral("<b>計算できない入力</"
                         "b>　入力は正しくても、算式に値がないことがあります。たとえば年価を"
                         "現価か終価から求めるときの期間 "
                         "0、等差年価を現価か終価から求めるときの期間 1、回収できない"
                         "報収、結果が大きすぎて表せないときです。このときは「%"
                         "1」と知らせ、どの欄も変えません。")
              .arg(Str(core::kNoValueMessage)));
        P(QStringLiteral(
            "<b>結果の表示</b>　結果は有効数字７桁で表示されます。とても大きい値や小さい値は "
            "1.234568E+07（1.234568 × 10<sup>7</sup>）や 1E-05（10<sup>-5</sup>）のような指数の形"
            "になり、欄が狭いと末尾の指数部が見えないことがあります。欄をクリックして End "
            "キーを押すと"
            "末尾が見えます。表示された値は、そのまま次の計算の入力に使えます。"));
    }

    const Units& m_u;
    const help::HelpTables& m_tables;
    std::vector<Chapter> m_chapters;
    std::vector<int> m_pages;
    QString m_html;
};

// --- Pagination --------------------------------------------------------------------------------

// One element of the top level of the document: a paragraph or a table.
struct Element {
    QTextBlock block;             // valid for a paragraph
    QTextFrame* frame = nullptr;  // set for a table
    QRectF rect;
};

// Lays the whole document out afresh: after a change of format, Qt's incremental relayout can
// leave blocks further down with positions but without their lines.
void Relayout(QTextDocument& doc)
{
    doc.markContentsDirty(0, doc.characterCount());
    doc.documentLayout()->documentSize();
}

std::vector<Element> TopLevel(QTextDocument& doc)
{
    Relayout(doc);
    std::vector<Element> list;
    auto* layout = doc.documentLayout();
    for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* f = it.currentFrame()) {
            list.push_back({QTextBlock(), f, layout->frameBoundingRect(f)});
        } else if (it.currentBlock().isValid()) {
            list.push_back(
                {it.currentBlock(), nullptr, layout->blockBoundingRect(it.currentBlock())});
        }
    }
    return list;
}

bool HasAnchorPrefix(QTextFrame* frame, const QString& prefix)
{
    for (QTextBlock b = frame->firstCursorPosition().block();
         b.isValid() && b.position() < frame->lastPosition(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            for (const QString& name : it.fragment().charFormat().anchorNames()) {
                if (name.startsWith(prefix)) return true;
            }
        }
    }
    return false;
}

// Headings stay with what follows them.
bool KeepsWithNext(const Element& e)
{
    if (e.frame) return HasAnchorPrefix(e.frame, QStringLiteral("ch"));
    return e.block.blockFormat().headingLevel() > 0;
}

bool IsSpacer(const Element& e) { return !e.frame && e.block.text().trimmed().isEmpty(); }

void BreakBefore(const Element& e)
{
    if (auto* table = qobject_cast<QTextTable*>(e.frame)) {
        QTextTableFormat format = table->format();
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        table->setFormat(format);
    } else if (e.frame) {
        QTextFrameFormat format = e.frame->frameFormat();
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        e.frame->setFrameFormat(format);
    } else {
        QTextBlockFormat format = e.block.blockFormat();
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(e.block).setBlockFormat(format);
    }
}

// Moves tables that a page end would cut, and headings that would end a page, to the next
// page. Qt's layout knows no "keep together", so this looks at the laid-out pages.
void KeepTogether(QTextDocument& doc)
{
    const qreal pageHeight = doc.pageSize().height();
    const auto pageOf = [&](qreal y) { return static_cast<int>(std::floor(y / pageHeight)); };
    for (int round = 0; round < 500; ++round) {
        const std::vector<Element> list = TopLevel(doc);
        std::optional<std::size_t> fix;
        for (std::size_t k = 0; k < list.size() && !fix; ++k) {
            const Element& e = list[k];
            const int first = pageOf(e.rect.top() + 1);
            const bool atPageTop = e.rect.top() - first * pageHeight < 2;
            if (atPageTop) continue;
            if (e.frame && first != pageOf(e.rect.bottom() - 1) && e.rect.height() < pageHeight) {
                fix = k;
            } else if (KeepsWithNext(e)) {
                std::size_t next = k + 1;
                while (next < list.size() && IsSpacer(list[next])) ++next;
                if (next < list.size() && pageOf(list[next].rect.top() + 1) != first) fix = k;
            }
        }
        if (!fix) return;
        // A heading kept with this element moves with it.
        std::size_t start = *fix;
        for (std::size_t k = start; k > 0; --k) {
            if (IsSpacer(list[k - 1])) continue;
            if (!KeepsWithNext(list[k - 1]) ||
                pageOf(list[k - 1].rect.top() + 1) != pageOf(list[*fix].rect.top() + 1)) {
                break;
            }
            start = k - 1;
        }
        BreakBefore(list[start]);
    }
}

// Where each chapter's heading lies in the laid-out document.
std::vector<qreal> ChapterTops(QTextDocument& doc, const std::vector<Chapter>& chapters)
{
    Relayout(doc);
    std::vector<qreal> tops;
    for (const Chapter& c : chapters) {
        qreal top = -1;
        for (QTextBlock b = doc.begin(); b.isValid() && top < 0; b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                if (it.fragment().charFormat().anchorNames().contains(c.anchor)) {
                    top = doc.documentLayout()->blockBoundingRect(b).top();
                    break;
                }
            }
        }
        tops.push_back(top);
    }
    return tops;
}

std::vector<int> PagesOf(const std::vector<qreal>& tops, qreal pageHeight)
{
    std::vector<int> pages;
    for (qreal top : tops) pages.push_back(static_cast<int>(std::floor(top / pageHeight)) + 1);
    return pages;
}

}  // namespace
}  // namespace orvanta::doc

int main(int argc, char** argv)
{
    using namespace orvanta;
    using namespace orvanta::doc;

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-pdf <output.pdf>\n");
        return 2;
    }

    const QString version =
        QStringLiteral("%1.%2.%3").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionRevision);
    const QString title = QString::fromUtf8(kAppTitle);

    QPdfWriter writer(QString::fromLocal8Bit(argv[1]));
    writer.setTitle(title + QStringLiteral(" 解説書"));
    writer.setCreator(title + QLatin1Char(' ') + version);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    const Units u(writer.resolution());

    const QRectF body(u.FromMm(kMarginSideMm), u.FromMm(kMarginTopMm),
                      u.FromMm(kPageWidthMm - 2 * kMarginSideMm),
                      u.FromMm(kPageHeightMm - kMarginTopMm - kMarginBottomMm));

    const help::HelpTables tables;
    doc::Writer text(u, tables);

    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(&writer);
    doc.setDocumentMargin(0);
    doc.setPageSize(body.size());
    doc.setDefaultFont(SansFont(9.8));
    doc.setDefaultStyleSheet(text.StyleSheet());
    // The diagram keeps the proportions of the main window's picture, at three quarters of
    // a point per picture pixel.
    auto* diagram = new ConceptDiagramObject(QSizeF(u.FromPt(235 * 0.75), u.FromPt(350 * 0.75)),
                                             u.FromPt(0.6), &doc);
    doc.documentLayout()->registerHandler(kConceptObject, diagram);

    const auto build = [&](const std::vector<int>& pages) {
        doc.setHtml(text.Html(pages));
        QTextCursor marker = doc.find(kConceptMarker);
        if (marker.isNull()) {
            std::fprintf(stderr, "make-pdf: the concept diagram has no place\n");
            std::exit(1);
        }
        QTextCharFormat object;
        object.setObjectType(kConceptObject);
        marker.insertText(QString(QChar::ObjectReplacementCharacter), object);
        KeepTogether(doc);
    };
    const qreal pageHeight = body.height();
    build({});
    const std::vector<int> pages = PagesOf(ChapterTops(doc, text.Chapters()), pageHeight);
    build(pages);
    const std::vector<qreal> tops = ChapterTops(doc, text.Chapters());
    if (PagesOf(tops, pageHeight) != pages) {
        std::fprintf(stderr, "make-pdf: the table of contents moved the chapters\n");
        return 1;
    }

    const int pageCount = doc.pageCount();
    const QFont footFont = SansFont(7.5);
    QPainter painter(&writer);
    for (int page = 0; page < pageCount; ++page) {
        if (page > 0) writer.newPage();

        painter.save();
        painter.translate(body.left(), body.top() - page * pageHeight);
        const QRectF clip(0, page * pageHeight, body.width(), pageHeight);
        painter.setClipRect(clip);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = clip;
        context.palette.setColor(QPalette::Text, QColor(0x22, 0x22, 0x22));
        doc.documentLayout()->draw(&painter, context);
        painter.restore();

        // Running head (from page 2) and foot: rule, document name, chapter and page number.
        painter.save();
        painter.setFont(footFont);
        painter.setPen(QPen(QColor(kRule), u.FromPt(0.5)));
        const qreal footY = body.bottom() + u.FromMm(8);
        painter.drawLine(QPointF(body.left(), footY), QPointF(body.right(), footY));
        painter.setPen(QColor(kMuted));
        const QRectF footText(body.left(), footY + u.FromPt(3), body.width(), u.FromPt(12));
        painter.drawText(footText, Qt::AlignLeft | Qt::AlignTop,
                         title + QStringLiteral(" ") + version + QStringLiteral(" 解説書"));
        painter.drawText(footText, Qt::AlignRight | Qt::AlignTop,
                         QStringLiteral("%1 / %2").arg(page + 1).arg(pageCount));
        if (page > 0) {
            // The chapter in force at the top of the page.
            QString chapter;
            for (std::size_t k = 0; k < tops.size(); ++k) {
                if (tops[k] <= page * pageHeight + u.FromMm(5)) {
                    chapter = QStringLiteral("%1　%2").arg(k + 1).arg(text.Chapters()[k].title);
                }
            }
            const qreal headY = body.top() - u.FromMm(9);
            const QRectF headText(body.left(), headY - u.FromPt(12), body.width(), u.FromPt(11));
            painter.drawText(headText, Qt::AlignRight | Qt::AlignBottom, chapter);
            painter.setPen(QPen(QColor(kRule), u.FromPt(0.5)));
            painter.drawLine(QPointF(body.left(), headY), QPointF(body.right(), headY));
        }
        painter.restore();
    }
    if (!painter.end()) {
        std::fprintf(stderr, "make-pdf: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

#include "make-pdf.moc"
