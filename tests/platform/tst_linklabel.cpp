// The rich-text link label: its markup, its layout, and clicks on its links.
#include "platform/LinkLabel.h"
#include "tests/support/Pixels.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

using namespace mirelda::platform;

namespace {

// CR LF and tags aside, this text fits on one line at the width used by ShownLabel, with plain
// words in front of the link for tests to click or inspect.
const QString kLinkLine =
    QStringLiteral("Besuchen Sie uns im Internet <link>Wendholm Elektronik</link>");
const QString kLinkCaption = QStringLiteral("Wendholm Elektronik");

// Both edges are inclusive because bottom() and right() of a QRect name its last row and column;
// an empty area counts 0. The tests pass rectangles in label coordinates, so they match image
// pixels only at a device pixel ratio of 1.
int countPixels(const QImage& image, const QRect& area, bool (*match)(const QColor&)) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += match(image.pixelColor(x, y)) ? 1 : 0;
    return count;
}

// The upper limits on red and green matter as much as the blue one: white has full blue too, and
// pale pixels at the edge of smoothed letters are left out.
bool isBlue(const QColor& c) {
    return c.blue() > 150 && c.red() < 100 && c.green() < 100;
}

constexpr int kBelow = 30;

// Holds the label by value, so a reference to it is good only while this object lives. Showing is
// merely requested here; each test waits for the window to be exposed before it uses the label.
struct ShownLabel {
    LinkLabel label;
    explicit ShownLabel(const QString& markup) {
        // Font and text are set before the height is asked for, since heightForWidth depends on
        // both. A size in pixels keeps the layout independent of the screen's resolution in dots
        // per inch.
        QFont font = label.font();
        font.setPixelSize(11);
        label.setFont(font);
        label.setLinkText(markup);
        // Room below the text, to click where there is none.
        label.resize(641, label.heightForWidth(641) + kBelow);
        label.show();
    }
};

} // namespace

// Qt Test runs the slots in the order declared and feeds a test from the slot of the same name
// ending in _data. Each test builds its own label, so none depends on another having run.
class TestLinkLabel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void markup_data();
    void markup();
    void boldRuns();
    void linksNumberedAfresh();
    void wrapsWithinTheWidth();

    void clickOnLinkReports();
    void clickElsewhereReportsNothing();
    void releaseOnLinkAfterPressElsewhere_data();
    void releaseOnLinkAfterPressElsewhere();
    void linkBlueThenRedWhilePressed();
    void handCursorOverLinksOnly();
};

void TestLinkLabel::markup_data() {
    QTest::addColumn<QString>("markup");
    QTest::addColumn<QString>("plain");

    const QString br{QChar(QChar::LineSeparator)};
    // Nothing takes the place of the dropped line end, not even a space, so the two words join up.
    QTest::newRow("CR LF dropped") << "eins\r\nzwei"
                                   << "einszwei";
    QTest::newRow("break only at br") << "eins\r\n<br>\r\nzwei"
                                      << "eins" + br + "zwei";
    QTest::newRow("two breaks make a blank line") << "a<br><br>b"
                                                  << "a" + br + br + "b";
    QTest::newRow("leading spaces kept") << "   *  Wählen Sie"
                                         << "   *  Wählen Sie";
    // Only the CR LF goes: the space in front of it survives and the break follows directly.
    QTest::newRow("trailing space kept") << "Tachogehäuse. \r\n<br>"
                                         << "Tachogehäuse. " + br;
    QTest::newRow("tags vanish") << "Tonausgabe einschalten (<b>Ausgabe aktiv</b>)"
                                 << "Tonausgabe einschalten (Ausgabe aktiv)";
    QTest::newRow("link text stays") << kLinkLine << "Besuchen Sie uns im Internet " + kLinkCaption;
    // Unknown tags, lone angle brackets and ampersands are ordinary text here, unlike in HTML.
    QTest::newRow("no tag, no escape needed") << "a < b & c > d <x>"
                                              << "a < b & c > d <x>";
    QTest::newRow("tags in capitals") << "<B>x</B><BR>y"
                                      << "x" + br + "y";
}

void TestLinkLabel::markup() {
    QFETCH(QString, markup);
    QFETCH(QString, plain);

    LinkLabel label;
    label.setLinkText(markup);
    // The markup is handed back exactly as set, tags and line ends included; only plainText is
    // stripped.
    QCOMPARE(label.linkText(), markup);
    // toPlainText turns line separators into newlines; compare the raw text instead.
    QString shown = label.plainText();
    QCOMPARE(shown.replace(u'\n', QChar(QChar::LineSeparator)), plain);
}

void TestLinkLabel::boldRuns() {
    LinkLabel label;
    label.setLinkText(QStringLiteral("<b>1) Sie haben original Bereifung:</b>\r\n<br>\r\n   *  "
                                     "Wählen Sie\r\nTonausgabe (<b>Ausgabe aktiv</b>)"));
    // isBoldAt takes positions in this stripped text, not in the markup, so every index below is
    // looked up here.
    const QString plain = label.plainText();
    QVERIFY(label.isBoldAt(0));
    QVERIFY(label.isBoldAt(int(plain.indexOf(u':'))));
    QVERIFY(!label.isBoldAt(int(plain.indexOf(u'*'))));
    QVERIFY(!label.isBoldAt(int(plain.lastIndexOf(u'('))));
    QVERIFY(label.isBoldAt(int(plain.indexOf(QStringLiteral("Ausgabe aktiv")))));
    // The last one is needed: the "1)" at the start has a bold bracket at index 1, which indexOf
    // would find first.
    QVERIFY(!label.isBoldAt(int(plain.lastIndexOf(u')'))));
}

void TestLinkLabel::linksNumberedAfresh() {
    LinkLabel label;
    label.setLinkText(QStringLiteral("<link>eins</link> und <link>zwei</link>"));
    QCOMPARE(label.linkCount(), 2);
    QCOMPARE(label.linkCaption(0), QStringLiteral("eins"));
    QCOMPARE(label.linkCaption(1), QStringLiteral("zwei"));

    label.setLinkText(kLinkLine);
    QCOMPARE(label.linkCount(), 1);
    QCOMPARE(label.linkCaption(0), kLinkCaption);
    // Index 1 was "zwei" before the new text; now it is past the end and gives an empty caption.
    QCOMPARE(label.linkCaption(1), QString());
}

void TestLinkLabel::wrapsWithinTheWidth() {
    LinkLabel label;
    label.setLinkText(QStringLiteral("Sie können nun verschiedene Geschwindigkeiten vorgeben und "
                                     "den Tacho darauf angleichen."));
    // Wide enough for the whole sentence on one line, which makes this the unit for both
    // comparisons below.
    const int oneLine = label.heightForWidth(2000);
    QVERIFY(oneLine > 0);
    QVERIFY(label.heightForWidth(120) > 2 * oneLine);
    // A break adds a line.
    label.setLinkText(QStringLiteral("kurz<br>kurz"));
    QVERIFY(label.heightForWidth(2000) > oneLine);
}

void TestLinkLabel::clickOnLinkReports() {
    // The break puts the link on the second line, so finding it depends on the vertical position
    // as well.
    ShownLabel shown(QStringLiteral("Text davor<br>") + kLinkLine);
    LinkLabel& label = shown.label;
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    const QRect link = label.linkRect(0);
    // An empty rectangle would make its centre meaningless as a point to click.
    QVERIFY(!link.isEmpty());
    QVERIFY(label.rect().contains(link));
    QCOMPARE(label.linkAt(link.center()), 0);

    // The spy records only from here on; each entry holds the link's index and then its caption.
    QSignalSpy clicked(&label, &LinkLabel::linkClicked);
    QTest::mouseClick(&label, Qt::LeftButton, {}, link.center());
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toInt(), 0);
    QCOMPARE(clicked.at(0).at(1).toString(), kLinkCaption);

    // Each click reports once.
    QTest::mouseClick(&label, Qt::LeftButton, {}, link.center());
    QCOMPARE(clicked.count(), 2);
    // Only the left button clicks.
    QTest::mouseClick(&label, Qt::RightButton, {}, link.center());
    QCOMPARE(clicked.count(), 2);
}

void TestLinkLabel::clickElsewhereReportsNothing() {
    ShownLabel shown(QStringLiteral("Text davor<br>") + kLinkLine);
    LinkLabel& label = shown.label;
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    const QRect link = label.linkRect(0);

    QSignalSpy clicked(&label, &LinkLabel::linkClicked);
    // The second point lies in the words just before the link, the last in the middle of the spare
    // 30 pixels, 15 above the lower edge.
    const QList<QPoint> elsewhere{{3, 3},                                            // plain text
                                  {link.left() - 20, link.center().y()},             // same line
                                  {link.right() + 30, link.center().y()},            // after it
                                  {link.center().x(), label.height() - kBelow / 2}}; // below it
    for (const QPoint& at : elsewhere)
        QTest::mouseClick(&label, Qt::LeftButton, {}, at);
    QCOMPARE(clicked.count(), 0);

    // Pressed on the link but released away from it is no click either.
    QTest::mousePress(&label, Qt::LeftButton, {}, link.center());
    QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(3, 3));
    QCOMPARE(clicked.count(), 0);
}

// Like any button, a link counts a click only when the press began on it too.
void TestLinkLabel::releaseOnLinkAfterPressElsewhere_data() {
    QTest::addColumn<QString>("pressOn"); // "text" or "other link"
    QTest::newRow("press on plain text") << QStringLiteral("text");
    QTest::newRow("press on the other link") << QStringLiteral("other link");
}

void TestLinkLabel::releaseOnLinkAfterPressElsewhere() {
    QFETCH(QString, pressOn);
    ShownLabel shown(QStringLiteral("Text davor<br><link>Eins</link> und <link>Zwei</link>"));
    LinkLabel& label = shown.label;
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    const QPoint second = label.linkRect(1).center();
    const QPoint press = pressOn == u"text" ? QPoint(3, 3) : label.linkRect(0).center();
    QCOMPARE(label.linkAt(second), 1);
    // Confirms that the press starts where the row says: -1 means no link at that point.
    QCOMPARE(label.linkAt(press), pressOn == u"text" ? -1 : 0);

    QSignalSpy clicked(&label, &LinkLabel::linkClicked);
    QTest::mousePress(&label, Qt::LeftButton, {}, press);
    QTest::mouseMove(&label, second);
    QTest::mouseRelease(&label, Qt::LeftButton, {}, second);
    QCOMPARE(clicked.count(), 0);

    // The next click on the link itself counts as usual.
    QTest::mouseClick(&label, Qt::LeftButton, {}, second);
    // The spy was still at 0, so this one click accounts for the whole count.
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toInt(), 1);
}

void TestLinkLabel::linkBlueThenRedWhilePressed() {
    ShownLabel shown(kLinkLine);
    LinkLabel& label = shown.label;
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    const QRect link = label.linkRect(0);
    // Covers columns 0 to link.left() - 1, the plain text before the link. This needs the link on
    // the same line as that text, hence no break in the markup.
    const QRect before(0, link.top(), link.left(), link.height());

    // grab() paints the label afresh, so the image shows its present state without waiting for a
    // repaint.
    QImage image = label.grab().toImage();
    QVERIFY(countPixels(image, link, isBlue) > 20);
    QCOMPARE(countPixels(image, link, isRed), 0);
    QCOMPARE(countPixels(image, before, isBlue), 0);
    // Underlined: the bottom rows of the link carry a line almost as wide as the link.
    int underline = 0;
    for (int y = link.center().y(); y <= link.bottom(); ++y)
        underline =
            std::max(underline, countPixels(image, QRect(link.left(), y, link.width(), 1), isBlue));
    // Multiplying first keeps the integer division useful: a link 100 pixels wide needs more than
    // 80 blue ones in a single row, which letters alone would hardly fill.
    QVERIFY(underline > link.width() * 8 / 10);

    // Pressed without a release, so the button is still down when the next image is taken.
    QTest::mousePress(&label, Qt::LeftButton, {}, link.center());
    image = label.grab().toImage();
    QVERIFY(countPixels(image, link, isRed) > 20);
    QCOMPARE(countPixels(image, link, isBlue), 0);

    QTest::mouseRelease(&label, Qt::LeftButton, {}, link.center());
    image = label.grab().toImage();
    QVERIFY(countPixels(image, link, isBlue) > 20);
    QCOMPARE(countPixels(image, link, isRed), 0);
}

void TestLinkLabel::handCursorOverLinksOnly() {
    ShownLabel shown(kLinkLine);
    LinkLabel& label = shown.label;
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    const QRect link = label.linkRect(0);

    // Sent straight to the label and handled before sendEvent returns, so the cursor can be read
    // at once, wherever the real pointer is. No button is held, which makes it a hover and not a
    // drag.
    const auto moveTo = [&](const QPoint& at) {
        QMouseEvent move(QEvent::MouseMove, at, label.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&label, &move);
    };
    moveTo(link.center());
    QCOMPARE(label.cursor().shape(), Qt::PointingHandCursor);
    // Same height as the link, so only the horizontal position tells the two apart.
    moveTo(QPoint(3, link.center().y()));
    QCOMPARE(label.cursor().shape(), Qt::ArrowCursor);
    // Back onto the link first: otherwise the arrow would already be set and the leave event would
    // prove nothing.
    moveTo(link.center());
    QCOMPARE(label.cursor().shape(), Qt::PointingHandCursor);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&label, &leave);
    QCOMPARE(label.cursor().shape(), Qt::ArrowCursor);
}

QTEST_MAIN(TestLinkLabel)
#include "tst_linklabel.moc"
