// A yardstick between the bare window and the program: the program's own main window, with
// the same controls, fonts and style, but none of the start-up work of the program itself
// (the first show's filling in, the pictures and needle, the window icon, the translations).
// What it costs over the bare window is the layout; what the program costs over it is ours.

#include "ui/Style.h"
#include "ui/main/UnitMain.h"

#include <QApplication>
#include <QShowEvent>

using namespace mirelda;
using namespace mirelda::ui;

namespace {

class LayoutOnly : public TForm1 {
public:
    using TForm1::TForm1;

protected:
    // Past TForm1's own handler on purpose: its first-show work is what this window leaves out.
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event); // NOLINT(bugprone-parent-virtual-call)
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::applyApplicationStyle();
    LayoutOnly window(QCoreApplication::applicationDirPath());
    window.show();
    return QApplication::exec();
}
