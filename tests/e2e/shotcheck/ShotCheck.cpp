// Checks a window screenshot: its size, that it is really drawn (enough distinct
// colours), and that given spots are black.
//
//   mirelda_shotcheck IMAGE WIDTH HEIGHT MIN_COLOURS [X,Y ...]

#include <QColor>
#include <QImage>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace {

// Loads the image named on the command line and checks it for exact size, number of distinct
// colours and blackness of each listed spot. Too few arguments or an unreadable image end the run
// at once through complain(), whose return value of 1 doubles as the exit code. Later checks add
// that 1 to a running count and carry on, so a single run can report several problems.
int complain(const QString& message) {
    std::fprintf(stderr, "shotcheck: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5)
        return complain(QStringLiteral("usage: IMAGE WIDTH HEIGHT MIN_COLOURS [X,Y ...]"));
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QSize expected(QString::fromLatin1(argv[2]).toInt(),
                         QString::fromLatin1(argv[3]).toInt());
    const qsizetype minColours = QString::fromLatin1(argv[4]).toInt();

    QImage image(path);
    if (image.isNull())
        return complain(QStringLiteral("cannot read %1").arg(path));
    // Brings whatever the file held to 32 bits a pixel, the layout that the cast of scan lines to
    // QRgb below depends on.
    image = image.convertToFormat(QImage::Format_RGB32);

    int failures = 0;
    if (image.size() != expected) {
        failures += complain(QStringLiteral("image is %1 x %2, expected %3 x %4")
                                 .arg(image.width())
                                 .arg(image.height())
                                 .arg(expected.width())
                                 .arg(expected.height()));
    }

    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        // The mask drops the top byte of each pixel, so values that differ only there count as one
        // colour.
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            colours.insert(line[x] & RGB_MASK);
    }
    std::printf("shotcheck: %lld distinct colours\n", static_cast<long long>(colours.size()));
    if (colours.size() < minColours) {
        failures += complain(QStringLiteral("only %1 distinct colours, expected at least %2")
                                 .arg(colours.size())
                                 .arg(minColours));
    }

    for (int i = 5; i < argc; ++i) {
        const QStringList xy = QString::fromLatin1(argv[i]).split(QLatin1Char(','));
        // value() gives an empty string for a missing part instead of failing, so an argument
        // without a comma gets as far as the size test and is reported there.
        const QPoint spot(xy.value(0).toInt(), xy.value(1).toInt());
        if (xy.size() != 2 || !image.rect().contains(spot)) {
            failures += complain(QStringLiteral("spot %1 is not inside the image").arg(argv[i]));
            continue;
        }
        const QColor colour = image.pixelColor(spot);
        if (colour != QColor(Qt::black)) {
            failures += complain(QStringLiteral("pixel %1,%2 is %3, expected black")
                                     .arg(spot.x())
                                     .arg(spot.y())
                                     .arg(colour.name()));
        }
    }
    // Folded to 0 or 1 because a raw count could be cut to its low byte by the system: 256
    // failures would then read as success.
    return failures == 0 ? 0 : 1;
}
