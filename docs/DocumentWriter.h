#pragma once

#include <QString>

#include <map>
#include <string_view>
#include <vector>

#include "core/CalcState.h"
#include "docs/DocumentStyle.h"
#include "docs/WorkedExamples.h"
#include "help/HelpTexts.h"

namespace orvanta::doc {

// A worked example with what the core computes for it.
struct Example;

// Fills the document text (explanation.html) and turns its few conventions, explained at its
// top, into the rich text that Qt lays out.
class Writer {
public:
    Writer(const Units& units, const help::HelpTables& tables, const QString& source);

    QString Title() const { return Fill(m_title, {}); }
    QString StyleSheet() const { return Fill(m_styleSheet, {}); }
    const std::vector<Chapter>& Chapters() const { return m_chapters; }

    // The whole document; pages gives the first page of each chapter, when known.
    QString Html(const std::vector<int>& pages) const;

private:
    // --- The conventions of the document text

    QString Layout(const QString& body) const;

    // Fills {{name}} from the values, {{gap N}} with a space, {{contents}} with the pages.
    QString Fill(const QString& text, const std::vector<int>& pages) const;

    // --- Blocks drawn the same way throughout

    QString TableStyle() const;

    QString TableOpen(bool border, qreal padPt, const QString& extra = QString()) const;

    QString Spacer(qreal pt) const;

    QString ChapterHeading(std::size_t k) const;

    // Text the program shows, in a quiet box with its window's caption.
    QString Quote(const QString& caption, const QString& body) const;

    QString Contents(const std::vector<int>& pages) const;

    // --- What the program says and computes

    // One case: what it computes and its two formulas with their legends, as the help shows them.
    QString CaseCard(SeriesKind cat, PayTiming pay, BaseValue val) const;

    // A rate case: the relation solved for i, then the third value's formula.
    QString RateCard(SeriesKind cat, PayTiming pay, core::KnownPair known) const;
    QString Card(std::string_view func, std::string_view form0, std::string_view form1) const;

    QString PaybackCard(PayTiming pay) const;

    // The rows of an example table: what the example is, what it gives, what comes out.
    QString ExampleRows(const std::vector<Example>& examples, bool byCase) const;

    void Set(const QString& name, const QString& value) { m_values[name] = value; }

    // An example pair (end and beginning of period) under the names topic.*: the inputs of the
    // first, its percentages, what each computes, and the rows of their table.
    void SetExamples(const QString& topic, ExampleTopic which);

    void MakeValues();
    // The rate chapter: the 等価 期末 cards, the notes, and the two examples as the core solves them.
    void SetRateValues();

    const Units& m_u;
    const help::HelpTables& m_tables;
    QString m_title;
    QString m_styleSheet;
    QString m_body;
    std::vector<Chapter> m_chapters;
    std::map<QString, QString> m_values;
};

}  // namespace orvanta::doc
