/*
 * Turns the source text of the explanation document into the HTML that its pages are laid out
 * from. The constructor cuts the source into title, style sheet, body and chapters, then fills a
 * map of named values by running the core on worked examples, so the numbers in the prose are
 * computed and not typed. Html takes the body through Layout, which rewrites its markup, then
 * through Fill, which replaces the placeholders from that map. A missing section, an unknown name
 * or an example without a result ends the program through Fail.
 */
#include "docs/DocumentWriter.h"

#include <QRegularExpression>
#include <QStringList>

#include <initializer_list>
#include <utility>

#include "BuildInfo.h"
#include "core/Calculate.h"
#include "core/NumberText.h"
#include "core/Rate.h"
#include "docs/CashFlowChapter.h"

namespace orvanta::doc {

using core::BaseValue;
using core::PayTiming;
using core::Quantity;
using core::ResultField;
using core::SeriesKind;

namespace {

// --- Worked examples ---------------------------------------------------------------------------

QString Name(Quantity q) { return Str(core::QuantityName(q)); }

QString Num(float value) { return Str(core::SingleToText(value)); }

QString Assign(Quantity q, float value) { return Name(q) + QStringLiteral(" = ") + Num(value); }

// A rate as the percentage a reader would say.
QString Pct(float rate) { return Num(rate * 100.0f); }

// The quantities an example gives, in the order a reader would write them.
std::vector<Quantity> GivenOf(const WorkedExample& e)
{
    const core::CalcState& s = e.state;
    // A payback example has the same three inputs whatever Val and Cat hold, so it returns before
    // they are read.
    if (e.mode == core::Mode::PaybackPeriod) return {Quantity::C, Quantity::R, Quantity::i};
    std::vector<Quantity> given;
    // One base value is given, then i and n, and h for a Rat series alone. Under M the quantity's
    // name depends on the series, so PeriodicQuantity picks it.
    switch (s.Val) {
        case BaseValue::P: given.push_back(Quantity::P); break;
        case BaseValue::M: given.push_back(core::PeriodicQuantity(s.Cat)); break;
        case BaseValue::S: given.push_back(Quantity::S); break;
    }
    given.insert(given.end(), {Quantity::i, Quantity::n});
    if (s.Cat == SeriesKind::Rat) given.push_back(Quantity::h);
    return given;
}

// Gives the inputs as one line of "name = value" pieces with commas between, read from the
// example's state before any calculation.
QString InputsText(const WorkedExample& e)
{
    QStringList parts;
    for (Quantity q : GivenOf(e)) parts << Assign(q, e.state.Value(q));
    return parts.join(QStringLiteral(", "));
}

QString TimingName(PayTiming pay)
{
    return pay == PayTiming::End ? QStringLiteral("期末払い") : QStringLiteral("期首払い");
}

}  // namespace

// A worked example together with what the core made of it. It stands outside the unnamed namespace
// because Writer::ExampleRows, a class member, takes it in its signature.
struct Example {
    WorkedExample input;
    ExampleResult result;

    // at throws when the run left no text for f, so a gap in the results cannot pass as an empty
    // value.
    QString Field(ResultField f) const { return Str(result.texts.at(f)); }
    QString ResultsText() const
    {
        QStringList parts;
        // CaseResults says which quantities this case yields and in which field each one's text
        // lies, so the line follows the case and not a fixed list.
        for (const core::CaseResult& r : core::CaseResults(input.state, input.mode)) {
            parts << Name(r.quantity) + QStringLiteral(" = ") + Field(r.field);
        }
        return parts.join(QStringLiteral(", "));
    }
};

namespace {

// Runs the examples of one topic and keeps them in the order of kWorkedExamples. SetExamples
// depends on that order when it takes the first two by position. The examples are run anew on each
// call.
std::vector<Example> ExamplesOf(ExampleTopic topic)
{
    std::vector<Example> list;
    for (const WorkedExample& e : kWorkedExamples) {
        if (e.topic != topic) continue;
        list.push_back({e, RunExample(e)});
        if (list.back().result.outcome != core::CalcOutcome::Written)
            Fail(QStringLiteral("a worked example has no result"));
    }
    return list;
}

// Returns what lies between <tag> and its closing tag, line breaks included. The match is greedy,
// so it reaches to the last closing tag in the text, and the opening tag has to be written without
// attributes.
QString Section(const QString& text, const QString& tag)
{
    static const QRegularExpression::PatternOptions kOptions =
        QRegularExpression::DotMatchesEverythingOption;
    const QRegularExpression re(QStringLiteral("<%1>(.*)</%1>").arg(tag), kOptions);
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) Fail(QStringLiteral("the document text has no <%1>").arg(tag));
    return m.captured(1);
}

// A chapter of the document text: <h1>title</h1>, or <h1 class="new-page">title</h1>.
const QRegularExpression& ChapterTag()
{
    // The constructor and Layout both use this one expression, so the chapters collected by the
    // first match the pieces split by the second. Group 1 is present for a new page and group 2 is
    // the title.
    static const QRegularExpression re(QStringLiteral("<h1( class=\"new-page\")?>(.*?)</h1>"));
    return re;
}

// Replaces each match of re by what make gives for it.
template <class Make>
QString ReplaceEach(const QString& text, const QRegularExpression& re, Make make)
{
    QString out;
    qsizetype done = 0;
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Copies the text since the last match, then the replacement. In "a{{x}}b" the match runs
        // from 1 to 6, so "a" and the value are added and the "b" from 6 on follows after the
        // loop. The replacement is not searched again, so a placeholder inside a value would stay
        // unfilled.
        out += text.mid(done, m.capturedStart() - done) + make(m);
        done = m.capturedEnd();
    }
    return out + text.mid(done);
}

// The text of <nobr> stays on one line.
QString NoBreaks(const QString& html)
{
    static const QRegularExpression kNoBreak(QStringLiteral("<nobr>(.*?)</nobr>"));
    return ReplaceEach(html, kNoBreak, [](const QRegularExpressionMatch& m) {
        // The tags themselves are dropped. Html calls this after Fill, so spaces that came in with
        // a value are bound as well.
        return m.captured(1).replace(QLatin1Char(' '), QChar(0x00A0));
    });
}

// The lines of a text the program shows, as its window breaks them.
QString QuoteLines(std::string_view text)
{
    QString body;
    for (const QString& line : Lines(text)) {
        // A blank line gets a non-breaking space, which gives its paragraph something to take up a
        // line with.
        body += line.isEmpty()
                    ? QStringLiteral("<p class=\"quote\">&nbsp;</p>")
                    : QStringLiteral("<p class=\"quote\">%1</p>").arg(line.toHtmlEscaped());
    }
    return body;
}

}  // namespace

Writer::Writer(const Units& units, const help::HelpTables& tables, const QString& source)
    : m_u(units), m_tables(tables)
{
    static const QRegularExpression kComment(QStringLiteral("<!--.*?-->"),
                                             QRegularExpression::DotMatchesEverythingOption);
    // The line breaks of the source are for its reader; its paragraphs are single lines.
    static const QRegularExpression kBreak(QStringLiteral("\\s*\\n\\s*"));
    QString text = source;
    // Comments go first, so that a tag or a chapter heading inside one is not found by the
    // searches below.
    text.remove(kComment);
    m_title = Section(text, QStringLiteral("title"));
    // A line break goes together with the blanks around it and nothing takes its place: "foo", a
    // break and "bar" become "foobar". Words that need a space between them therefore have to
    // share a source line.
    m_styleSheet = Section(text, QStringLiteral("style")).replace(kBreak, QString());
    m_body = Section(text, QStringLiteral("body")).replace(kBreak, QString());
    for (auto it = ChapterTag().globalMatch(m_body); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The number is taken before the chapter is added, so the first anchor is ch1. The order
        // of this list is the order Layout, Contents and the page numbers count in.
        m_chapters.push_back(
            {QStringLiteral("ch%1").arg(m_chapters.size() + 1), m.captured(2), m.hasCaptured(1)});
    }
    MakeValues();
}

QString Writer::Html(const std::vector<int>& pages) const
{
    // Layout has to come before Fill. It resolves {{chapter}}, which Fill would reject as a name
    // without a value, and its table rule must not meet the tables that the values bring, as those
    // already carry their style.
    const QString body = NoBreaks(Fill(Layout(m_body), pages));
    // A mistyped placeholder would otherwise reach the page as it stands.
    if (body.contains(QStringLiteral("{{")) || body.contains(QStringLiteral("}}")))
        Fail(QStringLiteral("the document text has a placeholder that is not closed"));
    return QStringLiteral("<html><body>") + body + QStringLiteral("</body></html>");
}

// Rewrites the short markup of the source into HTML with explicit styles and sizes. Placeholders
// other than {{chapter}} pass through untouched for Fill.
QString Writer::Layout(const QString& body) const
{
    static const QRegularExpression kTable(QStringLiteral("<table([^>]*)>"));
    static const QRegularExpression kHeadCell(QStringLiteral("<th(\\s[^>]*)?>"));
    static const QRegularExpression kQuote(
        QStringLiteral("<blockquote title=\"([^\"]*)\">(.*?)</blockquote>"));
    QString html = body;
    // Runs before the quotes and chapter headings are expanded, because these open tables with a
    // style of their own that would be given a second one here. The source's attributes are joined
    // on outside arg, so a width such as 50% is not read as a marker.
    html = ReplaceEach(html, kTable, [&](const QRegularExpressionMatch& m) {
        return QStringLiteral("<table width=\"100%\" cellspacing=\"0\"") + m.captured(1) +
               QStringLiteral(" style=\"%1\">").arg(TableStyle());
    });
    // A head cell becomes an ordinary cell with a ground colour. The pattern asks for a blank or >
    // right after "th", which keeps it from matching <thead>; the captured attributes bring their
    // leading blank with them.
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
    // The split drops the headings themselves. Piece 0 is what stands before the first chapter,
    // and piece p belongs to chapter p - 1 of m_chapters: p = 1 gets ChapterHeading(0) and the
    // number 1. A {{chapter}} in piece 0 is not replaced and makes Fill stop the program.
    html = parts.front();
    for (qsizetype p = 1; p < parts.size(); ++p) {
        QString part = parts[p];
        html += ChapterHeading(static_cast<std::size_t>(p - 1)) +
                part.replace(QStringLiteral("{{chapter}}"), QString::number(p));
    }
    return html;
}

// Replaces each {{name}}: the contents table, a gap of a given size, or an entry of m_values.
// Values go in unescaped, so they have to be finished HTML when they are set.
QString Writer::Fill(const QString& text, const std::vector<int>& pages) const
{
    static const QRegularExpression kPlaceholder(QStringLiteral("\\{\\{([^{}]+)\\}\\}"));
    return ReplaceEach(text, kPlaceholder, [&](const QRegularExpressionMatch& m) {
        const QString name = m.captured(1);
        if (name == QStringLiteral("contents")) return Contents(pages);
        if (name.startsWith(QStringLiteral("gap "))) {
            bool ok = false;
            // "gap 8" leaves "8" after its first four characters and gives a spacer of 8 points.
            const double pt = name.mid(4).toDouble(&ok);
            if (!ok) Fail(QStringLiteral("a gap without its size: ") + name);
            return Spacer(pt);
        }
        const auto it = m_values.find(name);
        if (it == m_values.end()) Fail(QStringLiteral("no value for {{%1}}").arg(name));
        return it->second;
    });
}

QString Writer::TableStyle() const
{
    return QStringLiteral("border-collapse: collapse; border-style: solid; border-color: %1;")
        .arg(kRule);
}

// Opens a table across the full width; the caller writes the closing tag. extra is appended inside
// the style attribute, straight after the semicolon that ends TableStyle. The border of 0.6 pt is
// 0.8 CSS pixels, which Px rounds to 1.
QString Writer::TableOpen(bool border, qreal padPt, const QString& extra) const
{
    return QStringLiteral(
               "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"%1\" border=\"%2\" "
               "style=\"%3%4\">")
        .arg(m_u.Px(padPt), border ? m_u.Px(0.6) : QStringLiteral("0"), TableStyle(), extra);
}

// A vertical gap made of a paragraph whose tiny font lets the line height set its size: 10 pt is
// 13.3 CSS pixels and becomes 13.
QString Writer::Spacer(qreal pt) const
{
    return QStringLiteral("<p style=\"margin: 0px; font-size: 1pt; line-height: %1px;\">&nbsp;</p>")
        .arg(m_u.Px(pt));
}

QString Writer::ChapterHeading(std::size_t k) const
{
    const Chapter& c = m_chapters.at(k);
    // A chapter on a new page has no gap before its heading, since the page break belongs to the
    // table and a spacer would fall ahead of it. The title is markup from the source and is not
    // escaped. It goes in with the same arg call as the other strings, so a percent sign in it is
    // not replaced.
    return (c.newPage ? QString() : Spacer(10)) +
           TableOpen(false, 5,
                     c.newPage ? QStringLiteral(" page-break-before: always;") : QString()) +
           QStringLiteral(
               "<tr><td width=\"%1\" align=\"center\" valign=\"middle\" bgcolor=\"%2\">"
               "<span style=\"color: #ffffff; font-size: 14pt; font-weight: bold;\">%3</span>"
               "</td><td valign=\"middle\" bgcolor=\"%4\"><a name=\"%5\"></a>"
               "<span style=\"color: %2; font-size: 14pt; font-weight: bold;\">%6</span></td>"
               "</tr></table>")
               .arg(m_u.Px(30), kAccent, QString::number(k + 1), kAccentLight, c.anchor, c.title) +
           Spacer(8);
}

// Draws a blockquote of the source as a framed box under its title attribute. Both strings come
// from the source as HTML and stay unescaped; placeholders in them are filled later.
QString Writer::Quote(const QString& caption, const QString& body) const
{
    return TableOpen(true, 7) +
           QStringLiteral(
               "<tr><td bgcolor=\"%1\"><p class=\"small\" style=\"margin-bottom: %2px;\">"
               "<b>%3</b></p>%4</td></tr></table>")
               .arg(kNoteGround, m_u.Px(3), caption, body) +
           Spacer(8);
}

QString Writer::Contents(const std::vector<int>& pages) const
{
    QString rows;
    for (std::size_t k = 0; k < m_chapters.size(); ++k) {
        // Two digits hold the place of a page number that is not known yet, so the column is laid
        // out with text of about the right width.
        const QString page = k < pages.size() ? QString::number(pages[k]) : QStringLiteral("00");
        // arg fills the lowest marker still open, so the calls must follow the numbering. The
        // title comes in the last call, where a marker-like text inside it is no longer replaced.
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

QString Writer::CaseCard(SeriesKind cat, PayTiming pay, BaseValue val) const
{
    return Card(m_tables.FuncText(val, pay, cat), m_tables.FormText(0, val, pay, cat),
                m_tables.FormText(1, val, pay, cat));
}

QString Writer::RateCard(SeriesKind cat, PayTiming pay, core::KnownPair known) const
{
    return Card(m_tables.FuncTextR(known, pay, cat), m_tables.FormTextR(0, known, pay, cat),
                m_tables.FormTextR(1, known, pay, cat));
}

// Draws one case as a box: its name on top, then two numbered steps with a formula and its legend.
// The texts come from the help tables unescaped and are escaped here.
QString Writer::Card(std::string_view func, std::string_view form0, std::string_view form1) const
{
    const auto formulaCell = [&](int step, std::string_view form) {
        // The first line of the text is the formula and the second its legend. value gives an
        // empty string where a line is absent, unlike an index, which must be in range.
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

// Payback has a single formula for each timing, so there are no numbered steps and the text is set
// whole in one paragraph.
QString Writer::PaybackCard(PayTiming pay) const
{
    return TableOpen(true, 4.5) +
           QStringLiteral(
               "<tr><td bgcolor=\"%1\"><p class=\"cell\"><b>%2</b></p></td></tr>"
               "<tr><td><p class=\"formula\">%3</p></td></tr>")
               .arg(kAccentLight, Esc(m_tables.FuncTextP(pay)), Esc(m_tables.FormTextP(pay))) +
           QStringLiteral("</table>") + Spacer(7);
}

QString Writer::ExampleRows(const std::vector<Example>& examples, bool byCase) const
{
    // Indexed by the numeric value of SeriesKind, so the names must stay in the order of that
    // enumeration.
    static const QString kKinds[] = {QStringLiteral("等価年価"), QStringLiteral("等差年価"),
                                     QStringLiteral("等比年価")};
    QString rows;
    for (const Example& e : examples) {
        const core::CalcState& s = e.input.state;
        const bool payback = e.input.mode == core::Mode::PaybackPeriod;
        // Payback examples keep their timing in PayP, the others in PayV; reading the wrong one
        // would label the row with a setting its result does not rest on.
        const QString timing = TimingName(payback ? s.PayP : s.PayV);
        const QString what = !byCase ? timing
                             : payback
                                 ? QStringLiteral("回収期間、") + timing
                                 : kKinds[static_cast<int>(s.Cat)] + QStringLiteral("、") + timing;
        // The first column is wider when it names the case as well as the timing: 120 pt is 160
        // CSS pixels, 64 pt is 85.
        rows += QStringLiteral(
                    "<tr><td width=\"%1\"><p class=\"cell\">%2</p></td>"
                    "<td><p class=\"cell\">%3</p></td><td><p "
                    "class=\"cell\"><b>%4</b></p></td></tr>")
                    .arg(m_u.Px(byCase ? 120 : 64), what, InputsText(e.input), e.ResultsText());
    }
    return rows;
}

// Sets the values of one topic under names that start with it, such as equ.inputs or equ.rows. The
// topic needs at least two examples, payment at the end first and at the beginning second, because
// the names below go by position.
void Writer::SetExamples(const QString& topic, ExampleTopic which)
{
    const std::vector<Example> examples = ExamplesOf(which);
    const core::CalcState& in = examples.at(0).input.state;
    // Counts through the enumeration from 0 to R, so a quantity placed after R would get no value.
    // These are the values held in the first example's state; computed results go under .end. and
    // .beg. instead.
    for (int q = 0; q <= static_cast<int>(Quantity::R); ++q) {
        const auto quantity = static_cast<Quantity>(q);
        Set(topic + QLatin1Char('.') + Name(quantity), Num(in.Value(quantity)));
    }
    // Rates are held as fractions, so a rate of 0.05 is stored here as 5.
    Set(topic + QStringLiteral(".i-pct"), Pct(in.i));
    Set(topic + QStringLiteral(".h-pct"), Pct(in.h));
    Set(topic + QStringLiteral(".inputs"), InputsText(examples.at(0).input));
    const char* const kWhen[] = {".end.", ".beg."};
    for (int k = 0; k < 2; ++k) {
        const Example& e = examples.at(k);
        for (const core::CaseResult& r : core::CaseResults(e.input.state, e.input.mode)) {
            Set(topic + QLatin1String(kWhen[k]) + Name(r.quantity), e.Field(r.field));
        }
    }
    Set(topic + QStringLiteral(".rows"), ExampleRows(examples, false));
}

// Fills m_values once, at construction, so that Html can be called repeatedly without running the
// examples again. Each name set here is what a placeholder in the source has to spell exactly.
void Writer::MakeValues()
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
    // The value is a marker and not HTML. Its square brackets pass the check for leftover braces
    // in Html, so it is still in the text when the diagram is to be placed.
    Set(QStringLiteral("concept-diagram"), kConceptMarker);
    Set(QStringLiteral("help1"), QuoteLines(help::Help1Text()));
    Set(QStringLiteral("help2"), QuoteLines(help::Help2Text()));
    Set(QStringLiteral("comm"), QuoteLines(m_tables.CommText()));

    const std::pair<SeriesKind, QString> kinds[] = {{SeriesKind::Equ, QStringLiteral("equ")},
                                                    {SeriesKind::Def, QStringLiteral("def")},
                                                    {SeriesKind::Rat, QStringLiteral("rat")}};
    // Three series and two timings give six names, from cases.equ.end to cases.rat.beg, each
    // holding three cards in the order P, M, S.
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
    Set(QStringLiteral("cases.payback"), PaybackCard(PayTiming::End) + PaybackCard(PayTiming::Beg));

    SetExamples(QStringLiteral("equ"), ExampleTopic::Equ);
    SetExamples(QStringLiteral("def"), ExampleTopic::Def);
    SetExamples(QStringLiteral("rat"), ExampleTopic::Rat);
    SetExamples(QStringLiteral("payback"), ExampleTopic::Payback);
    // SetExamples keeps its list to itself, so the payback examples are run once more to reach
    // their inputs.
    const std::vector<Example> payback = ExamplesOf(ExampleTopic::Payback);
    const core::CalcState& in = payback.at(0).input.state;
    // The plain quotient without interest: C = 1000 and R = 250 give 4.
    Set(QStringLiteral("payback.C/R"), Num(in.C / in.R));
    // These examples may differ in kind as well as timing, so the rows name the case. They get no
    // values by position as the other topics do.
    Set(QStringLiteral("limit.rows"), ExampleRows(ExamplesOf(ExampleTopic::Limit), true));
    SetRateValues();
    for (const auto& [name, value] : CashFlowChapterValues()) Set(name, value);
}

void Writer::SetRateValues()
{
    Set(QStringLiteral("not-unique"), Str(core::kNotUniqueMessage));
    Set(QStringLiteral("comm.rate"),
        QuoteLines(m_tables.CommTextR(core::KnownPair::PM, PayTiming::End, SeriesKind::Equ)));
    QString cards;
    // The rate cards cover the three pairs of known quantities for the Equ series with payment at
    // the end, not the other series or timings.
    for (const auto known : {core::KnownPair::PM, core::KnownPair::PS, core::KnownPair::MS})
        cards += RateCard(SeriesKind::Equ, PayTiming::End, known);
    Set(QStringLiteral("cases.rate"), cards);
    for (int k = 0; k < 2; ++k) {
        const QString topic = k == 0 ? QStringLiteral("rate") : QStringLiteral("rate2");
        const core::CalcState in = RateExample(k);
        const ExampleResult result = RunRateExample(k);
        if (result.outcome != core::CalcOutcome::Written)
            Fail(QStringLiteral("a rate example has no result"));
        // The four quantities come from the example's input state. What the run computed is set
        // apart under .result., so the two cannot overwrite each other.
        for (const Quantity q : {Quantity::P, Quantity::M, Quantity::S, Quantity::n})
            Set(topic + QLatin1Char('.') + Name(q), Num(in.Value(q)));
        // A result is keyed by its field, and QuantityOf turns the field into the quantity it
        // stands for in this state, which gives the name.
        for (const auto& [field, text] : result.texts)
            Set(topic + QStringLiteral(".result.") + Name(core::QuantityOf(field, in)), Str(text));
        // SolveRate works on a copy, so the example's state stays as given. The percentage is
        // taken from the numeric rate it returns, not read back from a result text.
        core::CalcState solved = in;
        Set(topic + QStringLiteral(".i-pct"), Pct(core::SolveRate(solved).i));
    }
}

}  // namespace orvanta::doc
