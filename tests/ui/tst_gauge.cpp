#include "tests/support/Pixels.h"
#include "ui/main/GaugeCanvas.h"
#include "ui/main/GaugeFace.h"
#include "ui/main/ModelPictures.h"

#include <QResource>
#include <QtTest>

#include <climits>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

using namespace mirelda;
using namespace mirelda::ui;

namespace {

bool isWhite(QColor c) {
    return c.red() > 220 && c.green() > 220 && c.blue() > 220;
}

// A strongly red pixel within the square of the given half size around a point.
bool redNear(const QImage& image, QPoint at, int half = 1) {
    for (int y = at.y() - half; y <= at.y() + half; ++y) {
        for (int x = at.x() - half; x <= at.x() + half; ++x) {
            if (image.valid(x, y) && isRed(image.pixelColor(x, y))) {
                return true;
            }
        }
    }
    return false;
}

int redPixelsIn(const QImage& image, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            count += isRed(image.pixelColor(x, y)) ? 1 : 0;
        }
    }
    return count;
}

// Point at a needle angle and radius from the centre, in logical pixels.
QPoint onScale(double degrees, double radius) {
    const double r = degrees * std::numbers::pi / 180.0;
    return QPoint(qRound(125 - std::sin(r) * radius), qRound(125 + std::cos(r) * radius));
}

const QRect kLowerWindow(86, 156, 79, 13);

} // namespace

class TestGauge : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { m_face = paintGaugeFace(1.0); }

    void needleGeometry_data();
    void needleGeometry();
    void needleEndIsRed_data();
    void needleEndIsRed();
    void needleNeverCrossesLowerWindow();
    void needleAtStopsPassesBesideLowerWindow_data();
    void needleAtStopsPassesBesideLowerWindow();
    void onlyTheLastNeedleIsVisible();
    void hubIsRedAndBounded();
    void needleMovesShareTheFace();
    void paintedGaugeIsItsPicture_data();
    void paintedGaugeIsItsPicture();
    void canvasStartsWithoutPicture();
    void drawsAtHighPixelRatio();

    void faceContent();
    void faceAtHighPixelRatio();

    void compiledFaceIsThePaintedOne_data();
    void compiledFaceIsThePaintedOne();
    void compiledFaceIsUsedInPlace();
    void modelPicturesAreDistinct();
    void modelPictureOutsideTableIsNull_data();
    void modelPictureOutsideTableIsNull();
    void modelPictureAtHighPixelRatio();
    void firstModelPictureIsUsedInPlace();
    void iconIsPlainArgbAtEverySide();

private:
    QImage m_face;
};

void TestGauge::needleGeometry_data() {
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("angle");
    QTest::addColumn<QPoint>("end");
    QTest::newRow("0 rests at the lower stop") << 0 << 57 << QPoint(33, 184);
    QTest::newRow("7 still at the stop") << 7 << 57 << QPoint(33, 184);
    QTest::newRow("8 leaves the stop") << 8 << 58 << QPoint(32, 183);
    QTest::newRow("20") << 20 << 71 << QPoint(21, 160);
    QTest::newRow("120 left of straight up") << 120 << 177 << QPoint(120, 16);
    QTest::newRow("200") << 200 << 262 << QPoint(233, 110);
    QTest::newRow("237") << 237 << 301 << QPoint(219, 181);
    QTest::newRow("238 reaches the upper stop") << 238 << 302 << QPoint(218, 183);
    QTest::newRow("240 held at the stop") << 240 << 302 << QPoint(218, 183);
    QTest::newRow("negative") << -500 << 57 << QPoint(33, 184);
    QTest::newRow("INT_MIN") << INT_MIN << 57 << QPoint(33, 184);
    QTest::newRow("INT_MAX") << INT_MAX << 302 << QPoint(218, 183);
}

void TestGauge::needleGeometry() {
    QFETCH(int, speed);
    QFETCH(int, angle);
    QFETCH(QPoint, end);
    const NeedleGeometry needle = ::needleGeometry(speed);
    QCOMPARE(needle.angle, angle);
    QCOMPARE(needle.end, end);
}

void TestGauge::needleEndIsRed_data() {
    QTest::addColumn<int>("speed");
    for (int speed : {0, 20, 90, 120, 200, 240}) {
        QTest::addRow("%d", speed) << speed;
    }
}

void TestGauge::needleEndIsRed() {
    QFETCH(int, speed);
    GaugeCanvas canvas;
    canvas.drawNeedle(m_face, speed);
    const QImage& picture = canvas.picture();
    const QPoint end = ::needleGeometry(speed).end;
    QVERIFY2(redNear(picture, end), "needle tip");
    // Also along the way, out beyond the hub.
    const QPoint middle = (end + QPoint(125, 125)) / 2;
    QVERIFY2(redNear(picture, middle), "needle middle");
}

void TestGauge::needleNeverCrossesLowerWindow() {
    // The trip meter's digits lie there; no speed may cover them.
    GaugeCanvas canvas;
    for (int speed = 0; speed <= 240; ++speed) {
        canvas.drawNeedle(m_face, speed);
        QVERIFY2(redPixelsIn(canvas.picture(), kLowerWindow) == 0,
                 qPrintable(QStringLiteral("speed %1").arg(speed)));
    }
}

void TestGauge::needleAtStopsPassesBesideLowerWindow_data() {
    QTest::addColumn<int>("speed");
    QTest::addColumn<bool>("leftOfWindow");
    QTest::newRow("0 passes left") << 0 << true;
    QTest::newRow("240 passes right") << 240 << false;
}

void TestGauge::needleAtStopsPassesBesideLowerWindow() {
    QFETCH(int, speed);
    QFETCH(bool, leftOfWindow);
    GaugeCanvas canvas;
    canvas.drawNeedle(m_face, speed);
    const QImage& picture = canvas.picture();
    // On every row of the window the needle is there, on the expected side only.
    for (int y = kLowerWindow.top(); y <= kLowerWindow.bottom(); ++y) {
        const QRect left(0, y, kLowerWindow.left(), 1);
        const QRect right(kLowerWindow.right() + 1, y, 250 - kLowerWindow.right() - 1, 1);
        QVERIFY(redPixelsIn(picture, leftOfWindow ? left : right) > 0);
        QCOMPARE(redPixelsIn(picture, leftOfWindow ? right : left), 0);
    }
}

void TestGauge::onlyTheLastNeedleIsVisible() {
    GaugeCanvas fresh;
    fresh.drawNeedle(m_face, 0);

    GaugeCanvas used;
    for (int speed : {120, 240, 37, 0}) {
        used.drawNeedle(m_face, speed);
    }
    const QImage& picture = used.picture();
    QVERIFY(!redNear(picture, QPoint(121, 40)));  // where the 120 needle ran
    QVERIFY(!redNear(picture, QPoint(200, 172))); // and the 240 one
    QCOMPARE(picture, fresh.picture());
}

void TestGauge::hubIsRedAndBounded() {
    GaugeCanvas canvas;
    canvas.drawNeedle(m_face, 120); // needle straight up, clear of the hub's sides
    const QImage& picture = canvas.picture();
    QVERIFY(isRed(picture.pixelColor(125, 125)));
    for (QPoint inside : {QPoint(116, 125), QPoint(133, 125), QPoint(125, 134)}) {
        QVERIFY2(isRed(picture.pixelColor(inside)), qPrintable(QString::number(inside.x())));
    }
    for (QPoint outside : {QPoint(113, 125), QPoint(136, 125), QPoint(125, 137)}) {
        QCOMPARE(picture.pixelColor(outside), m_face.pixelColor(outside));
    }
}

void TestGauge::needleMovesShareTheFace() {
    const QImage face = m_face.copy(); // this test's own, not shared with anything yet
    GaugeCanvas canvas;
    for (int speed = 0; speed <= 240; speed += 30) {
        canvas.drawNeedle(face, speed);
    }
    QVERIFY(!face.isDetached()); // the canvas holds it, it did not copy it
    QCOMPARE(face, m_face);      // and it drew nothing into it
}

// The needle is drawn when the gauge paints; what it paints is its picture.
void TestGauge::paintedGaugeIsItsPicture_data() {
    QTest::addColumn<int>("speed");
    for (int speed : {0, 57, 120, 240}) {
        QTest::addRow("%d", speed) << speed;
    }
}

void TestGauge::paintedGaugeIsItsPicture() {
    QFETCH(int, speed);
    GaugeCanvas canvas;
    canvas.drawNeedle(m_face, 0);
    canvas.drawNeedle(m_face, speed);
    const QImage painted = canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(painted, canvas.picture().convertToFormat(QImage::Format_RGB32));
    QVERIFY(redNear(painted, ::needleGeometry(speed).end));
}

void TestGauge::canvasStartsWithoutPicture() {
    GaugeCanvas canvas;
    QCOMPARE(canvas.size(), QSize(250, 250));
    QVERIFY(canvas.picture().isNull());
    canvas.setPicture(m_face);
    QCOMPARE(canvas.picture(), m_face);
}

void TestGauge::drawsAtHighPixelRatio() {
    const QImage face = paintGaugeFace(2.0);
    GaugeCanvas canvas;
    canvas.drawNeedle(face, 200);
    const QImage& picture = canvas.picture();
    QCOMPARE(picture.size(), QSize(500, 500));
    QCOMPARE(picture.devicePixelRatio(), 2.0);
    QVERIFY(redNear(picture, ::needleGeometry(200).end * 2, 2));
    QVERIFY(isRed(picture.pixelColor(250, 250)));
}

void TestGauge::faceContent() {
    QCOMPARE(m_face.size(), QSize(250, 250));
    QCOMPARE(m_face.format(), QImage::Format_RGB32);
    QCOMPARE(m_face.pixelColor(0, 249), QColor(Qt::black));

    // Ticks sit at the needle angles of their speeds; none at 0.
    QVERIFY(isWhite(m_face.pixelColor(onScale(71, 118))));  // 20 km/h
    QVERIFY(isWhite(m_face.pixelColor(onScale(177, 118)))); // 120 km/h
    QVERIFY(isWhite(m_face.pixelColor(onScale(302, 118)))); // 240 km/h, at the needle's stop
    QCOMPARE(m_face.pixelColor(onScale(49, 118)), QColor(Qt::black));

    // Light windows for black counter digits, grey hub.
    for (QPoint window : {QPoint(124, 86), QPoint(70, 86), QPoint(178, 86), QPoint(125, 162),
                          QPoint(88, 162), QPoint(162, 162)}) {
        QVERIFY2(m_face.pixelColor(window).lightness() > 180,
                 qPrintable(QString::number(window.x())));
    }
    const QColor hub = m_face.pixelColor(125, 125);
    QVERIFY(hub.lightness() > 120 && hub.saturation() < 30);
    QCOMPARE(m_face.pixelColor(125, 140), QColor(Qt::black)); // hub is small, ~16 px
}

void TestGauge::faceAtHighPixelRatio() {
    const QImage face = paintGaugeFace(2.0);
    QCOMPARE(face.size(), QSize(500, 500));
    QCOMPARE(face.devicePixelRatio(), 2.0);
    QCOMPARE(face.pixelColor(0, 499), QColor(Qt::black));
    QVERIFY(isWhite(face.pixelColor(onScale(71, 118) * 2)));
}

void TestGauge::compiledFaceIsThePaintedOne_data() {
    QTest::addColumn<double>("ratio");
    QTest::newRow("1x") << 1.0;
    QTest::newRow("2x") << 2.0;
    QTest::newRow("1.5x, painted at start") << 1.5;
}

// The face the window takes at start was painted at build time by the same code: it is
// the face this build paints, pixel for pixel.
void TestGauge::compiledFaceIsThePaintedOne() {
    QFETCH(double, ratio);
    const QImage compiled = gaugeFace(ratio);
    const QImage painted = paintGaugeFace(ratio);
    QCOMPARE(compiled.devicePixelRatio(), ratio);
    QCOMPARE(compiled.format(), painted.format());
#ifdef Q_OS_WIN
    // Cross-built, the face was painted by the build machine, whose font rasteriser is not
    // Windows'; the program shows that face. The rest of the drawing is the same code.
    QSKIP("the compiled face comes from the Linux build machine");
#endif
    QVERIFY(compiled == painted);
}

// The face of the first frame is used where it lies in the program, not copied; the needle
// is drawn over it, never into it.
void TestGauge::compiledFaceIsUsedInPlace() {
    const QResource stored(QStringLiteral(":/face.argb"));
    QCOMPARE(stored.compressionAlgorithm(), QResource::NoCompression);
    const QImage face = gaugeFace(1.0);
    QCOMPARE(face.constBits(), stored.data() + 8);

    const QImage before = face.copy();
    GaugeCanvas canvas;
    canvas.drawNeedle(face, 120);
    QVERIFY(canvas.picture() != face);
    QVERIFY(gaugeFace(1.0) == before); // the stored pixels stay as they are
}

void TestGauge::modelPicturesAreDistinct() {
    QList<QImage> images;
    for (int i = 0; i < calc::kModelCount; ++i) {
        const QPixmap picture = modelPicture(i, 1.0);
        QVERIFY2(!picture.isNull(), qPrintable(QString::number(i)));
        QCOMPARE(picture.size(), QSize(174, 131));
        images.append(picture.toImage());
    }
    for (int i = 0; i < images.size(); ++i) {
        for (int j = i + 1; j < images.size(); ++j) {
            QVERIFY2(images[i] != images[j], qPrintable(QStringLiteral("%1 %2").arg(i).arg(j)));
        }
    }
}

void TestGauge::modelPictureOutsideTableIsNull_data() {
    QTest::addColumn<int>("index");
    QTest::newRow("-1, nothing selected") << -1;
    QTest::newRow("12, past the table") << 12;
    QTest::newRow("50, last slot") << 50;
}

void TestGauge::modelPictureOutsideTableIsNull() {
    QFETCH(int, index);
    QVERIFY(modelPicture(index, 1.0).isNull());
}

void TestGauge::modelPictureAtHighPixelRatio() {
    const QPixmap picture = modelPicture(3, 2.0);
    QCOMPARE(picture.size(), QSize(348, 262));
    QCOMPARE(picture.deviceIndependentSize(), QSizeF(174, 131));
    // The same artwork filling the whole pixmap: scaled back down it matches the plain one.
    const QImage sharp =
        picture.toImage().scaled(174, 131, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage plain = modelPicture(3, 1.0).toImage().convertToFormat(sharp.format());
    qint64 difference = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            const QColor a = sharp.pixelColor(x, y);
            const QColor b = plain.pixelColor(x, y);
            difference +=
                qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
        }
    }
    QVERIFY2(difference / (qint64{174} * 131 * 3) < 12, qPrintable(QString::number(difference)));
}

// The window opens on the first row: its picture is taken where it lies in the program, with
// nothing inflated or copied.
void TestGauge::firstModelPictureIsUsedInPlace() {
    const calc::ModelRow* row = calc::modelRow(0);
    QVERIFY(row);
    const QResource stored(u":/models/"_s +
                           QLatin1StringView(row->picture.data(), qsizetype(row->picture.size())) +
                           u".argb"_s);
    QCOMPARE(stored.compressionAlgorithm(), QResource::NoCompression);
    const QImage picture = modelPicture(0, 1.0).toImage();
    QCOMPARE(picture.constBits(), stored.data() + 8);
}

// The icon is held as the window system takes it, plain ARGB32, and shows what a drawing of it
// would: opaque in its middle, clear at its corner.
void TestGauge::iconIsPlainArgbAtEverySide() {
    const QIcon icon = programIcon();
    QCOMPARE(icon.availableSizes().size(), qsizetype(std::size(kIconSides)));
    for (const int side : kIconSides) {
        const QImage image = icon.pixmap(QSize(side, side)).toImage();
        QCOMPARE(image.size(), QSize(side, side));
        QCOMPARE(image.format(), QImage::Format_ARGB32);
        QCOMPARE(qAlpha(image.pixel(side / 2, side / 2)), 255);
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    }
}

QTEST_MAIN(TestGauge)
#include "tst_gauge.moc"
