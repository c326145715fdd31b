#pragma once

#include <QTabWidget>

namespace mirelda::platform {

// Tab widget whose change signal means the user switched tabs.
class PageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit PageControl(QWidget* parent = nullptr);

    // Brings a page to the front without emitting anything.
    void setActivePage(int index);

Q_SIGNALS:
    void userChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace mirelda::platform
