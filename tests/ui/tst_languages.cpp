// The program for a rider whose desktop speaks English (the CTest registration sets
// LANG=en_GB.UTF-8): the texts of the three windows and of a message box, and the fixed
// layout, which must hold in English as it does in German.

#include "MainWindowFixture.h"

#include "platform/FlatButton.h"
#include "platform/LinkLabel.h"
#include "platform/MaskEdit.h"
#include "platform/PageControl.h"
#include "platform/Translations.h"
#include "tests/support/ModalWatcher.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

using namespace mirelda::platform;
using namespace mirelda::ui;

namespace {

// What a row of the text table reads from its control.
enum class Shown { Text, Tab, ToolTip, Name, Description };
// Indexed by int(Shown) when a row is named, so its order must follow the enumerators above. The
// entry becomes the part of the row's tag after the control's name.
constexpr const char* kShownNames[] = {"text", "tab", "tool tip", "name", "description"};

// Reads one text of a control in the way `what` asks for. For Shown::Text the kinds are tried in
// turn and a widget of none of them gives its window title, so a row for an unlisted kind of
// control compares against that title.
QString shownText(QWidget* w, Shown what) {
    switch (what) {
    case Shown::Text:
        if (auto* label = qobject_cast<QLabel*>(w))
            return label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            return button->text();
        if (auto* box = qobject_cast<QGroupBox*>(w))
            return box->title();
        return w->windowTitle();
    // QTabWidget keeps its pages in an inner stacked widget, so the tab widget is the page's
    // grandparent. Both steps up are taken without a test, so `w` must be a page or at least lie
    // two levels deep.
    case Shown::Tab: {
        // A page of a tab widget: the caption of its tab.
        auto* pages = qobject_cast<QTabWidget*>(w->parentWidget()->parentWidget());
        return pages ? pages->tabText(pages->indexOf(w)) : QString();
    }
    case Shown::ToolTip:
        return w->toolTip();
    case Shown::Name:
        // What a screen reader is given, which can differ from the visible text: RadioButton2 has
        // the name "New tyre " while it shows nothing. The interface belongs to QAccessible, so it
        // is not deleted here.
        return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
    case Shown::Description:
        return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Description);
    }
    // Reached only by a value outside the enumeration, as each case above returns.
    return {};
}

// Every control of `window` that shows a text of the layout, with what that text needs and
// the room its geometry gives, in pixels, and whether the control stays inside its parent.
// One line per control that does not fit; the names of all controls looked at go to
// `checked`.
QStringList misfits(QWidget* window, QStringList& checked) {
    QStringList found;
    // A need equal to the room still fits: 57 px in 57 px passes, 58 px is reported. Misfits are
    // collected and not asserted here, so one run names them together.
    const auto check = [&found](const QWidget* w, const QString& what, int need, int room) {
        if (need > room)
            found << u"%1 %2: needs %3 px, has %4"_s.arg(w->objectName(), what).arg(need).arg(room);
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // The dialogs are children of the main window too, but window() of their controls is the
        // dialog, which keeps them out of this walk. Controls without a name are parts that Qt
        // made itself or that no message could name.
        if (w->window() != window || w->objectName().isEmpty())
            continue;
        const QFontMetrics metrics(w->font());
        // The first matching branch decides the rule, so LinkLabel is asked before QLabel and is
        // measured by its wrapped height, not as a single line.
        if (auto* link = qobject_cast<LinkLabel*>(w)) {
            // Word-wrapped: it grows downwards, to the window's bottom edge at most.
            const int need = link->heightForWidth(link->width());
            check(w, u"height"_s, need, link->height());
            // The lower end of the text in window coordinates. A label at y = 32 that needs 182 px
            // ends at 214, which fits a window 237 px high.
            check(w, u"bottom"_s, link->mapTo(window, QPoint(0, need)).y(), window->height());
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            // An empty label has no ink to measure. It is left out of `checked` too, and its place
            // in the parent is not looked at.
            if (label->text().isEmpty())
                continue;
            // The ink, where the label draws it, must lie inside: a glyph may lean out of its
            // advance, not out of the label, which cuts off whatever leaves it.
            const QRect place = label->style()->itemTextRect(
                metrics, label->contentsRect(), int(label->alignment()), true, label->text());
            // tightBoundingRect() counts from the baseline, so its top is negative. Adding the top
            // of the text and the ascent moves it into label coordinates: text top 4, ascent 10
            // and ink top -8 put the first inked row at 6.
            const QRect ink = metrics.tightBoundingRect(label->text())
                                  .translated(place.left(), place.top() + metrics.ascent());
            // Ink that starts at -1 gives a need of 1 against a room of 0 and is reported; ink
            // starting at 0 or further right passes.
            check(w, u"left"_s, -ink.left(), 0);
            // QRect::right() is the last column inside the rectangle, so one is added to compare
            // with a width: ink ending in column 56 needs 57 px.
            check(w, u"right"_s, ink.right() + 1, label->width());
            check(w, u"top"_s, -ink.top(), 0);
            check(w, u"bottom"_s, ink.bottom() + 1, label->height());
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            auto* button = qobject_cast<QAbstractButton*>(w);
            QStyleOptionButton option;
            // The style works out the contents rectangle from the option's rectangle and state, so
            // these must come from the button first. That rectangle is what remains beside the
            // indicator.
            option.initFrom(button);
            const QRect room = button->style()->subElementRect(qobject_cast<QRadioButton*>(w)
                                                                   ? QStyle::SE_RadioButtonContents
                                                                   : QStyle::SE_CheckBoxContents,
                                                               &option, button);
            check(w, u"width"_s, metrics.horizontalAdvance(button->text()), room.width());
            check(w, u"height"_s, metrics.height(), button->height());
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            // The caption must leave 4 px of the button's width free: a button 51 px wide takes a
            // caption of 47 px at most.
            check(w, u"width"_s, metrics.horizontalAdvance(button->text()) + 4, button->width());
            check(w, u"height"_s, metrics.height(), button->height());
        } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
            // The title gets 16 px less than the box, to leave room for the frame at its ends.
            check(w, u"width"_s, metrics.horizontalAdvance(box->title()) + 16, box->width());
        } else if (auto* pages = qobject_cast<QTabWidget*>(w)) {
            // The size hint is the width of the tabs side by side. If it exceeded the widget, the
            // bar could not show the captions whole.
            check(w, u"tabs"_s, pages->tabBar()->sizeHint().width(), pages->width());
        } else {
            // A named control without a rule here, such as a slider or an edit, is neither
            // recorded in `checked` nor tested against its parent.
            continue;
        }
        // Gives names such as "Form1/Label1", the form in which textsFitTheirControls() asks
        // whether the walk got there.
        checked << window->objectName() + u'/' + w->objectName();
        // geometry() is relative to the parent, so the parent's area is taken from (0, 0) and not
        // from its own position.
        const QRect inside(QPoint(0, 0), w->parentWidget()->size());
        if (!inside.contains(w->geometry()))
            found << w->objectName() + u" leaves "_s + w->parentWidget()->objectName();
    }
    return found;
}

// The pairs of controls of one parent that overlap, by name.
QSet<QString> overlaps(QWidget* window) {
    QSet<QString> pairs;
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    for (QWidget* a : all) {
        for (QWidget* b : all) {
            // Only children of the same parent are compared, since their geometries share one
            // origin. Asking for a < b by name takes a pair once, not as "A / B" and "B / A", and
            // keeps a control from meeting itself. As the smaller name is not empty, the larger
            // cannot be either.
            if (a->window() == window && a->parentWidget() == b->parentWidget() &&
                a->objectName() < b->objectName() && !a->objectName().isEmpty() &&
                a->geometry().intersects(b->geometry()))
                pairs << a->objectName() + u" / "_s + b->objectName();
        }
    }
    return pairs;
}

// The three windows of one language, the dialogs shown as the user sees them.
struct Windows {
    // Must stay declared before `f`. Members are built in this order and destroyed in reverse, so
    // the language is in place before the windows read their texts and outlives them.
    const Translations translations;
    MainWindowFixture f;

    explicit Windows(Language language)
        : translations(language) {
        for (QWidget* dialog :
             {static_cast<QWidget*>(f.form2.get()), static_cast<QWidget*>(f.form3.get())}) {
            // The instructions label takes its final height once its window is shown, so measuring
            // an unshown dialog would test another height. show() does not block, unlike opening
            // the dialog modally.
            dialog->show();
            (void)QTest::qWaitForWindowExposed(dialog);
        }
    }
    // The order is fixed: the German and the English overlaps are matched by their index in this
    // list.
    QList<QWidget*> all() const { return {f.form1.get(), f.form2.get(), f.form3.get()}; }
};

} // namespace

// The tests share one piece of state, the installed translations. init() makes them before each
// test or data row and cleanup() drops them; a test that brings its own language releases them
// first.
class TestLanguages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void mainWindowTexts_data();
    void mainWindowTexts();
    void tripDialogTexts();
    void instructionsText();
    void factorTexts();
    void messageBox();

    void textsFitTheirControls_data();
    void textsFitTheirControls();
    void englishOverlapsNothingGermanDoesNot();

private:
    std::unique_ptr<Translations> m_translations; // the desktop's, as the program installs them
};

void TestLanguages::initTestCase() {
    // value(0) gives an empty string when the system names no language, so that case ends with
    // this message and not with an access out of range.
    QVERIFY2(QLocale::system().uiLanguages().value(0).startsWith(u"en"),
             "run with LANG=en_GB.UTF-8 (the CTest registration sets it)");
    QCOMPARE(programLanguage(), Language::English);
}

void TestLanguages::init() {
    // Made before the test builds its fixture, because the windows take their texts while they are
    // built.
    m_translations = std::make_unique<Translations>(programLanguage());
    QVERIFY(m_translations->complete());
}

// Runs after the test function has returned, so the windows it built as locals are already gone
// when their translations go.
void TestLanguages::cleanup() {
    m_translations.reset();
}

void TestLanguages::mainWindowTexts_data() {
    QTest::addColumn<Shown>("what");
    QTest::addColumn<QString>("english");
    const auto row = [](const char* control, Shown what, const QString& english) {
        // The tag joins control and kind, as in "JvXPButton12 tool tip", which lets one control
        // have several rows. mainWindowTexts() gets the control's name back out of it.
        QTest::addRow("%s %s", control, kShownNames[int(what)]) << what << english;
    };
    row("Label1", Shown::Text, u"Calibrate K speedo"_s);
    row("Label11", Shown::Text, u"Help"_s);
    row("GroupBox4", Shown::Text, u"Choose a K model or a tyre size"_s);
    row("GroupBox3", Shown::Text, u"Your new tyre"_s);
    row("GroupBox2", Shown::Text, u"Speedometer correction factor"_s);
    row("GroupBox5", Shown::Text, u"Speedometer adjustment"_s);
    row("StatusPanel1", Shown::Text,
        u"Speedometer correction and speedometer signal for the K models – Wendholm Elektronik"_s);
    // For a page the caption stands on the tab, not on the page, hence Shown::Tab.
    row("TabSheet1", Shown::Tab, u"Choose K model"_s);
    row("TabSheet2", Shown::Tab, u"Any tyre size"_s);
    row("Label3", Shown::Text, u"Rear tyre"_s);
    row("Label4", Shown::Text, u"Diameter"_s);
    row("Label5", Shown::Text, u"Rolling circumference"_s);
    row("Label30", Shown::Text, u"Tyre width mm"_s);
    row("Label31", Shown::Text, u"Tyre height/width"_s);
    row("Label33", Shown::Text, u"Rim diameter in inches"_s);
    row("Label34", Shown::Text, u"Diameter"_s);
    row("Label35", Shown::Text, u"Rolling circumference"_s);
    row("Label6", Shown::Text, u"Tyre width mm"_s);
    row("Label8", Shown::Text, u"Tyre height/width"_s);
    row("Label10", Shown::Text, u"Rim diameter in inches"_s);
    row("Label47", Shown::Text, u"Kilometres"_s);
    row("Label48", Shown::Text, u"Miles"_s);
    row("Label38", Shown::Text, u"Current"_s);
    row("Label36", Shown::Text, u"speedometer error"_s);
    row("CheckBox1", Shown::Text, u"Output on"_s);
    row("JvXPButton12", Shown::Text, u"SET"_s);
    row("JvXPButton13", Shown::Text, u"RESET"_s);
    row("Label46", Shown::Text, u"Speedometer should read"_s);
    row("Label27", Shown::Text, u"Volume"_s);
    row("RadioButton1", Shown::Text, u"Original tyres"_s);
    row("Label26", Shown::Text, u"Speed"_s);
    row("Label2", Shown::Text, u"123.9"_s); // the decimal point of English settings
    row("JvXPButton12", Shown::ToolTip, u"Set the trip meter to any reading"_s);
    row("JvXPButton13", Shown::ToolTip, u"Set the trip meter to \"0\""_s);
    row("JvTrackBar1", Shown::ToolTip, u"LINE-OUT volume"_s);
    row("TrackBar1", Shown::ToolTip, u"Choose any speed"_s);
    row("JvXPButton7", Shown::ToolTip, u"Choose a preset speed"_s);
    row("JvXPButton11", Shown::ToolTip, u"Choose a preset speed"_s);
    row("Image2", Shown::Name, u"Speedometer"_s);
    row("JvLED1", Shown::Name, u"Output"_s);
    row("JvLED1", Shown::Description, u"off"_s);
    row("Label2", Shown::Description, u"Trip distance in km"_s);
    row("JvTrackBar1", Shown::Name, u"Volume"_s);
    row("TrackBar1", Shown::Name, u"Speed in km/h"_s);
    row("JvXPButton12", Shown::Name, u"Set trip distance"_s);
    row("JvXPButton13", Shown::Name, u"Set trip distance to 0"_s);
    row("MaskEdit1", Shown::Name, u"New tyre: width in mm"_s);
    row("MaskEdit2", Shown::Name, u"New tyre: height/width in %"_s);
    row("MaskEdit3", Shown::Name, u"New tyre: rim diameter in inches"_s);
    row("MaskEdit4", Shown::Name, u"Reference tyre: width in mm"_s);
    row("MaskEdit5", Shown::Name, u"Reference tyre: height/width in %"_s);
    row("MaskEdit6", Shown::Name, u"Reference tyre: rim diameter in inches"_s);
    row("Edit1", Shown::Name, u"Rear tyre"_s);
    row("Edit4", Shown::Name, u"Diameter"_s);
    row("Edit5", Shown::Name, u"Rolling circumference"_s);
    row("Label12", Shown::Description, u"Speedometer correction factor, kilometres"_s);
    row("Label45", Shown::Description, u"Speedometer correction factor, miles"_s);
    row("Label37", Shown::Description, u"Current speedometer error"_s);
    row("Label24", Shown::Description, u"Speedometer should read"_s);
    // The blank at the end belongs to the text: the tyre size follows it once there is one, as
    // factorTexts() shows with "New tyre 170/060-017".
    row("RadioButton2", Shown::Name, u"New tyre "_s);
}

void TestLanguages::mainWindowTexts() {
    QFETCH(Shown, what);
    QFETCH(QString, english);
    MainWindowFixture f;
    // The control is the first word of the tag. Cutting at the first blank matters for
    // "JvXPButton12 tool tip", whose kind has a blank of its own.
    const QString name = QString::fromLatin1(QTest::currentDataTag()).section(u' ', 0, 0);
    auto* w = f.find<QWidget>(name.toLatin1().constData());
    QVERIFY(w);
    QCOMPARE(shownText(w, what), english);
}

void TestLanguages::tripDialogTexts() {
    // With false the fixture leaves the main window unshown. The dialogs have their texts from
    // construction, so nothing need be on screen.
    MainWindowFixture f(false);
    QCOMPARE(f.form2->windowTitle(), u"Enter trip distance"_s);
    QCOMPARE(f.form2->JvXPButton1->text(), u"Cancel"_s);
    QCOMPARE(f.form2->JvXPButton7->text(), u"Apply"_s);
    QCOMPARE(f.form2->Label1->text(), u","_s); // the dialog's own sign between its two fields
}

void TestLanguages::instructionsText() {
    MainWindowFixture f(false);
    QCOMPARE(f.form3->windowTitle(), u"Instructions"_s);
    auto* label = f.form3->findChild<LinkLabel*>(u"JvLinkLabel1"_s);
    QVERIFY(label);
    const QString expected =
        u"1) Your motorcycle has its original tyres:\n"
        u"   *  Pick your motorcycle from the list.\n"
        u"\n"
        u"2) You have changed the tyres/rims on your motorcycle\n"
        u"   *  Enter the new sizes in the fields\n"
        u"\n"
        u"Connect the line-out socket of the laptop/PC to the speedometer sensor plug under the "
        u"right-hand side cover (two-pin connector)\n"
        u"Switch the sound output on (Output on)\n"
        u"Set the output volume so that the speedometer shows a speed.\n"
        u"You can now choose different speeds and adjust the speedometer to match them. The "
        u"speedometer's adjuster is inside the speedometer housing. \n"
        u"\n"
        u"Visit us on the web at Wendholm Elektronik"_s;
    const QString plain = label->plainText();
    QCOMPARE(plain, expected);
    QCOMPARE(label->linkCount(), 1);
    QCOMPARE(label->linkCaption(0), u"Wendholm Elektronik"_s);

    // The bold words name the switch as the main window shows it.
    const QString switchName = f.form1->CheckBox1->text();
    // Searched with its brackets, so `at` is the opening bracket. "Output on" has 9 characters and
    // fills at + 1 to at + 9: these must be bold while the bracket itself is not, which pins the
    // start of the bold run.
    const qsizetype at = plain.indexOf(u'(' + switchName + u')');
    QVERIFY2(at >= 0, qPrintable(switchName));
    for (qsizetype i = at + 1; i <= at + switchName.size(); ++i)
        QVERIFY(label->isBoldAt(int(i)));
    QVERIFY(!label->isBoldAt(int(at)));
    QVERIFY(label->isBoldAt(int(plain.indexOf(u"1) Your"_s))));
    QVERIFY(label->isBoldAt(int(plain.indexOf(u"2) You"_s))));
    QVERIFY(!label->isBoldAt(int(plain.indexOf(u"Pick"_s))));

    // The link opens the maker's page as in German: its number is 0.
    QCOMPARE(label->linkAt(label->linkRect(0).center()), 0);
}

void TestLanguages::factorTexts() {
    MainWindowFixture f;
    // 170/60-17 is 2 x 102 + 17 x 25.4 = 635.8 mm across, about 199.7 cm round. Against the 204.0
    // cm of the original tyre that is 0.9789, a deviation of 2.11 %, and 0.9789 / 1.6 gives the
    // 0.6118 for miles.
    f.form1->MaskEdit1->setMaskText(u"170"_s);
    f.form1->MaskEdit2->setMaskText(u"060"_s);
    f.form1->MaskEdit3->setMaskText(u"017"_s);
    f.form1->SET_CHANGE(0);
    QCOMPARE(f.form1->Label25->text(), u"Step down"_s);
    QCOMPARE(f.form1->Label12->text(), u"1:0.9789"_s);
    QCOMPARE(f.form1->Label45->text(), u"1:0.6118"_s);
    QCOMPARE(f.form1->Label37->text(), u"2.11 %"_s);
    QCOMPARE(f.form1->Edit3->text(), u"204.00 cm"_s);
    QCOMPARE(shownText(f.form1->RadioButton2, Shown::Name), u"New tyre 170/060-017"_s);

    // With the 060 still in MaskEdit2 this is 160/60-18, the size of the original tyre, so there
    // is nothing to correct.
    f.form1->MaskEdit1->setMaskText(u"160"_s);
    f.form1->MaskEdit3->setMaskText(u"018"_s);
    f.form1->SET_CHANGE(0);
    QCOMPARE(f.form1->Label25->text(), u"no change"_s);
}

// The cache can be made nowhere: the error box says so in English, with Qt's English button.
void TestLanguages::messageBox() {
    MainWindowFixture f(false);
    // A plain file takes the place of both possible cache directories. Its parent is made first,
    // since opening a file does not create missing directories.
    for (const QString& path : {f.soundDir(), f.userSoundDir()}) {
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile blocker(path);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    QString okText;
    // The button is read while the box is open, as the watcher's record is used here for icon and
    // text only. `okText` is declared before the watcher because the callback writes to it by
    // reference.
    ModalWatcher watcher([&okText](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w))
            okText = box->button(QMessageBox::Ok)->text();
    });
    f.form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.form1.get()));
    // The box may come up after the window is exposed, so the test waits for it instead of looking
    // once.
    QTRY_COMPARE(watcher.seen().size(), 1);
    const ModalWatcher::Seen box = watcher.seen().front();
    QCOMPARE(box.icon, QMessageBox::Critical);
    // The directory named is the user's cache, the second of the two places tried, not the one
    // beside the program.
    QCOMPARE(box.text,
             u"The directory %1 cannot be created: Not a directory"_s.arg(f.userSoundDir()));
    QCOMPARE(okText, u"OK"_s);
}

void TestLanguages::textsFitTheirControls_data() {
    QTest::addColumn<Language>("language");
    // Every language the program has, a new one included.
    for (const Language language : programLanguages())
        QTest::newRow(qPrintable(QLocale::languageToString(language.language()))) << language;
}

void TestLanguages::textsFitTheirControls() {
    QFETCH(Language, language);
    // These are the desktop's translations from init(); the row's language is installed by Windows
    // on the next line.
    m_translations.reset(); // one language at a time
    const Windows windows(language);
    QStringList found;
    QStringList checked;
    for (QWidget* window : windows.all())
        found << misfits(window, checked);
    // Asserted after the three windows have been walked, so a failure lists the misfits of the
    // whole language.
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u"; "_s)));
    // The walk reached every kind of control, on both tabs and in all three windows.
    for (const char* name :
         {"Form1/Label1", "Form1/Label35", "Form1/StatusPanel1", "Form1/GroupBox4",
          "Form1/PageControl1", "Form1/CheckBox1", "Form1/RadioButton1", "Form1/JvXPButton12",
          "Form2/Label1", "Form2/JvXPButton7", "Form3/JvLinkLabel1"})
        QVERIFY2(checked.contains(QLatin1StringView(name)), name);
}

// The auto-size labels grow with their English texts as with the German ones: where German
// overlaps nothing (the layout's own overlaps are tested with the main window), English
// overlaps nothing either.
void TestLanguages::englishOverlapsNothingGermanDoesNot() {
    m_translations.reset(); // one language at a time
    QList<QSet<QString>> german;
    {
        // The inner block destroys the German windows and translations before the English ones are
        // made. Only the sets of names survive it.
        const Windows windows(Language::German);
        for (QWidget* window : windows.all())
            german << overlaps(window);
    }
    const Windows windows(Language::English);
    for (qsizetype i = 0; i < german.size(); ++i) {
        // Set difference: a pair that overlaps in both languages drops out and what is left is new
        // in English. Index i means the same window in both because all() has a fixed order.
        const QSet<QString> more = overlaps(windows.all()[i]) - german[i];
        QVERIFY2(more.isEmpty(), qPrintable(QStringList(more.begin(), more.end()).join(u"; "_s)));
    }
}

// The test class stands in a .cpp file, so its moc output has to be included here for the slots to
// be found. QTEST_MAIN also makes the QApplication that the widgets need.
QTEST_MAIN(TestLanguages)
#include "tst_languages.moc"
