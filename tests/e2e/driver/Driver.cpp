// Loaded into the unmodified program with LD_PRELOAD. Once the main window is up it
// drives the controls from outside the way a user does, finding them only by their
// objectName, checks what the user sees, and closes the main window so the program
// leaves through its normal path. Any failed check makes the exit code 1.
//
// MIRELDA_DRIVER selects what it does:
//   check  the calculation and output walk-through below
//   quit   switch the output on, let it play briefly, close
//   hold   write the file $MIRELDA_DRIVER_READY once the window is painted, then close
//          the window when the file $MIRELDA_DRIVER_CLOSE appears
//   link   open the instructions, click their web link, close them, then close the window
//          when the file $MIRELDA_DRIVER_CLOSE appears
//   write  switch the output on, and once its tone file is being written (its sync slowed
//          from outside) ask for a second tone; then write $MIRELDA_DRIVER_READY and leave the
//          program running: whatever ends it comes from outside
// Unset, the driver does nothing.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int kStartTimeoutMs = 30000;
constexpr int kSettleTimeoutMs = 2000;
constexpr int kPollMs = 20;
// RIFF header with an 18-byte format chunk, then one second of 8-bit mono at 11025 Hz.
constexpr qint64 kToneFileBytes = 46 + 11025;

class Driver {
public:
    explicit Driver(QByteArray mode)
        : m_mode(std::move(mode)) {}

    void run(QWidget* form1) {
        m_form1 = form1;
        answerMessageBoxes();
        if (!QTest::qWaitForWindowExposed(m_form1))
            fail(u"main window Form1 was never exposed"_s);
        m_form1->activateWindow();
        (void)QTest::qWaitForWindowActive(m_form1);
        if (m_mode == "check")
            walkThrough();
        else if (m_mode == "quit")
            playAndQuit();
        else if (m_mode == "hold")
            holdUntilAsked();
        else if (m_mode == "link")
            openTheWebLink();
        else if (m_mode == "write")
            return writeAndLeaveRunning();
        else
            fail(u"unknown MIRELDA_DRIVER mode \"%1\""_s.arg(QString::fromLatin1(m_mode)));
        finish();
    }

    // A message box would hold the driver in its own loop. With a sound server none is
    // expected; without one, the output's switch-on says so in a box, which is answered.
    void answerMessageBoxes() {
        auto* poll = new QTimer(m_form1);
        QObject::connect(poll, &QTimer::timeout, m_form1, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            std::fprintf(stderr, "mirelda_driver: message box: %s\n", qPrintable(box->text()));
            if (qEnvironmentVariableIsSet("PULSE_SERVER"))
                fail(u"unexpected message box: "_s + box->text());
            box->done(QMessageBox::Ok);
        });
        poll->start(20);
    }

    void giveUp() {
        fail(u"main window Form1 did not appear"_s);
        QCoreApplication::exit(1);
    }

    static QWidget* findVisibleMainWindow() {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == "Form1"_L1 && top->isVisible())
                return top;
        }
        return nullptr;
    }

private:
    // The main window's own controls first, then those of its dialogs (its children, some
    // with the same names), then those of the other windows.
    QWidget* widget(const QString& name) {
        if (m_form1->objectName() == name)
            return m_form1;
        QWidget* inDialog = nullptr;
        for (QWidget* w : m_form1->findChildren<QWidget*>(name)) {
            if (w->window() == m_form1)
                return w;
            if (!inDialog)
                inDialog = w;
        }
        if (inDialog)
            return inDialog;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == name)
                return top;
            if (auto* w = top->findChild<QWidget*>(name))
                return w;
        }
        fail(u"no widget named %1"_s.arg(name));
        return nullptr;
    }

    // What the user reads on a control. Masked fields keep their blank positions.
    static QString shownText(const QWidget* w) {
        if (auto* edit = qobject_cast<const QLineEdit*>(w))
            return edit->inputMask().isEmpty() ? edit->text() : edit->displayText();
        if (auto* label = qobject_cast<const QLabel*>(w))
            return label->text();
        if (auto* button = qobject_cast<const QAbstractButton*>(w))
            return button->text();
        if (auto* combo = qobject_cast<const QComboBox*>(w))
            return combo->currentText();
        return w->isWindow() ? w->windowTitle() : QString();
    }

    // --- checks ----------------------------------------------------------------------

    void fail(const QString& message) {
        ++m_failures;
        std::fprintf(stderr, "mirelda_driver: FAIL [%s] %s\n", qPrintable(m_step),
                     qPrintable(message));
        std::fflush(stderr);
    }

    void expect(bool ok, const QString& what) {
        ++m_checks;
        if (!ok)
            fail(what);
    }

    // The program may finish a change one event-loop turn later (the model list
    // looks the typed name up on a zero-delay timer), so give it a moment.
    void expectText(const char* name, const QString& expected) {
        ++m_checks;
        QWidget* w = widget(QLatin1StringView(name));
        if (!w)
            return;
        if (!QTest::qWaitFor([&] { return shownText(w) == expected; }, kSettleTimeoutMs)) {
            fail(u"%1 shows \"%2\", expected \"%3\""_s.arg(QLatin1StringView(name), shownText(w),
                                                           expected));
        }
    }

    void expectChecked(const char* name, bool expected) {
        ++m_checks;
        auto* button = qobject_cast<QAbstractButton*>(widget(QLatin1StringView(name)));
        if (!button)
            return;
        if (!QTest::qWaitFor([&] { return button->isChecked() == expected; }, kSettleTimeoutMs))
            fail(u"%1 is %2"_s.arg(QLatin1StringView(name), expected ? u"unchecked" : u"checked"));
    }

    void expectLed(bool on) {
        ++m_checks;
        QWidget* led = widget(u"JvLED1"_s);
        if (!led)
            return;
        const QVariant status = led->property("status");
        if (!status.isValid()) {
            fail(u"JvLED1 has no status property"_s);
            return;
        }
        if (!QTest::qWaitFor([&] { return led->property("status").toBool() == on; },
                             kSettleTimeoutMs))
            fail(u"JvLED1 is %1, expected %2"_s.arg(on ? u"off" : u"on", on ? u"on" : u"off"));
    }

    static bool audioLibraryMapped() {
        QFile maps(u"/proc/self/maps"_s);
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libpulse");
    }

    void expectFocus(const char* name) {
        ++m_checks;
        QWidget* w = widget(QLatin1StringView(name));
        if (!w)
            return;
        auto has = [w] {
            QWidget* focus = QApplication::focusWidget();
            return focus && (focus == w || w->isAncestorOf(focus));
        };
        if (!QTest::qWaitFor(has, kSettleTimeoutMs)) {
            QWidget* focus = QApplication::focusWidget();
            fail(u"focus is in %1, expected %2"_s.arg(focus ? focus->objectName() : u"nothing"_s,
                                                      QLatin1StringView(name)));
        }
    }

    // --- acting like a user ----------------------------------------------------------

    void click(const char* name) {
        if (QWidget* w = widget(QLatin1StringView(name)))
            QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        QTest::qWait(kPollMs);
    }

    // Keys go where the focus is, as on a keyboard.
    void type(const QString& keys) {
        if (QWidget* focus = QApplication::focusWidget())
            QTest::keyClicks(focus, keys);
        else
            fail(u"no widget has the focus to type \"%1\" into"_s.arg(keys));
        QTest::qWait(kPollMs);
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        if (QWidget* focus = QApplication::focusWidget())
            QTest::keyClick(focus, key, modifiers);
        else
            fail(u"no widget has the focus for a key press"_s);
        QTest::qWait(kPollMs);
    }

    // Click into the first wished-size field (which selects its text), then move on
    // with Tab, which selects the next field's text.
    void enterWishedTyre(const QString& width, const QString& ratio, const QString& rim) {
        click("MaskEdit1");
        expectFocus("MaskEdit1");
        type(width);
        press(Qt::Key_Tab);
        expectFocus("MaskEdit2");
        type(ratio);
        press(Qt::Key_Tab);
        expectFocus("MaskEdit3");
        type(rim);
    }

    // Type the model's name into the list's edit field; completion picks the item.
    void pickModel(const QString& model) {
        click("ComboBox1");
        expectFocus("ComboBox1");
        press(Qt::Key_A, Qt::ControlModifier);
        type(model);
        expectText("ComboBox1", model);
    }

    void clickTab(const char* tabWidget, const QString& caption) {
        auto* tabs = qobject_cast<QTabWidget*>(widget(QLatin1StringView(tabWidget)));
        auto* bar = tabs ? tabs->findChild<QTabBar*>(u"qt_tabwidget_tabbar"_s) : nullptr;
        if (!bar) {
            fail(u"%1 has no tab bar"_s.arg(QLatin1StringView(tabWidget)));
            return;
        }
        for (int i = 0; i < bar->count(); ++i) {
            if (bar->tabText(i) == caption) {
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
                QTest::qWait(kPollMs);
                return;
            }
        }
        fail(u"no tab \"%1\""_s.arg(caption));
    }

    void expectComparison(const QString& direction, const QString& km, const QString& percent,
                          const QString& miles, const QString& wishedCaption) {
        expectText("Label25", direction);
        expectText("Label12", km);
        expectText("Label37", percent);
        expectText("Label45", miles);
        expectText("RadioButton2", wishedCaption);
    }

    QString soundDir() const { return QCoreApplication::applicationDirPath() + u"/Sound"_s; }

    // --- scenarios -------------------------------------------------------------------

    void walkThrough() {
        m_step = u"start state"_s;
        expectText("Form1", QStringLiteral("Mirelda V" MIRELDA_VERSION));
        expect(
            m_form1->size() == QSize(809, 490),
            u"Form1 is %1 x %2, expected 809 x 490"_s.arg(m_form1->width()).arg(m_form1->height()));
        if (auto* tabs = qobject_cast<QTabWidget*>(widget(u"PageControl1"_s))) {
            expect(tabs->currentWidget() && tabs->currentWidget()->objectName() == "TabSheet1"_L1,
                   u"PageControl1 does not show TabSheet1"_s);
        }
        expectFocus("ComboBox1");
        expectText("ComboBox1", u"K 1"_s);
        expectText("Edit1", u"160/60 - ZR 18"_s);
        expectText("Edit2", u"64,90 cm"_s);
        expectText("Edit3", u"204,00 cm"_s);
        for (const char* field :
             {"MaskEdit1", "MaskEdit2", "MaskEdit3", "MaskEdit4", "MaskEdit5", "MaskEdit6"})
            expectText(field, u"000"_s);
        expectComparison({}, {}, {}, {}, {});
        expectText("Label2", u"123,9"_s);
        expectText("Label29", u"50 %"_s);
        expectText("Label24", u"0  km/h"_s);
        expectChecked("CheckBox1", false);
        expectChecked("RadioButton1", true);
        expectLed(false);
        const QDir sound(soundDir());
        expect(sound.exists(), u"no directory Sound beside the program"_s);
        expect(sound.isEmpty(), u"start-up wrote into Sound"_s);

        // Typing two digits leaves the third position blank, and the caption keeps it.
        m_step = u"K 1 against 170/60 on 17"_s;
        enterWishedTyre(u"170"_s, u"60"_s, u"17"_s);
        expectText("MaskEdit2", u"60_"_s);
        expectComparison(u"Step down"_s, u"1:0,9789"_s, u"2,11 %"_s, u"1:0,6118"_s,
                         u"170/60 -17 "_s);

        m_step = u"K 1100 LT against 130/90 on 17"_s;
        pickModel(u"K 1100 LT"_s);
        expectText("Edit1", u"140/80 - VR 17"_s);
        expectText("Edit2", u"65,60 cm"_s);
        expectText("Edit3", u"206,00 cm"_s);
        enterWishedTyre(u"130"_s, u"90"_s, u"17"_s);
        expectComparison(u"Step up"_s, u"1:0,9847"_s, u"1,53 %"_s, u"1:0,6154"_s, u"130/90 -17 "_s);

        m_step = u"K 1 against 160/60 on 18"_s;
        pickModel(u"K 1"_s);
        expectText("Edit1", u"160/60 - ZR 18"_s);
        enterWishedTyre(u"160"_s, u"60"_s, u"18"_s);
        expectComparison(u"no change"_s, u"1:1,0000"_s, u"0,00 %"_s, u"1:0,6250"_s,
                         u"160/60 -18 "_s);

        // 120/90 on 18 is 211.5 cm round, the wished 160/60 on 18 is 204.0 cm.
        m_step = u"free entry 120/90 on 18 against 160/60 on 18"_s;
        clickTab("PageControl1", u"Freie Reifeneingabe"_s);
        expectFocus("MaskEdit4");
        expectText("Label25", u"no change"_s); // a change of tab recomputes nothing
        type(u"120"_s);
        press(Qt::Key_Tab);
        expectFocus("MaskEdit5");
        type(u"90"_s);
        press(Qt::Key_Tab);
        expectFocus("MaskEdit6");
        type(u"18"_s);
        expectText("Edit4", u"67,30 cm"_s);
        expectText("Edit5", u"211,50 cm"_s);
        expectText("Edit2", u"64,90 cm"_s);
        expectText("Edit3", u"204,00 cm"_s);
        expectComparison(u"Step down"_s, u"1:0,9645"_s, u"3,55 %"_s, u"1:0,6028"_s,
                         u"160/60 -18 "_s);

        // 30 km/h on the factory tyre is 24 Hz.
        m_step = u"output on at 30 km/h"_s;
        click("JvXPButton1");
        expectChecked("CheckBox1", true);
        expectLed(true);
        expectText("Label24", u"30 km/h"_s);
        const QString tone = soundDir() + u"/24.wav"_s;
        ++m_checks;
        if (!QTest::qWaitFor([&] { return QFileInfo(tone).size() == kToneFileBytes; },
                             kSettleTimeoutMs)) {
            fail(u"%1 has %2 bytes, expected %3"_s.arg(tone)
                     .arg(QFileInfo(tone).size())
                     .arg(kToneFileBytes));
        } else {
            QFile file(tone);
            const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(12) : QByteArray();
            expect(head.startsWith("RIFF") && head.endsWith("WAVE"),
                   u"%1 is no RIFF/WAVE file"_s.arg(tone));
        }

        m_step = u"output off"_s;
        click("CheckBox1");
        expectChecked("CheckBox1", false);
        expectLed(false);
        expect(QFileInfo::exists(tone), u"the tone file went away"_s);
    }

    void playAndQuit() {
        m_step = u"quit"_s;
        expect(!audioLibraryMapped(), u"the audio library was loaded before the output ran"_s);
        click("JvXPButton2");
        QTest::qWait(300);
        expect(audioLibraryMapped(), u"the output ran without the audio library"_s);
        // Without a sound server the output says so and goes off; with one it plays.
        expectLed(qEnvironmentVariableIsSet("PULSE_SERVER"));
    }

    void holdUntilAsked() {
        m_step = u"hold"_s;
        QTest::qWait(300); // let the first paint reach the screen
        const QString ready = qEnvironmentVariable("MIRELDA_DRIVER_READY");
        const QString close = qEnvironmentVariable("MIRELDA_DRIVER_CLOSE");
        if (ready.isEmpty() || close.isEmpty()) {
            fail(u"hold needs MIRELDA_DRIVER_READY and MIRELDA_DRIVER_CLOSE"_s);
            return;
        }
        QFile flag(ready);
        if (!flag.open(QIODevice::WriteOnly)) {
            fail(u"cannot write %1"_s.arg(ready));
            return;
        }
        flag.close();
        waitUntilAskedToClose();
    }

    void waitUntilAskedToClose() {
        const QString close = qEnvironmentVariable("MIRELDA_DRIVER_CLOSE");
        if (close.isEmpty()) {
            fail(u"%1 needs MIRELDA_DRIVER_CLOSE"_s.arg(QString::fromLatin1(m_mode)));
            return;
        }
        while (!QFileInfo::exists(close))
            QTest::qWait(100);
    }

    // The instructions open modally over the main window; their link is found where the
    // pointer turns into a hand, and clicked there.
    void openTheWebLink() {
        m_step = u"link"_s;
        bool clicked = false;
        bool opened = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog || dialog->objectName() != "Form3"_L1)
                return;
            poll.stop();
            opened = true;
            if (auto* label = dialog->findChild<QLabel*>(u"JvLinkLabel1"_s))
                clicked = clickLink(label);
            dialog->close();
        });
        poll.start(kPollMs);
        click("Label11");
        expect(opened, u"the instructions did not open"_s);
        expect(clicked, u"no link found in the instructions"_s);
        waitUntilAskedToClose();
    }

    static bool clickLink(QLabel* label) {
        for (int y = 2; y < label->height(); y += 4) {
            for (int x = 2; x < label->width(); x += 6) {
                QTest::mouseMove(label, QPoint(x, y));
                if (label->cursor().shape() == Qt::PointingHandCursor) {
                    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(x, y));
                    return true;
                }
            }
        }
        return false;
    }

    // A tone file under way shows as its temporary (".24.wav.<pid>-<n>.tmp").
    bool writing(const QString& frequency) const {
        return !QDir(soundDir())
                    .entryList({u"."_s + frequency + u".wav.*.tmp"_s}, QDir::Files | QDir::Hidden)
                    .isEmpty();
    }

    void writeAndLeaveRunning() {
        m_step = u"write"_s;
        const QString ready = qEnvironmentVariable("MIRELDA_DRIVER_READY");
        if (ready.isEmpty()) {
            fail(u"write needs MIRELDA_DRIVER_READY"_s);
            return finish();
        }
        click("JvXPButton1"); // 30 km/h: 24 Hz, written first
        ++m_checks;
        if (!QTest::qWaitFor([this] { return writing(u"24"_s); }, kStartTimeoutMs))
            fail(u"the tone file 24.wav was never under way"_s);
        click("JvXPButton2"); // behind it: dropped when the program ends
        QFile flag(ready);
        if (!flag.open(QIODevice::WriteOnly))
            fail(u"cannot write %1"_s.arg(ready));
        report();
    }

    void report() {
        std::fprintf(stderr, "mirelda_driver: %s: %d checks, %d failed\n", m_mode.constData(),
                     m_checks, m_failures);
        std::fflush(stderr);
    }

    void finish() {
        report();
        m_form1->close();
        // Closing the last window ends the loop with 0; this sets the code it returns.
        QCoreApplication::exit(m_failures == 0 ? 0 : 1);
    }

    QByteArray m_mode;
    QWidget* m_form1 = nullptr;
    QString m_step = u"start"_s;
    int m_checks = 0;
    int m_failures = 0;
};

void startDriver() {
    QByteArray mode = qgetenv("MIRELDA_DRIVER");
    if (mode.isEmpty())
        return;
    // This runs while the application object is still being built; poll from its
    // event loop until the program has shown its main window. The driver lives until
    // the process ends, the poll as long as the application.
    // The driver is for this program alone, not for what it starts (the browser of the link).
    qunsetenv("LD_PRELOAD");
    static Driver driver(std::move(mode));
    static QElapsedTimer deadline;
    deadline.start();
    auto* poll = new QTimer(QCoreApplication::instance());
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        if (deadline.elapsed() > kStartTimeoutMs) {
            poll->stop();
            driver.giveUp();
        } else if (QWidget* form1 = Driver::findVisibleMainWindow()) {
            poll->stop(); // before the walk-through's own waits turn the event loop
            driver.run(form1);
        }
    });
    // Timers want the event dispatcher, which may not exist yet; a queued call does not.
    QTimer::singleShot(0, poll, [poll] { poll->start(kPollMs); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriver)
