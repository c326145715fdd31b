// Drives the real main window the way a user does and listens to the line-out:
// the preset buttons must put the right speed-sensor tone on the sound server's
// null sink, and the output switch must silence it. Run under tools/with-pulse.

#include "platform/GradientSlider.h"
#include "platform/Led.h"
#include "platform/WavePlayer.h"
#include "tests/audio/PrivatePulse.h"
#include "tests/audio/SinkRecorder.h"
#include "tests/audio/ToneAnalysis.h"
#include "tests/audio/ToneCheck.h"
#include "tests/support/ModalWatcher.h"
#include "tests/support/SoundServer.h"
#include "ui/main/UnitMain.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <memory>

using namespace mirelda::platform;
using namespace mirelda::ui;

namespace {

constexpr int kRate = SinkRecorder::kRate;
// The window starts at volume 128: 60 of 127 in 8 bits, widened to 16 bits, at
// a level of 32768 / 65535.
constexpr double kExpectedAmplitude = 60.0 * 256.0 * 32768.0 / 65535.0;
// A preset restarts the output at once and, through the speed slider's timer,
// once more 500 ms later; the steady tone is judged after that.
constexpr int kSettleMs = 800;

using analysis::slice;

} // namespace

class TstLineOut : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    // First: nothing of the audio library may be in the process before it.
    void audioLibraryLoadedAtFirstSwitchOn();
    void presetsPlayTheirToneAndSwitchStops();
    void withoutServerSwitchesOffWithOneMessage();
    void serverGoneWhilePlayingSwitchesOff();

private:
    // The output is off, as the user sees it: switch, LED, trip meter and player.
    bool isOff() {
        return !child<QCheckBox>("CheckBox1")->isChecked() && !child<Led>("JvLED1")->status() &&
               !child<QTimer>("Timer2")->isActive() && !m_form->JvWavePlayer1->isPlaying();
    }

    template <typename T> T* child(const char* name) {
        return m_form ? m_form->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TForm1> m_form;
};

void TstLineOut::init() {
    REQUIRE_SOUND_SERVER();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_form = std::make_unique<TForm1>(m_dir->path());
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TstLineOut::cleanup() {
    if (m_form)
        m_form->releaseAudio();
    m_form.reset();
    m_dir.reset();
}

void TstLineOut::audioLibraryLoadedAtFirstSwitchOn() {
    const auto mapped = [] {
        QFile maps("/proc/self/maps");
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libpulse");
    };
    QVERIFY2(!mapped(), "the audio library is in the process before the output ran");
    QTest::mouseClick(child<QPushButton>("JvXPButton1"), Qt::LeftButton);
    QVERIFY(mapped());
    QVERIFY(m_form->JvWavePlayer1->isPlaying());
}

void TstLineOut::presetsPlayTheirToneAndSwitchStops() {
    auto* slider = child<GradientSlider>("TrackBar1");
    auto* preset30 = child<QPushButton>("JvXPButton1");
    auto* preset100 = child<QPushButton>("JvXPButton4");
    auto* output = child<QCheckBox>("CheckBox1");
    QVERIFY(slider && preset30 && preset100 && output);
    QCOMPARE(preset30->text(), QString("30"));
    QCOMPARE(preset100->text(), QString("100"));
    QVERIFY(!output->isChecked());

    SinkRecorder rec;
    QVERIFY2(rec.start(), qPrintable(rec.error()));

    // 30 km/h: 24 Hz.
    QTest::mouseClick(preset30, Qt::LeftButton);
    QCOMPARE(slider->value(), 30);
    QVERIFY(output->isChecked());
    // Written off the window thread, while the tone plays already.
    QTRY_VERIFY(QFile::exists(m_dir->filePath("Sound/24.wav")));
    QTest::qWait(kSettleMs);
    const tonecheck::Verdict at24 =
        tonecheck::awaitSteadyTone(rec, rec.size(), 24.0, kExpectedAmplitude);
    QVERIFY2(at24.clean, qPrintable(at24.detail));

    // 100 km/h while the output runs: 80 Hz, joined to the 24 Hz tone without a gap,
    // and so is the restart by the slider's timer half a second later. A server's own
    // rare dropout is told apart by trying again (30 and back to 100 km/h), twice at most.
    double quiet = 1.0;
    for (int attempt = 0; attempt < 3 && quiet > 0.002; ++attempt) {
        if (attempt > 0) {
            qWarning("quiet for %.2f ms at a switch, trying again", quiet * 1000);
            QTest::mouseClick(preset30, Qt::LeftButton);
            QTest::qWait(kSettleMs);
        }
        const qsizetype switchIndex = rec.indexAt(rec.now());
        QTest::mouseClick(preset100, Qt::LeftButton);
        QCOMPARE(slider->value(), 100);
        QTest::qWait(kSettleMs);
        QVERIFY(rec.waitForSamples(switchIndex + kRate - rec.size()));
        quiet = analysis::longestQuietRun(slice(rec.samples(), switchIndex, kRate), kRate, 0.05);
    }
    QVERIFY2(quiet <= 0.002, qPrintable(QString("quiet for %1 ms").arg(quiet * 1000)));
    const tonecheck::Verdict at80 =
        tonecheck::awaitSteadyTone(rec, rec.size(), 80.0, kExpectedAmplitude);
    QVERIFY2(at80.clean, qPrintable(at80.detail));

    // "Ausgabe aktiv" off: silence.
    const qint64 offAt = rec.now();
    QTest::mouseClick(output, Qt::LeftButton);
    QVERIFY(!output->isChecked());
    // What the output promises is silence, and that it stays; how soon is the benchmark's figure.
    const tonecheck::Verdict silent =
        tonecheck::fallsSilent(rec, rec.indexAt(offAt), kExpectedAmplitude * 0.01);
    QVERIFY2(silent.clean, qPrintable(silent.detail));
}

// No sound server at all: the switch does not stay on over silence; the user is told once.
void TstLineOut::withoutServerSwitchesOffWithOneMessage() {
    const ServerAddress nowhere(m_dir->filePath("no-server"));
    ModalWatcher boxes;
    QTest::mouseClick(child<QPushButton>("JvXPButton4"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(boxes.boxes().size() == 1, 3000);
    QVERIFY(isOff());
    QCOMPARE(boxes.boxes().first().icon, QMessageBox::Critical);
    QVERIFY2(boxes.boxes().first().text.contains("Kein Tonserver erreichbar"),
             qPrintable(boxes.boxes().first().text));
    // The slider moved with the preset; its delayed restart is cancelled, not a second box.
    QVERIFY(!child<QTimer>("Timer1")->isActive());
}

// The server goes away while the tone plays: the output goes off with one message; once a
// server is there again, the next switch-on plays.
void TstLineOut::serverGoneWhilePlayingSwitchesOff() {
    if (QStandardPaths::findExecutable("pulseaudio").isEmpty())
        QSKIP("pulseaudio is not installed");
    PrivatePulse server;
    QString why;
    QVERIFY2(server.start(&why), qPrintable(why));
    ModalWatcher boxes;
    auto* output = child<QCheckBox>("CheckBox1");
    QTest::mouseClick(child<QPushButton>("JvXPButton2"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!child<QTimer>("Timer1")->isActive(), 3000);
    QVERIFY(output->isChecked());
    QVERIFY(boxes.boxes().isEmpty());

    QVERIFY(server.exit());
    QTRY_VERIFY_WITH_TIMEOUT(boxes.boxes().size() == 1, 3000);
    QVERIFY(isOff());
    QVERIFY2(boxes.boxes().first().text.contains("abgebrochen"),
             qPrintable(boxes.boxes().first().text));

    QVERIFY2(server.start(&why), qPrintable(why));
    SinkRecorder rec;
    QVERIFY2(rec.start(), qPrintable(rec.error()));
    QTest::mouseClick(output, Qt::LeftButton);
    QVERIFY(output->isChecked());
    QVERIFY(rec.waitForSound(rec.size(), 1000) >= 0);
    QVERIFY(output->isChecked() && m_form->JvWavePlayer1->isPlaying());
    QCOMPARE(boxes.boxes().size(), 1);
}

QTEST_MAIN(TstLineOut)
#include "tst_lineout.moc"
