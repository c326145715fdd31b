// The main window on two screens of different scale: the offscreen platform with a screen at
// 1x beside one at 2x. Moved to the other screen, the window draws its gauge face and the
// model picture for that screen's scale, the needle where it was; Windows moves a window
// between such screens with PerMonitorV2, and a laptop beside an external monitor is common.

#include "MainWindowFixture.h"
#include "ui/main/GaugeCanvas.h"
#include "ui/main/GaugeFace.h"
#include "ui/main/ModelPictures.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

using namespace Qt::StringLiterals;
using namespace mirelda::ui;

namespace {

// Two screens side by side; the file is read from the working directory, since the platform
// argument is split at every colon (a Windows path has one).
constexpr const char* kScreens = R"({"screens": [
    {"name": "one", "x": 0, "y": 0, "width": 1280, "height": 1024, "dpr": 1.0},
    {"name": "two", "x": 1280, "y": 0, "width": 1280, "height": 1024, "dpr": 2.0}]})";

QScreen* screenNamed(const QString& name) {
    for (QScreen* s : QGuiApplication::screens()) {
        if (s->name() == name)
            return s;
    }
    return nullptr;
}

} // namespace

class TestScreens : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void picturesFollowTheScreen_data();
    void picturesFollowTheScreen();
};

void TestScreens::initTestCase() {
    QVERIFY(screenNamed(u"one"_s));
    QVERIFY(screenNamed(u"two"_s));
    QCOMPARE(screenNamed(u"two"_s)->devicePixelRatio(), 2.0);
}

void TestScreens::picturesFollowTheScreen_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("speed"); // the needle's, before the move
    QTest::newRow("1x to 2x") << u"one"_s << u"two"_s << 120;
    QTest::newRow("2x to 1x") << u"two"_s << u"one"_s << 50;
    QTest::newRow("2x to 1x, needle at rest") << u"two"_s << u"one"_s << 0;
}

void TestScreens::picturesFollowTheScreen() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, speed);
    QScreen* start = screenNamed(from);
    QScreen* target = screenNamed(to);
    MainWindowFixture f(false);
    f.form1->setScreen(start);
    f.form1->move(start->geometry().topLeft() + QPoint(100, 100));
    f.showWindow();
    QCOMPARE(f.form1->screen(), start);
    auto* gauge = f.find<GaugeCanvas>("Image2");
    auto* picture = f.find<QLabel>("Image1");
    QCOMPARE(gauge->picture().devicePixelRatio(), start->devicePixelRatio());
    f.form1->SET_NEEDLE(speed);

    // The user drags the window across.
    f.form1->move(target->geometry().topLeft() + QPoint(100, 100));
    QTRY_COMPARE(f.form1->screen(), target);
    const qreal ratio = target->devicePixelRatio();
    QCOMPARE(f.form1->devicePixelRatioF(), ratio);

    // Drawn anew for the new scale, exactly as a window started there draws them.
    GaugeCanvas expected;
    expected.drawNeedle(gaugeFace(ratio), speed);
    const QImage shown = gauge->picture();
    QCOMPARE(shown.devicePixelRatio(), ratio);
    QCOMPARE(shown.size(), QSize(250, 250) * ratio);
    QCOMPARE(gauge->speed(), speed);
    QCOMPARE(shown, expected.picture());
    const QPixmap model = picture->pixmap();
    QCOMPARE(model.devicePixelRatio(), ratio);
    QCOMPARE(model.toImage(), modelPicture(0, ratio).toImage());
}

// The platform's screens come from a file named on its command line, before the application
// object exists; any -platform the test runner gave is replaced.
int main(int argc, char** argv) {
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir::setCurrent(dir.path()))
        return 2;
    QFile config(u"screens.json"_s);
    if (!config.open(QIODevice::WriteOnly) || config.write(kScreens) < 0)
        return 2;
    config.close();

    std::vector<char*> args{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "-platform") == 0) {
            ++i;
            continue;
        }
        args.push_back(argv[i]);
    }
    char platformOption[] = "-platform";
    char platform[] = "offscreen:configfile=screens.json";
    args.insert(args.begin() + 1, {platformOption, platform});
    int count = int(args.size());
    args.push_back(nullptr);
    QApplication app(count, args.data());
    TestScreens test;
    const int result = QTest::qExec(&test, count, args.data());
    QDir::setCurrent(QDir::tempPath()); // Windows removes no directory that is still current
    return result;
}

#include "tst_screens.moc"
