#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace orvanta::ui {

// The core speaks UTF-8; the windows speak QString. These are the one crossing.
inline QString FromUtf8(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline std::string ToUtf8(const QString& text) { return text.toStdString(); }

}  // namespace orvanta::ui
