// Build tool: paints the program icon at the sizes the desktop icon theme and Windows need.
//
//   orvanta_render_icons OUTDIR SIZE... [--ico FILE SIZE...]
//
// writes OUTDIR/SIZE.png for every SIZE and, with --ico, a Windows icon whose images are
// PNG streams (Windows reads those since Vista; they keep the file small at 256 pixels).

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <cstdio>
#include <utility>
#include <vector>

#include "generators/GeneratorMain.h"
#include "ui/kit/Pictures.h"

namespace {

using orvanta::generators::Outcome;

constexpr int kMaxIconSize = 256;  // the largest size an .ico entry can describe

QByteArray RenderPng(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        orvanta::ui::PaintAppIcon(painter, QRectF(0, 0, size, size));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) png.clear();
    return png;
}

void AppendLe16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof bytes);
}

void AppendLe32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof bytes);
}

// ICONDIR, then one ICONDIRENTRY per image, then the images; a width of 256 is stored as 0.
QByteArray IcoFile(const std::vector<std::pair<int, QByteArray>>& images)
{
    constexpr quint32 kDirSize = 6;
    constexpr quint32 kEntrySize = 16;
    QByteArray out;
    AppendLe16(out, 0);  // reserved
    AppendLe16(out, 1);  // type: icon
    AppendLe16(out, static_cast<quint16>(images.size()));
    quint32 offset = kDirSize + kEntrySize * static_cast<quint32>(images.size());
    for (const auto& [size, png] : images) {
        const char side = static_cast<char>(size == kMaxIconSize ? 0 : size);
        out.append(side);     // width
        out.append(side);     // height
        out.append('\0');     // palette colours: none
        out.append('\0');     // reserved
        AppendLe16(out, 1);   // colour planes
        AppendLe16(out, 32);  // bits per pixel
        AppendLe32(out, static_cast<quint32>(png.size()));
        AppendLe32(out, offset);
        offset += static_cast<quint32>(png.size());
    }
    for (const auto& image : images) out.append(image.second);
    return out;
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);  // no half-written icon is left behind
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool ParseSizes(const QStringList& args, std::vector<int>& sizes)
{
    for (const QString& arg : args) {
        bool ok = false;
        const int size = arg.toInt(&ok);
        if (!ok || size < 1 || size > kMaxIconSize) {
            std::fprintf(stderr, "not an icon size: %s\n", qPrintable(arg));
            return false;
        }
        sizes.push_back(size);
    }
    return !sizes.empty();
}

Outcome Render(const QStringList& args)
{
    const qsizetype ico = args.indexOf(QStringLiteral("--ico"));
    const QStringList pngArgs = ico < 0 ? args : args.mid(0, ico);
    const QStringList icoArgs = ico < 0 ? QStringList() : args.mid(ico + 1);
    if (pngArgs.size() < 2 || (ico >= 0 && icoArgs.size() < 2)) return Outcome::kWrongCall;

    std::vector<int> pngSizes;
    std::vector<int> icoSizes;
    if (!ParseSizes(pngArgs.mid(1), pngSizes)) return Outcome::kWrongCall;
    if (ico >= 0 && !ParseSizes(icoArgs.mid(1), icoSizes)) return Outcome::kWrongCall;

    const QString outDir = pngArgs.first();
    for (int size : pngSizes) {
        const QByteArray png = RenderPng(size);
        if (png.isEmpty() || !WriteFile(outDir + '/' + QString::number(size) + ".png", png))
            return Outcome::kFailed;
    }
    if (ico >= 0) {
        std::vector<std::pair<int, QByteArray>> images;
        for (int size : icoSizes) {
            images.emplace_back(size, RenderPng(size));
            if (images.back().second.isEmpty()) return Outcome::kFailed;
        }
        if (!WriteFile(icoArgs.first(), IcoFile(images))) return Outcome::kFailed;
    }
    return Outcome::kWritten;
}

}  // namespace

// The painting needs fonts, which a gui application brings.
int main(int argc, char** argv)
{
    return orvanta::generators::Main<QGuiApplication>(
        argc, argv, {"orvanta_render_icons OUTDIR SIZE... [--ico FILE SIZE...]", 2, -1, Render});
}
