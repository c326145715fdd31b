// The yardstick for the program's start-up time and memory: a bare Qt Widgets window
// of the main window's size with one label, the same style, leaving the same way.

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setStyle(u"Fusion"_s);

    int result = 0;
    {
        QWidget window;
        window.setWindowTitle(u"Mirelda baseline"_s);
        window.setFixedSize(809, 490);
        QLabel label(u"Mirelda"_s, &window);
        label.move(8, 8);
        window.show();
        result = QApplication::exec();
    }
    std::fflush(nullptr);
    std::_Exit(result);
}
