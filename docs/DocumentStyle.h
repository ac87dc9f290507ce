#pragma once

// What the explanation document's text and its pages share: colours, fonts, lengths and the
// chapters.

#include <QFont>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "ui/kit/Fonts.h"

namespace orvanta::doc {

inline const QString kAccent = QStringLiteral("#1f4e79");
inline const QString kAccentLight = QStringLiteral("#e6eef6");
inline const QString kRule = QStringLiteral("#b4c4d6");
inline const QString kNoteGround = QStringLiteral("#f4f6f9");
inline const QString kMuted = QStringLiteral("#5b6672");

[[noreturn]] inline void Fail(const QString& message)
{
    std::fprintf(stderr, "make-pdf: %s\n", message.toLocal8Bit().constData());
    std::exit(1);
}

inline QString Str(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline QString Esc(std::string_view text) { return Str(text).toHtmlEscaped(); }

inline QStringList Lines(std::string_view text) { return Str(text).split(QStringLiteral("\r\n")); }

inline QFont SansFont(qreal points)
{
    QFont font;
    font.setFamilies(ui::GothicFamilies());
    font.setPointSizeF(points);
    return font;
}

inline QString CssFamilies(const QStringList& families)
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

// Where the text puts the concept diagram, which the pages draw as vectors.
inline const QString kConceptMarker = QStringLiteral("[[concept-diagram]]");

struct Chapter {
    QString anchor;
    QString title;
    bool newPage = false;
};

}  // namespace orvanta::doc
