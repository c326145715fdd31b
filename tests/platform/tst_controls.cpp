// The page control, the gradient slider, timers, the LED, the flat button, the mouse label
// and the error guard, each checked for the event rules the windows rely on.
#include "platform/FlatButton.h"
#include "platform/GradientSlider.h"
#include "platform/GroupBox.h"
#include "platform/Guard.h"
#include "platform/Led.h"
#include "platform/MouseLabel.h"
#include "platform/PageControl.h"
#include "platform/SoundControl.h"
#include "platform/TimerControl.h"
#include "platform/WavePlayer.h"
#include "signal/OutputRules.h"
#include "tests/support/ModalWatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <stdexcept>

using namespace Qt::StringLiterals;

using namespace mirelda;
using namespace mirelda::platform;

namespace {

// Takes the first argument of each recorded emission, in the order they came, so that a single
// list comparison checks number, values and order at once. It fits only signals with at least one
// argument, as at(0) is read unchecked.
QList<int> intArguments(const QSignalSpy& spy) {
    QList<int> values;
    for (const QList<QVariant>& call : spy)
        values << call.at(0).toInt();
    return values;
}

// What a message box showed, copied while it is open so that the test can compare it after
// guarded() has returned. The defaults match no expected box: no icon, no buttons, no OK.
struct BoxSeen {
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    bool ok = false;
};

// Called from the watcher's callback. For a null pointer or a modal that is no message box the
// cast gives null and the defaults go back, so the mistake shows up in the test's comparisons
// instead of as a crash in the callback.
BoxSeen inspectBox(QWidget* modal) {
    BoxSeen seen;
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box)
        return seen;
    seen.text = box->text();
    seen.title = box->windowTitle();
    seen.icon = box->icon();
    // QCOMPARE wants the same type on both sides, hence the cast from Qt's size type to int.
    seen.buttons = int(box->buttons().size());
    seen.ok = box->button(QMessageBox::Ok) != nullptr;
    return seen;
}

} // namespace

// QTest runs each private slot as a test of its own, except those ending in _data: they fill the
// table for the test of the same name, which then runs once per row. Every test builds its own
// widgets, so none depends on what another left behind.
class TestControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pageControlReportsOnlyTheUser();
    void pageControlFrameIsTheStyles();
    void groupBoxEtchedFrame();

    void sliderSetPosition_data();
    void sliderSetPosition();
    void sliderClick_data();
    void sliderClick();
    void sliderDragReportsEveryChange();
    void sliderIgnoresOtherInput();
    void sliderPaintsGradientAndMarker();

    void timerEnablingKeepsThePeriod();
    void timerKeptEnabledStillFires();

    void ledShowsItsState();
    void soundControlHandsTheLevelToThePlayer();
    void flatButton();
    void mouseLabel();

    void guardShowsTheError_data();
    void guardShowsTheError();
    void guardRunsTheBody();
};

void TestControls::pageControlReportsOnlyTheUser() {
    PageControl pages;
    QSignalSpy changed(&pages, &PageControl::userChanged);
    // The spy is already listening, so the zero count below covers adding tabs too: the first one
    // moves a tab widget's current index from -1 to 0.
    for (const char* caption : {"Eins", "Zwei", "Drei"})
        pages.addTab(new QLineEdit, QString::fromLatin1(caption));
    pages.setActivePage(1);
    pages.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pages));
    // A change from page 1 to page 2 made by the program: the page must really come to the front,
    // yet nothing may be reported.
    pages.setActivePage(2);
    QCOMPARE(pages.currentIndex(), 2);
    QVERIFY(pages.currentWidget()->isVisible());
    QCOMPARE(changed.count(), 0);

    QTabBar* bar = pages.tabBar();
    // The spot is taken from the bar's own layout, so the click hits the first tab whatever the
    // style or font.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    QCOMPARE(pages.currentIndex(), 0);
    QCOMPARE(intArguments(changed), QList<int>{0});

    // Clicking the tab in front changes nothing.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    QCOMPARE(changed.count(), 1);

    // Ctrl+Tab is the user's doing as well: it goes on from page 0 to page 1 and is reported like
    // a click.
    QTest::keyClick(&pages, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(pages.currentIndex(), 1);
    QCOMPARE(intArguments(changed), (QList<int>{0, 1}));

    // Once more by the program, now after reports have been made: the count stays at the two from
    // the user.
    pages.setActivePage(0);
    QCOMPARE(changed.count(), 2);
}

void TestControls::pageControlFrameIsTheStyles() {
    // Drawn in bands, the frame must still be the one the style draws in one go.
    // The tab widget lays out its pane only while it is visible.
    const auto build = [](QTabWidget& pages) {
        // Size and captions are the same for both widgets, so a differing pixel can only come from
        // how the control paints.
        pages.resize(425, 185);
        pages.addTab(new QWidget, u"Auswahl K-Modell"_s);
        pages.addTab(new QWidget, u"Freie Reifeneingabe"_s);
        pages.show();
        // A failing QVERIFY returns from the lambda, not from the test, which is why the lambda
        // must return nothing.
        QVERIFY(QTest::qWaitForWindowExposed(&pages));
    };
    PageControl banded;
    QTabWidget plain;
    build(banded);
    build(plain);
    const QImage ours = banded.grab().toImage();
    QCOMPARE(ours, plain.grab().toImage());
    QVERIFY(ours.pixelColor(0, 100) != ours.pixelColor(5, 100)); // there is a frame to compare
}

// Gives ground, dark line and light line a colour each, so that every probed pixel tells which of
// them was painted there. The box is 100 by 60: the dark rectangle spans x 0 to 98 and y top to
// 58, the light one x 1 to 99 and y top + 1 to 59.
void TestControls::groupBoxEtchedFrame() {
    GroupBox box(QString{});
    box.resize(100, 60);
    QPalette palette = box.palette();
    palette.setColor(QPalette::Window, Qt::gray);
    palette.setColor(QPalette::Dark, Qt::black);
    palette.setColor(QPalette::Light, Qt::white);
    box.setPalette(palette);
    // The probes take one image pixel for one widget pixel, which holds at a device pixel ratio of
    // 1.
    const QImage image = box.grab().toImage();
    // The upper line runs at half the height of a line of text, not at y 0. The caption is empty,
    // so nothing interrupts the line at x 50.
    const int top = box.fontMetrics().height() / 2;

    // A dark line on the frame's edge with a light one a pixel right of and below it, on all
    // four sides; where the two cross, the light one lies on top.
    const auto at = [&](int x, int y) { return image.pixelColor(x, y); };
    const QColor dark(Qt::black);
    const QColor light(Qt::white);
    const QColor ground(Qt::gray);
    QCOMPARE(at(0, top), dark);
    QCOMPARE(at(50, top), dark);
    QCOMPARE(at(50, top + 1), light);
    QCOMPARE(at(50, top + 2), ground);
    QCOMPARE(at(0, 30), dark);
    QCOMPARE(at(1, 30), light);
    QCOMPARE(at(2, 30), ground);
    // The right side ends on the last column: ground up to 97, dark on 98, light on 99. The bottom
    // does the same with rows 57 to 59.
    QCOMPARE(at(97, 30), ground);
    QCOMPARE(at(98, 30), dark);
    QCOMPARE(at(99, 30), light);
    QCOMPARE(at(50, 57), ground);
    QCOMPARE(at(50, 58), dark);
    QCOMPARE(at(50, 59), light);
    // Here the light upper line meets the dark right one, and at (1, 58) the light left line meets
    // the dark lower one.
    QCOMPARE(at(98, top + 1), light);
    QCOMPARE(at(1, 58), light);
    // The lower left and upper right corner pixels belong to neither rectangle, because the two
    // are shifted diagonally against each other.
    QCOMPARE(at(0, 59), ground);
    QCOMPARE(at(99, top), ground);
}

void TestControls::sliderSetPosition_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("reported");

    QTest::newRow("inside the range") << 0 << 90 << 90 << true;
    QTest::newRow("to the maximum") << 0 << 240 << 240 << true;
    // Starts at 30, as a start at 0 would make this a request for the present position, which
    // reports nothing.
    QTest::newRow("to the minimum") << 30 << 0 << 0 << true;
    QTest::newRow("the present position") << 100 << 100 << 100 << false;
    QTest::newRow("above the range is ignored, not clamped") << 100 << 241 << 100 << false;
    QTest::newRow("below the range is ignored") << 100 << -1 << 100 << false;
}

void TestControls::sliderSetPosition() {
    QFETCH(int, start);
    QFETCH(int, requested);
    QFETCH(int, expected);
    QFETCH(bool, reported);

    GradientSlider slider;
    slider.setRange(0, 240);
    slider.setPosition(start);
    QCOMPARE(slider.position(), start);
    // The spy comes after the start position is set, so that move is not counted.
    QSignalSpy changed(&slider, &GradientSlider::valueChanged);
    slider.setPosition(requested);
    QCOMPARE(slider.position(), expected);
    // Comparing the whole list also catches a change reported twice.
    QCOMPARE(intArguments(changed), reported ? QList<int>{expected} : QList<int>{});
}

void TestControls::sliderClick_data() {
    QTest::addColumn<double>("fraction");
    QTest::addColumn<int>("expected");

    QTest::newRow("left end") << 0.0 << 0;
    QTest::newRow("middle") << 0.5 << 120;
    QTest::newRow("right end") << 1.0 << 240;
}

void TestControls::sliderClick() {
    QFETCH(double, fraction);
    QFETCH(int, expected);

    GradientSlider slider;
    slider.setRange(0, 240);
    // 60 is none of the expected positions 0, 120 and 240, so each row's click has to move the
    // slider and be reported.
    slider.setPosition(60);
    slider.setGeometry(0, 0, 308, 24);
    slider.show();
    QVERIFY(QTest::qWaitForWindowExposed(&slider));

    QSignalSpy changed(&slider, &GradientSlider::valueChanged);
    // The last pixel is width - 1: a fraction of 1.0 gives x 307, still on the bar, where 308
    // would miss it. 0.5 gives 153.
    const int x = int(fraction * (slider.width() - 1));
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(x, slider.height() / 2));
    // The middle of a 308-pixel bar is within one step of the middle of the range.
    QVERIFY2(qAbs(slider.position() - expected) <= 1,
             qPrintable(QString::number(slider.position())));
    // Press and release together make one report, not two.
    QCOMPARE(intArguments(changed), QList<int>{slider.position()});
}

// Drags from left to right only, so the reported values must rise strictly; a repeat or a step
// back breaks the order.
void TestControls::sliderDragReportsEveryChange() {
    GradientSlider slider;
    slider.setRange(0, 255);
    slider.setGeometry(0, 0, 121, 25);
    slider.show();
    QVERIFY(QTest::qWaitForWindowExposed(&slider));

    QSignalSpy changed(&slider, &GradientSlider::valueChanged);
    const int y = slider.height() / 2;
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(10, y));
    for (int x = 10; x <= 60; x += 5)
        QTest::mouseMove(&slider, QPoint(x, y));
    // A pause on one spot changes nothing.
    QTest::mouseMove(&slider, QPoint(60, y));
    // Past the right end the position stops at the maximum.
    QTest::mouseMove(&slider, QPoint(400, y));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(400, y));

    const QList<int> values = intArguments(changed);
    // Ten of the moves reach a new spot, x 15 to 60 in steps of 5, so ten reports are due even
    // without the press and the jump to the end.
    QVERIFY(values.size() >= 10);
    for (qsizetype i = 1; i < values.size(); ++i)
        QVERIFY2(values[i] > values[i - 1], "one report per change, never a repeat");
    QCOMPARE(values.last(), 255);
    QCOMPARE(slider.position(), 255);

    // Without the button held a move does nothing.
    QTest::mouseMove(&slider, QPoint(10, y));
    QCOMPARE(slider.position(), 255);
}

void TestControls::sliderIgnoresOtherInput() {
    QWidget window;
    // Holds the focus during the test, so that a slider taking it would be noticed.
    auto* edit = new QLineEdit(&window);
    auto* slider = new GradientSlider(&window);
    slider->setRange(0, 240);
    slider->setGeometry(0, 30, 308, 24);
    window.resize(320, 60);
    window.show();
    // Active, not just exposed: a widget gets the keyboard focus only in the active window.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());

    QSignalSpy changed(slider, &GradientSlider::valueChanged);
    // The left click on the same spot below does report, so the silence here is due to the button
    // and not to the place.
    QTest::mouseClick(slider, Qt::RightButton, {}, QPoint(150, 12));
    QCOMPARE(changed.count(), 0);

    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(150, 12));
    QCOMPARE(changed.count(), 1);
    // Never takes the focus, not even from a click.
    QVERIFY(edit->hasFocus());
    QCOMPARE(slider->focusPolicy(), Qt::NoFocus);

    // One notch of the wheel, 120 in eighths of a degree. The slider stands near the middle by
    // now, so a notch in either direction would have room to move it.
    QWheelEvent wheel(QPointF(150, 12), slider->mapToGlobal(QPointF(150, 12)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(slider, &wheel);
    QCOMPARE(changed.count(), 1);
}

void TestControls::sliderPaintsGradientAndMarker() {
    GradientSlider slider;
    slider.setRange(0, 240);
    slider.setGradientColor(QColor(255, 0, 0));
    slider.resize(308, 24);
    const int y = 12;

    // At position 0 the marker is at the left end, away from the two pixels probed for the
    // gradient.
    slider.setPosition(0);
    QImage image = slider.grab().toImage();
    // Black on the left, the colour on the right.
    const QColor left = image.pixelColor(20, y);
    const QColor right = image.pixelColor(300, y);
    QVERIFY(left.red() < 40 && left.green() < 40 && left.blue() < 40);
    QVERIFY(right.red() > 200 && right.green() < 40);

    // The marker stands out where the position is.
    const QColor atMarkerBefore = image.pixelColor(154, y);
    // 120 is half of the range 240, and x 154 is half of the width 308, so the marker now covers
    // the probed pixel.
    slider.setPosition(120);
    image = slider.grab().toImage();
    QVERIFY(image.pixelColor(154, y) != atMarkerBefore);
}

// Starting a running QTimer begins its period anew, so enabling must leave an active timer alone.
// The remaining time shows it: after 200 ms of a 10 s period about 9800 ms are left, and a restart
// would bring it back up to about 10000.
void TestControls::timerEnablingKeepsThePeriod() {
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer); // a coarse timer's remaining time may jump
    timer.setInterval(10000);
    setTimerEnabled(timer, true);
    QVERIFY(timer.isActive());
    QTest::qWait(200);
    const int before = timer.remainingTime();
    QVERIFY(before < 9900);

    setTimerEnabled(timer, true);
    QVERIFY(timer.remainingTime() <= before);

    setTimerEnabled(timer, false);
    QVERIFY(!timer.isActive());
    // Disabling a stopped timer has no effect.
    setTimerEnabled(timer, false);
    QVERIFY(!timer.isActive());

    // Enabled again after a stop it starts a fresh period.
    setTimerEnabled(timer, true);
    QVERIFY(timer.remainingTime() > before);
}

void TestControls::timerKeptEnabledStillFires() {
    // Enabled over and over faster than its period, it must fire all the same.
    QTimer timer;
    timer.setInterval(100);
    int ticks = 0;
    connect(&timer, &QTimer::timeout, &timer, [&] { ++ticks; });
    QElapsedTimer clock;
    clock.start();
    // A restarted 100 ms period would never end however long this runs; the limit is for a
    // slow machine only.
    while (clock.elapsed() < 5000 && ticks == 0) {
        setTimerEnabled(timer, true);
        // qWait runs the event loop, without which the timer could not fire. At 20 ms a round, the
        // timer is enabled about five times within one period.
        QTest::qWait(20);
    }
    QVERIFY(ticks > 0);
}

// The mixer passes the rules' level word on as the player's linear volume; no server is
// involved. What each position gives is the output rules' table (tests/signal).
void TestControls::soundControlHandsTheLevelToThePlayer() {
    // Declared before the control, which is handed its address, so the player is also destroyed
    // after it.
    WavePlayer player;
    SoundControl control(&player);
    QCOMPARE(control.levelWord(), std::uint32_t{0});
    control.setWaveVolume(51);
    control.setWaveBalance(50);
    QCOMPARE(control.waveVolume(), 51);
    QCOMPARE(control.waveBalance(), 50);
    // Taken from the rules rather than written out as a number, so this test checks only the
    // handing on.
    const std::uint32_t word = signal::levelWord(51, 50);
    QCOMPARE(control.levelWord(), word);
    // The low 16 bits are the volume, 0 to 65535, mapped to 0.0 to 1.0; the mask keeps the upper
    // half of the word out.
    QCOMPARE(player.volume(), (word & 0xFFFFu) / 65535.0);
}

void TestControls::ledShowsItsState() {
    Led led;
    QCOMPARE(led.size(), QSize(17, 17));
    QCOMPARE(led.status(), false);
    QCOMPARE(led.color(), QColor(255, 0, 0));

    QSignalSpy changed(&led, &Led::statusChanged);
    // setProperty returns true only for a declared, writable property, so this also proves that
    // status can be set by name.
    QVERIFY(led.setProperty("status", true));
    QCOMPARE(led.color(), QColor(0, 255, 0));
    // Already lit, so setting it again reports nothing.
    led.setStatus(true);
    QCOMPARE(changed.count(), 1);

    // (8, 8) is the centre of the 17 by 17 pixels. The limits are loose, to leave room for
    // shading.
    const QColor lit = led.grab().toImage().pixelColor(8, 8);
    QVERIFY(lit.green() > 200 && lit.red() < 150 && lit.blue() < 150);
    led.setStatus(false);
    const QColor dark = led.grab().toImage().pixelColor(8, 8);
    QVERIFY(dark.red() > 200 && dark.green() < 150 && dark.blue() < 150);
    QCOMPARE(changed.count(), 2);
}

void TestControls::flatButton() {
    QWidget window;
    // The speed presets stand on the black gauge panel.
    QPalette black = window.palette();
    black.setColor(QPalette::Window, Qt::black);
    window.setPalette(black);
    window.setAutoFillBackground(true);
    auto* edit = new QLineEdit(&window);
    auto* button = new FlatButton(QStringLiteral("240"), &window);
    button->setGeometry(10, 40, 50, 25);
    button->setTag(240);
    button->setHint(QStringLiteral("Voreingestellte Geschwindigkeit auswählen"));
    window.resize(100, 80);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QCOMPARE(button->property("tag").toInt(), 240);
    // As with the LED, true means a declared property; the getter must then see the new value.
    QVERIFY(button->setProperty("tag", 25));
    QCOMPARE(button->tag(), 25);
    QCOMPARE(button->toolTip(), QStringLiteral("Voreingestellte Geschwindigkeit auswählen"));
    QVERIFY(button->isFlat());

    // Its face is light, so the black caption reads on the black panel.
    const QImage face = button->grab().toImage();
    const QColor at = face.pixelColor(4, 12);
    QVERIFY2(at.lightness() > 150, qPrintable(at.name()));
    // Counts dark pixels in the middle of the button, where the caption stands. More than 5 out of
    // 30 by 15 is enough to prove a dark text without depending on the font.
    int dark = 0;
    for (int x = 10; x < 40; ++x)
        for (int y = 5; y < 20; ++y)
            dark += face.pixelColor(x, y).lightness() < 100 ? 1 : 0;
    QVERIFY(dark > 5);

    // The focus starts in the edit, so the last check shows that the click moved it to the button.
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    QVERIFY(button->hasFocus());
}

void TestControls::mouseLabel() {
    MouseLabel label(QStringLiteral("Anleitung"));
    label.resize(61, 16);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    // Without tracking Qt delivers moves only while a button is held, and the label must report
    // plain hovering.
    QVERIFY(label.hasMouseTracking());

    QSignalSpy moved(&label, &MouseLabel::mouseMoved);
    QSignalSpy left(&label, &MouseLabel::mouseLeft);
    QSignalSpy clicked(&label, &MouseLabel::clicked);

    // Built by hand because QTest::mouseMove takes no modifiers. The signal must pass on Shift,
    // then x 12 and y 7, in this order.
    QMouseEvent move(QEvent::MouseMove, QPointF(12, 7), label.mapToGlobal(QPointF(12, 7)),
                     Qt::NoButton, Qt::NoButton, Qt::ShiftModifier);
    QApplication::sendEvent(&label, &move);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.at(0).at(0).value<Qt::KeyboardModifiers>(), Qt::ShiftModifier);
    QCOMPARE(moved.at(0).at(1).toInt(), 12);
    QCOMPARE(moved.at(0).at(2).toInt(), 7);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&label, &leave);
    QCOMPARE(left.count(), 1);

    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(20, 8));
    QCOMPARE(clicked.count(), 1);
    QTest::mouseClick(&label, Qt::RightButton, {}, QPoint(20, 8));
    QCOMPARE(clicked.count(), 1);
    // Pressed on the label but released outside it is no click.
    QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(20, 8));
    // x 200 lies well beyond the label's width of 61.
    QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(200, 8));
    QCOMPARE(clicked.count(), 1);
}

// kind picks what the body throws. An empty expected text means that the wording is left open and
// only some text must be shown.
void TestControls::guardShowsTheError_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");

    QTest::newRow("runtime error")
        << 0 << QStringLiteral("Datei Sound/80.wav: Zugriff verweigert (Schreibschutz)");
    QTest::newRow("text in UTF-8") << 1 << QStringLiteral("Größe ungültig");
    QTest::newRow("not a std::exception") << 2 << QString();
}

void TestControls::guardShowsTheError() {
    QFETCH(int, kind);
    QFETCH(QString, expected);

    QWidget parent;
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    BoxSeen seen;
    QPointer<QWidget> boxParent;
    // Must be in place before guarded() runs, since its callback is where the box's content and
    // parent are taken down.
    ModalWatcher watcher([&](QWidget* modal) {
        seen = inspectBox(modal);
        boxParent = modal->parentWidget();
    });

    guarded(&parent, [&] {
        if (kind == 0)
            throw std::runtime_error(expected.toStdString());
        // The bytes are UTF-8. The literal is split after \x9f because the following e is a hex
        // digit too and would be read as part of the escape.
        if (kind == 1)
            throw std::invalid_argument("Gr\xc3\xb6\xc3\x9f"
                                        "e ung\xc3\xbcltig");
        // An int has no what(), so the box has to find a text of its own.
        throw 42;
    });

    QCOMPARE(int(watcher.seen().size()), 1);
    QCOMPARE(boxParent.data(), &parent);
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.buttons, 1);
    QVERIFY(seen.ok);
    QCOMPARE(seen.title, u"Mirelda"_s); // the program's name, not the executable's
    if (expected.isEmpty())
        QVERIFY(!seen.text.isEmpty());
    else
        QCOMPARE(seen.text, expected);
}

void TestControls::guardRunsTheBody() {
    ModalWatcher watcher([](QWidget*) {});
    int runs = 0;
    guarded(nullptr, [&] { ++runs; });
    QCOMPARE(runs, 1);
    // Gives a box that opens late the time to appear before its absence is checked.
    QTest::qWait(30);
    QVERIFY(watcher.seen().isEmpty());
    // noexcept does not run its operand, so nothing is thrown here. It fixes that guarded() is
    // declared to let nothing out, even for a body that throws.
    static_assert(noexcept(guarded(nullptr, [] { throw 1; })));
}

// Creates the application before the tests, as widgets need one. The moc include after it is
// needed because a class with Q_OBJECT is defined in a source file.
QTEST_MAIN(TestControls)
#include "tst_controls.moc"
