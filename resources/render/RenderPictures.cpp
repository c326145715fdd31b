// Renders the drawn pictures (SVG) into the PNG files the program carries: a decoded
// PNG costs a fraction of parsing and painting the drawing at every start, and the
// program then needs neither the SVG library nor its icon plugin at run time.
//
//   mirelda_render_pictures OUTDIR MODEL_WIDTH MODEL_HEIGHT ICON.svg MODEL.svg...
//
// writes OUTDIR/icon-<side>.png and OUTDIR/models/<name>.png, <name>@2x.png.

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

namespace {

bool render(const QString& svg, QSize size, const QString& png) {
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return false;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image.save(png, "PNG");
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 6) {
        std::fprintf(stderr, "usage: %s OUTDIR WIDTH HEIGHT ICON.svg MODEL.svg...\n", argv[0]);
        return 2;
    }
    const QDir out(args.at(1));
    const QSize model(args.at(2).toInt(), args.at(3).toInt());
    bool ok = QDir().mkpath(out.filePath(QStringLiteral("models")));
    for (const int side : {16, 32, 48, 64})
        ok = ok && render(args.at(4), QSize(side, side),
                          out.filePath(QStringLiteral("icon-%1.png").arg(side)));
    // Each model at 1x and 2x: sharp on ordinary and on high-density screens.
    for (qsizetype i = 5; i < args.size(); ++i) {
        const QString base =
            out.filePath(QStringLiteral("models/") + QFileInfo(args.at(i)).completeBaseName());
        ok = ok && render(args.at(i), model, base + QStringLiteral(".png")) &&
             render(args.at(i), model * 2, base + QStringLiteral("@2x.png"));
    }
    if (!ok)
        std::fprintf(stderr, "mirelda_render_pictures: a picture could not be rendered\n");
    return ok ? 0 : 1;
}
