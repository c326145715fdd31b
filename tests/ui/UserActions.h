#pragma once

// What a user does to the main window, as key and mouse events. The watcher for the modal
// windows those actions open is shared with the other suites.

#include "platform/ComboBox.h"
#include "platform/MaskEdit.h"
#include "platform/PageControl.h"
#include "tests/support/ModalWatcher.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTest>

namespace user {

// Clicks the tab's caption in the tab bar.
inline void clickTab(mirelda::platform::PageControl* pages, int index) {
    QTabBar* bar = pages->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

// Clicks into the field, selects all, clears it and types `text`: a digit is typed, a blank
// is stepped over with the Right key so that it stays empty. Mask fields refuse a typed space.
inline void typeSize(mirelda::platform::MaskEdit* field, const QString& text) {
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    // Lets a deferred select-all of the click run before the keys.
    QTest::qWait(0);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    for (const QChar c : text) {
        if (c == u' ')
            QTest::keyClick(field, Qt::Key_Right);
        else
            QTest::keyClick(field, c.toLatin1());
    }
}

// Clicks into the combo box's text, selects it all and types `text` over it.
inline void typeIntoCombo(mirelda::platform::ComboBox* combo, const QString& text) {
    QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(10, combo->height() / 2));
    QTest::qWait(0);
    QTest::keyClick(combo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(combo, text);
}

// Moves the selection `steps` items down (negative: up) with the arrow keys.
inline void stepCombo(mirelda::platform::ComboBox* combo, int steps) {
    combo->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < steps; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
    for (int i = 0; i > steps; --i)
        QTest::keyClick(combo, Qt::Key_Up);
}

// Opens the list with a click on the arrow and clicks item `row`.
inline bool pickComboItemByMouse(mirelda::platform::ComboBox* combo, int row) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = true;
    const QRect arrow = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                       QStyle::SC_ComboBoxArrow, combo);
    QTest::mouseClick(combo, Qt::LeftButton, {}, arrow.center());
    QAbstractItemView* view = combo->view();
    if (!QTest::qWaitFor([view] { return view->isVisible(); }))
        return false;
    // A release right after the opening press is taken as part of that press.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    const QModelIndex index = view->model()->index(row, combo->modelColumn());
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    QTest::mouseMove(view->viewport(), at);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    return QTest::qWaitFor([view] { return !view->isVisible(); });
}

} // namespace user
