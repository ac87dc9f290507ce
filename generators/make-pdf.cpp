// Generates the explanation document: fills the document's text (explanation.html) with the
// program's own help texts, formulas and concept diagram and with examples computed by the real
// core, so that the document always says what the program does, and lays it out on A4 pages.
//
// Usage: make-pdf <output.pdf>

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextObjectInterface>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "BuildInfo.h"
#include "docs/DocumentStyle.h"
#include "docs/DocumentWriter.h"
#include "generators/GeneratorMain.h"
#include "help/HelpTexts.h"
#include "ui/kit/Pictures.h"

namespace orvanta::doc {
namespace {

// Page geometry in millimetres (A4).
constexpr double kPageWidthMm = 210;
constexpr double kPageHeightMm = 297;
constexpr double kMarginSideMm = 22;
constexpr double kMarginTopMm = 24;
constexpr double kMarginBottomMm = 24;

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

// Ends each paragraph that a page end cuts at that page end, and lets the rest begin a paragraph
// of its own, without the margins between them. A paragraph laid over two pages would be drawn
// whole on both, its lines past the page only clipped away: the pages would look right, but
// their text would hold those lines twice, for search, copying and screen readers alike.
void SplitAtPageEnds(QTextDocument& doc)
{
    const qreal pageHeight = doc.pageSize().height();
    const auto pageOf = [&](qreal y) { return static_cast<int>(std::floor(y / pageHeight)); };
    for (int round = 0; round < 500; ++round) {
        // The paragraph, and its line on the next page.
        std::optional<std::pair<QTextBlock, int>> cut;
        for (const Element& e : TopLevel(doc)) {
            if (e.frame) continue;
            const QTextLayout* layout = e.block.layout();
            if (!layout || layout->lineCount() < 2) continue;
            const int first = pageOf(e.rect.top() + layout->lineAt(0).y() + 1);
            for (int k = 1; k < layout->lineCount() && !cut; ++k) {
                if (pageOf(e.rect.top() + layout->lineAt(k).y() + 1) != first) cut = {{e.block, k}};
            }
            if (cut) break;
        }
        if (!cut) return;
        const auto& [block, line] = *cut;
        QTextBlockFormat head = block.blockFormat();
        QTextBlockFormat rest = head;
        head.setBottomMargin(0);
        rest.setTopMargin(0);
        rest.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
        QTextCursor cursor(block);
        cursor.setBlockFormat(head);
        cursor.setPosition(block.position() + block.layout()->lineAt(line).textStart());
        cursor.insertBlock(rest, cursor.charFormat());
    }
    Fail(QStringLiteral("the paragraphs do not settle on their pages"));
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

// --- The pages ----------------------------------------------------------------------------------

// The PDF file, its units and the text area of its pages, in device pixels.
struct Pdf {
    std::unique_ptr<QPdfWriter> writer;
    Units units;
    QRectF body;
};

QString VersionText()
{
    return QStringLiteral("%1.%2.%3").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionRevision);
}

Pdf OpenPdf(const QString& path)
{
    auto writer = std::make_unique<QPdfWriter>(path);
    writer->setCreator(QString::fromUtf8(kAppTitle) + QLatin1Char(' ') + VersionText());
    writer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    const Units u(writer->resolution());
    const QRectF body(u.FromMm(kMarginSideMm), u.FromMm(kMarginTopMm),
                      u.FromMm(kPageWidthMm - 2 * kMarginSideMm),
                      u.FromMm(kPageHeightMm - kMarginTopMm - kMarginBottomMm));
    return {std::move(writer), u, body};
}

// The document to lay the text out in, measured in the PDF's units.
std::unique_ptr<QTextDocument> NewDocument(const Pdf& pdf, const Writer& text)
{
    const Units& u = pdf.units;
    auto doc = std::make_unique<QTextDocument>();
    doc->documentLayout()->setPaintDevice(pdf.writer.get());
    doc->setDocumentMargin(0);
    doc->setPageSize(pdf.body.size());
    doc->setDefaultFont(SansFont(9.8));
    doc->setDefaultStyleSheet(text.StyleSheet());
    // The diagram keeps the proportions of the main window's picture, at three quarters of
    // a point per picture pixel.
    auto* diagram = new ConceptDiagramObject(QSizeF(u.FromPt(235 * 0.75), u.FromPt(350 * 0.75)),
                                             u.FromPt(0.6), doc.get());
    doc->documentLayout()->registerHandler(kConceptObject, diagram);
    return doc;
}

void Build(QTextDocument& doc, const Writer& text, const std::vector<int>& pages)
{
    doc.setHtml(text.Html(pages));
    QTextCursor marker = doc.find(kConceptMarker);
    if (marker.isNull()) Fail(QStringLiteral("the concept diagram has no place"));
    QTextCharFormat object;
    object.setObjectType(kConceptObject);
    marker.insertText(QString(QChar::ObjectReplacementCharacter), object);
    KeepTogether(doc);
    SplitAtPageEnds(doc);
}

// Lays the document out twice, the second time with the contents' page numbers, which must
// leave the chapters where they were. Gives where each chapter begins.
std::vector<qreal> LayOut(QTextDocument& doc, const Writer& text)
{
    const qreal pageHeight = doc.pageSize().height();
    Build(doc, text, {});
    const std::vector<int> pages = PagesOf(ChapterTops(doc, text.Chapters()), pageHeight);
    Build(doc, text, pages);
    const std::vector<qreal> tops = ChapterTops(doc, text.Chapters());
    if (PagesOf(tops, pageHeight) != pages)
        Fail(QStringLiteral("the table of contents moved the chapters"));
    return tops;
}

// Running head (from page 2) and foot: rule, document name, chapter and page number.
void PaintMargins(QPainter& painter, const Pdf& pdf, const Writer& text,
                  const std::vector<qreal>& tops, int page, int pageCount)
{
    const Units& u = pdf.units;
    const QRectF& body = pdf.body;
    painter.save();
    painter.setFont(SansFont(7.5));
    painter.setPen(QPen(QColor(kRule), u.FromPt(0.5)));
    const qreal footY = body.bottom() + u.FromMm(8);
    painter.drawLine(QPointF(body.left(), footY), QPointF(body.right(), footY));
    painter.setPen(QColor(kMuted));
    const QRectF footText(body.left(), footY + u.FromPt(3), body.width(), u.FromPt(12));
    painter.drawText(footText, Qt::AlignLeft | Qt::AlignTop,
                     QString::fromUtf8(kAppTitle) + QStringLiteral(" ") + VersionText() +
                         QStringLiteral(" 解説書"));
    painter.drawText(footText, Qt::AlignRight | Qt::AlignTop,
                     QStringLiteral("%1 / %2").arg(page + 1).arg(pageCount));
    if (page > 0) {
        // The chapter in force at the top of the page.
        QString chapter;
        for (std::size_t k = 0; k < tops.size(); ++k) {
            if (tops[k] <= page * body.height() + u.FromMm(5)) {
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

// The pages that hold anything: the layout counts a page that only the space after the last
// paragraph reaches, or an empty paragraph at the end.
int ContentPages(QTextDocument& doc)
{
    qreal bottom = 0;
    for (const Element& e : TopLevel(doc)) {
        if (e.frame) {
            bottom = std::max(bottom, e.rect.bottom());
        } else if (!e.block.text().trimmed().isEmpty()) {
            bottom = std::max(bottom, e.rect.bottom() - e.block.blockFormat().bottomMargin());
        }
    }
    const qreal pageHeight = doc.pageSize().height();
    return std::max(1, static_cast<int>(std::ceil(bottom / pageHeight - 1e-9)));
}

// Paints each page's share of the laid-out document into its text area, with its margins.
bool PaintPages(const Pdf& pdf, QTextDocument& doc, const Writer& text,
                const std::vector<qreal>& tops)
{
    const QRectF& body = pdf.body;
    const qreal pageHeight = body.height();
    const int pageCount = ContentPages(doc);
    QPainter painter(pdf.writer.get());
    for (int page = 0; page < pageCount; ++page) {
        if (page > 0) pdf.writer->newPage();

        painter.save();
        painter.translate(body.left(), body.top() - page * pageHeight);
        const QRectF clip(0, page * pageHeight, body.width(), pageHeight);
        painter.setClipRect(clip);
        QAbstractTextDocumentLayout::PaintContext context;
        // The layout draws what touches its clip: a paragraph that ends where the next page
        // begins, or begins where this one ends, must not, as its text would be on both.
        const qreal edge = pdf.units.FromPt(0.5);
        context.clip = clip.adjusted(0, edge, 0, -edge);
        context.palette.setColor(QPalette::Text, QColor(0x22, 0x22, 0x22));
        doc.documentLayout()->draw(&painter, context);
        painter.restore();

        PaintMargins(painter, pdf, text, tops, page, pageCount);
    }
    return painter.end();
}

generators::Outcome Write(const QStringList& args)
{
    QFile source(QStringLiteral(":/explanation.html"));
    if (!source.open(QIODevice::ReadOnly)) Fail(QStringLiteral("the document text is missing"));

    const Pdf pdf = OpenPdf(args.first());
    const help::HelpTables tables;
    const Writer text(pdf.units, tables, QString::fromUtf8(source.readAll()));
    pdf.writer->setTitle(text.Title());
    const std::unique_ptr<QTextDocument> doc = NewDocument(pdf, text);
    const std::vector<qreal> tops = LayOut(*doc, text);
    if (!PaintPages(pdf, *doc, text, tops)) {
        std::fprintf(stderr, "make-pdf: could not write %s\n", qPrintable(args.first()));
        return generators::Outcome::kFailed;
    }
    return generators::Outcome::kWritten;
}

}  // namespace
}  // namespace orvanta::doc

int main(int argc, char** argv)
{
    return orvanta::generators::Main<QGuiApplication>(
        argc, argv, {"make-pdf <output.pdf>", 1, 1, orvanta::doc::Write});
}

#include "make-pdf.moc"
