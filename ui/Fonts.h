#pragma once

#include <QString>
#include <QStringList>

namespace orvanta::ui {

// The windows, their pictures and the explanation document are set in "ＭＳ Ｐゴシック";
// where it is missing, in IPAPGothic, which has its metrics, and then in Noto Sans CJK JP.
inline QStringList GothicFamilies()
{
    return {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"),
            QStringLiteral("Noto Sans CJK JP")};
}

// Fixed-width, for the formula lines of the explanation document, so that they keep the
// columns they have in the help window's text.
inline QStringList FixedGothicFamilies()
{
    return {QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP"),
            QStringLiteral("IPAPGothic")};
}

}  // namespace orvanta::ui
