/*
 * Turns a small tag markup into a text document, then paints and hit-tests that document itself.
 * The markup stays the source: a new text, a font change, or a link turning red or blue again runs
 * rebuild(), which writes the whole document afresh. Each link's number is stored as the anchor
 * reference of its text, and linkAt() and linkRect() find the link through it. Code that needs
 * positions calls syncWidth() first, because line wrapping depends on the current width. A press
 * remembers its link, and the release compares it with the link then under the mouse.
 */
#include "platform/LinkLabel.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace mirelda::platform {

namespace {

const QColor kLinkColor(0, 0, 255);
const QColor kPressedLinkColor(255, 0, 0);

enum class Tag { None, Bold, BoldEnd, Break, Link, LinkEnd };

// Case and outer spaces do not count, so " BR " is a break. For an unknown name the result is
// None, and rebuild() then keeps the '<' as ordinary text.
Tag tagOf(QStringView name) {
    const QString lower = name.trimmed().toString().toLower();
    if (lower == u"b")
        return Tag::Bold;
    if (lower == u"/b")
        return Tag::BoldEnd;
    if (lower == u"br" || lower == u"br/" || lower == u"br /")
        return Tag::Break;
    if (lower == u"link")
        return Tag::Link;
    if (lower == u"/link")
        return Tag::LinkEnd;
    return Tag::None;
}

} // namespace

LinkLabel::LinkLabel(QWidget* parent)
    : QLabel(parent) {
    // Without tracking, move events come only while a button is held, and the hand cursor would
    // not follow the mouse.
    setMouseTracking(true);
    setWordWrap(true);
    // With no margin of its own, the document differs from widget coordinates only by
    // documentOrigin().
    m_document.setDocumentMargin(0);
    QTextOption option = m_document.defaultTextOption();
    option.setWrapMode(QTextOption::WordWrap);
    m_document.setDefaultTextOption(option);
    m_document.setUndoRedoEnabled(false);
}

void LinkLabel::setLinkText(const QString& markup) {
    m_markup = markup;
    // Numbers start afresh with the new text. A press still held must not colour, or click on
    // release, whichever link now has the old number.
    m_pressedLink = -1;
    rebuild();
    setAccessibleName(plainText());
    updateGeometry();
    update();
}

QString LinkLabel::linkCaption(int number) const {
    return number >= 0 && number < m_links.size() ? m_links[number] : QString();
}

// Builds the document from the markup. Text is inserted as it stands (no HTML in between),
// so spaces are kept and '<', '&' need no escaping.
void LinkLabel::rebuild() {
    QString source = m_markup;
    source.remove(QStringLiteral("\r\n"));

    m_links.clear();
    m_document.clear();
    m_document.setDefaultFont(font());
    QTextCursor cursor(&m_document);

    // Depth rather than a flag: in "<b>a<b>b</b>c</b>" the c is still bold.
    int boldDepth = 0;
    int openLink = -1;
    QString run;

    // Writes the collected text in the format of the current state, so it has to run before a tag
    // changes that state. A link may take several runs: "<link>a<b>b</b></link>" builds the
    // caption "ab" in two steps.
    const auto flush = [&] {
        if (run.isEmpty())
            return;
        QTextCharFormat format;
        if (boldDepth > 0)
            format.setFontWeight(QFont::Bold);
        if (openLink >= 0) {
            format.setAnchor(true);
            format.setAnchorHref(QString::number(openLink));
            format.setFontUnderline(true);
            format.setForeground(openLink == m_pressedLink ? kPressedLinkColor : kLinkColor);
            m_links[openLink] += run;
        }
        cursor.insertText(run, format);
        run.clear();
    };

    for (qsizetype i = 0; i < source.size();) {
        const QChar c = source.at(i);
        if (c == u'<') {
            const qsizetype close = source.indexOf(u'>', i + 1);
            const Tag tag =
                close < 0 ? Tag::None : tagOf(QStringView(source).sliced(i + 1, close - i - 1));
            if (tag != Tag::None) {
                flush();
                switch (tag) {
                case Tag::Bold:
                    ++boldDepth;
                    break;
                case Tag::BoldEnd:
                    // A stray end tag stops at zero; a negative depth would cancel the next <b>.
                    boldDepth = std::max(0, boldDepth - 1);
                    break;
                case Tag::Break:
                    // A line separator, unlike a paragraph break, keeps the text in the same
                    // block.
                    cursor.insertText(QString(QChar::LineSeparator));
                    break;
                case Tag::Link:
                    // A link inside an open link is ignored: "<link>a<link>b</link>" is one link,
                    // "ab". An empty link still takes a number.
                    if (openLink < 0) {
                        openLink = int(m_links.size());
                        m_links.append(QString());
                    }
                    break;
                case Tag::LinkEnd:
                    openLink = -1;
                    break;
                case Tag::None:
                    break;
                }
                i = close + 1;
                continue;
            }
        }
        // A lone CR or LF is no line break: it lays out as a space.
        run += (c == u'\r' || c == u'\n') ? QChar(u' ') : c;
        ++i;
    }
    // Text after the last tag is still waiting here; a link left open runs to the end.
    flush();
    syncWidth();
}

QPoint LinkLabel::documentOrigin() const {
    return contentsRect().topLeft();
}

// A hidden widget gets its resize event only when shown; follow the width on demand.
void LinkLabel::syncWidth() const {
    const qreal width = contentsRect().width();
    // Setting the width lays the text out again, and every mouse move comes through here, so it is
    // done only on a change.
    if (m_document.textWidth() != width)
        m_document.setTextWidth(width);
}

int LinkLabel::linkAt(const QPoint& pos) const {
    syncWidth();
    const QString href = m_document.documentLayout()->anchorAt(pos - documentOrigin());
    if (href.isEmpty())
        return -1;
    bool ok = false;
    const int number = href.toInt(&ok);
    return ok && number >= 0 && number < m_links.size() ? number : -1;
}

QRect LinkLabel::linkRect(int number) const {
    syncWidth();
    const QString href = QString::number(number);
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        const QPointF blockTop = m_document.documentLayout()->blockBoundingRect(block).topLeft();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || fragment.charFormat().anchorHref() != href)
                continue;
            // Fragments count from the start of the document, the block's layout from the start of
            // the block.
            const int start = fragment.position() - block.position();
            const QTextLine line = layout->lineForTextPosition(start);
            if (!line.isValid())
                continue;
            // A wrapped link is cut at its first line: starting at 20 with 10 characters, on a
            // line that covers 15 to 25, it ends at 25, not 30.
            const int lineEnd = line.textStart() + line.textLength();
            const int end = std::min(start + fragment.length(), lineEnd);
            const qreal left = line.cursorToX(start);
            const qreal right = line.cursorToX(end);
            const QRectF area(blockTop + QPointF(left, line.y()),
                              QSizeF(right - left, line.height()));
            return area.toAlignedRect().translated(documentOrigin()) & rect();
        }
    }
    return {};
}

bool LinkLabel::isBoldAt(int position) const {
    const QTextBlock block = m_document.findBlock(position);
    if (!block.isValid())
        return false;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const int start = fragment.position();
        if (position >= start && position < start + fragment.length())
            return fragment.charFormat().fontWeight() >= QFont::Bold;
    }
    return false;
}

int LinkLabel::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    // Measures on a copy, so that asking about another width leaves the layout being painted
    // alone.
    std::unique_ptr<QTextDocument> probe(m_document.clone());
    probe->setTextWidth(std::max(0, width - margins.left() - margins.right()));
    return int(std::ceil(probe->size().height())) + margins.top() + margins.bottom();
}

QSize LinkLabel::sizeHint() const {
    // Keeps the present width and asks only for the height the text needs at it.
    const int width = std::max(contentsRect().width(), 1);
    const QMargins margins = contentsMargins();
    const int full = width + margins.left() + margins.right();
    return {full, heightForWidth(full)};
}

QSize LinkLabel::minimumSizeHint() const {
    return {0, 0};
}

void LinkLabel::paintEvent(QPaintEvent*) {
    syncWidth();
    QPainter painter(this);
    // The base class's painting is not called, so the frame has to be drawn here.
    drawFrame(&painter);
    painter.translate(documentOrigin());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    // The document layout draws plain text in the palette's Text colour; a label's colour is that
    // of its foreground role.
    context.palette.setColor(QPalette::Text, palette().color(foregroundRole()));
    context.clip = QRectF(QPointF(0, 0), QSizeF(contentsRect().size()));
    painter.setClipRect(context.clip);
    m_document.documentLayout()->draw(&painter, context);
}

void LinkLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    syncWidth();
}

void LinkLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The document gets its default font only in rebuild(). The pressed link stays marked.
        rebuild();
        updateGeometry();
        update();
    }
}

void LinkLabel::updateCursor(const QPoint& pos) {
    if (linkAt(pos) >= 0)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void LinkLabel::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    updateCursor(pos);
    if (event->button() == Qt::LeftButton) {
        // Red while held, like a browser's active link.
        const int link = linkAt(pos);
        if (link >= 0) {
            m_pressedLink = link;
            // The colour is part of the document's character formats, so a repaint alone would not
            // show it.
            rebuild();
            update();
        }
    }
    event->accept();
}

void LinkLabel::mouseMoveEvent(QMouseEvent* event) {
    updateCursor(event->position().toPoint());
    event->accept();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    // A click is a press and a release on the same link; a press that began elsewhere and
    // ends on a link is no click, as with any button.
    const int pressed = m_pressedLink;
    if (pressed >= 0) {
        m_pressedLink = -1;
        rebuild();
        update();
    }
    event->accept();
    const int link = linkAt(event->position().toPoint());
    // Without the first test, a press and release both off any link would compare -1 with -1 and
    // count as a click.
    if (link >= 0 && link == pressed) {
        const QString text = m_links[link]; // a slot may set a new text
        Q_EMIT linkClicked(link, text);
    }
}

void LinkLabel::leaveEvent(QEvent* event) {
    unsetCursor();
    QLabel::leaveEvent(event);
}

} // namespace mirelda::platform
