// The typing fields: the three-digit size field, the combo box with completion and the
// number field of the trip dialog, each driven with keys and the mouse as a user would.
#include "platform/ComboBox.h"
#include "platform/FlatButton.h"
#include "platform/MaskEdit.h"
#include "platform/SpinEdit.h"
#include "tests/support/TextInput.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <limits>

using namespace Qt::StringLiterals;

using namespace mirelda::platform;

namespace {

// A shown, active window holding a plain line edit first and the widget under test second,
// so that focus can move in and out with Tab and setFocus.
template <class W> struct Window {
    // Has to stay the first member: the initialisers of the next two take its address as parent.
    // As their parent it also deletes them, so nothing else may.
    QWidget top;
    QLineEdit* other = new QLineEdit(&top);
    W* widget = new W(&top);

    // The line edit is created and laid out before the widget under test, which gives the Tab
    // order the focus tests count on.
    Window() {
        auto* layout = new QVBoxLayout(&top);
        layout->addWidget(other);
        layout->addWidget(widget);
        top.show();
        top.activateWindow();
    }
    // Activation is a request that the window system grants later. Focus checks made earlier could
    // fail, so callers wrap this in QVERIFY, which stops the test when the wait times out with
    // false.
    bool activate() { return QTest::qWaitForWindowActive(&top); }
};

// Replays a key script on a widget: printable characters are typed, and a few letters in
// braces stand for keys: {B} Backspace, {D} Delete, {H} Home, {E} End, {L} Left, {R} Right.
void play(QWidget* widget, const QString& script) {
    for (qsizetype i = 0; i < script.size(); ++i) {
        if (script[i] == u'{' && i + 2 < script.size() && script[i + 2] == u'}') {
            const QChar code = script[i + 1];
            const Qt::Key key = code == u'B'   ? Qt::Key_Backspace
                                : code == u'D' ? Qt::Key_Delete
                                : code == u'H' ? Qt::Key_Home
                                : code == u'E' ? Qt::Key_End
                                : code == u'L' ? Qt::Key_Left
                                               : Qt::Key_Right;
            QTest::keyClick(widget, key);
            i += 2;
        } else if (script[i].unicode() < 0x80) {
            QTest::keyClicks(widget, QString(script[i]));
        } else {
            input::typeText(widget, QString(script[i]));
        }
    }
}

} // namespace

class TestEdits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void maskTyping_data();
    void maskTyping();
    void maskRoundTrip_data();
    void maskRoundTrip();
    void maskReportsEveryKeyRelease();
    void maskTakesAsciiDigitsOnlyFromAnywhere_data();
    void maskTakesAsciiDigitsOnlyFromAnywhere();
    void maskReportsEditsWithoutKey();
    void maskReportsMiddleClickPaste();
    void maskTabSelectsAll_data();
    void maskTabSelectsAll();
    void maskClickSelectsOnlyWhenAsked();
    void maskReactivationIsNoEntry();

    void comboUserPicks_data();
    void comboUserPicks();
    void comboMousePick();
    void comboCodeIsSilent();

    void spinTyping_data();
    void spinTyping();
    void spinShowsAsciiDigits_data();
    void spinShowsAsciiDigits();
    void spinRefusesKeys();
    void spinRefusesDecimalSeparator_data();
    void spinRefusesDecimalSeparator();
    void spinSwallowsEnter_data();
    void spinSwallowsEnter();
    void spinFixedBeforeButtonActs();
};

void TestEdits::maskTyping_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");

    QTest::newRow("two digits leave a trailing blank") << "   "
                                                       << "{H}17"
                                                       << "17 ";
    QTest::newRow("three digits") << "   "
                                  << "{H}123"
                                  << "123";
    QTest::newRow("a fourth digit is refused") << "   "
                                               << "{H}1234"
                                               << "123";
    QTest::newRow("backspace leaves a blank") << "123"
                                              << "{E}{B}"
                                              << "12 ";
    QTest::newRow("delete leaves the blank in place") << "123"
                                                      << "{H}{R}{D}"
                                                      << "1 3";
    QTest::newRow("backspace in the middle") << "123"
                                             << "{H}{R}{R}{B}"
                                             << "1 3";
    QTest::newRow("typing a space is refused") << "   "
                                               << "{H}1 3"
                                               << "13 ";
    QTest::newRow("letters are refused") << "   "
                                         << "{H}4x5"
                                         << "45 ";
    // Digits of other scripts are numbers to Unicode, and to Qt's mask, but no size.
    QTest::newRow("superscript two is refused") << "   " << u"{H}1²3"_s << "13 ";
    QTest::newRow("Arabic-Indic digits are refused") << "   " << u"{H}١٢٠"_s << "   ";
    QTest::newRow("Persian digits are refused") << "   " << u"{H}۱۷۰"_s << "   ";
    QTest::newRow("Devanagari digits are refused") << "   " << u"{H}१७०"_s << "   ";
    QTest::newRow("fullwidth digits are refused") << "   " << u"{H}１７０"_s << "   ";
    QTest::newRow("a refused digit keeps the one under the cursor")
        << "123" << u"{H}{R}٥"_s << "123";
    QTest::newRow("typing over a digit") << "000"
                                         << "{H}{R}7"
                                         << "070";
    QTest::newRow("clearing everything") << "240"
                                         << "{E}{B}{B}{B}"
                                         << "   ";
}

void TestEdits::maskTyping() {
    QFETCH(QString, start);
    QFETCH(QString, script);
    QFETCH(QString, expected);

    MaskEdit edit;
    edit.setMaskText(start);
    // Checked before typing too, so that a field which loads its text wrongly is not mistaken for
    // one that handles keys wrongly.
    QCOMPARE(edit.maskText(), start);
    play(&edit, script);
    QCOMPARE(edit.maskText(), expected);
}

void TestEdits::maskRoundTrip_data() {
    QTest::addColumn<QString>("text");
    // Blanks in front, in the middle and at the end are all covered, as trimming or closing up
    // would lose the place of a digit.
    for (const char* text : {"000", "999", "1 3", " 12", "12 ", "  5", "   "})
        QTest::newRow(text) << QString::fromLatin1(text);
}

void TestEdits::maskRoundTrip() {
    QFETCH(QString, text);
    MaskEdit edit;
    edit.setMaskText(text);
    QCOMPARE(edit.maskText(), text);
    QCOMPARE(edit.maskText().size(), 3);
}

void TestEdits::maskReportsEveryKeyRelease() {
    MaskEdit edit;
    QSignalSpy released(&edit, &MaskEdit::keyReleased);
    // Refused keys and keys that edit nothing are released all the same.
    QTest::keyClicks(&edit, QStringLiteral("1a"));
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_Left, Qt::ShiftModifier);

    // Shift+Left releases Left, then Shift.
    QCOMPARE(released.count(), 5);
    QCOMPARE(released.at(0).at(0).toInt(), int(Qt::Key_1));
    QCOMPARE(released.at(1).at(0).toInt(), int(Qt::Key_A));
    QCOMPARE(released.at(2).at(0).toInt(), int(Qt::Key_Backspace));
    QCOMPARE(released.at(3).at(0).toInt(), int(Qt::Key_Left));
    QCOMPARE(released.at(3).at(1).value<Qt::KeyboardModifiers>(), Qt::ShiftModifier);
    QCOMPARE(released.at(4).at(0).toInt(), int(Qt::Key_Shift));

    // Auto-repeat sends release/press pairs while the key is held: only the last release counts.
    QTest::simulateEvent(&edit, false, Qt::Key_2, {}, QStringLiteral("2"), true);
    QCOMPARE(released.count(), 5);
}

// Pasted or dropped text meets the same rule as typed text: ASCII digits only.
void TestEdits::maskTakesAsciiDigitsOnlyFromAnywhere_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    for (const char* way : {"Ctrl+V", "context menu", "drop"}) {
        const QString w = QString::fromLatin1(way);
        QTest::addRow("%s 120", way) << w << u"120"_s << u"120"_s;
        QTest::addRow("%s superscript", way) << w << u"1²"_s << u"   "_s;
        QTest::addRow("%s Arabic-Indic", way) << w << u"١٢٠"_s << u"   "_s;
        QTest::addRow("%s fullwidth", way) << w << u"１７０"_s << u"   "_s;
        QTest::addRow("%s Devanagari", way) << w << u"१२"_s << u"   "_s;
    }
}

void TestEdits::maskTakesAsciiDigitsOnlyFromAnywhere() {
    QFETCH(QString, way);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    Window<MaskEdit> window;
    QVERIFY(window.activate());
    MaskEdit* edit = window.widget;
    edit->setMaskText(u"   "_s);
    edit->setFocus();
    // Entered: the field selects all once the event loop turns; the cursor is placed after.
    QTRY_COMPARE(edit->selectedText().size(), 3);
    edit->setCursorPosition(0);
    if (way == u"Ctrl+V") {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    } else if (way == u"context menu") {
        QVERIFY(input::pasteFromContextMenu(edit, text));
    } else {
        input::dropText(edit, text);
    }
    QCOMPARE(edit->maskText(), expected);
}

// Text that comes without a key (the context menu, a middle click, a drop) is reported
// once per change; a typed key is reported by its release alone.
void TestEdits::maskReportsEditsWithoutKey() {
    Window<MaskEdit> window;
    QVERIFY(window.activate());
    MaskEdit* edit = window.widget;
    edit->setMaskText(u"   "_s);
    edit->setFocus();
    // Entered: the field selects all once the event loop turns; the cursor is placed after.
    QTRY_COMPARE(edit->selectedText().size(), 3);
    QSignalSpy released(edit, &MaskEdit::keyReleased);
    QSignalSpy edited(edit, &MaskEdit::editedWithoutKey);

    edit->setCursorPosition(0);
    QTest::keyClicks(edit, u"12"_s);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QApplication::clipboard()->setText(u"7"_s);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier); // releases V, then Ctrl
    QCOMPARE(edit->maskText(), u"17 "_s);
    QCOMPARE(released.count(), 5);
    QCOMPARE(edited.count(), 0);

    edit->setCursorPosition(0);
    QVERIFY(input::pasteFromContextMenu(edit, u"9"_s));
    QCOMPARE(edit->maskText(), u"97 "_s);
    QCOMPARE(edited.count(), 1);

    QVERIFY(input::dropText(edit, u"3"_s));
    QCOMPARE(edit->maskText(), u"37 "_s);
    QCOMPARE(edited.count(), 2);

    // A paste the field refuses changes nothing and says nothing; neither does the program.
    QVERIFY(input::pasteFromContextMenu(edit, u"١"_s));
    QCOMPARE(edit->maskText(), u"37 "_s);
    edit->setMaskText(u"000"_s);
    QCOMPARE(edited.count(), 2);
    QCOMPARE(released.count(), 5);
}

// The X11 selection pasted with the middle button: no key, so reported as an edit. Only where
// the platform has a selection (xcb, not the offscreen platform of the usual run).
void TestEdits::maskReportsMiddleClickPaste() {
    if (!QApplication::clipboard()->supportsSelection())
        QSKIP("this platform has no selection to paste with the middle button");
    Window<MaskEdit> window;
    QVERIFY(window.activate());
    MaskEdit* edit = window.widget;
    edit->setMaskText(u"170"_s);
    QSignalSpy released(edit, &MaskEdit::keyReleased);
    QSignalSpy edited(edit, &MaskEdit::editedWithoutKey);
    QApplication::clipboard()->setText(u"1²0"_s, QClipboard::Selection);
    QTest::mouseClick(edit, Qt::MiddleButton, {}, QPoint(2, edit->height() / 2));
    QCOMPARE(edit->maskText(), u"170"_s); // refused as typed: a superscript is no digit
    QCOMPARE(edited.count(), 0);
    QApplication::clipboard()->setText(u"12"_s, QClipboard::Selection);
    QTest::mouseClick(edit, Qt::MiddleButton, {}, QPoint(2, edit->height() / 2));
    QCOMPARE(edit->maskText(), u"120"_s);
    QCOMPARE(edited.count(), 1);
    QCOMPARE(released.count(), 0);
}

void TestEdits::maskTabSelectsAll_data() {
    QTest::addColumn<bool>("backwards");
    QTest::newRow("Tab") << false;
    QTest::newRow("Backtab") << true;
}

void TestEdits::maskTabSelectsAll() {
    QFETCH(bool, backwards);
    Window<MaskEdit> window;
    QVERIFY(window.activate());
    // The gap in the middle makes sure that the selection spans all three places and does not stop
    // at a blank.
    window.widget->setMaskText(QStringLiteral("1 3"));
    window.other->setFocus();
    QTRY_VERIFY(window.other->hasFocus());

    QSignalSpy entered(window.widget, &MaskEdit::entered);
    // With two fields Tab and Backtab both lead into the other one.
    QTest::keyClick(window.other, backwards ? Qt::Key_Backtab : Qt::Key_Tab);
    QTRY_VERIFY(window.widget->hasFocus());
    // Polled instead of compared at once, because the selection may be made a little after the
    // focus arrives.
    QTRY_COMPARE(window.widget->selectedText().size(), 3);
    QCOMPARE(entered.count(), 1);

    // Typing now replaces the whole field.
    QTest::keyClicks(window.widget, QStringLiteral("2"));
    QCOMPARE(window.widget->maskText(), QStringLiteral("2  "));
}

void TestEdits::maskClickSelectsOnlyWhenAsked() {
    Window<MaskEdit> window;
    QVERIFY(window.activate());
    window.widget->setMaskText(QStringLiteral("240"));
    window.other->setFocus();
    QTRY_VERIFY(window.other->hasFocus());

    QSignalSpy entered(window.widget, &MaskEdit::entered);
    QTest::mouseClick(window.widget, Qt::LeftButton, {}, QPoint(5, 5));
    QTRY_VERIFY(window.widget->hasFocus());
    // Gives a deferred selection the time to happen; without the pause, its absence below would
    // prove nothing.
    QTest::qWait(20);
    QCOMPARE(entered.count(), 1);
    QVERIFY(!window.widget->hasSelectedText());

    // The first wished-size field selects on every entry, the click included.
    connect(window.widget, &MaskEdit::entered, window.widget, &MaskEdit::selectAllDeferred);
    window.other->setFocus();
    QTRY_VERIFY(window.other->hasFocus());
    QTest::mouseClick(window.widget, Qt::LeftButton, {}, QPoint(5, 5));
    QTRY_COMPARE(window.widget->selectedText(), QStringLiteral("240"));
    // One entry from each of the two clicks; moving the focus away in between adds none.
    QCOMPARE(entered.count(), 2);
}

void TestEdits::maskReactivationIsNoEntry() {
    Window<MaskEdit> window;
    QVERIFY(window.activate());
    window.widget->setFocus();
    QTRY_VERIFY(window.widget->hasFocus());

    // Switching to another application and back keeps the field its window's focus.
    QSignalSpy entered(window.widget, &MaskEdit::entered);
    // Hand-made events carry the exact reason a change of window gives, without needing a second
    // application. The real focus does not move.
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(window.widget, &out);
    QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(window.widget, &back);
    QCOMPARE(entered.count(), 0);

    // The same pair with the Tab reason does count, which shows that the reason decides and not
    // the mere arrival of a focus event.
    QFocusEvent tabOut(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(window.widget, &tabOut);
    QFocusEvent tabIn(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(window.widget, &tabIn);
    QCOMPARE(entered.count(), 1);
}

namespace {
// Beta is the beginning of Betamax, so typing the longer name passes through the shorter one. The
// rows below name items by their place here, 0 to 3.
const QStringList kItems{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Betamax"),
                         QStringLiteral("Gamma")};
}

void TestEdits::comboUserPicks_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QList<int>>("picks");
    QTest::addColumn<QString>("finalText");

    using L = QList<int>;
    QTest::newRow("down arrow") << 0 << "" << L{1} << "Beta";
    QTest::newRow("typing completes to another item") << 0 << "g" << L{3} << "Gamma";
    // The b already completes to Beta and reports 1. E, T and A stay with that item, and only the
    // M moves on to Betamax and reports 2.
    QTest::newRow("completion is case-insensitive") << 3 << "bETAM" << L{1, 2} << "Betamax";
    QTest::newRow("completion moves on to a longer item") << 0 << "Betam" << L{1, 2} << "Betamax";
    // Each key completes to Beta, which is chosen from the start, so the index does not change and
    // nothing is reported.
    QTest::newRow("completion to the same item is no pick") << 1 << "Bet" << L{} << "Beta";
    QTest::newRow("text matching nothing") << 0 << "x" << L{-1} << "x";
    // The first x reports -1; the second x and the two Backspaces stay without an item and add
    // nothing. The G then completes to Gamma and reports 3.
    QTest::newRow("back to an item after no match") << 0 << "xx{B}{B}Gamma" << L{-1, 3} << "Gamma";
}

void TestEdits::comboUserPicks() {
    QFETCH(int, start);
    QFETCH(QString, script);
    QFETCH(QList<int>, picks);
    QFETCH(QString, finalText);

    Window<ComboBox> window;
    QVERIFY(window.activate());
    ComboBox* combo = window.widget;
    combo->addItems(kItems);
    // Set before the spy is attached, so the list of picks holds what the keys caused.
    combo->setPickedIndex(start);
    combo->setFocus();
    QTRY_VERIFY(combo->hasFocus());

    QSignalSpy picked(combo, &ComboBox::picked);
    // An empty script stands for the Down key, which the brace notation of play() has no letter
    // for.
    if (script.isEmpty()) {
        QTest::keyClick(combo, Qt::Key_Down);
    } else {
        // With the old text selected, the first key replaces it instead of being added to its end.
        combo->lineEdit()->selectAll();
        // One event-loop turn per key, as with real typing.
        for (qsizetype i = 0; i < script.size(); ++i) {
            // A brace code is cut out as three characters and sent as one key. The extra 2, with
            // the loop's own step, moves past all of it.
            const bool special = script[i] == u'{';
            play(combo, special ? script.mid(i, 3) : script.mid(i, 1));
            i += special ? 2 : 0;
            QTest::qWait(1);
        }
    }
    QTest::qWait(20);

    QList<int> got;
    for (const QList<QVariant>& call : picked)
        got << call.at(0).toInt();
    QCOMPARE(got, picks);
    QCOMPARE(combo->currentText(), finalText);
    // indexOf() gives -1 for a text not in the list, which is also how the box says that no item
    // is picked, so the row ending in "x" needs no special case.
    QCOMPARE(combo->pickedIndex(), int(kItems.indexOf(finalText)));

    // Leaving the field keeps the text and reports nothing more.
    window.other->setFocus();
    QTest::qWait(20);
    QCOMPARE(combo->currentText(), finalText);
    QCOMPARE(picked.count(), picks.size());
}

void TestEdits::comboMousePick() {
    Window<ComboBox> window;
    QVERIFY(window.activate());
    ComboBox* combo = window.widget;
    combo->addItems(kItems);
    combo->setPickedIndex(0);
    QCOMPARE(combo->maxVisibleItems(), 8);

    QSignalSpy picked(combo, &ComboBox::picked);
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    // The rows have their place on screen only once the list is open, so the rectangle below must
    // not be asked for earlier.
    QTRY_VERIFY(list->isVisible());
    // Row 2 is Betamax. The rectangle is in the coordinates of the list's viewport, which is why
    // the click goes there and not to the list itself.
    const QRect item = list->visualRect(combo->model()->index(2, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    QTRY_COMPARE(picked.count(), 1);
    QCOMPARE(picked.at(0).at(0).toInt(), 2);
    QCOMPARE(combo->currentText(), QStringLiteral("Betamax"));
    QCOMPARE(combo->pickedIndex(), 2);
}

void TestEdits::comboCodeIsSilent() {
    Window<ComboBox> window;
    QVERIFY(window.activate());
    ComboBox* combo = window.widget;
    // Attached before the first fill, because adding items to an empty box can change its current
    // index, and that must stay silent as well.
    QSignalSpy picked(combo, &ComboBox::picked);

    // Filling the list and choosing in code is no pick.
    combo->addItems(kItems);
    combo->setPickedIndex(3);
    QCOMPARE(combo->currentText(), QStringLiteral("Gamma"));
    combo->setPickedIndex(-1);
    QCOMPARE(combo->currentText(), QString());
    QCOMPARE(combo->pickedIndex(), -1);
    // Empties and refills the box while the spy listens, as both steps can move the index without
    // the user.
    combo->clear();
    combo->addItems(kItems);
    combo->setPickedIndex(1);
    QTest::qWait(20);
    QCOMPARE(picked.count(), 0);

    // A pick of the item set in code is no change; the next one is.
    combo->setFocus();
    QTRY_VERIFY(combo->hasFocus());
    // From item 1, set in code, Up leads to item 0. This first report also shows that the silence
    // above was not due to a dead signal.
    QTest::keyClick(combo, Qt::Key_Up);
    QTRY_COMPARE(picked.count(), 1);
    QCOMPARE(picked.at(0).at(0).toInt(), 0);

    // Setting the index in code over typed text puts the item's text back.
    combo->lineEdit()->selectAll();
    // The first z replaces Alpha, matches nothing and gives the second report; the next z stays
    // without a match and adds none.
    QTest::keyClicks(combo, QStringLiteral("zz"));
    QTRY_COMPARE(picked.count(), 2);
    combo->setPickedIndex(0);
    QCOMPARE(combo->currentText(), QStringLiteral("Alpha"));
    QCOMPARE(combo->pickedIndex(), 0);
    QTest::qWait(20);
    QCOMPARE(picked.count(), 2);
}

namespace {
QString decimalSeparator() {
    return QLocale::system().decimalPoint();
}
} // namespace

void TestEdits::spinTyping_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("whileTyping");
    QTest::addColumn<int>("afterLeaving");

    QTest::newRow("in range") << "42" << 42 << 42;
    QTest::newRow("above the maximum") << "1500" << 1500 << 999;
    QTest::newRow("below the minimum") << "-5" << -5 << 0;
    QTest::newRow("empty") << "" << 0 << 0;
    QTest::newRow("sign only") << "-" << 0 << 0;
    QTest::newRow("plus sign") << "+7" << 7 << 7;
    // Too large or too small for an int is still too large or too small.
    constexpr int kMost = std::numeric_limits<int>::max();
    constexpr int kLeast = std::numeric_limits<int>::min();
    QTest::newRow("just past the int range") << "2147483648" << kMost << 999;
    QTest::newRow("far past the int range") << "99999999999" << kMost << 999;
    QTest::newRow("twenty digits") << "99999999999999999999" << kMost << 999;
    QTest::newRow("largest int") << "2147483647" << kMost << 999;
    QTest::newRow("leading zeros") << "0000000000000000042" << 42 << 42;
    QTest::newRow("far below the int range") << "-99999999999" << kLeast << 0;
}

void TestEdits::spinTyping() {
    QFETCH(QString, typed);
    QFETCH(int, whileTyping);
    QFETCH(int, afterLeaving);

    Window<SpinEdit> window;
    QVERIFY(window.activate());
    SpinEdit* spin = window.widget;
    spin->setRange(0, 999);
    // 123 is expected by no row, so a value left over from before the typing cannot pass for a
    // right result.
    spin->setValue(123);
    spin->setFocus();
    QTRY_VERIFY(spin->hasFocus());

    spin->selectAll();
    // Deleted explicitly, because the empty row types nothing and would otherwise leave 123
    // standing.
    QTest::keyClick(spin, Qt::Key_Delete);
    QTest::keyClicks(spin, typed);
    QCOMPARE(spin->text(), typed);
    QCOMPARE(spin->readValue(), whileTyping);

    window.other->setFocus();
    QTRY_VERIFY(window.other->hasFocus());
    QCOMPARE(spin->readValue(), afterLeaving);
    QCOMPARE(spin->value(), afterLeaving);
    // Leaving also rewrites what is shown: "+7" turns into "7", and the empty field into "0".
    QCOMPARE(spin->text(), QString::number(afterLeaving));
}

// The field shows ASCII digits and reads them whatever the locale's own digits are.
void TestEdits::spinShowsAsciiDigits_data() {
    QTest::addColumn<QString>("locale");
    QTest::newRow("ar_EG") << u"ar_EG"_s;
    QTest::newRow("fa_IR") << u"fa_IR"_s;
    QTest::newRow("mr_IN") << u"mr_IN"_s;
}

void TestEdits::spinShowsAsciiDigits() {
    QFETCH(QString, locale);
    SpinEdit spin;
    spin.setLocale(QLocale(locale));
    spin.setRange(0, 999);
    spin.setValue(123);
    QCOMPARE(spin.text(), u"123"_s);
    QCOMPARE(spin.readValue(), 123);
    QTest::keyClick(&spin, Qt::Key_Up);
    QCOMPARE(spin.text(), u"124"_s);
    QCOMPARE(spin.readValue(), 124);
    // The locale's own digits are no more a number here than in the size fields.
    spin.selectAll();
    input::typeText(&spin, QLocale(locale).toString(56));
    QCOMPARE(spin.text(), u"124"_s);
}

// A whole-number field shows only what it applies: a separator typed or pasted into it
// is refused like any other non-digit, whatever the regional settings.
void TestEdits::spinRefusesDecimalSeparator_data() {
    QTest::addColumn<QString>("separator");
    QTest::newRow("comma") << u","_s;
    QTest::newRow("point") << u"."_s;
    // May repeat the comma or the point; it adds a case where the system uses another character.
    QTest::newRow("this locale's") << decimalSeparator();
}

void TestEdits::spinRefusesDecimalSeparator() {
    QFETCH(QString, separator);
    SpinEdit spin;
    spin.setRange(0, 999);
    spin.selectAll();
    // Only the separator's own key is dropped; the digits around it stay, so 12, separator and 5
    // give 125.
    QTest::keyClicks(&spin, u"12"_s + separator + u"5"_s);
    QCOMPARE(spin.text(), u"125"_s);
    QCOMPARE(spin.readValue(), 125);

    // Pasted text is refused as a whole and not filtered: 4, separator and 5 do not become 45, and
    // the selected 125 stays in place.
    QApplication::clipboard()->setText(u"4"_s + separator + u"5"_s);
    spin.selectAll();
    QTest::keyClick(&spin, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(spin.text(), u"125"_s);
}

void TestEdits::spinRefusesKeys() {
    SpinEdit spin;
    spin.setRange(0, 999);
    spin.selectAll();
    QTest::keyClicks(&spin, QStringLiteral("1a 2_b3"));
    QCOMPARE(spin.text(), QStringLiteral("123"));

    // Out-of-range text is brought into range by a step, like any value given to the field.
    spin.selectAll();
    QTest::keyClicks(&spin, QStringLiteral("1500"));
    // The step starts from the typed 1500, and its result is held to the maximum of 999, without
    // the field losing the focus.
    QTest::keyClick(&spin, Qt::Key_Up);
    QCOMPARE(spin.readValue(), 999);
}

void TestEdits::spinSwallowsEnter_data() {
    QTest::addColumn<int>("key");
    // Qt gives the main key and the one on the number pad different codes, so handling one does
    // not cover the other.
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
}

void TestEdits::spinSwallowsEnter() {
    QFETCH(int, key);
    QDialog dialog;
    auto* spin = new SpinEdit(&dialog);
    spin->setRange(0, 999);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    // A dialog presses its default button when Enter reaches it unhandled. With this set, a key
    // let through by the field would close the dialog and be counted below.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(spin);
    layout->addWidget(ok);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    spin->setFocus();
    QTRY_VERIFY(spin->hasFocus());

    spin->selectAll();
    // Out of range on purpose: if Enter settled the text, the field would show 999 and the last
    // check would notice.
    QTest::keyClicks(spin, QStringLiteral("1500"));
    QTest::keyClick(spin, Qt::Key(key));
    QTest::qWait(20);
    QCOMPARE(accepted.count(), 0);
    QVERIFY(dialog.isVisible());
    // Enter neither settles the typed text.
    QCOMPARE(spin->text(), QStringLiteral("1500"));
}

void TestEdits::spinFixedBeforeButtonActs() {
    Window<SpinEdit> window;
    auto* accept = new FlatButton(QStringLiteral("Übernehmen"), &window.top);
    // Added to the finished layout of the helper window, so the button is on screen and can be
    // clicked.
    window.top.layout()->addWidget(accept);
    QVERIFY(window.activate());
    SpinEdit* spin = window.widget;
    spin->setRange(0, 999);
    spin->setFocus();
    QTRY_VERIFY(spin->hasFocus());
    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("1500"));

    // Outside the field's range, so it cannot be mistaken for a value read if the handler never
    // runs.
    int seen = -1;
    // Reads the field at the very moment the click is handled, as a real button's action would;
    // reading it after the click could miss a correction that came too late.
    connect(accept, &QPushButton::clicked, spin, [&] { seen = spin->readValue(); });
    // The press moves the focus to the button, which makes the field bring 1500 down to 999. The
    // clicked signal follows on release, so the order holds only as long as the button takes the
    // focus.
    QTest::mouseClick(accept, Qt::LeftButton);
    QVERIFY(accept->hasFocus());
    QCOMPARE(seen, 999);
}

QTEST_MAIN(TestEdits)
#include "tst_edits.moc"
