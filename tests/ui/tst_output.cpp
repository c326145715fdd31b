// The output control of the gauge panel, driven as a user drives it: the switch, the
// speed slider, the presets, the tyre choice and the volume slider, checked on the LED,
// the labels, the needle, the timers, the player and the tone files on disk.

#include "MainWindowFixture.h"
#include "OutputProbe.h"

#include "platform/FlatButton.h"
#include "platform/GradientSlider.h"
#include "platform/Led.h"
#include "platform/MaskEdit.h"
#include "platform/PageControl.h"
#include "platform/SoundControl.h"
#include "platform/WavePlayer.h"
#include "signal/CacheRules.h"
#include "signal/OutputRules.h"
#include "signal/ToneSynth.h"
#include "tests/support/Files.h"
#include "tests/support/TextInput.h"
#ifdef Q_OS_WIN
#include "tests/support/HeldFile.h"
#endif

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QRadioButton>
#include <QtTest>

using namespace Qt::StringLiterals;

using namespace mirelda;
using namespace mirelda::platform;
using namespace mirelda::ui;

namespace {

constexpr qint64 kToneFileSize = 11071; // one second of 8-bit mono at 11025 Hz plus header
constexpr int kSettle = 5000;           // ms; generous, the tests run under sanitizers
constexpr int kTimerInterval = 500;     // ms, both timers of the window
// A coarse timer may come up to 5 % of its interval late (or early).
constexpr int kLatestDue = kTimerInterval * 105 / 100;

// A tick of `timer` now, through the same connection a real one takes.
bool fire(QTimer* timer) {
    return QMetaObject::invokeMethod(timer, "timeout");
}

// The main window with handles on what the output control touches.
struct Panel : MainWindowFixture {
    Panel()
        : timer1(find<QTimer>("Timer1"))
        , timer2(find<QTimer>("Timer2"))
        , plays(output) {}

    TForm1& w() const { return *form1; }

    QString tonePath(int frequency) const {
        return QDir(soundDir()).filePath(QString::number(frequency) + u".wav"_s);
    }

    FlatButton* preset(int speed) const { return presetButton(*form1, speed); }

    void clickPreset(int speed) const { QTest::mouseClick(preset(speed), Qt::LeftButton); }
    void clickSwitch() const { QTest::mouseClick(form1->CheckBox1, Qt::LeftButton); }
    // On the indicator: a radio button without caption has no other place to click.
    static void clickRadio(QRadioButton* button) {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    }
    void clickSpeed(int speed) const {
        QTest::mouseClick(form1->TrackBar1, Qt::LeftButton, {},
                          sliderPoint(form1->TrackBar1, speed));
    }

    // Runs the delayed restart a slider change armed, if one is pending, without waiting
    // for it; true when nothing is left pending. One that would come later than a single
    // interval (and its slack) from now counts as a fault.
    bool restartDone() const {
        if (timer1->isActive()) {
            if (timer1->remainingTime() > kLatestDue)
                return false;
            fire(timer1);
        }
        return !timer1->isActive();
    }

    bool isOn() const {
        return form1->CheckBox1->isChecked() && form1->JvLED1->status() && timer2->isActive();
    }
    bool isOff() const {
        return !form1->CheckBox1->isChecked() && !form1->JvLED1->status() && !timer2->isActive() &&
               !form1->JvWavePlayer1->isPlaying();
    }
    // Switched on by the user, but silent for want of a factor: the LED shows it.
    bool isSilent() const {
        return form1->CheckBox1->isChecked() && !form1->JvLED1->status() && !timer2->isActive() &&
               !form1->JvWavePlayer1->isPlaying();
    }
    // The player loops the tone of `frequency`.
    bool loops(int frequency) const {
        const WavePlayer* player = form1->JvWavePlayer1;
        return player->isPlaying() && output->sounding && output->last &&
               output->last->samples == toneSamplesOf(frequency);
    }

    // What the cache holds once the writes under way have landed.
    QStringList toneFiles() const {
        form1->waitForToneWrites();
        return QDir(soundDir())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }

    // The wished tyre, and on the free-entry tab the reference, as if typed; a key
    // released in the last field makes the window compare them.
    void enterTyres(const QString& wished, const QString& reference = {}) const {
        const QStringList w = wished.split(u'/');
        form1->MaskEdit1->setMaskText(w.at(0));
        form1->MaskEdit2->setMaskText(w.at(1));
        form1->MaskEdit3->setMaskText(w.at(2));
        if (!reference.isEmpty()) {
            const QStringList r = reference.split(u'/');
            form1->PageControl1->setCurrentIndex(1);
            form1->MaskEdit4->setMaskText(r.at(0));
            form1->MaskEdit5->setMaskText(r.at(1));
            form1->MaskEdit6->setMaskText(r.at(2));
        }
        QTest::keyClick(form1->MaskEdit3, Qt::Key_End);
    }

    // Switches the output on at a preset speed and waits out the delayed restart.
    bool runAt(int speed) const {
        clickPreset(speed);
        // Its tone file is on the disk too, before the test does anything to the cache.
        form1->waitForToneWrites();
        return restartDone() && isOn();
    }

    QTimer* timer1;
    QTimer* timer2;
    mutable PlayCounter plays;
};

} // namespace

class TestOutput : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void startsOff();
    void presetWhileOff_data();
    void presetWhileOff();
    void presetWhileOn();
    void presetAtPresentSpeed_data();
    void presetAtPresentSpeed();

    void sliderStartsOutputAfterDelay_data();
    void sliderStartsOutputAfterDelay();
    void sliderDragRestartsAfterFirstChange();
    void sliderToStandstillStopsWhenTimerFires_data();
    void sliderToStandstillStopsWhenTimerFires();
    void switchSpringsBackWithoutSpeed_data();
    void switchSpringsBackWithoutSpeed();
    void switchOffDuringPendingRestartComesBackOn();
    void delayedRestartComesInRealTime();

    void wishedTyreTone_data();
    void wishedTyreTone();
    void radioChangeRestartsRunningOutput();
    void radioChangeWhileOffLeavesNeedleAtZero();
    void wishedTyreWithoutCaptionFallsBack_data();
    void wishedTyreWithoutCaptionFallsBack();
    void wishedTyreWithoutFactorIsSilent();
    void tyreEditRestartsRunningOutput_data();
    void tyreEditRestartsRunningOutput();
    void foreignDigitsNeverReachTheTone_data();
    void foreignDigitsNeverReachTheTone();
    void sizeWithoutKeyIsComputed_data();
    void sizeWithoutKeyIsComputed();
    void sizeTypedThroughZero_data();
    void sizeTypedThroughZero();

    void volume_data();
    void volume();

    void refusedFrequencySwitchesOff_data();
    void refusedFrequencySwitchesOff();
    void unwritableToneFileSwitchesOff_data();
    void unwritableToneFileSwitchesOff();
    void toneFileHeldByAnotherProgram_data();
    void toneFileHeldByAnotherProgram();
    void soundBreakingOffSwitchesOff_data();
    void soundBreakingOffSwitchesOff();
};

void TestOutput::initTestCase() {
    Panel panel;
    QVERIFY(panel.output);
}

void TestOutput::startsOff() {
    Panel p;
    QVERIFY(p.isOff());
    QVERIFY(!p.timer1->isActive());
    QCOMPARE(p.w().Label24->text(), u"0  km/h"_s);
    QCOMPARE(p.w().Label29->text(), u"50 %"_s);
    QVERIFY(p.w().RadioButton1->isChecked());
    QVERIFY(needleEndsAt(p.w().Image2, 0));
    QVERIFY(p.toneFiles().isEmpty());
}

void TestOutput::presetWhileOff_data() {
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("frequency");
    const std::pair<int, int> presets[] = {{30, 24},   {50, 40},   {70, 56},  {100, 80},
                                           {130, 104}, {150, 120}, {25, 20},  {90, 72},
                                           {180, 144}, {200, 160}, {240, 192}};
    for (const auto& [speed, frequency] : presets)
        QTest::addRow("%d km/h", speed) << speed << frequency;
}

void TestOutput::presetWhileOff() {
    QFETCH(int, speed);
    QFETCH(int, frequency);
    Panel p;
    QVERIFY(p.preset(speed));
    QCOMPARE(p.preset(speed)->toolTip(), u"Voreingestellte Geschwindigkeit auswählen"_s);

    p.clickPreset(speed);
    QCOMPARE(p.w().TrackBar1->position(), speed);
    QCOMPARE(p.w().Label24->text(), u"%1 km/h"_s.arg(speed));
    QVERIFY(p.isOn());
    QVERIFY(p.loops(frequency));
    p.w().waitForToneWrites();
    QCOMPARE(QFileInfo(p.tonePath(frequency)).size(), kToneFileSize);
    QCOMPARE(p.toneFiles(), QStringList{u"%1.wav"_s.arg(frequency)});
    QCOMPARE(p.w().WegInkrement, speed / 7200.0);
    QVERIFY(needleEndsAt(p.w().Image2, speed));
    QVERIFY(!needleEndsAt(p.w().Image2, 0));
    // Started by the switch taking the check, then once more by the button itself.
    QCOMPARE(p.plays.plays(frequency), 2);
    QVERIFY(p.timer1->isActive());

    // The slider moved, so the restart follows half a second later.
    QVERIFY(p.restartDone());
    QCOMPARE(p.plays.plays(frequency), 3);
    QVERIFY(p.isOn());
    QVERIFY(p.loops(frequency));
    QVERIFY(needleEndsAt(p.w().Image2, speed));
}

void TestOutput::presetWhileOn() {
    Panel p;
    QVERIFY(p.runAt(30));
    QCOMPARE(p.plays.plays(24), 3);

    p.clickPreset(240);
    QCOMPARE(p.plays.plays(192), 1); // the switch is on already: no start through it
    QVERIFY(p.isOn());
    QVERIFY(p.loops(192));
    QCOMPARE(p.w().Label24->text(), u"240 km/h"_s);
    QVERIFY(needleEndsAt(p.w().Image2, 240));
    QVERIFY(p.timer1->isActive());

    QVERIFY(p.restartDone());
    QCOMPARE(p.plays.plays(192), 2);
    QCOMPARE(p.plays.plays(24), 3);
    QCOMPARE(p.w().WegInkrement, 240 / 7200.0);
    QVERIFY(p.loops(192));
}

void TestOutput::presetAtPresentSpeed_data() {
    QTest::addColumn<bool>("switchedOff");
    QTest::addColumn<int>("starts");
    QTest::newRow("output off") << true << 2;
    QTest::newRow("output on") << false << 1;
}

void TestOutput::presetAtPresentSpeed() {
    QFETCH(bool, switchedOff);
    QFETCH(int, starts);
    Panel p;
    QVERIFY(p.runAt(30));
    if (switchedOff) {
        p.clickSwitch();
        QVERIFY(p.isOff());
    }
    const int before = p.plays.plays(24);

    p.clickPreset(30);
    QCOMPARE(p.plays.plays(24), before + starts);
    QVERIFY(p.isOn());
    QVERIFY(p.loops(24));
    QVERIFY(needleEndsAt(p.w().Image2, 30));
    QVERIFY(!p.timer1->isActive()); // the slider did not move: no delayed restart
}

void TestOutput::sliderStartsOutputAfterDelay_data() {
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("frequency");
    QTest::newRow("2 km/h plays 1 Hz") << 2 << 1;
    QTest::newRow("7 km/h") << 7 << 5;
    QTest::newRow("120 km/h") << 120 << 96;
    QTest::newRow("239 km/h") << 239 << 191;
    QTest::newRow("240 km/h") << 240 << 192;
}

void TestOutput::sliderStartsOutputAfterDelay() {
    QFETCH(int, speed);
    QFETCH(int, frequency);
    Panel p;
    p.clickSpeed(speed);
    QCOMPARE(p.w().TrackBar1->position(), speed);
    QCOMPARE(p.w().Label24->text(), u"%1 km/h"_s.arg(speed));
    QVERIFY(needleEndsAt(p.w().Image2, speed));
    // The slider alone does not touch the output.
    QVERIFY(p.isOff());
    QVERIFY(p.toneFiles().isEmpty());
    QVERIFY(p.timer1->isActive());

    QVERIFY(p.restartDone());
    QVERIFY(p.isOn());
    QVERIFY(p.loops(frequency));
    QCOMPARE(p.toneFiles(), QStringList{u"%1.wav"_s.arg(frequency)});
    // The timer forces the switch on, which starts once, then starts again itself.
    QCOMPARE(p.plays.plays(frequency), 2);
    QCOMPARE(p.w().WegInkrement, speed / 7200.0);
    QVERIFY(needleEndsAt(p.w().Image2, speed));
}

void TestOutput::sliderDragRestartsAfterFirstChange() {
    Panel p;
    QVERIFY(p.runAt(30));
    GradientSlider* slider = p.w().TrackBar1;

    QTest::mousePress(slider, Qt::LeftButton, {}, sliderPoint(slider, 100));
    QCOMPARE(slider->position(), 100);
    QCOMPARE(p.w().Label24->text(), u"100 km/h"_s);
    QVERIFY(needleEndsAt(p.w().Image2, 100));
    QVERIFY(p.timer1->isActive());
    // Still the old tone until the delayed restart.
    QVERIFY(p.loops(24));
    QCOMPARE(p.w().WegInkrement, 30 / 7200.0);

    // Time passes without an event loop, so the countdown cannot end meanwhile: a later
    // change must leave it running where it was, not start it afresh.
    constexpr int kPause = 100; // ms, more than the slack of a restarted countdown
    QTest::qSleep(kPause);
    QTest::mouseMove(slider, sliderPoint(slider, 150));
    QCOMPARE(slider->position(), 150);
    QCOMPARE(p.w().Label24->text(), u"150 km/h"_s);
    QVERIFY(needleEndsAt(p.w().Image2, 150));
    QVERIFY(!needleEndsAt(p.w().Image2, 100));
    QVERIFY(p.timer1->isActive());
    QVERIFY2(p.timer1->remainingTime() <= kLatestDue - kPause,
             qPrintable(QString::number(p.timer1->remainingTime())));
    QVERIFY(p.loops(24));

    // The restart takes the position of its moment; 100 km/h was never played.
    QVERIFY(p.restartDone());
    QCOMPARE(p.plays.plays(120), 1);
    QCOMPARE(p.plays.plays(80), 0);
    QVERIFY(p.isOn());
    QVERIFY(p.loops(120));
    QCOMPARE(p.w().WegInkrement, 150 / 7200.0);
    QVERIFY(needleEndsAt(p.w().Image2, 150));

    // Dragging on arms the next restart.
    QTest::mouseMove(slider, sliderPoint(slider, 200));
    QCOMPARE(p.w().Label24->text(), u"200 km/h"_s);
    QVERIFY(p.timer1->isActive());
    QTest::mouseRelease(slider, Qt::LeftButton, {}, sliderPoint(slider, 200));
    QVERIFY(p.restartDone());
    QCOMPARE(p.plays.plays(160), 1);
    QVERIFY(p.loops(160));
    QVERIFY(p.isOn());
    QVERIFY(!p.timer1->isActive()); // the release at the same place armed nothing
}

void TestOutput::sliderToStandstillStopsWhenTimerFires_data() {
    QTest::addColumn<int>("speed");
    QTest::newRow("0 km/h") << 0;
    QTest::newRow("1 km/h gives 0 Hz") << 1;
}

void TestOutput::sliderToStandstillStopsWhenTimerFires() {
    QFETCH(int, speed);
    Panel p;
    QVERIFY(p.runAt(30));

    p.clickSpeed(speed);
    QCOMPARE(p.w().TrackBar1->position(), speed);
    QCOMPARE(p.w().Label24->text(), u"%1 km/h"_s.arg(speed)); // one blank now
    QVERIFY(needleEndsAt(p.w().Image2, 0));
    // The tone goes on until the delayed restart finds nothing to play.
    QVERIFY(p.isOn());
    QVERIFY(p.loops(24));

    QVERIFY(p.restartDone());
    QVERIFY(p.isOff());
    QVERIFY(needleEndsAt(p.w().Image2, 0));
    QVERIFY(!needleEndsAt(p.w().Image2, 30));
    QCOMPARE(p.toneFiles(), QStringList{u"24.wav"_s});
}

void TestOutput::switchSpringsBackWithoutSpeed_data() {
    QTest::addColumn<int>("speed");
    QTest::newRow("0 km/h") << 0;
    QTest::newRow("1 km/h") << 1;
}

void TestOutput::switchSpringsBackWithoutSpeed() {
    QFETCH(int, speed);
    Panel p;
    if (speed > 0) {
        p.clickSpeed(speed);
        QVERIFY(p.restartDone());
        QVERIFY(p.isOff());
    }

    p.clickSwitch();
    QVERIFY(p.isOff());
    QVERIFY(!p.timer1->isActive());
    QVERIFY(needleEndsAt(p.w().Image2, 0));
    QVERIFY(p.toneFiles().isEmpty());
}

void TestOutput::switchOffDuringPendingRestartComesBackOn() {
    Panel p;
    QVERIFY(p.runAt(30));
    p.clickSpeed(50);
    QVERIFY(p.timer1->isActive());

    p.clickSwitch();
    QVERIFY(p.isOff());
    QVERIFY(needleEndsAt(p.w().Image2, 0));

    QVERIFY(p.restartDone());
    QVERIFY(p.isOn());
    QVERIFY(p.loops(40));
    QVERIFY(needleEndsAt(p.w().Image2, 50));
    QCOMPARE(p.plays.plays(40), 2);
}

// The one test here that lets the window's own timer run: the restart comes by itself.
void TestOutput::delayedRestartComesInRealTime() {
    Panel p;
    p.clickSpeed(120);
    QVERIFY(p.isOff());
    QVERIFY(p.timer1->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(p.isOn(), kSettle);
    QVERIFY(p.loops(96));
    QVERIFY(!p.timer1->isActive());
}

void TestOutput::wishedTyreTone_data() {
    QTest::addColumn<QString>("reference"); // empty: the model's factory tyre (K 1)
    QTest::addColumn<QString>("wished");
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("frequency");
    QTest::addColumn<int>("factoryFrequency");
    // 199.7 / 204.0 cm: 80 Hz / 0.9789 = 81.7
    QTest::newRow("K 1 with 170/60-17 at 100") << QString() << u"170/060/017"_s << 100 << 81 << 80;
    QTest::newRow("K 1 with 170/60-17 at 240")
        << QString() << u"170/060/017"_s << 240 << 196 << 192;
    // 127.2 / 159.0 cm is a factor of exactly 0.8; 80 / 0.8 comes out a hair below 100.
    QTest::newRow("factor 0.8 at 100") << u"060/020/015"_s << u"125/050/015"_s << 100 << 99 << 80;
}

void TestOutput::wishedTyreTone() {
    QFETCH(QString, reference);
    QFETCH(QString, wished);
    QFETCH(int, speed);
    QFETCH(int, frequency);
    QFETCH(int, factoryFrequency);
    Panel p;
    p.enterTyres(wished, reference);
    QVERIFY(p.w().Faktor > 0);
    QVERIFY(!p.w().RadioButton2->text().isEmpty());
    if (!reference.isEmpty())
        QCOMPARE(p.w().Faktor, 0.8);

    Panel::clickRadio(p.w().RadioButton2);
    QVERIFY(p.w().RadioButton2->isChecked());
    QVERIFY(p.isOff());
    QVERIFY(p.runAt(speed));
    QVERIFY(p.loops(frequency));
    QCOMPARE(p.toneFiles(), QStringList{u"%1.wav"_s.arg(frequency)});
    // The needle shows the speed, not the tone.
    QVERIFY(needleEndsAt(p.w().Image2, speed));
    QCOMPARE(p.w().WegInkrement, speed / 7200.0);

    Panel::clickRadio(p.w().RadioButton1);
    QVERIFY(p.isOn());
    QVERIFY(p.loops(factoryFrequency));
}

void TestOutput::radioChangeRestartsRunningOutput() {
    Panel p;
    p.enterTyres(u"170/060/017"_s);
    QVERIFY(p.runAt(100));
    QCOMPARE(p.plays.plays(80), 3);

    Panel::clickRadio(p.w().RadioButton2);
    QVERIFY(p.w().RadioButton2->isChecked());
    QCOMPARE(p.plays.plays(81), 1);
    QVERIFY(p.isOn());
    QVERIFY(p.loops(81));
    QVERIFY(needleEndsAt(p.w().Image2, 100));
    QVERIFY(!p.timer1->isActive());

    Panel::clickRadio(p.w().RadioButton1);
    QVERIFY(p.w().RadioButton1->isChecked());
    QCOMPARE(p.plays.plays(80), 4);
    QVERIFY(p.loops(80));

    // Clicking the checked one again changes nothing.
    Panel::clickRadio(p.w().RadioButton1);
    QCOMPARE(p.plays.plays(80), 4);
}

void TestOutput::radioChangeWhileOffLeavesNeedleAtZero() {
    Panel p;
    p.enterTyres(u"170/060/017"_s);
    p.clickSpeed(100);
    QVERIFY(needleEndsAt(p.w().Image2, 100));

    Panel::clickRadio(p.w().RadioButton2);
    QVERIFY(p.isOff());
    QVERIFY(needleEndsAt(p.w().Image2, 0));
    QVERIFY(!needleEndsAt(p.w().Image2, 100));
    QVERIFY(p.toneFiles().isEmpty());

    // The slider's pending restart still comes, with the wished tyre's tone.
    QVERIFY(p.restartDone());
    QVERIFY(p.isOn());
    QVERIFY(p.loops(81));
    QVERIFY(needleEndsAt(p.w().Image2, 100));
}

void TestOutput::wishedTyreWithoutCaptionFallsBack_data() {
    QTest::addColumn<bool>("running");
    QTest::newRow("output on") << true;
    QTest::newRow("output off") << false;
}

void TestOutput::wishedTyreWithoutCaptionFallsBack() {
    QFETCH(bool, running);
    Panel p;
    QVERIFY(p.w().RadioButton2->text().isEmpty());
    if (running)
        QVERIFY(p.runAt(30));
    const int before = p.plays.plays(24);

    Panel::clickRadio(p.w().RadioButton2);
    QVERIFY(p.w().RadioButton1->isChecked());
    QVERIFY(!p.w().RadioButton2->isChecked());
    if (running) {
        // Restarted through the other button's handler, then directly.
        QCOMPARE(p.plays.plays(24), before + 2);
        QVERIFY(p.isOn());
        QVERIFY(p.loops(24));
        QVERIFY(needleEndsAt(p.w().Image2, 30));
    } else {
        QVERIFY(p.isOff());
        QVERIFY(needleEndsAt(p.w().Image2, 0));
        QVERIFY(p.toneFiles().isEmpty());
    }
}

void TestOutput::wishedTyreWithoutFactorIsSilent() {
    Panel p;
    // A reference of size 0 gives a comparison, and so a caption, but no factor.
    p.enterTyres(u"170/060/017"_s, u"000/000/000"_s);
    QCOMPARE(p.w().Faktor, 0.0);
    QVERIFY(!p.w().RadioButton2->text().isEmpty());
    QVERIFY(p.runAt(100));

    Panel::clickRadio(p.w().RadioButton2);
    QVERIFY(p.w().RadioButton2->isChecked());
    QVERIFY(p.isSilent());
    QVERIFY(needleEndsAt(p.w().Image2, 0));
    QCOMPARE(p.toneFiles(), QStringList{u"80.wav"_s});

    // The switch is the user's: off, and on again, still silent for the wished tyre.
    p.clickSwitch();
    QVERIFY(p.isOff());
    p.clickSwitch();
    QVERIFY(p.isSilent());
    QVERIFY(needleEndsAt(p.w().Image2, 0));
    // The factory tyre needs no factor.
    Panel::clickRadio(p.w().RadioButton1);
    QVERIFY(p.isOn());
    QVERIFY(p.loops(80));
}

void TestOutput::tyreEditRestartsRunningOutput_data() {
    QTest::addColumn<bool>("wishedTyre");
    QTest::addColumn<bool>("freeEntry");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after"); // 0: no tone, the switch left on
    // The factory tone is played again from its beginning.
    QTest::newRow("factory tyre") << false << false << u"MaskEdit3"_s << 2 << int(Qt::Key_8) << 80
                                  << 80;
    // 170/60-17 becomes 160/60-17, 196.0 cm: 80 Hz / 0.9608 = 83.3.
    QTest::newRow("wished tyre, new factor")
        << true << false << u"MaskEdit1"_s << 1 << int(Qt::Key_6) << 81 << 83;
    // The reference typed as 0: the factor falls to 0 and the output falls silent.
    QTest::newRow("wished tyre, factor 0")
        << true << true << u"MaskEdit4"_s << 0 << int(Qt::Key_0) << 81 << 0;
}

void TestOutput::tyreEditRestartsRunningOutput() {
    QFETCH(bool, wishedTyre);
    QFETCH(bool, freeEntry);
    QFETCH(QString, field);
    QFETCH(int, cursor);
    QFETCH(int, key);
    QFETCH(int, before);
    QFETCH(int, after);
    Panel p;
    p.enterTyres(u"170/060/017"_s);
    if (wishedTyre)
        Panel::clickRadio(p.w().RadioButton2);
    QVERIFY(p.runAt(100));
    QVERIFY(p.loops(before));
    if (freeEntry)
        p.w().PageControl1->setCurrentIndex(1); // changing the tab itself computes nothing
    QVERIFY(p.loops(before));
    const int playsBefore = p.plays.plays(before);

    auto* edit = p.find<MaskEdit>(field.toLatin1().constData());
    QVERIFY(edit);
    edit->setFocus(Qt::OtherFocusReason);
    QTest::qWait(20); // lets the select-on-entry happen before the cursor is placed
    edit->setCursorPosition(cursor);
    QTest::keyClick(edit, Qt::Key(key));

    if (after == 0) {
        QCOMPARE(p.w().Faktor, 0.0);
        QVERIFY(p.isSilent());
        QVERIFY(needleEndsAt(p.w().Image2, 0));
        return;
    }
    QVERIFY(p.isOn());
    QVERIFY(p.loops(after));
    QCOMPARE(p.plays.plays(after), (after == before ? playsBefore : 0) + 1);
    QVERIFY(needleEndsAt(p.w().Image2, 100));
}

// Wished tyre 170/60-17 against the K 1's 204.0 cm at 100 km/h: 81 Hz. A digit of another
// script is refused where it is typed, so the field, the factor and the tone say one thing.
void TestOutput::foreignDigitsNeverReachTheTone_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("factor");
    QTest::addColumn<int>("tone");
    // AltGr+2 on a German keyboard. The 1 alone is a 1-inch rim: 72.1 cm, 226 Hz.
    QTest::newRow("1² into the rim")
        << u"MaskEdit3"_s << u"1²"_s << u"1  "_s << u"1:0,3534"_s << 226;
    QTest::newRow("Arabic-Indic 120 over the width")
        << u"MaskEdit1"_s << u"١٢٠"_s << u"170"_s << u"1:0,9789"_s << 81;
    QTest::newRow("fullwidth 170 over the width")
        << u"MaskEdit1"_s << u"１７０"_s << u"170"_s << u"1:0,9789"_s << 81;
}

void TestOutput::foreignDigitsNeverReachTheTone() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, factor);
    QFETCH(int, tone);
    Panel p;
    p.enterTyres(u"170/060/017"_s);
    Panel::clickRadio(p.w().RadioButton2);
    QVERIFY(p.runAt(100));
    QVERIFY(p.loops(81));

    auto* edit = p.find<MaskEdit>(field.toLatin1().constData());
    edit->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(edit->selectedText().size(), 3);
    input::typeText(edit, typed);
    QCOMPARE(edit->maskText(), shown);
    QCOMPARE(p.w().Label12->text(), factor);
    QVERIFY(p.isOn());
    QVERIFY(p.loops(tone));
}

// A size that comes without a key is computed as a typed one is: wished 170/60-18 (81 Hz)
// becomes 120/60-18, 188.9 cm against 204.0 cm: 1:0,9260 and 86 Hz.
void TestOutput::sizeWithoutKeyIsComputed_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("context menu") << u"context menu"_s;
    QTest::newRow("drop") << u"drop"_s;
}

void TestOutput::sizeWithoutKeyIsComputed() {
    QFETCH(QString, way);
    Panel p;
    p.enterTyres(u"170/060/018"_s);
    Panel::clickRadio(p.w().RadioButton2);
    QVERIFY(p.runAt(100));
    QCOMPARE(p.w().Label12->text(), u"1:0,9822"_s);
    QVERIFY(p.loops(81));

    MaskEdit* width = p.w().MaskEdit1;
    width->setFocus(Qt::OtherFocusReason);
    QTest::qWait(20); // lets the select-on-entry happen before the cursor is placed
    width->setCursorPosition(0);
    if (way == u"drop")
        QVERIFY(input::dropText(width, u"120"_s));
    else
        QVERIFY(input::pasteFromContextMenu(width, u"120"_s));
    QCOMPARE(width->maskText(), u"120"_s);
    QCOMPARE(p.w().Label12->text(), u"1:0,9260"_s);
    QCOMPARE(p.w().RadioButton2->text(), u"120/060-018"_s);
    QVERIFY(p.isOn());
    QVERIFY(p.loops(86));
    QCOMPARE(p.plays.plays(86), 1);
}

// The rim retyped key by key while the wished tyre plays: "0", "01", "017". While it reads 0
// there is no factor and so no tone, and the LED says so; the switch stays the user's, so the
// tone comes back by itself with the sizes, unless the user switched off meanwhile.
void TestOutput::sizeTypedThroughZero_data() {
    QTest::addColumn<bool>("switchOffAtZero");
    QTest::newRow("switch left on") << false;
    QTest::newRow("switched off at 0") << true;
}

void TestOutput::sizeTypedThroughZero() {
    QFETCH(bool, switchOffAtZero);
    Panel p;
    p.enterTyres(u"170/060/017"_s);
    Panel::clickRadio(p.w().RadioButton2);
    QVERIFY(p.runAt(100));
    QVERIFY(p.loops(81));

    MaskEdit* rim = p.w().MaskEdit3;
    rim->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(rim->selectedText().size(), 3);
    QTest::keyClick(rim, Qt::Key_0);
    QCOMPARE(rim->maskText(), u"0  "_s);
    QCOMPARE(p.w().Faktor, 0.0);
    QVERIFY(p.isSilent());
    QTRY_VERIFY(!p.output->sounding); // the output is stopped from the event loop
    QVERIFY(needleEndsAt(p.w().Image2, 0));
    QVERIFY(p.w().RadioButton2->isChecked());

    if (switchOffAtZero) {
        p.clickSwitch();
        QVERIFY(p.isOff());
    }
    if (!rim->hasFocus()) {
        rim->setFocus(Qt::OtherFocusReason);
        QTest::qWait(20); // lets the select-on-entry happen before the cursor is placed
    }
    rim->setCursorPosition(1);
    QTest::keyClick(rim, Qt::Key_1);
    QCOMPARE(rim->maskText(), u"01 "_s);
    if (switchOffAtZero) {
        QVERIFY(p.isOff());
    } else {
        QVERIFY(p.isOn());
        QVERIFY(p.loops(226)); // a 1-inch rim
    }
    QTest::keyClick(rim, Qt::Key_7);
    QCOMPARE(rim->maskText(), u"017"_s);
    QCOMPARE(p.w().Label12->text(), u"1:0,9789"_s);
    if (switchOffAtZero) {
        QVERIFY(p.isOff());
        QVERIFY(needleEndsAt(p.w().Image2, 0));
        return;
    }
    QVERIFY(p.isOn());
    QVERIFY(p.loops(81));
    QVERIFY(needleEndsAt(p.w().Image2, 100));
}

// The slider's way to the read-out, the mixer and the running stream. What each position
// gives is the output rules' table (tests/signal), read here through the rules themselves.
void TestOutput::volume_data() {
    QTest::addColumn<int>("position");
    QTest::newRow("0") << 0;
    QTest::newRow("51") << 51;
    QTest::newRow("128") << 128;
    QTest::newRow("255") << 255;
}

void TestOutput::volume() {
    QFETCH(int, position);
    const QString percent = QString::number(signal::volumePercent(position)) + u" %"_s;
    const auto channel = int(signal::levelWord(position, 50) & 0xFFFFu);
    Panel p;
    GradientSlider* slider = p.w().JvTrackBar1;
    const SoundControl* mixer = p.w().JvSoundControl1;
    QCOMPARE(slider->position(), 128);
    if (position == 128) // start elsewhere so the click changes the position
        QTest::mouseClick(slider, Qt::LeftButton, {}, sliderPoint(slider, 0));
    QVERIFY(p.runAt(30));

    QTest::mouseClick(slider, Qt::LeftButton, {}, sliderPoint(slider, position));
    QCOMPARE(slider->position(), position);
    QCOMPARE(p.w().Label29->text(), percent);
    // The volume never touches the output.
    QVERIFY(p.isOn());
    QCOMPARE(p.plays.plays(24), 3);
    QVERIFY(!p.timer1->isActive());

    QCOMPARE(int(mixer->levelWord() & 0xFFFFu), channel);
    QCOMPARE(int(mixer->levelWord() >> 16), channel);
    QVERIFY(qAbs(p.w().JvWavePlayer1->volume() - channel / 65535.0) < 1e-9);
    // The running stream takes it at once.
    QVERIFY(qAbs(p.output->volume - channel / 65535.0) < 1e-9);
}

void TestOutput::refusedFrequencySwitchesOff_data() {
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<int>("boxes");
    QTest::newRow("tyre choice while on") << u"radio"_s << 1;
    QTest::newRow("switch") << u"switch"_s << 1;
    // The preset moved the slider too; its delayed restart goes with the failure.
    QTest::newRow("preset while off") << u"preset"_s << 1;
}

void TestOutput::refusedFrequencySwitchesOff() {
    QFETCH(QString, trigger);
    QFETCH(int, boxes);
    Panel p;
    // A 1/1-1 reference against 999/999-999 gives a tiny factor.
    p.enterTyres(u"999/999/999"_s, u"001/001/001"_s);
    QVERIFY(p.w().Faktor > 0);
    const int refused = signal::toneFrequency(30, true, p.w().Faktor);
    QVERIFY(refused > 6615);

    if (trigger == u"radio") {
        QVERIFY(p.runAt(30));
    } else if (trigger == u"switch") {
        QVERIFY(p.runAt(30));
        p.clickSwitch();
        Panel::clickRadio(p.w().RadioButton2);
        QVERIFY(p.isOff());
    } else if (trigger == u"preset") {
        Panel::clickRadio(p.w().RadioButton2);
    } else {
        QFAIL(qPrintable(u"unknown trigger: "_s + trigger));
    }
    const QStringList filesBefore = p.toneFiles();

    ModalWatcher catcher;
    if (trigger == u"radio")
        Panel::clickRadio(p.w().RadioButton2);
    else if (trigger == u"switch")
        p.clickSwitch();
    else
        p.clickPreset(30); // "preset", the only other one left
    // Each box is answered inside the handler that showed it.
    QVERIFY(p.restartDone());
    QCOMPARE(int(catcher.boxes().size()), boxes);

    for (const ModalWatcher::Seen& box : catcher.boxes()) {
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.title, u"Mirelda"_s);
        QCOMPARE(box.text,
                 u"Sample rate of 11025 is too Low to play a tone of %1Hz"_s.arg(refused));
    }
    QVERIFY(p.w().RadioButton2->isChecked());
    QVERIFY(p.isOff());
    QVERIFY(needleEndsAt(p.w().Image2, 0));
    QCOMPARE(p.toneFiles(), filesBefore);
    QVERIFY(!p.timer1->isActive()); // nothing pending that could show another
}

void TestOutput::unwritableToneFileSwitchesOff_data() {
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("boxes");
    for (const QString& fault :
         {u"cache directory is a file"_s, u"directory in the file's place"_s}) {
        // The preset moved the slider too; its delayed restart goes with the failure.
        QTest::addRow("preset, %s", qPrintable(fault)) << u"preset"_s << fault << 1;
        QTest::addRow("slider, %s", qPrintable(fault)) << u"slider"_s << fault << 1;
        QTest::addRow("switch, %s", qPrintable(fault)) << u"switch"_s << fault << 1;
        QTest::addRow("tyre edit, %s", qPrintable(fault)) << u"tyre edit"_s << fault << 1;
    }
}

void TestOutput::unwritableToneFileSwitchesOff() {
    QFETCH(QString, trigger);
    QFETCH(QString, fault);
    QFETCH(int, boxes);
    Panel p;
    constexpr int kSpeed = 30;
    constexpr int kFrequency = 24;

    if (trigger == u"switch") {
        QVERIFY(p.runAt(kSpeed));
        p.clickSwitch();
        QVERIFY(p.isOff());
    } else if (trigger == u"tyre edit") {
        QVERIFY(p.runAt(kSpeed));
    } else if (trigger != u"preset" && trigger != u"slider") {
        QFAIL(qPrintable(u"unknown trigger: "_s + trigger));
    }
    QDir sound(p.soundDir());
    QVERIFY(QFile::remove(p.tonePath(kFrequency)) || !QFileInfo::exists(p.tonePath(kFrequency)));
    if (fault == u"cache directory is a file") {
#ifdef Q_OS_WIN
        QSKIP("Windows: the program holds its cache directory open, which cannot be replaced then");
#endif
        QVERIFY(sound.removeRecursively());
        QFile file(p.soundDir());
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else {
        QVERIFY(sound.mkdir(u"%1.wav"_s.arg(kFrequency)));
    }
    const QStringList filesBefore = p.toneFiles();

    ModalWatcher catcher;
    if (trigger == u"preset") {
        p.clickPreset(kSpeed);
    } else if (trigger == u"slider") {
        p.clickSpeed(kSpeed);
    } else if (trigger == u"switch") {
        p.clickSwitch();
    } else { // "tyre edit", the only other one left
        p.w().MaskEdit1->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(p.w().MaskEdit1, Qt::Key_End);
    }
    QVERIFY(p.restartDone());
    // The writer's thread finds the failure, at once on a quick disk or a moment later;
    // either way it is said once.
    QTRY_COMPARE(int(catcher.boxes().size()), boxes);
    p.w().waitForToneWrites();
    QCoreApplication::processEvents();
    QCOMPARE(int(catcher.boxes().size()), boxes);
    QVERIFY(!p.timer1->isActive()); // nothing pending that could show another

    // It names what is at fault, as the system writes paths: the directory, or the file in it.
    const QString named =
        fault == u"cache directory is a file"
            ? u"Das Verzeichnis %1 kann"_s.arg(QDir::toNativeSeparators(p.soundDir()))
            : u"Die Tondatei %1 kann"_s.arg(QDir::toNativeSeparators(p.tonePath(kFrequency)));
    for (const ModalWatcher::Seen& box : catcher.boxes()) {
        QCOMPARE(box.icon, QMessageBox::Critical);
        QVERIFY2(box.text.startsWith(named), qPrintable(box.text));
    }
    QVERIFY(p.isOff());
    QVERIFY(needleEndsAt(p.w().Image2, 0));
    // Nothing written, not even a part.
    QCOMPARE(p.toneFiles(), filesBefore);
    if (fault == u"cache directory is a file")
        QVERIFY(QFileInfo(p.soundDir()).isFile());
    else
        QVERIFY(QFileInfo(p.tonePath(kFrequency)).isDir());
}

void TestOutput::toneFileHeldByAnotherProgram_data() {
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<int>("boxes");
    // Let go before the 2 s the cache waits for it: the tone plays, and nothing is said.
    QTest::newRow("for 1.5 s") << 1500 << 0;
    QTest::newRow("for 5 s") << 5000 << 1;
}

// A scanner or a backup has the tone file open, not letting it be replaced, just as it is to be
// written anew (it stands, but another level's). The output comes on at once either way.
void TestOutput::toneFileHeldByAnotherProgram() {
#ifndef Q_OS_WIN
    QSKIP("Windows: elsewhere a file another program has open is replaced all the same");
#else
    QFETCH(int, holdMs);
    QFETCH(int, boxes);
    Panel p;
    constexpr int kSpeed = 30;
    constexpr int kFrequency = 24;
    QVERIFY(p.runAt(kSpeed));
    p.clickSwitch();
    QVERIFY(p.isOff());
    const QByteArray tone = signal::makeToneImage(kFrequency, 1000, 60);
    QCOMPARE(readAll(p.tonePath(kFrequency)), tone);
    QVERIFY(writeFile(p.tonePath(kFrequency), signal::makeToneImage(kFrequency, 1000, 30)));

    ModalWatcher catcher;
    {
        const HeldFile held(p.tonePath(kFrequency), std::chrono::milliseconds(holdMs));
        QVERIFY(held.holds());
        p.clickSwitch();
        QVERIFY(p.isOn());
        QVERIFY(p.loops(kFrequency));
        // Said, if at all, once the cache has waited its 2 s.
        QTRY_COMPARE_WITH_TIMEOUT(int(catcher.boxes().size()), boxes, 10000);
        p.w().waitForToneWrites();
        QCoreApplication::processEvents();
        QCOMPARE(int(catcher.boxes().size()), boxes);
    }
    if (boxes == 0) {
        QVERIFY(p.isOn());
        QVERIFY(p.loops(kFrequency));
        QCOMPARE(readAll(p.tonePath(kFrequency)), tone);
    } else {
        QCOMPARE(catcher.boxes().first().icon, QMessageBox::Critical);
        QCOMPARE(catcher.boxes().first().text,
                 u"Die Tondatei %1 kann nicht geschrieben werden: Ein anderes Programm hält die "
                 u"Datei geöffnet"_s.arg(QDir::toNativeSeparators(p.tonePath(kFrequency))));
        QVERIFY(p.isOff());
        // Once it is let go, the next switch-on writes the tone and plays, saying nothing.
        p.clickSwitch();
        QVERIFY(p.isOn());
        p.w().waitForToneWrites();
        QCoreApplication::processEvents();
        QCOMPARE(int(catcher.boxes().size()), 1);
        QCOMPARE(readAll(p.tonePath(kFrequency)), tone);
    }
    QCOMPARE(p.toneFiles(), QStringList{signal::toneFileName(kFrequency)});
#endif
}

void TestOutput::soundBreakingOffSwitchesOff_data() {
    QTest::addColumn<bool>("restartPending");
    QTest::newRow("steady tone") << false;
    // A preset moved the slider: the delayed restart would only fail again.
    QTest::newRow("restart pending") << true;
}

// When the sound cannot start or breaks off, the output shows what is true: off, the
// needle at 0, the trip meter still, and the cause said once. What the user chose stays.
void TestOutput::soundBreakingOffSwitchesOff() {
    QFETCH(bool, restartPending);
    Panel p;
    if (restartPending) {
        p.clickPreset(100);
        QVERIFY(p.timer1->isActive());
    } else {
        QVERIFY(p.runAt(100));
    }
    QVERIFY(p.isOn());
    QVERIFY(p.loops(80));

    ModalWatcher catcher;
    const QString message = u"Die Tonausgabe ist abgebrochen: Kein Tonserver erreichbar."_s;
    p.output->breakOff(message);
    QTRY_COMPARE(int(catcher.boxes().size()), 1);
    QCOMPARE(catcher.boxes().first().icon, QMessageBox::Critical);
    QCOMPARE(catcher.boxes().first().text, message);
    QVERIFY(p.isOff());
    QVERIFY(!p.timer1->isActive());
    QVERIFY(needleEndsAt(p.w().Image2, 0));
    QCOMPARE(p.w().TrackBar1->position(), 100);
    QCOMPARE(p.w().Label24->text(), u"100 km/h"_s);
    QVERIFY(p.w().RadioButton1->isChecked());

    // The next switch-on tries again.
    p.clickSwitch();
    QVERIFY(p.isOn());
    QVERIFY(p.loops(80));
    QCOMPARE(int(catcher.boxes().size()), 1);
}

QTEST_MAIN(TestOutput)
#include "tst_output.moc"
