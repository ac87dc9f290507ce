// Generates the explanation document: fills the document's text (explanation.html) with the
// program's own help texts, formulas and concept diagram and with examples computed by the real
// core, so that the document always says what the program does, and lays it out on A4 pages.
//
// Usage: make-pdf <output.pdf>

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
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
#include <initializer_list>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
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
using core::Quantity;
using core::ResultField;
using core::SeriesKind;

// Page geometry in millimetres (A4).
constexpr double kPageWidthMm = 210;
// The body rectangle in main is worked out from these numbers, while the writer gets its sheet
// from QPageSize::A4, so the two must agree. The margins leave a body of 210 - 2 * 22 = 166 mm by
// 297 - 24 - 24 = 249 mm.
constexpr double kPageHeightMm = 297;
constexpr double kMarginSideMm = 22;
constexpr double kMarginTopMm = 24;
constexpr double kMarginBottomMm = 24;

// These colours go into the generated HTML and, as the values MakeValues sets, into the
// placeholders of the document text. The painted frame, head and foot also take kRule and kMuted
// from here, so a change reaches both.
const QString kAccent = QStringLiteral("#1f4e79");
const QString kAccentLight = QStringLiteral("#e6eef6");
const QString kRule = QStringLiteral("#b4c4d6");
const QString kNoteGround = QStringLiteral("#f4f6f9");
const QString kMuted = QStringLiteral("#5b6672");

// Ends the process at once with exit code 1. Callers rely on it not returning: Fill, for instance,
// dereferences its iterator right after the check that calls this.
[[noreturn]] void Fail(const QString& message)
{
    std::fprintf(stderr, "make-pdf: %s\n", message.toLocal8Bit().constData());
    std::exit(1);
}

QString Str(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString Esc(std::string_view text) { return Str(text).toHtmlEscaped(); }

// Splits at CR LF pairs alone; a lone LF stays inside its line. An empty text gives one empty
// line, not an empty list.
QStringList Lines(std::string_view text) { return Str(text).split(QStringLiteral("\r\n")); }

QFont SansFont(qreal points)
{
    QFont font;
    font.setFamilies(ui::GothicFamilies());
    font.setPointSizeF(points);
    return font;
}

// Puts each name in single quotes and joins them with commas for a CSS font-family value: families
// A and B become 'A', 'B'.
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
    // The resolution is fixed here, so the writer's resolution must not change after this object
    // is made. Px is different from the other two: it ignores the resolution and gives whole CSS
    // pixels, so 7 pt becomes 9 (from 9.33) and 0.6 pt becomes 1 (from 0.8).
    explicit Units(int dpi) : m_dpi(dpi) {}
    qreal FromPt(qreal pt) const { return pt * m_dpi / 72.0; }
    qreal FromMm(qreal mm) const { return mm * m_dpi / 25.4; }
    QString Px(qreal pt) const { return QString::number(qRound(pt * 96.0 / 72.0)); }

private:
    int m_dpi;
};

// --- The concept diagram as a text object, painted as vectors into the page ---------------------

constexpr int kConceptObject = QTextFormat::UserObject + 1;

// The text layout treats the diagram as one large character: it asks intrinsicSize for the room to
// reserve and calls drawObject with the rectangle it assigned. Both m_size and m_border are in
// device pixels, like the layout itself.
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
        // A pen paints half its width to either side of the line. Moving the frame out by half the
        // border puts its inner edge on rect, so it does not cover the picture.
        painter->drawRect(rect.adjusted(-m_border / 2, -m_border / 2, m_border / 2, m_border / 2));
        painter->restore();
    }

private:
    QSizeF m_size;
    qreal m_border;
};

// Travels as plain text: MakeValues gives it as the value of {{concept-diagram}}, and build in
// main finds it in the finished document and puts the object in its place. Square brackets keep it
// clear of the check in Html for leftover curly ones.
const QString kConceptMarker = QStringLiteral("[[concept-diagram]]");

// --- Worked examples ---------------------------------------------------------------------------

QString Name(Quantity q) { return Str(core::QuantityName(q)); }

// The quantity a result field holds in the example's case.
Quantity QuantityOf(ResultField f, SeriesKind cat)
{
    // The value and rate fields of a quantity share one name. For the periodic amount that name
    // depends on the kind of series, so callers must pass the kind that belongs to the
    // calculation: Cat for a value example, RCat for a rate example.
    switch (f) {
        case ResultField::ValueP:
        case ResultField::RateP: return Quantity::P;
        case ResultField::ValueM:
        case ResultField::RateM: return core::PeriodicQuantity(cat);
        case ResultField::ValueS:
        case ResultField::RateS: return Quantity::S;
        case ResultField::PeriodN: return Quantity::n;
        case ResultField::RateI: return Quantity::i;
    }
    // Reached only when f holds none of the values listed above.
    return Quantity::P;
}

QString Num(float value) { return Str(core::SingleToText(value)); }

QString Assign(Quantity q, float value) { return Name(q) + QStringLiteral(" = ") + Num(value); }

// A rate as the percentage a reader would say.
QString Pct(float rate) { return Num(rate * 100.0f); }

// The quantities an example gives, in the order a reader would write them.
std::vector<Quantity> GivenOf(const WorkedExample& e)
{
    const core::CalcState& s = e.state;
    // A payback example is described by the same three quantities whatever Val and Cat hold; those
    // two selectors matter only in the other mode.
    if (e.mode == core::Mode::PaybackPeriod) return {Quantity::C, Quantity::R, Quantity::i};
    std::vector<Quantity> given;
    // The base value is the known amount, so it comes first. An example with Val S and series Def
    // gives S, i, n; one with Val M and series Rat gives its periodic quantity, i, n and then h.
    switch (s.Val) {
        case BaseValue::P: given.push_back(Quantity::P); break;
        case BaseValue::M: given.push_back(core::PeriodicQuantity(s.Cat)); break;
        case BaseValue::S: given.push_back(Quantity::S); break;
    }
    given.insert(given.end(), {Quantity::i, Quantity::n});
    if (s.Cat == SeriesKind::Rat) given.push_back(Quantity::h);
    return given;
}

QString InputsText(const WorkedExample& e)
{
    QStringList parts;
    for (Quantity q : GivenOf(e)) parts << Assign(q, e.state.Value(q));
    return parts.join(QStringLiteral(", "));
}

// The results in the order Calculate computes them.
std::vector<ResultField> ResultOrder(const WorkedExample& e)
{
    if (e.mode == core::Mode::PaybackPeriod) return {ResultField::PeriodN};
    // The base value is an input, so the two remaining amounts are the results. ResultsText looks
    // up each field named here in the recorded texts, so this list must name only fields that
    // Calculate writes for the case.
    switch (e.state.Val) {
        case BaseValue::P: return {ResultField::ValueM, ResultField::ValueS};
        case BaseValue::M: return {ResultField::ValueP, ResultField::ValueS};
        case BaseValue::S: return {ResultField::ValueM, ResultField::ValueP};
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

    // Uses at, which throws std::out_of_range when the calculation wrote no text for the field, so
    // a missing result cannot slip into the document as an empty string.
    QString Field(ResultField f) const { return Str(result.texts.at(f)); }
    QString ResultsText() const
    {
        QStringList parts;
        for (ResultField f : ResultOrder(input)) {
            parts << Name(QuantityOf(f, input.state.Cat)) + QStringLiteral(" = ") + Field(f);
        }
        return parts.join(QStringLiteral(", "));
    }
};

// Runs the examples of one topic in the order of kWorkedExamples. SetExamples depends on that
// order, as it takes the first for end of period and the second for beginning of period.
std::vector<Example> ExamplesOf(ExampleTopic topic)
{
    std::vector<Example> list;
    for (const WorkedExample& e : kWorkedExamples) {
        if (e.topic != topic) continue;
        list.push_back({e, RunExample(e)});
        // Any outcome but Written stops the whole run, so no document is made with a gap where a
        // result belongs.
        if (list.back().result.outcome != core::CalcOutcome::Written)
            Fail(QStringLiteral("a worked example has no result"));
    }
    return list;
}

// --- The document ------------------------------------------------------------------------------

struct Chapter {
    QString anchor;
    QString title;
    bool newPage = false;
};

QString Section(const QString& text, const QString& tag)
{
    static const QRegularExpression::PatternOptions kOptions =
        QRegularExpression::DotMatchesEverythingOption;
    // The match is greedy and crosses line breaks: it runs from the first opening tag to the last
    // closing tag of that name. The opening tag must carry no attributes, or it is not found.
    const QRegularExpression re(QStringLiteral("<%1>(.*)</%1>").arg(tag), kOptions);
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) Fail(QStringLiteral("the document text has no <%1>").arg(tag));
    return m.captured(1);
}

// A chapter of the document text: <h1>title</h1>, or <h1 class="new-page">title</h1>.
const QRegularExpression& ChapterTag()
{
    // Capture 1 is present only for a chapter that starts a new page, and capture 2 is the title.
    // The constructor collects the chapters with this pattern and Layout splits the body with it,
    // so both see the same headings in the same order. The dot does not match a line break, which
    // works because the constructor has taken those out of the body.
    static const QRegularExpression re(QStringLiteral("<h1( class=\"new-page\")?>(.*?)</h1>"));
    return re;
}

// Replaces each match of re by what make gives for it.
template <class Make>
QString ReplaceEach(const QString& text, const QRegularExpression& re, Make make)
{
    QString out;
    qsizetype done = 0;
    // Copies the text between matches unchanged. What make returns goes straight to the output and
    // is not searched again, so a placeholder inside a filled-in value would not be filled.
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(done, m.capturedStart() - done) + make(m);
        done = m.capturedEnd();
    }
    return out + text.mid(done);
}

// Fills the document text (explanation.html) and turns its few conventions, explained at its
// top, into the rich text that Qt lays out.
class Writer {
public:
    // Keeps references to units and tables, so both must outlive this object. The order matters:
    // comments go first, then the sections are cut out, then the chapters are counted in the
    // cleaned body.
    Writer(const Units& units, const help::HelpTables& tables, const QString& source)
        : m_u(units), m_tables(tables)
    {
        static const QRegularExpression kComment(QStringLiteral("<!--.*?-->"),
                                                 QRegularExpression::DotMatchesEverythingOption);
        // The line breaks of the source are for its reader; its paragraphs are single lines.
        static const QRegularExpression kBreak(QStringLiteral("\\s*\\n\\s*"));
        QString text = source;
        // Must come before Section is called: a comment that mentions a tag such as <body> would
        // otherwise be taken for the section itself.
        text.remove(kComment);
        m_title = Section(text, QStringLiteral("title"));
        // A line break vanishes together with the blanks around it and leaves no space behind.
        // Words that need a space between them must therefore stand on the same source line.
        m_styleSheet = Section(text, QStringLiteral("style")).replace(kBreak, QString());
        m_body = Section(text, QStringLiteral("body")).replace(kBreak, QString());
        // Anchors are numbered from the size before the insertion, so the first chapter gets ch1
        // and the second ch2. ChapterTops and KeepsWithNext find the headings again by these
        // names.
        for (auto it = ChapterTag().globalMatch(m_body); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            m_chapters.push_back({QStringLiteral("ch%1").arg(m_chapters.size() + 1), m.captured(2),
                                  m.hasCaptured(1)});
        }
        MakeValues();
    }

    QString Title() const { return Fill(m_title, {}); }
    QString StyleSheet() const { return Fill(m_styleSheet, {}); }
    const std::vector<Chapter>& Chapters() const { return m_chapters; }

    // The whole document; pages gives the first page of each chapter, when known.
    QString Html(const std::vector<int>& pages) const
    {
        // The order of the three steps matters. Layout runs first, so its tag rewriting touches
        // the source's own tables and not the cards that Fill brings in, and the headings and
        // quotes it builds can still hold placeholders. NoBreaks runs last, so it also reaches
        // spaces that came with filled-in values.
        const QString body = NoBreaks(Fill(Layout(m_body), pages));
        // A mistyped placeholder would otherwise reach the page as it stands.
        if (body.contains(QStringLiteral("{{")) || body.contains(QStringLiteral("}}")))
            Fail(QStringLiteral("the document text has a placeholder that is not closed"));
        return QStringLiteral("<html><body>") + body + QStringLiteral("</body></html>");
    }

private:
    // --- The conventions of the document text

    QString Layout(const QString& body) const
    {
        static const QRegularExpression kTable(QStringLiteral("<table([^>]*)>"));
        // Blank space is required after th when more follows, so <thead> does not match. The
        // closing tag is replaced as a whole further down, which leaves </thead> alone too.
        static const QRegularExpression kHeadCell(QStringLiteral("<th(\\s[^>]*)?>"));
        static const QRegularExpression kQuote(
            QStringLiteral("<blockquote title=\"([^\"]*)\">(.*?)</blockquote>"));
        QString html = body;
        html = ReplaceEach(html, kTable, [&](const QRegularExpressionMatch& m) {
            return QStringLiteral("<table width=\"100%\" cellspacing=\"0\"") + m.captured(1) +
                   QStringLiteral(" style=\"%1\">").arg(TableStyle());
        });
        html = ReplaceEach(html, kHeadCell, [&](const QRegularExpressionMatch& m) {
            return QStringLiteral("<td%1 bgcolor=\"%2\">").arg(m.captured(1), kAccentLight);
        });
        html.replace(QStringLiteral("</th>"), QStringLiteral("</td>"));
        html.replace(QStringLiteral("<h2>"),
                     QStringLiteral("<h2 style=\"margin-top: %1px; margin-bottom: %2px;\">")
                         .arg(m_u.Px(14), m_u.Px(7)));
        html = ReplaceEach(html, kQuote, [&](const QRegularExpressionMatch& m) {
            return Quote(m.captured(1), m.captured(2));
        });
        // Each chapter: its heading, and its number where the text asks for it.
        const QStringList parts = html.split(ChapterTag());
        // The split drops the heading tags and their captures. Part 0 is what stands before the
        // first chapter, and part p is the text of chapter p, whose entry in m_chapters is p - 1.
        html = parts.front();
        for (qsizetype p = 1; p < parts.size(); ++p) {
            QString part = parts[p];
            // The chapter number has to be filled in here, because Fill has no value of that name.
            // A {{chapter}} ahead of the first heading would therefore end the run.
            html += ChapterHeading(static_cast<std::size_t>(p - 1)) +
                    part.replace(QStringLiteral("{{chapter}}"), QString::number(p));
        }
        return html;
    }

    // Fills {{name}} from the values, {{gap N}} with a space, {{contents}} with the pages.
    QString Fill(const QString& text, const std::vector<int>& pages) const
    {
        // The name is taken exactly as written between the braces, with no trimming: {{ title }}
        // with blanks inside would not be found. A gap carries its size in points, so {{gap 12}}
        // calls Spacer(12).
        static const QRegularExpression kPlaceholder(QStringLiteral("\\{\\{([^{}]+)\\}\\}"));
        return ReplaceEach(text, kPlaceholder, [&](const QRegularExpressionMatch& m) {
            const QString name = m.captured(1);
            if (name == QStringLiteral("contents")) return Contents(pages);
            if (name.startsWith(QStringLiteral("gap "))) {
                bool ok = false;
                const double pt = name.mid(4).toDouble(&ok);
                if (!ok) Fail(QStringLiteral("a gap without its size: ") + name);
                return Spacer(pt);
            }
            const auto it = m_values.find(name);
            if (it == m_values.end()) Fail(QStringLiteral("no value for {{%1}}").arg(name));
            return it->second;
        });
    }

    // The text of <nobr> stays on one line.
    static QString NoBreaks(const QString& html)
    {
        static const QRegularExpression kNoBreak(QStringLiteral("<nobr>(.*?)</nobr>"));
        return ReplaceEach(html, kNoBreak, [](const QRegularExpressionMatch& m) {
            // Every plain space in the match becomes a no-break space and the nobr tag itself is
            // dropped. That includes spaces inside nested tags, so tags with attributes do not
            // belong in a nobr.
            return m.captured(1).replace(QLatin1Char(' '), QChar(0x00A0));
        });
    }

    // --- Blocks drawn the same way throughout

    QString TableStyle() const
    {
        return QStringLiteral("border-collapse: collapse; border-style: solid; border-color: %1;")
            .arg(kRule);
    }

    // Opens the table and leaves the rows and the closing tag to the caller. The border of 0.6 pt
    // comes out as 1 pixel. The text in extra is added to the same style attribute after the
    // common style, which ends with a semicolon.
    QString TableOpen(bool border, qreal padPt, const QString& extra = QString()) const
    {
        return QStringLiteral(
                   "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"%1\" border=\"%2\" "
                   "style=\"%3%4\">")
            .arg(m_u.Px(padPt), border ? m_u.Px(0.6) : QStringLiteral("0"), TableStyle(), extra);
    }

    QString Spacer(qreal pt) const
    {
        // The gap is a paragraph with nothing but a no-break space, in a tiny font and with the
        // line height as its size. IsSpacer recognises it later because trimming removes that
        // character and leaves an empty text.
        return QStringLiteral(
                   "<p style=\"margin: 0px; font-size: 1pt; line-height: %1px;\">&nbsp;</p>")
            .arg(m_u.Px(pt));
    }

    // Builds the heading as a table of one row: the number k + 1 on the accent colour, then the
    // title with the chapter's anchor. The page-break code knows a chapter heading by that anchor.
    // A chapter on a new page gets no spacer ahead of it, as the gap would fall before the break.
    QString ChapterHeading(std::size_t k) const
    {
        const Chapter& c = m_chapters.at(k);
        return (c.newPage ? QString() : Spacer(10)) +
               TableOpen(false, 5,
                         c.newPage ? QStringLiteral(" page-break-before: always;") : QString()) +
               QStringLiteral(
                   "<tr><td width=\"%1\" align=\"center\" valign=\"middle\" bgcolor=\"%2\">"
                   "<span style=\"color: #ffffff; font-size: 14pt; font-weight: bold;\">%3</span>"
                   "</td><td valign=\"middle\" bgcolor=\"%4\"><a name=\"%5\"></a>"
                   "<span style=\"color: %2; font-size: 14pt; font-weight: bold;\">%6</span></td>"
                   "</tr></table>")
                   .arg(m_u.Px(30), kAccent, QString::number(k + 1), kAccentLight, c.anchor,
                        c.title) +
               Spacer(8);
    }

    // Text the program shows, in a quiet box with its window's caption.
    QString Quote(const QString& caption, const QString& body) const
    {
        return TableOpen(true, 7) +
               QStringLiteral(
                   "<tr><td bgcolor=\"%1\"><p class=\"small\" style=\"margin-bottom: %2px;\">"
                   "<b>%3</b></p>%4</td></tr></table>")
                   .arg(kNoteGround, m_u.Px(3), caption, body) +
               Spacer(8);
    }

    QString Contents(const std::vector<int>& pages) const
    {
        QString rows;
        for (std::size_t k = 0; k < m_chapters.size(); ++k) {
            // On the first pass no pages are known, so each row shows 00 to hold the place of a
            // number. The second pass fills in the real ones.
            const QString page =
                k < pages.size() ? QString::number(pages[k]) : QStringLiteral("00");
            // The markers are filled in steps, with the title in the last one. A per cent sign in
            // a title is thus not mistaken for another marker.
            rows += QStringLiteral(
                        "<tr><td width=\"%1\" align=\"right\"><p class=\"cell\"><b>%2</b></p></td>"
                        "<td><p class=\"cell\">%3</p></td>"
                        "<td width=\"%4\" align=\"right\"><p class=\"cell\">%5</p></td></tr>")
                        .arg(m_u.Px(24))
                        .arg(k + 1)
                        .arg(m_chapters[k].title, m_u.Px(40), page);
        }
        return TableOpen(false, 3.5) + rows + QStringLiteral("</table>");
    }

    // --- What the program says and computes

    // The lines of a text the program shows, as its window breaks them.
    static QString QuoteLines(std::string_view text)
    {
        QString body;
        for (const QString& line : Lines(text)) {
            // An empty line gets a no-break space, so its paragraph still has something to set and
            // keeps the height of a line.
            body += line.isEmpty()
                        ? QStringLiteral("<p class=\"quote\">&nbsp;</p>")
                        : QStringLiteral("<p class=\"quote\">%1</p>").arg(line.toHtmlEscaped());
        }
        return body;
    }

    // One case: what it computes and its two formulas with their legends, as the help shows them.
    QString CaseCard(SeriesKind cat, PayTiming pay, BaseValue val) const
    {
        // The first argument of FormText picks the formula: 0 for step 1 of the card and 1 for
        // step 2. RateCard does the same with FormTextR.
        return Card(m_tables.FuncText(val, pay, cat), m_tables.FormText(0, val, pay, cat),
                    m_tables.FormText(1, val, pay, cat));
    }

    // A rate case: the relation solved for i, then the third value's formula.
    QString RateCard(SeriesKind cat, PayTiming pay, core::KnownPair known) const
    {
        return Card(m_tables.FuncTextR(known, pay, cat), m_tables.FormTextR(0, known, pay, cat),
                    m_tables.FormTextR(1, known, pay, cat));
    }

    QString Card(std::string_view func, std::string_view form0, std::string_view form1) const
    {
        // Takes the first line of form as the formula and the second as its legend. If there is no
        // second line, value returns an empty string and the legend stays blank; further lines are
        // not shown.
        const auto formulaCell = [&](int step, std::string_view form) {
            const QStringList lines = Lines(form);
            return QStringLiteral(
                       "<tr><td width=\"%1\" align=\"center\" valign=\"top\"><p class=\"formula\" "
                       "style=\"color: %2;\"><b>%3</b></p></td><td><p class=\"formula\">%4</p>"
                       "<p class=\"legend\">%5</p></td></tr>")
                .arg(m_u.Px(20), kAccent)
                .arg(step + 1)
                .arg(lines.value(0).toHtmlEscaped(), lines.value(1).toHtmlEscaped());
        };
        return TableOpen(true, 4.5) +
               QStringLiteral(
                   "<tr><td colspan=\"2\" bgcolor=\"%1\"><p class=\"cell\"><b>%2</b></p></td></tr>")
                   .arg(kAccentLight, Esc(func)) +
               formulaCell(0, form0) + formulaCell(1, form1) + QStringLiteral("</table>") + Spacer(7);
    }

    QString PaybackCard(PayTiming pay) const
    {
        // The payback card has a single formula, so it has no step column, and the whole text goes
        // into one paragraph without a separate legend.
        return TableOpen(true, 4.5) +
               QStringLiteral(
                   "<tr><td bgcolor=\"%1\"><p class=\"cell\"><b>%2</b></p></td></tr>"
                   "<tr><td><p class=\"formula\">%3</p></td></tr>")
                   .arg(kAccentLight, Esc(m_tables.FuncTextP(pay)), Esc(m_tables.FormTextP(pay))) +
               QStringLiteral("</table>") + Spacer(7);
    }

    // The rows of an example table: what the example is, what it gives, what comes out.
    QString ExampleRows(const std::vector<Example>& examples, bool byCase) const
    {
        // Indexed by the numeric value of SeriesKind, so the names must stand in the order of its
        // enumerators: Equ, Def, Rat.
        static const QString kKinds[] = {QStringLiteral("等価年価"), QStringLiteral("等差年価"),
                                         QStringLiteral("等比年価")};
        QString rows;
        for (const Example& e : examples) {
            const core::CalcState& s = e.input.state;
            const bool payback = e.input.mode == core::Mode::PaybackPeriod;
            const QString timing = TimingName(payback ? s.PayP : s.PayV);
            // With byCase false the rows all belong to one topic and the timing alone tells them
            // apart. With byCase true the rows mix kinds and modes, so the payback mode or the
            // kind of series is put in front, and the first column is wider.
            const QString what =
                !byCase   ? timing
                : payback ? QStringLiteral("回収期間、") + timing
                          : kKinds[static_cast<int>(s.Cat)] + QStringLiteral("、") + timing;
            rows += QStringLiteral(
                        "<tr><td width=\"%1\"><p class=\"cell\">%2</p></td>"
                        "<td><p class=\"cell\">%3</p></td><td><p "
                        "class=\"cell\"><b>%4</b></p></td></tr>")
                        .arg(m_u.Px(byCase ? 120 : 64), what, InputsText(e.input), e.ResultsText());
        }
        return rows;
    }

    void Set(const QString& name, const QString& value) { m_values[name] = value; }

    // An example pair (end and beginning of period) under the names topic.*: the inputs of the
    // first, its percentages, what each computes, and the rows of their table.
    void SetExamples(const QString& topic, ExampleTopic which)
    {
        // Needs two examples at least, the end-of-period one first; at throws if there are fewer.
        // The input values come from the first, so they fit the second only while the pair differs
        // in nothing but timing.
        const std::vector<Example> examples = ExamplesOf(which);
        const core::CalcState& in = examples.at(0).input.state;
        // Walks the enumerators by number from 0 up to R. A quantity declared after R would get no
        // value here, and a placeholder for it would end the run in Fill.
        for (int q = 0; q <= static_cast<int>(Quantity::R); ++q) {
            const auto quantity = static_cast<Quantity>(q);
            Set(topic + QLatin1Char('.') + Name(quantity), Num(in.Value(quantity)));
        }
        Set(topic + QStringLiteral(".i-pct"), Pct(in.i));
        Set(topic + QStringLiteral(".h-pct"), Pct(in.h));
        Set(topic + QStringLiteral(".inputs"), InputsText(examples.at(0).input));
        const char* const kWhen[] = {".end.", ".beg."};
        for (int k = 0; k < 2; ++k) {
            const Example& e = examples.at(k);
            // Results are stored under the topic, .end. or .beg., and the quantity's name. They
            // therefore do not overwrite the inputs set above, which have no timing in their
            // names.
            for (const auto& [field, text] : e.result.texts) {
                Set(topic + QLatin1String(kWhen[k]) + Name(QuantityOf(field, e.input.state.Cat)),
                    Str(text));
            }
        }
        Set(topic + QStringLiteral(".rows"), ExampleRows(examples, false));
    }

    void MakeValues()
    {
        Set(QStringLiteral("title"), Str(kAppTitle));
        Set(QStringLiteral("version"),
            QStringLiteral("%1.%2.%3").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionRevision));
        Set(QStringLiteral("accent"), kAccent);
        Set(QStringLiteral("accent-light"), kAccentLight);
        Set(QStringLiteral("rule"), kRule);
        Set(QStringLiteral("note"), kNoteGround);
        Set(QStringLiteral("muted"), kMuted);
        Set(QStringLiteral("fixed-families"), CssFamilies(ui::FixedGothicFamilies()));
        Set(QStringLiteral("no-value"), Str(core::kNoValueMessage));
        Set(QStringLiteral("concept-diagram"), kConceptMarker);
        Set(QStringLiteral("help1"), QuoteLines(help::Help1Text()));
        Set(QStringLiteral("help2"), QuoteLines(help::Help2Text()));
        Set(QStringLiteral("comm"), QuoteLines(m_tables.CommText()));

        // Three kinds with two timings make six placeholders, from cases.equ.end to cases.rat.beg.
        // Each holds three cards, one for each base value, which makes 18 cards in all.
        const std::pair<SeriesKind, QString> kinds[] = {{SeriesKind::Equ, QStringLiteral("equ")},
                                                        {SeriesKind::Def, QStringLiteral("def")},
                                                        {SeriesKind::Rat, QStringLiteral("rat")}};
        for (const auto& [cat, name] : kinds) {
            for (PayTiming pay : {PayTiming::End, PayTiming::Beg}) {
                QString cards;
                for (BaseValue val : {BaseValue::P, BaseValue::M, BaseValue::S})
                    cards += CaseCard(cat, pay, val);
                Set(QStringLiteral("cases.%1.%2")
                        .arg(name,
                             pay == PayTiming::End ? QStringLiteral("end") : QStringLiteral("beg")),
                    cards);
            }
        }
        Set(QStringLiteral("cases.payback"),
            PaybackCard(PayTiming::End) + PaybackCard(PayTiming::Beg));

        SetExamples(QStringLiteral("equ"), ExampleTopic::Equ);
        SetExamples(QStringLiteral("def"), ExampleTopic::Def);
        SetExamples(QStringLiteral("rat"), ExampleTopic::Rat);
        SetExamples(QStringLiteral("payback"), ExampleTopic::Payback);
        const std::vector<Example> payback = ExamplesOf(ExampleTopic::Payback);
        const core::CalcState& in = payback.at(0).input.state;
        // Divides the inputs of the first payback example, so its R must not be zero. The slash is
        // simply part of the placeholder's name.
        Set(QStringLiteral("payback.C/R"), Num(in.C / in.R));
        Set(QStringLiteral("limit.rows"), ExampleRows(ExamplesOf(ExampleTopic::Limit), true));
        SetRateValues();
    }

    // The rate chapter: the 等価 期末 cards, the notes, and the two examples as the core solves them.
    void SetRateValues()
    {
        Set(QStringLiteral("not-unique"), Str(core::kNotUniqueMessage));
        Set(QStringLiteral("comm.rate"), QuoteLines(m_tables.CommTextR()));
        QString cards;
        for (const auto known : {core::KnownPair::PM, core::KnownPair::PS, core::KnownPair::MS})
            cards += RateCard(SeriesKind::Equ, PayTiming::End, known);
        Set(QStringLiteral("cases.rate"), cards);
        // The first round fills the names beginning with rate and the second those beginning with
        // rate2. RateExample builds a new state on each call, so the inputs shown here and the
        // ones RunRateExample solves are equal but separate copies.
        for (int k = 0; k < 2; ++k) {
            const QString topic = k == 0 ? QStringLiteral("rate") : QStringLiteral("rate2");
            const core::CalcState in = RateExample(k);
            const ExampleResult result = RunRateExample(k);
            if (result.outcome != core::CalcOutcome::Written)
                Fail(QStringLiteral("a rate example has no result"));
            for (const Quantity q : {Quantity::P, Quantity::M, Quantity::S, Quantity::n})
                Set(topic + QLatin1Char('.') + Name(q), Num(in.Value(q)));
            for (const auto& [field, text] : result.texts)
                Set(topic + QStringLiteral(".result.") + Name(QuantityOf(field, in.RCat)), Str(text));
            core::CalcState solved = in;
            // Takes the percentage from the solved number instead of reading it back from the
            // result text. In the first example money doubles in 10 years, so i is 2^(1/10) - 1,
            // about 0.0718, which Pct shows as about 7.18.
            Set(topic + QStringLiteral(".i-pct"), Pct(core::SolveRate(solved).i));
        }
    }

    // References, not copies: main creates both objects before the writer, so they are destroyed
    // after it.
    const Units& m_u;
    const help::HelpTables& m_tables;
    QString m_title;
    QString m_styleSheet;
    QString m_body;
    std::vector<Chapter> m_chapters;
    std::map<QString, QString> m_values;
};

// --- Pagination --------------------------------------------------------------------------------

// One element of the top level of the document: a paragraph or a table.
struct Element {
    QTextBlock block;             // valid for a paragraph
    QTextFrame* frame = nullptr;  // set for a table
    // In device pixels of the whole document, where y runs on through all pages: page n, counted
    // from 0, begins at n times the page height.
    QRectF rect;
};

// Lays the whole document out afresh: after a change of format, Qt's incremental relayout can
// leave blocks further down with positions but without their lines.
void Relayout(QTextDocument& doc)
{
    doc.markContentsDirty(0, doc.characterCount());
    // The size itself is not used. Asking for it makes Qt finish the layout, so the positions read
    // afterwards are final.
    doc.documentLayout()->documentSize();
}

// Lists the direct children of the root frame in document order. Paragraphs inside a table are
// covered by the table's own entry. The rectangles hold only until the next change of format,
// which is why KeepTogether asks for a new list each round.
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

// Looks through the text fragments of every paragraph in the frame, cells included, and stops at
// the first anchor whose name begins with prefix.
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
    // A table counts as a chapter heading when it holds any anchor that begins with ch. Other
    // tables in the document text should not use such names, or they would be tied to what follows
    // them.
    if (e.frame) return HasAnchorPrefix(e.frame, QStringLiteral("ch"));
    return e.block.blockFormat().headingLevel() > 0;
}

// The paragraph with the diagram is not a spacer: its text is the object replacement character,
// which trimming leaves in place.
bool IsSpacer(const Element& e) { return !e.frame && e.block.text().trimmed().isEmpty(); }

void BreakBefore(const Element& e)
{
    // Tables are tried first because a QTextTable is also a QTextFrame; for a paragraph the frame
    // is null and the cast gives null. In each branch the present format is copied, changed in one
    // property and set again, so margins and the heading level that KeepsWithNext reads are kept.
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
    // Each round mends the first problem from the top and then lays everything out again, since a
    // new break shifts all that follows. It ends when a round finds nothing to mend; the limit of
    // 500 rounds keeps it from running on for ever.
    for (int round = 0; round < 500; ++round) {
        const std::vector<Element> list = TopLevel(doc);
        std::optional<std::size_t> fix;
        for (std::size_t k = 0; k < list.size() && !fix; ++k) {
            const Element& e = list[k];
            // The 1 pixel added here, and taken from the bottom below, keeps an element that just
            // touches a page edge from counting as part of the neighbouring page.
            const int first = pageOf(e.rect.top() + 1);
            const bool atPageTop = e.rect.top() - first * pageHeight < 2;
            // A break before something already at the top of its page would change nothing, and
            // the same element would be found again in the next round.
            if (atPageTop) continue;
            // With pages 1000 high, a table from 950 to 1050 starts on page 0, ends on page 1 and
            // is moved. A table as high as a page or higher is left alone, because it would be cut
            // wherever it starts.
            if (e.frame && first != pageOf(e.rect.bottom() - 1) && e.rect.height() < pageHeight) {
                fix = k;
            } else if (KeepsWithNext(e)) {
                // Spacers are passed over, so a heading is judged by the first real content after
                // it. If that content begins on another page, the heading would be left at the
                // foot of this one.
                std::size_t next = k + 1;
                while (next < list.size() && IsSpacer(list[next])) ++next;
                if (next < list.size() && pageOf(list[next].rect.top() + 1) != first) fix = k;
            }
        }
        if (!fix) return;
        // A heading kept with this element moves with it.
        std::size_t start = *fix;
        // Goes back over spacers and headings on the same page. With a chapter heading, a spacer,
        // an h2 and then a table that would be cut, start ends at the chapter heading and all four
        // move together. Spacers ahead of the topmost heading stay behind.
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
        // Stays -1 when no text carries the anchor, and PagesOf then gives page 0, which no real
        // chapter has. The position found is that of the title's paragraph inside the heading
        // table, slightly below the table's own top edge.
        qreal top = -1;
        for (QTextBlock b = doc.begin(); b.isValid() && top < 0; b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                // Compares the whole name, so ch1 does not match ch10.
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

// Page numbers start at 1. With a page height of 1000, tops at 0, 999 and 1000 give pages 1, 1 and
// 2.
std::vector<int> PagesOf(const std::vector<qreal>& tops, qreal pageHeight)
{
    std::vector<int> pages;
    for (qreal top : tops) pages.push_back(static_cast<int>(std::floor(top / pageHeight)) + 1);
    return pages;
}

}  // namespace
}  // namespace orvanta::doc

// The document is built twice, because the contents list needs page numbers that are known only
// after a layout. The finished layout is then painted page by page. The exit code is 0 on success,
// 2 for wrong usage and 1 for other failures reported here.
int main(int argc, char** argv)
{
    using namespace orvanta;
    using namespace orvanta::doc;

    // Has to be set before the application object exists, since that is when Qt loads its platform
    // plugin. The offscreen plugin needs no display; a value already set by the user is respected.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after the application object is made, because Qt takes argc by reference and removes
    // the options it handles itself.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-pdf <output.pdf>\n");
        return 2;
    }
    QFile source(QStringLiteral(":/explanation.html"));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "make-pdf: the document text is missing\n");
        return 1;
    }

    const QString version =
        QStringLiteral("%1.%2.%3").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionRevision);
    const QString title = QString::fromUtf8(kAppTitle);

    QPdfWriter writer(QString::fromLocal8Bit(argv[1]));
    writer.setCreator(title + QLatin1Char(' ') + version);
    // The writer's margins are zero, so painting starts at the corner of the sheet and the head
    // and foot can be drawn outside the text area. The visible margins come from body below.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    const Units u(writer.resolution());

    const QRectF body(u.FromMm(kMarginSideMm), u.FromMm(kMarginTopMm),
                      u.FromMm(kPageWidthMm - 2 * kMarginSideMm),
                      u.FromMm(kPageHeightMm - kMarginTopMm - kMarginBottomMm));

    const help::HelpTables tables;
    const doc::Writer text(u, tables, QString::fromUtf8(source.readAll()));
    writer.setTitle(text.Title());

    QTextDocument doc;
    // Set before any text goes in, so that fonts and CSS lengths are scaled to the writer's
    // resolution and not to a screen's.
    doc.documentLayout()->setPaintDevice(&writer);
    // Qt's own document margin would otherwise be added inside body and shift the text away from
    // the rules of head and foot.
    doc.setDocumentMargin(0);
    // A page of the document is the text area, not the sheet, so page numbers below come from
    // dividing by body.height().
    doc.setPageSize(body.size());
    doc.setDefaultFont(SansFont(9.8));
    // Qt applies the default style sheet while it reads HTML, so this has to come before the first
    // setHtml in build.
    doc.setDefaultStyleSheet(text.StyleSheet());
    // The diagram keeps the proportions of the main window's picture, at three quarters of
    // a point per picture pixel.
    auto* diagram = new ConceptDiagramObject(QSizeF(u.FromPt(235 * 0.75), u.FromPt(350 * 0.75)),
                                             u.FromPt(0.6), &doc);
    // Registered before build runs, because the layout asks the handler for the diagram's size.
    // The document is the parent of the diagram and deletes it.
    doc.documentLayout()->registerHandler(kConceptObject, diagram);

    const auto build = [&](const std::vector<int>& pages) {
        // Replaces the whole content, including the page breaks added in the previous pass, so
        // each pass starts clean.
        doc.setHtml(text.Html(pages));
        QTextCursor marker = doc.find(kConceptMarker);
        if (marker.isNull()) {
            std::fprintf(stderr, "make-pdf: the concept diagram has no place\n");
            std::exit(1);
        }
        QTextCharFormat object;
        object.setObjectType(kConceptObject);
        // find returns a cursor with the marker selected, so this insertion replaces it. It must
        // happen before KeepTogether, as the height of the diagram moves everything below it.
        marker.insertText(QString(QChar::ObjectReplacementCharacter), object);
        KeepTogether(doc);
    };
    const qreal pageHeight = body.height();
    build({});
    const std::vector<int> pages = PagesOf(ChapterTops(doc, text.Chapters()), pageHeight);
    build(pages);
    const std::vector<qreal> tops = ChapterTops(doc, text.Chapters());
    // The numbers printed are those of the first pass. If filling them in has moved a chapter to
    // another page, the contents list would be wrong, so the run ends instead of writing it.
    if (PagesOf(tops, pageHeight) != pages) {
        std::fprintf(stderr, "make-pdf: the table of contents moved the chapters\n");
        return 1;
    }

    const int pageCount = doc.pageCount();
    const QFont footFont = SansFont(7.5);
    QPainter painter(&writer);
    for (int page = 0; page < pageCount; ++page) {
        // The first page is there as soon as the painter starts; a call for page 0 would leave an
        // empty sheet in front.
        if (page > 0) writer.newPage();

        painter.save();
        // Shifts the document so that the slice for this page lands on the text area: for page
        // index 2, the document's y of 2 * pageHeight falls on body.top().
        painter.translate(body.left(), body.top() - page * pageHeight);
        const QRectF clip(0, page * pageHeight, body.width(), pageHeight);
        // The clip is given in document coordinates, since the shift is already in effect. It
        // keeps lines of the neighbouring pages out of the margins, and the same rectangle in the
        // context lets the layout pass over what lies outside.
        painter.setClipRect(clip);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = clip;
        // Applies to text that has no colour of its own; colours from the HTML and the style sheet
        // take precedence.
        context.palette.setColor(QPalette::Text, QColor(0x22, 0x22, 0x22));
        doc.documentLayout()->draw(&painter, context);
        painter.restore();

        // Running head (from page 2) and foot: rule, document name, chapter and page number.
        painter.save();
        painter.setFont(footFont);
        painter.setPen(QPen(QColor(kRule), u.FromPt(0.5)));
        // The text area ends 273 mm down the sheet, so the rule lies at 281 mm with the foot line
        // beneath it.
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
            // The loop does not stop at the first hit: a later chapter replaces an earlier one, so
            // the last that fits remains. The 5 mm allow for the heading's padding, so a chapter
            // that opens the page counts, while one that starts further down is named from the
            // next page on. Ahead of the first chapter the text stays empty and the rule stands
            // alone.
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
    // Ending the painter completes the document. It returns false when the painter is not active,
    // so a painter that never started is reported here too.
    if (!painter.end()) {
        std::fprintf(stderr, "make-pdf: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

#include "make-pdf.moc"
