/*
 * Builds the named values that the cash-flow chapter of the explanation document puts in its text.
 * One plant example is evaluated by the core at two rates, and the build stops through Fail when
 * the outcomes no longer fit what the prose says about them. After those checks the same rows are
 * rendered as a table and as the lines of the saved file, and the results at the first rate become
 * a table of their own. The pairs go back to the caller, which files them under their names.
 */
#include "docs/CashFlowChapter.h"

#include <QStringList>

#include <string>

#include "core/cashflow/Definitions.h"
#include "core/cashflow/Evaluate.h"
#include "core/cashflow/Table.h"
#include "docs/DocumentStyle.h"
#include "docs/WorkedExamples.h"

namespace orvanta::doc {

namespace {

using core::cashflow::Result;
using core::cashflow::Results;
using core::cashflow::Row;

// The text goes into the markup as it stands, so whatever may hold <, > or & is escaped by the
// caller first; the same holds for RightCell.
QString Cell(const QString& text) { return QStringLiteral("<td><p class=\"cell\">%1</p></td>").arg(text); }

QString RightCell(const QString& text)
{
    return QStringLiteral("<td align=\"right\"><p class=\"cell\">%1</p></td>").arg(text);
}

// The rows of the window's table: 期, 金額, 回数.
QString TableRows(const std::vector<Row>& rows)
{
    QString html;
    // The index of the period at which the next row starts: rows with counts 1, 3 and 1 start at
    // 0, 1 and 4.
    int first = 0;
    for (const Row& row : rows) {
        html += QStringLiteral("<tr>") + Cell(Esc(core::cashflow::PeriodsText(first, row.count))) +
                RightCell(Esc(core::cashflow::DecimalToText(row.amount))) +
                RightCell(QString::number(row.count)) + QStringLiteral("</tr>");
        first += row.count;
    }
    return html;
}

// The saved file, one paragraph a line, without its BOM.
QString FileLines(const std::vector<Row>& rows)
{
    QString text = Str(core::cashflow::WriteTable(rows));
    // Str has decoded the UTF-8 bytes by now, so the mark is a single character and one is
    // removed.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    QString html;
    // The empty piece after a closing line break is skipped, which would otherwise add an empty
    // paragraph.
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        html += QStringLiteral("<p class=\"formula\">%1</p>").arg(line.toHtmlEscaped());
    return html;
}

// A list, because the rate of return can take several lines where the other results have one text.
// The texts are still unescaped; ResultRows escapes them.
QStringList Texts(const Results& r, Result result)
{
    switch (result) {
        case Result::Npv: return {Str(r.npv)};
        case Result::Nav: return {Str(r.nav)};
        case Result::Nfv: return {Str(r.nfv)};
        case Result::Irr: {
            QStringList lines;
            for (const std::string_view line : core::cashflow::IrrLines(r)) lines << Str(line);
            return lines;
        }
        case Result::Mirr: return {Str(r.mirr)};
        case Result::Payback: return {Str(r.payback)};
        case Result::DiscPayback: return {Str(r.discPayback)};
        case Result::Pi: return {Str(r.pi)};
    }
    // Reached by no enumerator named above; an empty list makes ResultRows write no row.
    return {};
}

// Every result in the window's order, each further rate of return under the first with an
// empty caption, as すべてコピー writes them.
QString ResultRows(const Results& results)
{
    QString html;
    for (const auto& definition : core::cashflow::Definitions()) {
        const QStringList texts = Texts(results, definition.result);
        for (qsizetype k = 0; k < texts.size(); ++k) {
            html += QStringLiteral("<tr>") + Cell(k == 0 ? Esc(definition.caption) : QString()) +
                    RightCell(texts[k].toHtmlEscaped()) + QStringLiteral("</tr>");
        }
    }
    return html;
}

}  // namespace

std::vector<std::pair<QString, QString>> CashFlowChapterValues()
{
    const PlantExample plant;
    const std::vector<Row> rows = plant.Rows();
    const Results at = core::cashflow::Evaluate(rows, AllRatesAt(plant.rate));
    const Results other = core::cashflow::Evaluate(rows, AllRatesAt(plant.otherRate));
    // The prose says what these results are: two rates, a positive NPV at the rate, a negative
    // one at the other rate.
    if (at.irr.size() != 2 || at.everyRate || at.irrUnproven)
        Fail(QStringLiteral("the cash-flow example has not two rates of return"));
    // The sign is read from the written text, where a leading '-' marks a negative amount. empty()
    // is tested first because front() of an empty text is undefined.
    if (at.npv.empty() || at.npv.front() == '-' || at.npv == "0")
        Fail(QStringLiteral("the cash-flow example does not pay at its rate"));
    if (other.npv.empty() || other.npv.front() != '-')
        Fail(QStringLiteral("the cash-flow example pays at its other rate"));
    const auto number = [](int value) { return QString::number(value); };
    // Reading irr[0] and irr[1] relies on the size check above, since Fail does not return. The
    // low and high names take the rates in the order Evaluate lists them. The removal year is
    // derived, so 10 years give 11.
    return {
        {QStringLiteral("cf.cost"), number(plant.cost)},
        {QStringLiteral("cf.repair"), number(plant.repair)},
        {QStringLiteral("cf.repair-year"), number(plant.repairYear)},
        {QStringLiteral("cf.income"), number(plant.income)},
        {QStringLiteral("cf.years"), number(plant.years)},
        {QStringLiteral("cf.removal"), number(plant.removal)},
        {QStringLiteral("cf.removal-year"), number(plant.years + 1)},
        {QStringLiteral("cf.repair-net"), number(plant.income - plant.repair)},
        {QStringLiteral("cf.rate"), Str(plant.rate)},
        {QStringLiteral("cf.other-rate"), Str(plant.otherRate)},
        {QStringLiteral("cf.table"), TableRows(rows)},
        {QStringLiteral("cf.file"), FileLines(rows)},
        {QStringLiteral("cf.results"), ResultRows(at)},
        {QStringLiteral("cf.irr.low"), Str(at.irr[0].text)},
        {QStringLiteral("cf.irr.high"), Str(at.irr[1].text)},
        {QStringLiteral("cf.other.npv"), Str(other.npv)},
    };
}

}  // namespace orvanta::doc
