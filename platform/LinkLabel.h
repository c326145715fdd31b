#pragma once

#include <QLabel>
#include <QList>
#include <QTextDocument>

namespace mirelda::platform {

// Word-wrapped rich-text label with a small markup: <b>...</b> bold, <br> line break,
// <link>...</link> a link. Line breaks in the markup (CR LF) do not count; spaces do.
// The label lays out and paints the text itself, so it knows where every link is.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(QWidget* parent = nullptr);

    // Links are numbered from 0 in text order, afresh on every call.
    void setLinkText(const QString& markup);
    // The markup as given.
    QString linkText() const { return m_markup; }

    int linkCount() const { return int(m_links.size()); }
    QString linkCaption(int number) const;
    // Where link `number` is drawn, in widget coordinates (first line it occupies); empty if
    // there is no such link.
    QRect linkRect(int number) const;
    // The link under a point in widget coordinates, -1 if none.
    int linkAt(const QPoint& pos) const;
    // The text as laid out, without markup.
    QString plainText() const { return m_document.toPlainText(); }
    // Whether the character at `position` of plainText() is bold.
    bool isBoldAt(int position) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The left mouse button was pressed and released over the same link.
    void linkClicked(int number, const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void rebuild();
    void updateCursor(const QPoint& pos);
    QPoint documentOrigin() const;
    void syncWidth() const;

    QString m_markup;
    QList<QString> m_links; // the text of each link, by number
    mutable QTextDocument m_document;
    int m_pressedLink = -1;
};

} // namespace mirelda::platform
