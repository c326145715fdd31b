// The main window as the user meets it: start state, the cache directory at start-up, the
// layout, and the small handlers of tabs, fields and the "Anleitung" link.

#include "MainWindowFixture.h"
#include "UserActions.h"

#include "platform/ComboBox.h"
#include "platform/FlatButton.h"
#include "platform/GradientSlider.h"
#include "platform/Led.h"
#include "platform/LinkLabel.h"
#include "platform/MaskEdit.h"
#include "platform/MouseLabel.h"
#include "platform/PageControl.h"
#include "platform/ProgramWindow.h"
#include "platform/SpinEdit.h"
#include "ui/main/GaugeCanvas.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabBar>
#include <QWindow>
#include <QtTest>

#include <QAccessible>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

using namespace mirelda::platform;
using namespace mirelda::ui;

namespace {

// The expected entries of ComboBox1 in their order, so the position is the index of the model. Two
// entries begin with a blank instead of "K" and are compared exactly like that.
const QStringList kModelNames = {
    u"K 1"_s,
    u"K 75"_s,
    u"K 75 C"_s,
    u"K 75 RT"_s,
    u"K 75 S"_s,
    u"K 100"_s,
    u"K 100 LT"_s,
    u" 100 RS (2-Ventil)"_s,
    u" 100 RS (4-Ventil)"_s,
    u"K 100 RT"_s,
    u"K 1100 LT"_s,
    u"K 1100 RS"_s,
};

const QColor kNavy(0, 0, 128);

// Shows the window and waits for activation, without which no control in it gets the keyboard
// focus. A failing QVERIFY marks the test as failed but returns from this helper only, not from
// the test that called it.
void showAndActivate(MainWindowFixture& f) {
    f.form1->show();
    f.form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.form1.get()));
}

// The permission bits of a file, as `ls -l` shows them; Windows has none, and a made
// directory counts as the user's alone there.
unsigned modeOf(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat status {};
    // The mask drops the file type and keeps the permission bits: 040700 for a private directory
    // becomes 0700. A missing path gives 0, which fails a comparison with 0700u.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
#else
    return QFileInfo(path).isDir() ? 0700u : 0u;
#endif
}

// The visible text by kind of control. Other kinds give an empty string, so a row that names such
// a control fails against its expected caption.
QString textOf(const QWidget* w) {
    if (auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text();
    if (auto* box = qobject_cast<const QGroupBox*>(w))
        return box->title();
    if (auto* edit = qobject_cast<const QLineEdit*>(w))
        return edit->text();
    return {};
}

// The display texts that SET_CHANGE and the start-up write, to compare before and after.
QStringList displays(const MainWindowFixture& f) {
    // A snapshot in the fixed order of the names below. Two of them taken around an action compare
    // equal only if none of these displays changed.
    QStringList texts;
    for (const char* name :
         {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Label12", "Label45", "Label25", "Label37",
          "RadioButton2", "Label2", "Label24", "Label29"}) {
        texts << textOf(f.find<QWidget>(name));
    }
    return texts;
}

// The window's controls as the layout names them, whether on screen now or on the hidden tab;
// not those of its dialogs, which are its children too.
QList<QWidget*> layoutControls(const MainWindowFixture& f) {
    // Anchored at both ends, so a name must be a listed kind followed by digits. "JvLinkLabel1",
    // "Tacho_Bild" and the pages "TabSheet1" and "TabSheet2" do not match, nor do the parts that
    // Qt names itself.
    static const QRegularExpression kLayoutName(
        u"^(Label|Edit|MaskEdit|ComboBox|Image|Bevel|GroupBox|PageControl|CheckBox|"
        u"RadioButton|TrackBar|JvTrackBar|JvXPButton|JvLED|StatusBar)\\d+$"_s);
    QList<QWidget*> controls;
    for (QWidget* w : f.form1->findChildren<QWidget*>()) {
        // window() of a control in a dialog is the dialog, not Form1. Without this test a name
        // such as "Label1", which Form2 uses as well, would be taken twice.
        if (w->window() == f.form1.get() && kLayoutName.match(w->objectName()).hasMatch())
            controls << w;
    }
    return controls;
}

// WCAG relative luminance and contrast ratio.
double luminance(QColor c) {
    // Turns a stored channel value from 0 to 1 into linear light: a straight line near black, a
    // power curve above it.
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so white gives 1 and black gives 0.
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(QColor a, QColor b) {
    // The order of the arguments does not matter, as the lighter colour goes on top. Equal colours
    // give 1; black and white give 1.05 / 0.05 = 21.
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// Receives the web addresses the program asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    // QDesktopServices calls this by its name "open", so it has to remain a slot and keep taking
    // one QUrl.
    void open(const QUrl& url) { urls.append(url); }
};

// The class holds no data: each test builds its own window, so neither their order nor a failure
// in one affects the next. Where a test has a _data() function, the row's tag is as a rule the
// name of the control under test.
class TestMainWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void startState();
    void startStateBeforeAndAfterShow();
    void opensInTheMiddleOfTheScreen();

    void existingCacheDirectoryIsLeftAlone();
    void cacheDirectoryBlockedByFile();
    void cacheDirectoryNotWritable();
    void noPlaceForTheCache();
    void refusedCachePlace();
    void installedProgramUsesTheUserCache();

    void layoutGeometry_data();
    void layoutGeometry();
    void dialogLayout_data();
    void dialogLayout();
    void tabOrder_data();
    void tabOrder();
    void autoSizedLabelsStandAtTheirPlaces_data();
    void autoSizedLabelsStandAtTheirPlaces();
    void volumeReadoutFollowsItsText();
    void layoutTexts_data();
    void layoutTexts();
    void fonts_data();
    void fonts();
    void windowIsFixed();
    void presetButtons_data();
    void presetButtons();
    void hints_data();
    void hints();
    void sliders();
    void gaugePanelIsBlack();

    void controlsInsideTheirParents();
    void captionsFitWithTheirFonts_data();
    void captionsFitWithTheirFonts();
    void noUnintendedOverlap();
    void clicksReachEveryControl();
    void countersStandOnTheFaceWindows_data();
    void countersStandOnTheFaceWindows();
    void presetColumnSortedBySpeed();

    void accessibleNames_data();
    void accessibleNames();
    void accessibleStateFollowsOutput();
    void checkedMarkIsVisible_data();
    void checkedMarkIsVisible();

    void tabChangeMovesFocusAndKeepsDisplays();
    void tabIntoSizeFieldSelectsAll_data();
    void tabIntoSizeFieldSelectsAll();
    void clickIntoFirstWishedFieldSelectsAll();
    void anleitungHoverColours();

    void anleitungOpensInstructionsModally();
    void dialogsAreBuiltWhenFirstOpened();
    void instructionsLink();
    void instructionsText();
};

void TestMainWindow::initTestCase() {
    // The German displays below need the German decimal comma from the environment.
    QVERIFY2(QLocale::system().decimalPoint() == u",",
             "run with LANG=de_DE.UTF-8 (the CTest registration sets it)");
}

// --- start state ----------------------------------------------------------------------

void TestMainWindow::startState() {
    MainWindowFixture f(false);
    // Created before the window is shown, so that a message box opened during start-up would be
    // recorded.
    ModalWatcher watcher;
    showAndActivate(f);

    auto* pages = f.find<PageControl>("PageControl1");
    QCOMPARE(pages->currentWidget(), f.find<QWidget>("TabSheet1"));
    QCOMPARE(pages->tabText(pages->currentIndex()), u"Auswahl K-Modell"_s);

    auto* combo = f.find<ComboBox>("ComboBox1");
    // Focus arrives through the event loop after activation, hence the wait.
    QTRY_VERIFY(combo->hasFocus());
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    QCOMPARE(items, kModelNames);
    QCOMPARE(combo->currentIndex(), 0);
    QCOMPARE(combo->currentText(), u"K 1"_s);

    for (const char* name :
         {"MaskEdit1", "MaskEdit2", "MaskEdit3", "MaskEdit4", "MaskEdit5", "MaskEdit6"}) {
        // A size field that nobody has filled holds three zeros, not an empty text.
        QCOMPARE(f.find<MaskEdit>(name)->maskText(), u"000"_s);
    }

    // The size of the first model, "K 1". 2 x 96 + 18 x 25.4 = 649.2 mm gives the 64,90 cm, and
    // the circumference comes to 204,00 cm. Edit4 and Edit5, on the other tab, stay empty because
    // no size has been entered there.
    QCOMPARE(f.find<QLineEdit>("Edit1")->text(), u"160/60 - ZR 18"_s);
    QCOMPARE(f.find<QLineEdit>("Edit2")->text(), u"64,90 cm"_s);
    QCOMPARE(f.find<QLineEdit>("Edit3")->text(), u"204,00 cm"_s);
    QCOMPARE(f.find<QLineEdit>("Edit4")->text(), QString());
    QCOMPARE(f.find<QLineEdit>("Edit5")->text(), QString());
    const QPixmap picture = f.find<QLabel>("Image1")->pixmap();
    QVERIFY(!picture.isNull());
    // Compared in device-independent pixels, so a picture stored for a high-resolution screen
    // would pass too. The size is that of the label Image1 in layoutGeometry_data().
    QCOMPARE(picture.deviceIndependentSize().toSize(), QSize(174, 131));

    // The displays of a comparison stay empty until a wished tyre has been entered.
    for (const char* name : {"Label12", "Label45", "Label25", "Label37"})
        QVERIFY2(f.find<QLabel>(name)->text().isEmpty(), name);
    QCOMPARE(f.find<QRadioButton>("RadioButton2")->text(), QString());
    QCOMPARE(f.find<QLabel>("Label29")->text(), u"50 %"_s);
    QCOMPARE(f.find<QLabel>("Label24")->text(), u"0  km/h"_s);
    QCOMPARE(f.find<QLabel>("Label2")->text(), u"123,9"_s);
    // The number behind the text of Label2. QCOMPARE allows doubles a relative tolerance, which
    // covers 123.9; against 0.0 that tolerance shrinks to nothing, so Faktor must be exactly zero.
    QCOMPARE(f.form1->Wegstrecke, 123.9);
    QCOMPARE(f.form1->Faktor, 0.0);

    auto* led = f.find<Led>("JvLED1");
    QVERIFY(!led->status());
    QCOMPARE(led->color(), QColor(Qt::red));
    QVERIFY(!f.find<QCheckBox>("CheckBox1")->isChecked());
    QVERIFY(f.find<QRadioButton>("RadioButton1")->isChecked());
    QVERIFY(!f.find<QRadioButton>("RadioButton2")->isChecked());
    QCOMPARE(f.find<GradientSlider>("TrackBar1")->position(), 0);
    // Just over half of the range of 0 to 255, which Label29 shows as "50 %".
    QCOMPARE(f.find<GradientSlider>("JvTrackBar1")->position(), 128);
    QVERIFY(!f.find<QTimer>("Timer1")->isActive());
    QVERIFY(!f.find<QTimer>("Timer2")->isActive());
    QVERIFY(!f.find<GaugeCanvas>("Image2")->picture().isNull());

    // The cache directory is there and holds no tone yet.
    const QFileInfo sound(f.soundDir());
    QVERIFY(sound.isDir());
    // Showing the window makes the directory but leaves it without files; tones are written by
    // later actions.
    QVERIFY(QDir(f.soundDir()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());

    // An empty list proves something only after pending events have run, since a box could still
    // be on its way.
    QVERIFY(ModalWatcher::waitUntilIdle());
    QVERIFY(watcher.seen().isEmpty());
}

// The layout keeps the free-entry tab in front and the first model unpicked; the start-up
// changes both by program, which must not look like a user's action.
void TestMainWindow::startStateBeforeAndAfterShow() {
    MainWindowFixture f(false);
    auto* pages = f.find<PageControl>("PageControl1");
    // Before the first show the window still has the state of the layout: the second tab is in
    // front, and Label2 already reads "123,9" while Wegstrecke is 0. Showing the window brings up
    // the first tab, and startState() finds Wegstrecke at 123.9.
    QCOMPARE(pages->currentWidget(), f.find<QWidget>("TabSheet2"));
    QCOMPARE(f.find<QLabel>("Label2")->text(), u"123,9"_s); // layout text
    QCOMPARE(f.form1->Wegstrecke, 0.0);

    // Both spies are attached before the window is shown, because the changes in question happen
    // while it opens. userChanged and picked stand for actions of the user and must stay silent
    // then.
    QSignalSpy tabSpy(pages, &PageControl::userChanged);
    QSignalSpy pickSpy(f.find<ComboBox>("ComboBox1"), &ComboBox::picked);
    ModalWatcher watcher;
    showAndActivate(f);
    QVERIFY(ModalWatcher::waitUntilIdle());
    QCOMPARE(pages->currentWidget(), f.find<QWidget>("TabSheet1"));
    QCOMPARE(tabSpy.count(), 0);
    QCOMPARE(pickSpy.count(), 0);
    QVERIFY(watcher.seen().isEmpty());
}

// The window system's window is made where the window opens, not moved there once made.
void TestMainWindow::opensInTheMiddleOfTheScreen() {
    MainWindowFixture f(false);
    // Notes where the native window is at the moment it comes into being. A local struct is
    // enough, since it overrides a virtual function and needs no signals or slots of its own.
    struct CreationWatch : QObject {
        QWidget* window = nullptr;
        QRect made;
        bool eventFilter(QObject* watched, QEvent* event) override {
            // The filter sits on the application and sees the events of other objects as well, so
            // both the kind of event and the window are tested. The cast is allowed only after the
            // type has been checked.
            if (event->type() == QEvent::PlatformSurface && watched == window->windowHandle() &&
                static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                    QPlatformSurfaceEvent::SurfaceCreated)
                made = window->windowHandle()->geometry();
            // The event is only watched; returning true would keep it from the window.
            return false;
        }
    } watch;
    watch.window = f.form1.get();
    // Must be in place before showProgramWindow(), which creates the native window. It is taken
    // off again before the remaining events are processed.
    qApp->installEventFilter(&watch);
    mirelda::platform::showProgramWindow(*f.form1);
    qApp->removeEventFilter(&watch);
    QVERIFY(QTest::qWaitForWindowExposed(f.form1.get()));
    const QPoint centre = f.form1->screen()->availableGeometry().center();
    // The corner of the frame is set back from the centre by half the size of the contents: for
    // 809 x 490 by 404 and 245 px, with integer division. The frame's own thickness is not
    // counted.
    QCOMPARE(f.form1->frameGeometry().topLeft(),
             centre - QPoint(f.form1->width() / 2, f.form1->height() / 2));
    // Equal rectangles mean that the window was made at its final place. Moving it after creation
    // would leave two different values here.
    QCOMPARE(watch.made, f.form1->geometry());
}

// --- cache directory ---------------------------------------------------------------------

void TestMainWindow::existingCacheDirectoryIsLeftAlone() {
    MainWindowFixture f(false);
    // Makes the directory beside the program before the start, as an earlier run would have left
    // it.
    QVERIFY(QDir(f.programDir.path()).mkdir(u"Sound"_s));
    QFile tone(f.soundDir() + u"/80.wav"_s);
    QVERIFY(tone.open(QIODevice::WriteOnly));
    tone.write("old tone");
    tone.close();

    ModalWatcher watcher;
    showAndActivate(f);
    QVERIFY(ModalWatcher::waitUntilIdle());
    QVERIFY(watcher.seen().isEmpty());
    // Exactly one file: start-up neither removed the old tone nor added new ones. The content is
    // read back below to show that it was not rewritten either.
    QCOMPARE(QDir(f.soundDir()).entryList(QDir::Files), QStringList{u"80.wav"_s});
    QVERIFY(tone.open(QIODevice::ReadOnly));
    QCOMPARE(tone.readAll(), QByteArray("old tone"));
    QCOMPARE(f.find<QLabel>("Label2")->text(), u"123,9"_s);
}

// A file where the cache directory belongs beside the program: the tones go to the user's
// own cache instead, without a word, and the file stays as it was.
void TestMainWindow::cacheDirectoryBlockedByFile() {
    MainWindowFixture f(false);
    // Opening for writing creates the file, so its name is taken and a directory of that name
    // cannot be made.
    QFile blocker(f.soundDir());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.write("not a directory");
    blocker.close();

    ModalWatcher watcher;
    showAndActivate(f);
    QVERIFY(QFileInfo(f.userSoundDir()).isDir());
    // Readable, writable and enterable for the user alone, as the cache lies outside the program's
    // own directory.
    QCOMPARE(modeOf(f.userSoundDir()), 0700u);
    QVERIFY(f.form1->MakeSound(40, 1000, 60).playable());
    // The tone is playable before its file is finished, so the write has to be awaited before the
    // size on disk means anything.
    f.form1->waitForToneWrites();
    // The file carries the first argument of MakeSound as its name. The same call leads to the
    // same size in installedProgramUsesTheUserCache().
    QCOMPARE(QFileInfo(f.userSoundDir() + u"/40.wav"_s).size(), 11071);
    QVERIFY(QFileInfo(f.soundDir()).isFile());
    // The object was closed after writing, so it can be opened again to compare the content.
    QVERIFY(blocker.open(QIODevice::ReadOnly));
    QCOMPARE(blocker.readAll(), QByteArray("not a directory"));
    QVERIFY(ModalWatcher::waitUntilIdle());
    QVERIFY(watcher.seen().isEmpty());
}

void TestMainWindow::cacheDirectoryNotWritable() {
#ifndef Q_OS_UNIX
    QSKIP("Wine's folders have no permissions to take away");
#else
    // Permission bits do not stop root from creating entries, so the condition under test could
    // not be set up.
    if (::geteuid() == 0)
        QSKIP("root may create directories in a read-only directory; "
              "tst_mainwindow_unprivileged runs this as an ordinary user");
    MainWindowFixture f(false);
    // Read and execute without write: the directory can be listed and entered, but nothing can be
    // made in it.
    const QFile::Permissions readOnly =
        QFile::ReadOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser;
    QVERIFY(QFile::setPermissions(f.programDir.path(), readOnly));
    // Gives write permission back however the test ends, so that the temporary directory can be
    // cleaned up. Declared after `f`, the guard runs before the fixture is destroyed.
    const auto restore = qScopeGuard([&] {
        QFile::setPermissions(f.programDir.path(), readOnly | QFile::WriteOwner | QFile::WriteUser);
    });

    ModalWatcher watcher;
    showAndActivate(f);
    // The place beside the program stays empty, and the directory appears in the user's cache
    // without a message.
    QVERIFY(!QFileInfo::exists(f.soundDir()));
    QVERIFY(QFileInfo(f.userSoundDir()).isDir());
    QVERIFY(watcher.seen().isEmpty());
#endif
}

// Neither beside the program nor in the user's cache: one error box naming the place tried
// last, and the rest of the start-up goes on so the window is whole.
void TestMainWindow::noPlaceForTheCache() {
    MainWindowFixture f(false);
    QFile blocker(f.soundDir());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.write("not a directory");
    blocker.close();
    // The parent has to exist before a file can stand in the place of the directory inside it.
    QVERIFY(QDir(f.userCache.path()).mkdir(u"mirelda"_s));
    QFile userBlocker(f.userSoundDir());
    QVERIFY(userBlocker.open(QIODevice::WriteOnly));
    userBlocker.close();

    ModalWatcher watcher;
    // The error box takes the activation, so wait for the window to be shown only.
    f.form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.form1.get()));
    // One box although two places failed: the first failure leads to the second attempt and is not
    // reported.
    QTRY_COMPARE(watcher.seen().size(), 1);

    const ModalWatcher::Seen box = watcher.seen().front();
    QCOMPARE(box.className, u"QMessageBox"_s);
    QCOMPARE(box.icon, QMessageBox::Critical);
    // The path is shown with the separators of the platform, and the reason is the German wording
    // that goes with these tests' locale.
    QCOMPARE(box.text, u"Das Verzeichnis %1 kann nicht angelegt werden: Ist kein Verzeichnis"_s.arg(
                           QDir::toNativeSeparators(f.userSoundDir())));

    // From here on the state after a normal start is expected: distance, gauge picture, tyre data
    // and tab must be there although an error came up in between.
    QCOMPARE(f.find<QLabel>("Label2")->text(), u"123,9"_s);
    QCOMPARE(f.form1->Wegstrecke, 123.9);
    QVERIFY(!f.find<GaugeCanvas>("Image2")->picture().isNull());
    QCOMPARE(f.find<QLineEdit>("Edit3")->text(), u"204,00 cm"_s);
    QCOMPARE(f.find<PageControl>("PageControl1")->currentWidget(), f.find<QWidget>("TabSheet1"));
    QVERIFY(f.form1->isVisible());
    // Both blocking files are still files, so start-up did not remove them to make room.
    QVERIFY(QFileInfo(f.soundDir()).isFile());
    QVERIFY(QFileInfo(f.userSoundDir()).isFile());
}

// The user's cache where another account could have put it: "mirelda" a link to a directory
// of the user's. Refused with one message naming it and why; switched on, the output says it
// again and stays off; nothing is written anywhere.
void TestMainWindow::refusedCachePlace() {
#ifdef Q_OS_WIN
    QSKIP("Windows' links (junctions, symbolic links) are an administrator's to make");
#endif
    MainWindowFixture f(false);
    QFile blocker(f.soundDir());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A real directory that the user could write to. What makes the place unacceptable is only
    // that "mirelda" is a link leading there.
    QTemporaryDir elsewhere;
    const QString mirelda = f.userCache.filePath(u"mirelda"_s);
    QVERIFY(QFile::link(elsewhere.path(), mirelda));
    // The message names the link itself and not the directory for the tones below it.
    const QString text =
        u"Das Verzeichnis %1 kann nicht benutzt werden: Ist ein Verweis"_s.arg(mirelda);

    ModalWatcher watcher;
    f.form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.form1.get()));
    QTRY_COMPARE(watcher.seen().size(), 1);
    QCOMPARE(watcher.seen().front().icon, QMessageBox::Critical);
    QCOMPARE(watcher.seen().front().text, text);

    // The preset for 30 km/h, which normally switches the output on. Here it has to end in the
    // same message instead.
    QTest::mouseClick(f.find<FlatButton>("JvXPButton1"), Qt::LeftButton);
    QTRY_COMPARE(watcher.seen().size(), 2);
    QCOMPARE(watcher.seen().back().text, text);
    // Unfinished writes and further boxes get their time first. Otherwise a late file or a third
    // message would escape the checks below.
    f.form1->waitForToneWrites();
    QVERIFY(ModalWatcher::waitUntilIdle());
    QCOMPARE(watcher.seen().size(), 2);
    QVERIFY(!f.find<QCheckBox>("CheckBox1")->isChecked());
    QVERIFY(!f.find<Led>("JvLED1")->status());
    // Hidden and system entries are listed too, so even a temporary file written through the link
    // would show up.
    QCOMPARE(QDir(elsewhere.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
    QVERIFY(QFileInfo(f.soundDir()).isFile());
}

// Installed for every account the program has no directory of its own to write into: the
// user's cache is made, with its missing parents, for this user alone.
void TestMainWindow::installedProgramUsesTheUserCache() {
    QTemporaryDir home;
    const QString cacheHome = home.filePath(u"deep/cache"_s);
    // Set before the window is built. The path "deep/cache" does not exist yet, which makes the
    // program create the missing parents as well.
    qputenv(kUserCacheVariable, QFile::encodeName(cacheHome));
    // The environment belongs to the whole process, so the variable must not reach the tests that
    // follow. The window is declared later and is therefore destroyed first, while the variable
    // still holds.
    const auto unset = qScopeGuard([] { qunsetenv(kUserCacheVariable); });
    // An empty program directory stands for an installed program: there is no place beside it to
    // try.
    TForm1 window{QString()};
    auto fake = std::make_unique<FakeToneOutput>();
    // Replaces the output before the window is shown, so the test does not depend on a sound
    // device. Ownership goes to the player.
    window.JvWavePlayer1->setOutput(std::move(fake));
    ModalWatcher watcher;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.MakeSound(40, 1000, 60).playable());
    window.waitForToneWrites();
    const QString sound = cacheHome + u'/' + kUserSoundLevels;
    QCOMPARE(QFileInfo(sound + u"/40.wav"_s).size(), 11071);
    // The directory for the tones, the one above it and the cache home itself were all missing,
    // and each of them must be private to the user.
    for (const QString& dir : {cacheHome, QFileInfo(sound).path(), sound})
        QCOMPARE(modeOf(dir), 0700u);
    // Done while the window still exists, as the player belongs to it.
    window.releaseAudio();
    QVERIFY(watcher.seen().isEmpty());
}

// --- layout ----------------------------------------------------------------------------

void TestMainWindow::layoutGeometry_data() {
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QRect>("geometry");

    // The rectangle is x, y, width and height relative to the parent named beside it, not to the
    // window.
    const auto row = [](const char* name, const char* parent, const char* kind, QRect r) {
        QTest::newRow(name) << QString::fromLatin1(parent) << QString::fromLatin1(kind) << r;
    };
    row("Label1", "Form1", "QLabel", {8, 8, 205, 25});
    row("Label11", "Form1", "mirelda::platform::MouseLabel", {738, 17, 61, 16});
    // Lies across the area of GroupBox4, which does no harm because windowIsFixed() expects this
    // control to be hidden.
    row("Tacho_Bild", "Form1", "mirelda::ui::GaugeCanvas", {181, 8, 250, 250});
    row("GroupBox4", "Form1", "QGroupBox", {8, 40, 449, 217});
    row("GroupBox3", "Form1", "QGroupBox", {8, 264, 449, 89});
    row("GroupBox2", "Form1", "QGroupBox", {8, 360, 449, 105});
    row("GroupBox5", "Form1", "QGroupBox", {464, 40, 337, 425});
    // Ends at 471 + 19 = 490, the height of the window, and takes its full width of 809.
    row("StatusBar1", "Form1", "QStatusBar", {0, 471, 809, 19});

    row("PageControl1", "GroupBox4", "mirelda::platform::PageControl", {12, 24, 425, 185});
    row("ComboBox1", "TabSheet1", "mirelda::platform::ComboBox", {0, 0, 177, 23});
    row("Image1", "TabSheet1", "QLabel", {0, 24, 174, 131});
    row("Label3", "TabSheet1", "QLabel", {208, 32, 57, 14});
    row("Edit1", "TabSheet1", "QLineEdit", {224, 48, 193, 21});
    row("Edit2", "TabSheet1", "QLineEdit", {224, 88, 105, 21});
    row("Edit3", "TabSheet1", "QLineEdit", {224, 128, 105, 21});
    row("MaskEdit4", "TabSheet2", "mirelda::platform::MaskEdit", {8, 53, 49, 22});
    row("Label32", "TabSheet2", "QLabel", {112, 39, 10, 44});
    row("MaskEdit5", "TabSheet2", "mirelda::platform::MaskEdit", {136, 53, 49, 22});
    row("Label33", "TabSheet2", "QLabel", {272, 37, 145, 14});
    row("MaskEdit6", "TabSheet2", "mirelda::platform::MaskEdit", {272, 53, 49, 22});
    row("Edit4", "TabSheet2", "QLineEdit", {72, 120, 105, 21});
    row("Edit5", "TabSheet2", "QLineEdit", {264, 120, 105, 21});

    row("MaskEdit1", "GroupBox3", "mirelda::platform::MaskEdit", {29, 40, 49, 22});
    row("Label9", "GroupBox3", "QLabel", {133, 28, 10, 44});
    row("MaskEdit2", "GroupBox3", "mirelda::platform::MaskEdit", {157, 40, 49, 22});
    row("Label10", "GroupBox3", "QLabel", {293, 24, 145, 14});
    row("MaskEdit3", "GroupBox3", "mirelda::platform::MaskEdit", {293, 40, 49, 22});

    // A bevel is the frame around a read-out: from x = 8 it is 137 px wide, and Label12 at 16 with
    // 121 px leaves 8 px on either side.
    row("Bevel4", "GroupBox2", "QFrame", {8, 40, 137, 33});
    row("Label12", "GroupBox2", "QLabel", {16, 45, 121, 22});
    row("Bevel5", "GroupBox2", "QFrame", {156, 40, 137, 33});
    row("Label45", "GroupBox2", "QLabel", {164, 45, 121, 22});
    row("Label38", "GroupBox2", "QLabel", {289, 15, 90, 14});
    row("Bevel6", "GroupBox2", "QFrame", {304, 40, 137, 33});
    row("Label37", "GroupBox2", "QLabel", {312, 48, 121, 16});

    row("JvLED1", "GroupBox5", "mirelda::platform::Led", {6, 14, 17, 17});
    row("CheckBox1", "GroupBox5", "QCheckBox", {30, 14, 97, 17});
    row("Image2", "GroupBox5", "mirelda::ui::GaugeCanvas", {13, 32, 250, 250});
    row("Label7", "GroupBox5", "QLabel", {72, 111, 116, 17});
    row("Label2", "GroupBox5", "QLabel", {96, 187, 85, 17});
    row("JvXPButton12", "GroupBox5", "mirelda::platform::FlatButton", {67, 234, 51, 14});
    row("JvXPButton13", "GroupBox5", "mirelda::platform::FlatButton", {160, 234, 51, 14});
    row("Bevel3", "GroupBox5", "QFrame", {14, 296, 251, 50});
    row("Label24", "GroupBox5", "QLabel", {13, 297, 252, 44});
    row("Label27", "GroupBox5", "QLabel", {13, 347, 57, 14});
    row("JvTrackBar1", "GroupBox5", "mirelda::platform::GradientSlider", {13, 356, 121, 25});
    row("RadioButton1", "GroupBox5", "QRadioButton", {144, 352, 121, 17});
    row("RadioButton2", "GroupBox5", "QRadioButton", {144, 368, 113, 17});
    row("TrackBar1", "GroupBox5", "mirelda::platform::GradientSlider", {13, 391, 308, 24});
    // The preset column from top to bottom, 32 px from row to row. The numbers in the names do not
    // follow the speeds, and x is 271 or 272; presetColumnSortedBySpeed() allows for that pixel.
    row("JvXPButton7", "GroupBox5", "mirelda::platform::FlatButton", {271, 32, 50, 25});
    row("JvXPButton1", "GroupBox5", "mirelda::platform::FlatButton", {272, 64, 50, 25});
    row("JvXPButton2", "GroupBox5", "mirelda::platform::FlatButton", {272, 96, 50, 25});
    row("JvXPButton3", "GroupBox5", "mirelda::platform::FlatButton", {272, 128, 50, 25});
    row("JvXPButton8", "GroupBox5", "mirelda::platform::FlatButton", {271, 160, 50, 25});
    row("JvXPButton4", "GroupBox5", "mirelda::platform::FlatButton", {272, 192, 50, 25});
    row("JvXPButton5", "GroupBox5", "mirelda::platform::FlatButton", {272, 224, 50, 25});
    row("JvXPButton6", "GroupBox5", "mirelda::platform::FlatButton", {272, 256, 50, 25});
    row("JvXPButton9", "GroupBox5", "mirelda::platform::FlatButton", {271, 288, 50, 25});
    row("JvXPButton10", "GroupBox5", "mirelda::platform::FlatButton", {271, 320, 50, 25});
    row("JvXPButton11", "GroupBox5", "mirelda::platform::FlatButton", {271, 352, 50, 25});
}

void TestMainWindow::layoutGeometry() {
    QFETCH(QString, parent);
    QFETCH(QString, kind);
    QFETCH(QRect, geometry);
    MainWindowFixture f;
    // The window's own controls: its dialogs, children too, reuse some of the names.
    QList<QWidget*> found =
        f.form1->findChildren<QWidget*>(QString::fromLatin1(QTest::currentDataTag()));
    // Without this filter a name such as "Label1" would be found in Form2 as well, and the count
    // of one below would fail.
    found.removeIf([&](const QWidget* w) { return w->window() != f.form1.get(); });
    QCOMPARE(found.size(), 1);
    QWidget* w = found.front();
    // inherits() wants the class name with its namespaces and accepts a derived class too. On
    // failure the actual class name is the message.
    QVERIFY2(w->inherits(kind.toLatin1().constData()), w->metaObject()->className());
    QCOMPARE(w->parentWidget()->objectName(), parent);
    QCOMPARE(w->geometry(), geometry);
}

void TestMainWindow::dialogLayout_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");
    const auto row = [](const char* window, const char* control, const char* kind, QRect r, int px,
                        bool bold) {
        // Window and control together form the tag, because both dialogs and the main window share
        // some control names. The test itself reads the two from their own columns.
        QTest::addRow("%s/%s", window, control)
            << QString::fromLatin1(window) << QString::fromLatin1(control)
            << QString::fromLatin1(kind) << r << px << bold;
    };
    // The trip dialog's client area: 179 x 139 with the frame and title bar of the layout.
    row("Form2", "Form2", "mirelda::ui::TForm2", {0, 0, 171, 112}, 11, false);
    row("Form2", "SpinEdit1", "mirelda::platform::SpinEdit", {16, 16, 89, 35}, 21, true);
    row("Form2", "Label1", "QLabel", {104, 8, 13, 56}, 48, true);
    row("Form2", "SpinEdit2", "mirelda::platform::SpinEdit", {120, 16, 41, 35}, 21, true);
    row("Form2", "JvXPButton1", "mirelda::platform::FlatButton", {8, 72, 57, 25}, 11, false);
    row("Form2", "JvXPButton7", "mirelda::platform::FlatButton", {72, 72, 90, 25}, 11, false);
    row("Form3", "Form3", "mirelda::ui::TForm3", {0, 0, 681, 237}, 11, false);
    // Its height follows the text once shown.
    row("Form3", "JvLinkLabel1", "mirelda::platform::LinkLabel", {32, 32, 641, 182}, 11, false);
}

// The dialogs as the layout gives them, before they are first shown.
void TestMainWindow::dialogLayout() {
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, kind);
    QFETCH(QRect, geometry);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);
    MainWindowFixture f(false);
    // The two branches have different pointer types, so one is cast to give the expression a
    // common type.
    QWidget* dialog = window == u"Form2"_s ? static_cast<QWidget*>(f.form2.get()) : f.form3.get();
    QCOMPARE(dialog->objectName(), window);
    // In the rows for a dialog itself the control has the name of the window, and findChild()
    // would not find the dialog among its own children.
    QWidget* w = control == window ? dialog : dialog->findChild<QWidget*>(control);
    QVERIFY(w);
    QVERIFY2(w->inherits(kind.toLatin1().constData()), w->metaObject()->className());
    if (w != dialog) {
        QCOMPARE(w->parentWidget(), dialog);
        QCOMPARE(w->geometry(), geometry);
    } else {
        // Where a dialog stands is decided when it opens, so only its size belongs to the layout.
        // Its row carries 0, 0 as a filler.
        QCOMPARE(w->size(), geometry.size());
    }
    QCOMPARE(w->font().pixelSize(), pixelSize);
    QCOMPARE(w->font().bold(), bold);
    // QFontInfo tells which font is really used, while font() repeats the one asked for. A missing
    // font replaced by another one is caught only this way.
    QCOMPARE(QFontInfo(w->font()).family(), u"Liberation Sans"_s);
}

void TestMainWindow::tabOrder_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("chain");
    // The layout's order in each container, flattened: wished tyre, tyre choice, gauge panel.
    QTest::newRow("Form1") << u"Form1"_s
                           << QStringList{u"MaskEdit1"_s,    u"MaskEdit2"_s,    u"MaskEdit3"_s,
                                          u"PageControl1"_s, u"ComboBox1"_s,    u"Edit1"_s,
                                          u"Edit2"_s,        u"Edit3"_s,        u"MaskEdit4"_s,
                                          u"MaskEdit5"_s,    u"MaskEdit6"_s,    u"Edit4"_s,
                                          u"Edit5"_s,        u"JvXPButton1"_s,  u"JvXPButton2"_s,
                                          u"JvXPButton3"_s,  u"JvXPButton4"_s,  u"JvXPButton5"_s,
                                          u"JvXPButton6"_s,  u"JvXPButton7"_s,  u"JvXPButton8"_s,
                                          u"JvXPButton9"_s,  u"JvXPButton10"_s, u"JvXPButton11"_s,
                                          u"CheckBox1"_s,    u"JvXPButton12"_s, u"JvXPButton13"_s,
                                          u"RadioButton1"_s, u"RadioButton2"_s};
    QTest::newRow("Form2") << u"Form2"_s
                           << QStringList{u"JvXPButton7"_s, u"JvXPButton1"_s, u"SpinEdit1"_s,
                                          u"SpinEdit2"_s};
}

// The focus chain through the controls of the layout, once round from its first control; the
// parts that the controls are made of (a tab bar, an edit inside a box) do not count.
void TestMainWindow::tabOrder() {
    QFETCH(QString, window);
    QFETCH(QStringList, chain);
    MainWindowFixture f(false);
    QWidget* top = window == u"Form1"_s ? static_cast<QWidget*>(f.form1.get()) : f.form2.get();
    // The walk starts at the first expected control, so it does not matter where Qt lets the chain
    // begin.
    QWidget* first = top->findChild<QWidget*>(chain.front());
    QVERIFY(first);
    // The numbered controls that can take the keyboard. The sliders are missing because they have
    // no focus, and SpinEdit is needed for the trip dialog.
    static const QRegularExpression kLayoutName(
        u"^(Edit|MaskEdit|ComboBox|PageControl|CheckBox|RadioButton|JvXPButton|SpinEdit)\\d+$"_s);
    QStringList seen;
    QWidget* w = first;
    do {
        // The chain also passes through the dialogs, labels and unnamed inner parts. Those are
        // stepped over and not counted.
        if (w->window() == top && (w->focusPolicy() & Qt::TabFocus) &&
            kLayoutName.match(w->objectName()).hasMatch())
            seen << w->objectName();
        // The chain is a ring. The loop ends on coming back to the start, or as soon as one name
        // more than expected has been collected, which is enough for the comparison to fail.
        w = w->nextInFocusChain();
    } while (w != first && seen.size() <= chain.size());
    QCOMPARE(seen, chain);
}

// Only parent and corner are fixed for these labels; their width follows from text and font and is
// not stated here.
void TestMainWindow::autoSizedLabelsStandAtTheirPlaces_data() {
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QPoint>("place");
    const auto row = [](const char* name, const char* parent, QPoint p) {
        QTest::newRow(name) << QString::fromLatin1(parent) << p;
    };
    row("Label4", "TabSheet1", {208, 72});
    row("Label5", "TabSheet1", {208, 112});
    row("Label30", "TabSheet2", {8, 37});
    row("Label31", "TabSheet2", {136, 37});
    row("Label34", "TabSheet2", {56, 104});
    row("Label35", "TabSheet2", {248, 104});
    row("Label6", "GroupBox3", {29, 24});
    row("Label8", "GroupBox3", {157, 24});
    row("Label47", "GroupBox2", {8, 24});
    row("Label48", "GroupBox2", {156, 24});
    row("Label36", "GroupBox2", {304, 26});
    row("Label25", "GroupBox2", {8, 77});
    row("Label46", "GroupBox5", {14, 282});
    row("Label29", "GroupBox5", {71, 347});
    row("Label26", "GroupBox5", {13, 383});
}

void TestMainWindow::autoSizedLabelsStandAtTheirPlaces() {
    QFETCH(QString, parent);
    QFETCH(QPoint, place);
    MainWindowFixture f;
    auto* label = f.find<QLabel>(QTest::currentDataTag());
    QVERIFY(label);
    QCOMPARE(label->parentWidget()->objectName(), parent);
    // The labels are left-aligned at their corner, so a longer text may widen them but must not
    // move them.
    QCOMPARE(label->pos(), place);
    // Its text fits: a label that sizes itself never cuts its caption.
    if (!label->text().isEmpty())
        QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(label->text()));
}

// The volume read-out is sized for "50 %" at start; it must grow to show "100 %" whole, in
// the label's own font, and stay where the layout puts it.
void TestMainWindow::volumeReadoutFollowsItsText() {
    MainWindowFixture f;
    auto* label = f.find<QLabel>("Label29");
    auto* slider = f.find<GradientSlider>("JvTrackBar1");
    const QFontMetrics metrics(label->font());
    const QString longest = u"100 %"_s;
    // Shows that the test has something to prove: if the label were wide enough from the start,
    // the growth below would not be tested.
    QVERIFY(label->width() < metrics.boundingRect(longest).width()); // sized for "50 %"

    // The top of the range. The label is updated by the slider's change itself, without another
    // call.
    slider->setPosition(255);
    QCOMPARE(label->text(), longest);
    // Growing must leave the upper left corner alone, the same place as in
    // autoSizedLabelsStandAtTheirPlaces_data().
    QCOMPARE(label->pos(), QPoint(71, 347));
    // Both the drawn extent and the advance are asked for, as either can be the larger one for a
    // given font.
    QVERIFY2(label->width() >= metrics.boundingRect(longest).width() &&
                 label->width() >= metrics.horizontalAdvance(longest),
             qPrintable(QString::number(label->width())));
    QVERIFY(label->height() >= metrics.height());
    // The whole text is drawn: the label's contents fit its rectangle.
    QVERIFY(label->rect().contains(QRect(QPoint(0, 0), label->sizeHint())));
}

// Texts as the window carries them once it is built, in German. Label7 belongs here too, since the
// total counter begins with a text of the layout.
void TestMainWindow::layoutTexts_data() {
    QTest::addColumn<QString>("text");
    const auto row = [](const char* name, const QString& text) { QTest::newRow(name) << text; };
    row("Label1", u"K-Tacho kalibrieren"_s);
    row("Label11", u"Anleitung"_s);
    row("GroupBox4", u"K-Modell oder Reifengröße wählen"_s);
    row("GroupBox3", u"Neuer Wunschreifen"_s);
    row("GroupBox2", u"Faktor Tachoangleichung"_s);
    row("GroupBox5", u"Tachojustierung"_s);
    row("Label3", u"Hinterrad"_s);
    row("Label4", u"Durchmesser"_s);
    row("Label5", u"Abrollumfang"_s);
    row("Label32", u"/"_s);
    row("Label31", u"Reifen Höhe/Breite"_s);
    row("Label33", u"Felgendurchmesser in Zoll"_s);
    row("Label34", u"Durchmesser"_s);
    row("Label35", u"Abrollumfang"_s);
    row("Label9", u"/"_s);
    row("Label8", u"Reifen Höhe/Breite"_s);
    row("Label10", u"Felgendurchmesser in Zoll"_s);
    row("Label47", u"Kilometer"_s);
    row("Label48", u"Meilen"_s);
    row("Label38", u"Momentane"_s);
    row("Label36", u"Tachoabweichung"_s);
    row("CheckBox1", u"Ausgabe aktiv"_s);
    row("Label7", u"0 0 0 0 0 0"_s);
    row("JvXPButton12", u"SET"_s);
    row("JvXPButton13", u"RESET"_s);
    row("Label46", u"Soll-Anzeige Tacho"_s);
    row("Label27", u"Lautstärke"_s);
    row("RadioButton1", u"Originalbereifung"_s);
    row("Label26", u"Geschwindigkeit"_s);
}

void TestMainWindow::layoutTexts() {
    QFETCH(QString, text);
    MainWindowFixture f;
    auto* w = f.find<QWidget>(QTest::currentDataTag());
    QVERIFY(w);
    // textOf() picks the text by the kind of control, so labels, group boxes and buttons can share
    // one table.
    QCOMPARE(textOf(w), text);
}

void TestMainWindow::fonts_data() {
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<QColor>("color");
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    const QColor maroon(128, 0, 0);
    // Sizes are in pixels and not in points, so they do not change with the resolution of the
    // screen.
    const auto row = [](const char* name, int px, bool bold, bool italic, QColor c) {
        QTest::newRow(name) << px << bold << italic << c;
    };
    row("Label1", 21, true, false, kNavy);
    row("Label11", 13, true, false, kNavy);
    row("GroupBox4", 12, false, true, maroon);    // G
    row("GroupBox5", 12, false, true, white);     // H
    row("Label3", 11, false, true, kNavy);        // A
    row("Label46", 11, false, true, white);       // B
    row("JvXPButton1", 11, false, false, black);  // K
    row("PageControl1", 12, false, false, kNavy); // N
    row("MaskEdit1", 13, false, false, black);    // E
    row("Label12", 19, true, false, black);       // F
    row("Label9", 37, true, false, black);        // S
    row("Label2", 13, true, false, black);        // M
    row("Label37", 13, true, false, maroon);
    row("Label25", 13, true, false, black);
    row("Label24", 37, true, false, white);
    row("CheckBox1", 12, false, false, white);
}

void TestMainWindow::fonts() {
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(QColor, color);
    MainWindowFixture f;
    auto* w = f.find<QWidget>(QTest::currentDataTag());
    QVERIFY(w);
    const QFont font = w->font();
    QCOMPARE(font.pixelSize(), pixelSize);
    QCOMPARE(font.bold(), bold);
    QCOMPARE(font.italic(), italic);
    // The family in use, not merely the one requested, so a substituted font fails the row.
    QCOMPARE(QFontInfo(font).family(), u"Liberation Sans"_s);
    // Each kind of widget names the palette role it draws its text with. Asking for that role
    // gives the colour in use, where a fixed role would be right for some kinds only.
    QCOMPARE(w->palette().color(w->foregroundRole()), color);
}

void TestMainWindow::windowIsFixed() {
    MainWindowFixture f;
    QCOMPARE(f.form1->objectName(), u"Form1"_s);
    // The version macro has to be a string literal, as it is joined to the text before it when the
    // program is compiled.
    QCOMPARE(f.form1->windowTitle(), QStringLiteral("Mirelda V" MIRELDA_VERSION));
    QCOMPARE(f.form1->size(), QSize(809, 490));
    // Equal minimum and maximum are what stops the user from resizing the window.
    QCOMPARE(f.form1->minimumSize(), QSize(809, 490));
    QCOMPARE(f.form1->maximumSize(), QSize(809, 490));
    const Qt::WindowFlags flags = f.form1->windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    // isHidden() tells that the control itself was hidden. A control that is merely on a tab at
    // the back would not count.
    QVERIFY(f.find<QWidget>("Tacho_Bild")->isHidden());

    // The text of the status bar stands in a label of its own inside it, 650 px of the 809 px
    // wide.
    auto* credit = f.find<QStatusBar>("StatusBar1")->findChild<QLabel*>();
    QVERIFY(credit);
    QVERIFY2(credit->text().startsWith(u"Berechnung Tachoangleichung"_s),
             qPrintable(credit->text()));
    QCOMPARE(credit->width(), 650);
}

void TestMainWindow::presetButtons_data() {
    QTest::addColumn<int>("speed");
    // In the order of the column on screen, from the slowest speed to the fastest.
    for (const auto& [name, speed] :
         std::initializer_list<std::pair<const char*, int>>{{"JvXPButton7", 25},
                                                            {"JvXPButton1", 30},
                                                            {"JvXPButton2", 50},
                                                            {"JvXPButton3", 70},
                                                            {"JvXPButton8", 90},
                                                            {"JvXPButton4", 100},
                                                            {"JvXPButton5", 130},
                                                            {"JvXPButton6", 150},
                                                            {"JvXPButton9", 180},
                                                            {"JvXPButton10", 200},
                                                            {"JvXPButton11", 240}}) {
        QTest::newRow(name) << speed;
    }
}

void TestMainWindow::presetButtons() {
    QFETCH(int, speed);
    MainWindowFixture f;
    auto* button = f.find<FlatButton>(QTest::currentDataTag());
    QVERIFY(button);
    QCOMPARE(button->text(), QString::number(speed));
    // Caption and tag must agree: the user reads one, and presetColumnSortedBySpeed() relies on
    // the other.
    QCOMPARE(button->tag(), speed);
    QVERIFY(button->isFlat());
}

void TestMainWindow::hints_data() {
    QTest::addColumn<QString>("hint");
    QTest::newRow("JvXPButton12") << u"Setze Tageskilometerzähler auf wahlfreie Anzeige"_s;
    QTest::newRow("JvXPButton13") << u"Tageskilometerzähler auf \"0\" stellen"_s;
    QTest::newRow("JvTrackBar1") << u"Lautstärke LINE-OUT"_s;
    QTest::newRow("TrackBar1") << u"Frei Auswahl der Geschwindigkeit"_s;
    // The eleven presets share one hint, so their rows are generated. Buttons 12 and 13, for the
    // trip meter, have their own rows above.
    for (int i = 1; i <= 11; ++i) {
        const QByteArray name = "JvXPButton" + QByteArray::number(i);
        QTest::newRow(name.constData()) << u"Voreingestellte Geschwindigkeit auswählen"_s;
    }
}

void TestMainWindow::hints() {
    QFETCH(QString, hint);
    MainWindowFixture f;
    auto* w = f.find<QWidget>(QTest::currentDataTag());
    QVERIFY(w);
    QCOMPARE(w->toolTip(), hint);
}

void TestMainWindow::sliders() {
    MainWindowFixture f;
    auto* volume = f.find<GradientSlider>("JvTrackBar1");
    auto* speed = f.find<GradientSlider>("TrackBar1");
    QCOMPARE(volume->minimum(), 0);
    QCOMPARE(volume->maximum(), 255);
    QCOMPARE(volume->position(), 128);
    QCOMPARE(volume->gradientColor(), kNavy);
    QCOMPARE(speed->minimum(), 0);
    // The end of the range is also the fastest preset, so each preset can be shown by the slider.
    QCOMPARE(speed->maximum(), 240);
    QCOMPARE(speed->position(), 0);
    QCOMPARE(speed->gradientColor(), QColor(Qt::red));
    // Without focus the sliders stay out of the tab order, which is why tabOrder_data() does not
    // list them.
    QCOMPARE(volume->focusPolicy(), Qt::NoFocus);
    QCOMPARE(speed->focusPolicy(), Qt::NoFocus);
}

// The gauge panel is black behind its controls, also where a control without a background of
// its own stands (the gauge, a radio button).
void TestMainWindow::gaugePanelIsBlack() {
    MainWindowFixture f;
    auto* panel = f.find<QGroupBox>("GroupBox5");
    // grab() paints the panel with its children into a picture, so what is tested is the result
    // and not the settings behind it.
    const QImage shot = panel->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    // Converts a position in the panel to a pixel of the picture: with a ratio of 2 the point (3,
    // 30) is read at (6, 60).
    const auto at = [&](QPoint p) { return shot.pixelColor((QPointF(p) * ratio).toPoint()); };
    // Inside the frame: beside the LED, under the preset column, below the speed slider.
    for (const QPoint p : {QPoint(3, 30), QPoint(330, 400), QPoint(150, 418)})
        QCOMPARE(at(p), QColor(Qt::black));
    // These controls take their background from the palette, which must be black in each of them,
    // whatever is painted on top.
    for (const char* name : {"Image2", "RadioButton2", "JvLED1"}) {
        auto* w = f.find<QWidget>(name);
        QCOMPARE(w->palette().color(QPalette::Window), QColor(Qt::black));
    }
    // A corner of the gauge outside its round face.
    auto* gauge = f.find<QWidget>("Image2");
    // The gauge starts at (13, 32), so pixel (14, 33) is read: inside its square and outside the
    // round face.
    QCOMPARE(at(gauge->geometry().topLeft() + QPoint(1, 1)), QColor(Qt::black));
}

// --- layout rules the numbers above cannot show ----------------------------------------------

void TestMainWindow::controlsInsideTheirParents() {
    MainWindowFixture f;
    const QList<QWidget*> controls = layoutControls(f);
    // A loop over too few controls would pass without testing much, so the size of the walk is
    // checked first.
    QVERIFY(controls.size() >= 70); // the walk finds the layout, not only a few of it
    for (QWidget* w : controls) {
        // Positions count from the parent's corner, so its area starts at (0, 0).
        const QRect room(QPoint(0, 0), w->parentWidget()->size());
        QVERIFY2(room.contains(w->geometry()),
                 qPrintable(w->objectName() + u" leaves "_s + w->parentWidget()->objectName()));
    }
}

void TestMainWindow::captionsFitWithTheirFonts_data() {
    // The longest text each fixed-size display can be given, and every fixed caption.
    QTest::addColumn<QString>("text");
    // The texts come from this table and not from the window, because a display such as Label24 is
    // short at the start and gets its longest text only in use.
    const auto row = [](const char* name, const QString& text) { QTest::newRow(name) << text; };
    row("Label1", u"K-Tacho kalibrieren"_s);
    row("Label3", u"Hinterrad"_s);
    row("Label33", u"Felgendurchmesser in Zoll"_s);
    row("Label10", u"Felgendurchmesser in Zoll"_s);
    row("Label38", u"Momentane"_s);
    row("Label32", u"/"_s);
    row("Label9", u"/"_s);
    row("Label27", u"Lautstärke"_s);
    row("Label7", u"0 0 0 0 0 0"_s);
    row("Label2", u"12345,6"_s);
    row("Label24", u"240 km/h"_s);
    row("Label12", u"1:0,9999"_s);
    row("Label45", u"1:0,6250"_s);
    row("Label37", u"100,00 %"_s);
    row("Label25", u"Step down"_s);
    row("Label11", u"Anleitung"_s);
    row("CheckBox1", u"Ausgabe aktiv"_s);
    row("RadioButton1", u"Originalbereifung"_s);
    row("RadioButton2", u"999/999-999"_s);
    row("JvXPButton12", u"SET"_s);
    row("JvXPButton13", u"RESET"_s);
    row("JvXPButton11", u"240"_s);
    row("GroupBox4", u"K-Modell oder Reifengröße wählen"_s);
    row("GroupBox5", u"Tachojustierung"_s);
    row("Edit1", u"160/60 - ZR 18"_s);
    // The largest size that three fields of three digits allow, 999/999-999: 2 x 9980.01 mm + 999
    // x 25.4 mm = 45334.6 mm, and times pi that is 14242,3 cm.
    row("Edit3", u"14242,30 cm"_s);
    row("Edit5", u"14242,30 cm"_s);
    row("MaskEdit1", u"888"_s);
}

void TestMainWindow::captionsFitWithTheirFonts() {
    QFETCH(QString, text);
    MainWindowFixture f;
    auto* w = f.find<QWidget>(QTest::currentDataTag());
    QVERIFY(w);
    const QFontMetrics metrics(w->font());
    // The advance of the text, used for buttons, boxes and edits. Labels are measured by their ink
    // instead.
    const int wide = metrics.horizontalAdvance(text);
    if (auto* label = qobject_cast<QLabel*>(w)) {
        // The ink must lie inside: a glyph may lean out of its advance, not out of the box.
        const QRect ink = metrics.tightBoundingRect(text);
        // Only the size of the ink is compared here, not its position, so the rule holds for each
        // alignment.
        QVERIFY2(ink.width() <= label->contentsRect().width(),
                 qPrintable(u"%1 px wide"_s.arg(ink.width())));
        QVERIFY2(ink.height() <= label->contentsRect().height(),
                 qPrintable(u"%1 px high"_s.arg(ink.height())));
    } else if (auto* check = qobject_cast<QAbstractButton*>(w);
               check && (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))) {
        // The caption has the room right of the indicator.
        QStyleOptionButton option;
        // Gives the style the button's size and state, from which it works out the room for the
        // caption.
        option.initFrom(check);
        const QRect room = check->style()->subElementRect(qobject_cast<QRadioButton*>(w)
                                                              ? QStyle::SE_RadioButtonContents
                                                              : QStyle::SE_CheckBoxContents,
                                                          &option, check);
        // Checked before the rule for plain buttons: a check box and a radio button are
        // QAbstractButtons too, but lose part of their width to the indicator.
        QVERIFY2(wide <= room.width(), qPrintable(u"%1 px in %2"_s.arg(wide).arg(room.width())));
        QVERIFY(metrics.height() <= check->height());
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        // Leaves 4 px of the button free for its edges, so 47 px is the limit on the trip buttons,
        // which are 51 px wide.
        QVERIFY2(wide + 4 <= button->width(), qPrintable(u"%1 px wide"_s.arg(wide)));
        QVERIFY(metrics.height() <= button->height());
    } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
        // The title may use the width of the box less 16 px, 433 of 449 px for GroupBox4.
        QVERIFY2(wide + 16 <= box->width(), qPrintable(u"%1 px wide"_s.arg(wide)));
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        // Frame and text margins take a few pixels of each side.
        QVERIFY2(wide + 8 <= edit->width(), qPrintable(u"%1 px wide"_s.arg(wide)));
        QVERIFY(metrics.height() <= edit->height());
    } else {
        // A row for another kind of control has to bring its own rule; without this line it would
        // pass untested.
        QFAIL("no rule for this kind of control");
    }
}

void TestMainWindow::noUnintendedOverlap() {
    MainWindowFixture f;
    // The overlaps the layout means: read-outs in their bevels, counter labels and trip buttons
    // on the gauge face, slider captions whose lower edge reaches into their slider, and the
    // two lines of the deviation's caption, and the radio buttons, which share a pixel row.
    const QSet<QPair<QString, QString>> intended = {
        {u"Label38"_s, u"Label36"_s},     {u"RadioButton1"_s, u"RadioButton2"_s},
        {u"Bevel4"_s, u"Label12"_s},      {u"Bevel5"_s, u"Label45"_s},
        {u"Bevel6"_s, u"Label37"_s},      {u"Bevel3"_s, u"Label24"_s},
        {u"Image2"_s, u"Label7"_s},       {u"Image2"_s, u"Label2"_s},
        {u"Image2"_s, u"JvXPButton12"_s}, {u"Image2"_s, u"JvXPButton13"_s},
        {u"Label27"_s, u"JvTrackBar1"_s}, {u"Label29"_s, u"JvTrackBar1"_s},
        {u"Label26"_s, u"TrackBar1"_s},
    };
    QSet<QPair<QString, QString>> seen;
    const QList<QWidget*> controls = layoutControls(f);
    for (QWidget* a : controls) {
        for (QWidget* b : controls) {
            // Geometries can be compared only under the same parent. Controls on the tab at the
            // back are included, since their geometry is valid without being shown.
            if (a == b || a->parentWidget() != b->parentWidget() ||
                !a->geometry().intersects(b->geometry()))
                continue;
            const QPair<QString, QString> pair{a->objectName(), b->objectName()};
            // The two loops meet a pair in both orders. For Bevel4 and Label12 this order is in
            // the set and noted in `seen`; the other order passes by the reversed lookup below,
            // and a pair known in neither order fails.
            if (intended.contains(pair)) {
                seen << pair;
                continue;
            }
            QVERIFY2(intended.contains({pair.second, pair.first}),
                     qPrintable(pair.first + u" overlaps "_s + pair.second));
        }
    }
    // Each intended overlap is still there; if one went, its entry here must go too.
    QCOMPARE(seen, intended);
}

void TestMainWindow::clicksReachEveryControl() {
    MainWindowFixture f;
    auto* pages = f.find<PageControl>("PageControl1");
    for (int page : {0, 1}) {
        // childAt() finds visible controls only, so each page has to be in front when its controls
        // are tested.
        pages->setActivePage(page);
        for (QWidget* w : layoutControls(f)) {
            // Whether a control reacts to the mouse is read from its focus policy. The sliders
            // take no focus and have to be named separately.
            const bool interactive = w->focusPolicy() != Qt::NoFocus || w->inherits("QSlider") ||
                                     qobject_cast<GradientSlider*>(w);
            if (!interactive || !w->isVisible() || qobject_cast<QGroupBox*>(w))
                continue;
            // The middle of the control, and for a check the indicator at its left.
            for (const QPoint at : {w->rect().center(), QPoint(6, w->height() / 2)}) {
                // Finds the topmost control at that point, as a real click would. A part inside
                // the control, such as the edit of a composed field, counts as the control itself.
                QWidget* hit = f.form1->childAt(w->mapTo(f.form1.get(), at));
                QVERIFY2(hit == w || w->isAncestorOf(hit),
                         qPrintable(w->objectName() + u" is covered by "_s +
                                    (hit ? hit->objectName() : u"nothing"_s)));
            }
        }
    }
}

void TestMainWindow::countersStandOnTheFaceWindows_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("Label7") << u"0 0 0 0 0 0"_s;
    QTest::newRow("Label2") << u"12345,6"_s;
}

// Their black text reads only on the light windows of the face: every pixel under the text's
// ink must be light.
void TestMainWindow::countersStandOnTheFaceWindows() {
    QFETCH(QString, text);
    MainWindowFixture f;
    auto* label = f.find<QLabel>(QTest::currentDataTag());
    auto* gauge = f.find<GaugeCanvas>("Image2");
    // The picture of the face without the labels that stand on it, so the dark text cannot be
    // mistaken for a dark face.
    const QImage face = gauge->picture();
    // With a ratio of 1 the coordinates of the control are pixels of the picture, so none of them
    // need be converted below.
    QCOMPARE(face.devicePixelRatio(), 1.0);
    // The text is laid out with the label's own alignment, since the place of a short text inside
    // the label depends on it.
    QRect ink = label->fontMetrics().boundingRect(label->contentsRect(),
                                                  static_cast<int>(label->alignment()), text);
    // From label to gauge coordinates. Both have the same parent, so the difference of their
    // positions is enough: for Label7 (72, 111) - (13, 32) = (59, 79).
    ink.translate(label->pos() - gauge->pos());
    // Checked before reading, as a pixel outside the picture has no colour to judge.
    QVERIFY(face.rect().contains(ink));
    for (int y = ink.top(); y <= ink.bottom(); ++y) {
        for (int x = ink.left(); x <= ink.right(); ++x) {
            // Lightness runs from 0 for black to 255 for white, and black text needs the upper
            // part of that range.
            QVERIFY2(face.pixelColor(x, y).lightness() > 180,
                     qPrintable(u"dark face at %1, %2"_s.arg(x).arg(y)));
        }
    }
}

void TestMainWindow::presetColumnSortedBySpeed() {
    MainWindowFixture f;
    QList<FlatButton*> presets;
    for (auto* b : f.form1->findChildren<FlatButton*>()) {
        // Only the presets carry a speed as their tag, which is above zero. The count below
        // confirms that the two trip buttons are not among them.
        if (b->window() == f.form1.get() && b->tag() > 0)
            presets << b;
    }
    QCOMPARE(presets.size(), 11);
    // findChildren() follows the order of creation, not that on the screen, so the buttons are
    // sorted from top to bottom first.
    std::sort(presets.begin(), presets.end(),
              [](const FlatButton* a, const FlatButton* b) { return a->y() < b->y(); });
    for (qsizetype i = 1; i < presets.size(); ++i) {
        QVERIFY(presets[i]->tag() > presets[i - 1]->tag());
        // With a height of 25 px this leaves 7 px between two buttons.
        QCOMPARE(presets[i]->y() - presets[i - 1]->y(), 32);
        // The layout places some presets at 271 and others at 272; one pixel is allowed, more
        // would break the column.
        QVERIFY(std::abs(presets[i]->x() - presets[0]->x()) <= 1);
    }
}

// --- assistive technology and visible state ---------------------------------------------------

void TestMainWindow::accessibleNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description"); // empty: none required
    const auto row = [](const char* control, const QString& name, const QString& description) {
        QTest::newRow(control) << name << description;
    };
    // The gauge is a picture, so the speed it shows can reach a screen reader only as a text.
    row("Image2", u"Tacho"_s, u"0 km/h"_s);
    row("JvLED1", u"Ausgabe"_s, u"aus"_s);
    // The name of this label is its reading, and the description says what is being read.
    row("Label2", u"123,9"_s, u"Tageskilometer in km"_s);
    row("JvTrackBar1", u"Lautstärke"_s, {});
    row("TrackBar1", u"Geschwindigkeit in km/h"_s, {});
    row("JvXPButton12", u"Tageskilometer setzen"_s,
        u"Setze Tageskilometerzähler auf wahlfreie Anzeige"_s);
    row("JvXPButton13", u"Tageskilometer auf 0 stellen"_s, {});
    // The caption is just "25"; the accessible name adds the unit.
    row("JvXPButton7", u"25 km/h"_s, u"Voreingestellte Geschwindigkeit auswählen"_s);
    row("JvXPButton11", u"240 km/h"_s, {});
    row("MaskEdit1", u"Wunschreifen: Breite in mm"_s, {});
    row("MaskEdit2", u"Wunschreifen: Höhe/Breite in %"_s, {});
    row("MaskEdit3", u"Wunschreifen: Felgendurchmesser in Zoll"_s, {});
    row("MaskEdit4", u"Bezugsreifen: Breite in mm"_s, {});
    row("MaskEdit5", u"Bezugsreifen: Höhe/Breite in %"_s, {});
    row("MaskEdit6", u"Bezugsreifen: Felgendurchmesser in Zoll"_s, {});
    row("CheckBox1", u"Ausgabe aktiv"_s, {});
    // Ends in a blank because no tyre size follows yet. accessibleStateFollowsOutput() sees the
    // full name after a comparison.
    row("RadioButton2", u"Wunschreifen "_s, {});
}

void TestMainWindow::accessibleNames() {
    QFETCH(QString, name);
    QFETCH(QString, description);
    MainWindowFixture f;
    auto* w = f.find<QWidget>(QTest::currentDataTag());
    QVERIFY(w);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    QVERIFY(iface);
    QCOMPARE(iface->text(QAccessible::Name), name);
    if (!description.isEmpty())
        QCOMPARE(iface->text(QAccessible::Description), description);
}

void TestMainWindow::accessibleStateFollowsOutput() {
    MainWindowFixture f;
    // Looks the interface up again on each call, so a text is read as it stands at that moment.
    const auto text = [&f](const char* name, QAccessible::Text which) {
        return QAccessible::queryAccessibleInterface(f.find<QWidget>(name))->text(which);
    };
    QAccessibleInterface* speed = QAccessible::queryAccessibleInterface(f.form1->TrackBar1);
    QAccessibleInterface* volume = QAccessible::queryAccessibleInterface(f.form1->JvTrackBar1);
    QCOMPARE(speed->role(), QAccessible::Slider);
    // The value interface is what lets assistive technology read the position of a slider, so its
    // absence would fail here before it is used below.
    QVERIFY(speed->valueInterface());
    QVERIFY(volume->valueInterface());
    QCOMPARE(volume->valueInterface()->currentValue().toInt(), 128);
    QCOMPARE(volume->valueInterface()->maximumValue().toInt(), 255);
    QCOMPARE(speed->valueInterface()->currentValue().toInt(), 0);

    // One click has to reach three places: the slider's value, the description of the gauge and
    // that of the lamp.
    QTest::mouseClick(f.find<FlatButton>("JvXPButton4"), Qt::LeftButton); // 100 km/h
    QCOMPARE(speed->valueInterface()->currentValue().toInt(), 100);
    QCOMPARE(text("Image2", QAccessible::Description), u"100 km/h"_s);
    QCOMPARE(text("JvLED1", QAccessible::Description), u"an"_s);

    // The handler of the timer is called directly, so the test does not wait for real time to
    // pass.
    f.form1->Wegstrecke = 45.0;
    f.form1->Timer2Timer();
    // Compared with the label and not with a fixed number: the name has to follow whatever the
    // label shows now.
    QCOMPARE(text("Label2", QAccessible::Name), f.find<QLabel>("Label2")->text());

    f.form1->MaskEdit1->setMaskText(u"170"_s);
    f.form1->MaskEdit2->setMaskText(u"060"_s);
    f.form1->MaskEdit3->setMaskText(u"017"_s);
    f.form1->SET_CHANGE(0);
    QCOMPARE(text("RadioButton2", QAccessible::Name), u"Wunschreifen 170/060-017"_s);

    // The preset above switched the output on, so this click switches it off. The gauge then
    // describes 0 km/h although a speed had been chosen.
    QTest::mouseClick(f.form1->CheckBox1, Qt::LeftButton);
    QCOMPARE(text("Image2", QAccessible::Description), u"0 km/h"_s);
    QCOMPARE(text("JvLED1", QAccessible::Description), u"aus"_s);
}

void TestMainWindow::checkedMarkIsVisible_data() {
    QTest::addColumn<bool>("radio");
    QTest::newRow("CheckBox1") << false;
    QTest::newRow("RadioButton1") << true;
    QTest::newRow("RadioButton2") << true;
}

// On the black panel the mark of a checked box must stand out from the indicator it sits on:
// enough of its pixels differ from the unchecked indicator by a contrast of at least 3:1.
void TestMainWindow::checkedMarkIsVisible() {
    QFETCH(bool, radio);
    MainWindowFixture f;
    auto* button = f.find<QAbstractButton>(QTest::currentDataTag());
    QVERIFY(button);
    const QRect geometryBefore = button->geometry();
    // Only the look is wanted here: no handler may start the output.
    const QSignalBlocker quiet1(f.form1->CheckBox1);
    const QSignalBlocker quiet2(f.form1->RadioButton1);
    const QSignalBlocker quiet3(f.form1->RadioButton2);
    // A radio button in an exclusive group does not let itself be unchecked by setChecked(false),
    // so the picture of the unchecked state would show a checked one.
    button->setAutoExclusive(false);

    QStyleOptionButton option;
    option.initFrom(button);
    // Only the area of the indicator is compared, as the caption beside it does not show the
    // state.
    const QRect indicator = button->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, button);
    QVERIFY(!indicator.isEmpty());

    // Both pictures are taken of the same button, so a difference inside the indicator comes from
    // the mark.
    button->setChecked(false);
    const QImage off = button->grab().toImage();
    button->setChecked(true);
    const QImage on = button->grab().toImage();
    QCOMPARE(on.size(), off.size());
    // The loop below uses positions in the control as pixel positions, which is right at a ratio
    // of 1 only.
    QCOMPARE(on.devicePixelRatio(), 1.0);

    int strong = 0;
    for (int y = indicator.top(); y <= indicator.bottom(); ++y) {
        for (int x = indicator.left(); x <= indicator.right(); ++x) {
            // Compares the same pixel in both states. Pixels that the mark does not touch give a
            // contrast of 1 and are not counted.
            if (contrast(on.pixelColor(x, y), off.pixelColor(x, y)) >= 3.0)
                ++strong;
        }
    }
    // A 3 x 3 block at least: a dot or a tick, not a stray pixel.
    QVERIFY2(strong >= 9, qPrintable(u"%1 pixels"_s.arg(strong)));
    // Checking must change the look only and leave size and place alone.
    QCOMPARE(button->geometry(), geometryBefore);
}

// --- handlers of the layout ------------------------------------------------------------------

void TestMainWindow::tabChangeMovesFocusAndKeepsDisplays() {
    MainWindowFixture f(false);
    ModalWatcher watcher;
    showAndActivate(f);
    auto* pages = f.find<PageControl>("PageControl1");
    auto* combo = f.find<ComboBox>("ComboBox1");
    auto* reference = f.find<MaskEdit>("MaskEdit4");
    // A comparison on the screen, so that a recomputation on the other tab would show.
    user::typeSize(f.find<MaskEdit>("MaskEdit1"), u"170"_s);
    user::typeSize(f.find<MaskEdit>("MaskEdit2"), u"60"_s);
    user::typeSize(f.find<MaskEdit>("MaskEdit3"), u"17"_s);
    // The same comparison as 199,7 cm against 204,0 cm. It is checked first, so that `before`
    // holds filled displays.
    QCOMPARE(f.find<QLabel>("Label12")->text(), u"1:0,9789"_s);
    const QStringList before = displays(f);

    // The first size field of the other tab must receive the focus, while the displays keep the
    // result for the first tab.
    user::clickTab(pages, 1);
    QCOMPARE(pages->currentWidget(), f.find<QWidget>("TabSheet2"));
    QTRY_VERIFY(reference->hasFocus());
    QCOMPARE(displays(f), before);

    user::clickTab(pages, 0);
    QCOMPARE(pages->currentWidget(), f.find<QWidget>("TabSheet1"));
    QTRY_VERIFY(combo->hasFocus());
    QCOMPARE(displays(f), before);

    // The keyboard's way to the other tab counts as the user's too.
    QTest::keyClick(combo, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(pages->currentWidget(), f.find<QWidget>("TabSheet2"));
    QTRY_VERIFY(reference->hasFocus());
    QTest::keyClick(reference, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(pages->currentWidget(), f.find<QWidget>("TabSheet1"));
    QTRY_VERIFY(combo->hasFocus());
    QCOMPARE(displays(f), before);
    QVERIFY(watcher.seen().isEmpty());
}

void TestMainWindow::tabIntoSizeFieldSelectsAll_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    // Each field is entered from a neighbour. The first field of a row has no size field before
    // it, so it is reached backwards from the second.
    const auto row = [](const char* field, int tab, const char* from, Qt::Key key) {
        QTest::newRow(field) << tab << QString::fromLatin1(from) << int(key);
    };
    row("MaskEdit1", 0, "MaskEdit2", Qt::Key_Backtab);
    row("MaskEdit2", 0, "MaskEdit1", Qt::Key_Tab);
    row("MaskEdit3", 0, "MaskEdit2", Qt::Key_Tab);
    row("MaskEdit4", 1, "MaskEdit5", Qt::Key_Backtab);
    row("MaskEdit5", 1, "MaskEdit4", Qt::Key_Tab);
    row("MaskEdit6", 1, "MaskEdit5", Qt::Key_Tab);
}

void TestMainWindow::tabIntoSizeFieldSelectsAll() {
    QFETCH(int, tab);
    QFETCH(QString, from);
    QFETCH(int, key);
    MainWindowFixture f(false);
    ModalWatcher watcher;
    showAndActivate(f);
    // The fields of the reference tyre are on the second tab and can take the focus only when that
    // tab is in front.
    user::clickTab(f.find<PageControl>("PageControl1"), tab);
    auto* field = f.find<MaskEdit>(QTest::currentDataTag());
    auto* start = f.find<MaskEdit>(from.toLatin1().constData());
    // Something other than the start text, typed by hand.
    user::typeSize(field, u"1 7"_s);
    QCOMPARE(field->maskText(), u"1 7"_s);
    // Puts the focus on the neighbour, so that the key press below really enters the field.
    QTest::mouseClick(start, Qt::LeftButton, {}, start->rect().center());
    QTRY_VERIFY(start->hasFocus());
    // Lets the events of this click finish, so that nothing left over from it changes the
    // selection later.
    QTest::qWait(0);

    // A backward tab is the Tab key with Shift held, and both are needed for the event to look
    // like a real one.
    QTest::keyClick(start, Qt::Key(key),
                    key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    QTRY_VERIFY(field->hasFocus());
    // The selection can follow the focus a little later, hence the wait. Three characters are the
    // whole field, blanks included.
    QTRY_COMPARE(field->selectedText().size(), 3);
    QCOMPARE(field->selectionStart(), 0);
    // Typing now replaces the whole text.
    QTest::keyClicks(field, u"9"_s);
    // One digit followed by two blanks: the old text is gone completely. Had only the caret been
    // set, part of "1 7" would remain.
    QCOMPARE(field->maskText(), u"9  "_s);
}

void TestMainWindow::clickIntoFirstWishedFieldSelectsAll() {
    MainWindowFixture f(false);
    ModalWatcher watcher;
    showAndActivate(f);
    auto* field = f.find<MaskEdit>("MaskEdit1");
    // The start-up gives the focus to ComboBox1. Clicking before that could have the focus taken
    // away again.
    QTRY_VERIFY(f.find<ComboBox>("ComboBox1")->hasFocus());
    // Near the right edge, where an ordinary click would only set the caret behind the text. So a
    // full selection must come from the field's handling of the click.
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() - 5, field->height() / 2));
    QTRY_VERIFY(field->hasFocus());
    QTRY_COMPARE(field->selectedText().size(), 3);
    QCOMPARE(field->selectionStart(), 0);
    QTest::keyClicks(field, u"12"_s);
    QCOMPARE(field->maskText(), u"12 "_s);
}

void TestMainWindow::anleitungHoverColours() {
    MainWindowFixture f(false);
    ModalWatcher watcher;
    showAndActivate(f);
    auto* link = f.find<MouseLabel>("Label11");
    // Reads the palette afresh on each call, as the colour changes while the test runs.
    const auto colour = [link] { return link->palette().color(QPalette::WindowText); };
    QCOMPARE(colour(), kNavy);
    QVERIFY(link->font().underline());
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);

    // Starts from a point away from the link, so the next move really enters it.
    QTest::mouseMove(f.form1.get(), QPoint(400, 250));
    QTest::mouseMove(link, link->rect().center());
    QTRY_COMPARE(colour(), QColor(0, 0, 255));
    // A move inside the link must not count as leaving it.
    QTest::mouseMove(link, link->rect().center() + QPoint(3, 0));
    QCOMPARE(colour(), QColor(0, 0, 255));

    // Leaving has to bring the first colour back; as it comes through the event loop, the test
    // waits for it.
    QTest::mouseMove(f.form1.get(), QPoint(400, 250));
    QTRY_COMPARE(colour(), kNavy);
    QVERIFY(watcher.seen().isEmpty());
}

// --- instructions ---------------------------------------------------------------------------

void TestMainWindow::anleitungOpensInstructionsModally() {
    MainWindowFixture f(false);
    ModalWatcher watcher;
    showAndActivate(f);
    auto* link = f.find<MouseLabel>("Label11");
    // Opening the instructions must not change a display in the main window, which is compared at
    // the end.
    const QStringList before = displays(f);

    QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
    QCOMPARE(watcher.seen().size(), 1); // the click returns once the window is closed
    // The second click shows that the window opens again after being closed, and the loop below
    // that it is the same one.
    QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
    QCOMPARE(watcher.seen().size(), 2);

    for (const ModalWatcher::Seen& seen : watcher.seen()) {
        // The record holds the dialog that the fixture handed in, so the program used it instead
        // of building another.
        QCOMPARE(seen.widget.data(), static_cast<QWidget*>(f.form3.get()));
        QCOMPARE(seen.objectName, u"Form3"_s);
        QCOMPARE(seen.title, u"Anleitung"_s);
        QVERIFY(seen.modal);
    }
    QVERIFY(!f.form3->isVisible());
    QCOMPARE(f.form3->size(), QSize(681, 237));
    // Equal limits make the dialog a window of fixed size, as is the main window.
    QCOMPARE(f.form3->minimumSize(), f.form3->maximumSize());
    QVERIFY(!(f.form3->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(f.form3->windowFlags() & Qt::WindowMinimizeButtonHint));
    QCOMPARE(f.form3->font().pixelSize(), 11);
    QCOMPARE(displays(f), before);
}

void TestMainWindow::dialogsAreBuiltWhenFirstOpened() {
    // The window as the program starts it, without dialogs handed in: they are not needed for
    // the first frame, so they come into being when first opened and are kept from then on.
    QTemporaryDir programDir;
    TForm1 window(programDir.path());
    // Replaced before the window is shown, so no sound device takes part in the test.
    window.JvWavePlayer1->setOutput(std::make_unique<FakeToneOutput>());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Counts windows by name across the application. Hidden ones are included, and so are dialogs
    // with a parent, so a dialog that was built but not shown would be noticed.
    const auto windowsNamed = [](const QString& name) {
        const QWidgetList all = QApplication::topLevelWidgets();
        return std::count_if(all.begin(), all.end(),
                             [&](const QWidget* w) { return w->objectName() == name; });
    };
    QCOMPARE(windowsNamed(u"Form2"_s), 0);
    QCOMPARE(windowsNamed(u"Form3"_s), 0);

    // A distance with a whole part and a tenth that differ, so that a mix-up of the two fields in
    // the trip dialog would show.
    window.Wegstrecke = 12.3;
    QList<int> shownDistance;
    // Each belongs to the main window (no taskbar entry of its own, kept above it) and
    // still opens in the middle of the screen, not over its parent.
    struct Placement {
        QWidget* parent = nullptr;
        bool transient = false;
        bool ownWindow = false;
        QPoint centre;
    };
    QList<Placement> placements;
    // Runs while a dialog is open. Position and the link to the main window's native window are
    // taken here and not afterwards, when the dialog is hidden.
    ModalWatcher watcher([&](QWidget* dialog) {
        if (auto* trip = qobject_cast<TForm2*>(dialog))
            shownDistance << trip->SpinEdit1->value() << trip->SpinEdit2->value();
        const QWindow* handle = dialog->windowHandle();
        // The values go into the fields of Placement in their order of declaration.
        placements.append({dialog->parentWidget(),
                           handle && handle->transientParent() == window.windowHandle(),
                           dialog->isWindow(), dialog->frameGeometry().center()});
    });
    auto* link = window.findChild<MouseLabel*>(u"Label11"_s);
    // Two rounds, each opening the instructions and then the trip dialog. The record is therefore
    // Form3, Form2, Form3, Form2, and entries 2 and 3 must be the widgets of entries 0 and 1.
    for (int round = 0; round < 2; ++round) {
        QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
        QTest::mouseClick(window.JvXPButton12, Qt::LeftButton);
    }
    QCOMPARE(watcher.seen().size(), 4);
    QCOMPARE(watcher.seen()[0].objectName, u"Form3"_s);
    QCOMPARE(watcher.seen()[1].objectName, u"Form2"_s);
    QCOMPARE(watcher.seen()[2].widget, watcher.seen()[0].widget);
    QCOMPARE(watcher.seen()[3].widget, watcher.seen()[1].widget);
    QCOMPARE(shownDistance, QList<int>({12, 3, 12, 3})); // the dialog reads this window's meter
    const QPoint screenCentre = window.screen()->availableGeometry().center();
    QCOMPARE(placements.size(), 4);
    for (const Placement& p : placements) {
        QCOMPARE(p.parent, static_cast<QWidget*>(&window));
        QVERIFY(p.transient);
        QVERIFY(p.ownWindow);
        // Two pixels of tolerance, across and down together, for the rounding when sizes are
        // halved.
        QVERIFY2((p.centre - screenCentre).manhattanLength() <= 2,
                 qPrintable(u"%1,%2 on a screen centred at %3,%4"_s.arg(p.centre.x())
                                .arg(p.centre.y())
                                .arg(screenCentre.x())
                                .arg(screenCentre.y())));
    }
    // Still one of each after two rounds, so the second opening did not build another.
    QCOMPARE(windowsNamed(u"Form2"_s), 1);
    QCOMPARE(windowsNamed(u"Form3"_s), 1);
    // Ends the audio while window and player still exist.
    window.releaseAudio();
}

void TestMainWindow::instructionsLink() {
    MainWindowFixture f(false);
    UrlCatcher catcher;
    // Web addresses go to the catcher from here on, so the test opens no browser. Both schemes are
    // covered, whichever the address uses.
    QDesktopServices::setUrlHandler(u"https"_s, &catcher, "open");
    QDesktopServices::setUrlHandler(u"http"_s, &catcher, "open");
    // The handlers are global to the process and point to a local object. The guard is declared
    // after the catcher and so removes them before it is destroyed.
    const auto unset = qScopeGuard([] {
        QDesktopServices::unsetUrlHandler(u"https"_s);
        QDesktopServices::unsetUrlHandler(u"http"_s);
    });

    // Gathers what is seen while the dialog is open, for checking afterwards: a failing check
    // inside the callback would leave just the callback. The -1 values mark counts that were not
    // taken.
    struct Observed {
        QList<QList<QVariant>> clicks;
        qsizetype urlsAfterLink = -1;
        qsizetype urlsAfterText = -1;
        bool openAfterLink = false;
        int linkAtText = 0;
    } seen;

    ModalWatcher watcher([&](QWidget* dialog) {
        auto* label = dialog->findChild<LinkLabel*>(u"JvLinkLabel1"_s);
        if (!label) {
            // Without the label there is nothing to click. The dialog is closed all the same,
            // since the click that opened it waits for that.
            ModalWatcher::close(dialog);
            return;
        }
        QSignalSpy clicks(label, &LinkLabel::linkClicked);
        // The middle of the link's own rectangle, so the test does not depend on where the text
        // breaks.
        QTest::mouseClick(label, Qt::LeftButton, {}, label->linkRect(0).center());
        seen.urlsAfterLink = catcher.urls.size();
        seen.openAfterLink = dialog->isVisible();
        // The first heading: text, no link.
        const QPoint text(10, 5);
        seen.linkAtText = label->linkAt(text);
        // A click beside the link: the number of addresses is taken again and must not have grown.
        QTest::mouseClick(label, Qt::LeftButton, {}, text);
        seen.urlsAfterText = catcher.urls.size();
        // QSignalSpy is a list itself, so this copies the recorded clicks before the spy goes out
        // of scope. Taken after the second click, it also shows that the text raised no signal.
        seen.clicks = clicks;
        // The dialog is still open after the link was used, which `openAfterLink` records. Closing
        // it lets the click on Label11 return.
        ModalWatcher::close(dialog);
    });
    showAndActivate(f);
    auto* anleitung = f.find<MouseLabel>("Label11");
    QTest::mouseClick(anleitung, Qt::LeftButton, {}, anleitung->rect().center());

    QCOMPARE(watcher.seen().size(), 1);
    QCOMPARE(seen.clicks.size(), 1);
    // The signal carries the number of the link and then its caption. Numbers count from 0.
    QCOMPARE(seen.clicks.front().at(0).toInt(), 0);
    QCOMPARE(seen.clicks.front().at(1).toString(), u"Wendholm Elektronik"_s);
    QCOMPARE(seen.urlsAfterLink, 1);
    QVERIFY(seen.openAfterLink);
    // linkAt() answers -1 where the text is no link.
    QCOMPARE(seen.linkAtText, -1);
    QCOMPARE(seen.urlsAfterText, 1);
    // The address comes from the program's own function and not from a copy here, so it can change
    // in one place.
    QCOMPARE(catcher.urls.front(), QUrl(TForm3::webAddress()));
    QVERIFY(catcher.urls.front().isValid());
}

void TestMainWindow::instructionsText() {
    MainWindowFixture f(false);
    auto* label = f.form3->findChild<LinkLabel*>(u"JvLinkLabel1"_s);
    QVERIFY(label);
    QCOMPARE(label->pos(), QPoint(32, 32));
    // Height is left out, as it follows the text.
    QCOMPARE(label->width(), 641);
    QCOMPARE(label->linkCount(), 1);

    // Breaks come from <br> only; the stored CR LF leave no trace.
    const QString expected =
        u"1) Sie haben original Bereifung:\n"
        u"   *  Wählen Sie ihr Motorrad in der Auswahlbox aus.\n"
        u"\n"
        u"2) Sie haben geänderte Bereifung/Felgen auf Ihrem Motorrad\n"
        u"   *  Geben Sie die geänderten Größen in die Felder ein\n"
        u"\n"
        u"Verbinden Sie den Line-Out Ausgang des Laptop/PC mit dem Tachosensor Stecker unter "
        u"der rechten Seitenabdeckung (zweipoliger Verbinder)\n"
        u"Tonausgabe einschalten (Ausgabe aktiv)\n"
        u"Stellen Sie den Einsteller für die Ausgangslautstärke so ein, dass der Tacho eine "
        u"Geschwindigkeit anzeigt.\n"
        u"Sie können nun verschiedene Geschwindigkeiten vorgeben und den Tacho darauf angleichen. "
        u"Der Einsteller für den Tacho befindet sich im Tachogehäuse. \n"
        u"\n"
        u"Besuchen Sie uns im Internet Wendholm Elektronik"_s;
    // The text without its markup, with "\n" for each line break. Blanks count too: the
    // indentation before each "*" and the one at the end of the line about the housing are
    // compared.
    const QString plain = label->plainText();
    QCOMPARE(plain, expected);

    // True when the part occurs and each of its characters is bold. A part that is missing gives
    // false, so a changed text cannot pass as bold.
    const auto boldSpan = [&](const QString& part) {
        const qsizetype at = plain.indexOf(part);
        if (at < 0)
            return false;
        for (qsizetype i = at; i < at + part.size(); ++i) {
            if (!label->isBoldAt(int(i)))
                return false;
        }
        return true;
    };
    QVERIFY(boldSpan(u"1) Sie haben original Bereifung:"_s));
    QVERIFY(boldSpan(u"2) Sie haben geänderte Bereifung/Felgen auf Ihrem Motorrad"_s));
    QVERIFY(boldSpan(u"Ausgabe aktiv"_s));
    QVERIFY(!label->isBoldAt(int(plain.indexOf(u"Tonausgabe"_s))));
    // The position found is that of the bracket. It is plain while the words after it are bold,
    // which fixes where the bold run starts.
    QVERIFY(!label->isBoldAt(int(plain.indexOf(u"(Ausgabe"_s))));
    QVERIFY(!label->isBoldAt(int(plain.indexOf(u"Wählen"_s))));
    QVERIFY(!label->isBoldAt(int(plain.indexOf(u"Wendholm"_s))));
}

// Both classes with Q_OBJECT in this source, the catcher and the test, get their meta-object code
// from the .moc include that follows.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
