#pragma once

#include <QFontDatabase>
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

// The families of GothicFamilies() that are installed, in order (all of them when none is),
// for the windows and pictures. A missing family at the head of a font costs Qt a search
// through every installed font for each new size and weight; the font it then takes is the
// same first stand-in. Needs the application object.
inline QStringList InstalledGothicFamilies()
{
    static const QStringList families = [] {
        QStringList installed;
        for (const QString& family : GothicFamilies()) {
            if (QFontDatabase::hasFamily(family)) installed << family;
        }
        return installed.isEmpty() ? GothicFamilies() : installed;
    }();
    return families;
}

// Fixed-width, for the formula lines of the explanation document, so that they keep the
// columns they have in the help window's text.
inline QStringList FixedGothicFamilies()
{
    return {QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP"),
            QStringLiteral("IPAPGothic")};
}

}  // namespace orvanta::ui
