// Renders the drawn pictures (SVG) into the raw images the program carries: taking one
// costs a fraction of parsing and painting the drawing, or of decoding an image file
// (whose reader loads every image plugin), at every start, and the program needs
// neither the SVG library nor any image plugin at run time.
//
// A raw image: width and height as little-endian 32-bit numbers, then the pixels as
// premultiplied ARGB32, row after row; the icon's as plain ARGB32, the form a window system
// takes an icon in, so that it is handed over without a conversion.
//
//   mirelda_render_pictures OUTDIR ICON.svg MODEL.svg...
//
// writes OUTDIR/icon-<side>.argb, OUTDIR/models/<name>.argb and <name>@2x.argb, and the
// gauge face as OUTDIR/face.argb and face@2x.argb, at the sizes of PictureSizes.h.
//
//   mirelda_render_pictures --icons OUTDIR ICON.svg SIDE...
//
// writes the icon as OUTDIR/<side>.png for the desktop's icon theme.

#include "ui/Style.h"
#include "ui/main/GaugeFace.h"
#include "ui/main/PictureSizes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>

#include <cstdio>

using namespace mirelda;
using namespace mirelda::ui;

namespace {

bool writeRaw(const QImage& image, const QString& raw) {
    QFile out(raw);
    if (image.isNull() || !out.open(QIODevice::WriteOnly))
        return false;
    QByteArray head(8, '\0');
    qToLittleEndian<quint32>(quint32(image.width()), head.data());
    qToLittleEndian<quint32>(quint32(image.height()), head.data() + 4);
    out.write(head);
    for (int y = 0; y < image.height(); ++y)
        out.write(reinterpret_cast<const char*>(image.constScanLine(y)), qint64(image.width()) * 4);
    return out.flush() && out.error() == QFileDevice::NoError;
}

bool render(const QString& svg, QSize size, const QString& raw,
            QImage::Format format = QImage::Format_ARGB32_Premultiplied) {
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return false;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return writeRaw(image.convertToFormat(format), raw);
}

// The face's texts are baked into the program: they must be in the font the windows use,
// not in whatever fontconfig puts in its place.
bool fontIsThere() {
    const QString wanted = ui::pixelFont(14).family();
    const QString found = QFontInfo(ui::pixelFont(14)).family();
    if (found == wanted)
        return true;
    std::fprintf(stderr,
                 "mirelda_render_pictures: the gauge face needs the font %s, but fontconfig "
                 "gives %s; install the package fonts-liberation (tools/setup does)\n",
                 qPrintable(wanted), qPrintable(found));
    return false;
}

// PNG as Qt writes it carries no time or path, so the files are the same at every build.
bool renderPng(const QString& svg, int side, const QString& png) {
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return false;
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, side, side));
    painter.end();
    return image.save(png, "PNG");
}

int renderIcons(const QStringList& args) {
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: mirelda_render_pictures --icons OUTDIR ICON.svg SIDE...\n");
        return 2;
    }
    const QDir out(args.at(2));
    bool ok = QDir().mkpath(out.path());
    for (qsizetype i = 4; i < args.size(); ++i)
        ok = ok && renderPng(args.at(3), args.at(i).toInt(),
                             out.filePath(args.at(i) + QStringLiteral(".png")));
    if (!ok)
        std::fprintf(stderr, "mirelda_render_pictures: an icon could not be rendered\n");
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() > 1 && args.at(1) == QStringLiteral("--icons"))
        return renderIcons(args);
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: %s OUTDIR ICON.svg MODEL.svg...\n", argv[0]);
        return 2;
    }
    if (!fontIsThere())
        return 1;
    const QDir out(args.at(1));
    bool ok = QDir().mkpath(out.filePath(QStringLiteral("models")));
    for (const int side : kIconSides)
        ok = ok &&
             render(args.at(2), QSize(side, side),
                    out.filePath(QStringLiteral("icon-%1.argb").arg(side)), QImage::Format_ARGB32);
    // Each model at 1x and 2x: sharp on ordinary and on high-density screens.
    const QSize model = kModelPictureSize;
    for (qsizetype i = 3; i < args.size(); ++i) {
        const QString base =
            out.filePath(QStringLiteral("models/") + QFileInfo(args.at(i)).completeBaseName());
        ok = ok && render(args.at(i), model, base + QStringLiteral(".argb")) &&
             render(args.at(i), model * 2, base + QStringLiteral("@2x.argb"));
    }
    // The gauge face, painted by the program's own code, at 1x and 2x.
    ok = ok && writeRaw(paintGaugeFace(1.0), out.filePath(QStringLiteral("face.argb"))) &&
         writeRaw(paintGaugeFace(2.0), out.filePath(QStringLiteral("face@2x.argb")));
    if (!ok)
        std::fprintf(stderr, "mirelda_render_pictures: a picture could not be rendered\n");
    return ok ? 0 : 1;
}
