#pragma once

#include <QString>

#include <string>

namespace orvanta::ui {

// A help text (CR LF between lines) as a text box shows it.
inline QString DisplayText(const std::string& text)
{
    return QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

}  // namespace orvanta::ui
