#include "DisplayFailure.h"
#include "platform/ProcessSignals.h"
#include "platform/ProgramWindow.h"
#include "platform/Translations.h"
#include "ui/Style.h"
#include "ui/main/ModelPictures.h"
#include "ui/main/UnitMain.h"

#include <QApplication>

using namespace Qt::StringLiterals;

using namespace mirelda;
using namespace mirelda::platform;
using namespace mirelda::ui;

int main(int argc, char** argv) {
    setUpProcessSignals(); // before any thread: a file-size limit must fail a write, not end us
    installDisplayFailureHandler();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(MIRELDA_VERSION));
    // A Wayland desktop matches the window to its menu entry by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(MIRELDA_APP_ID));
    ui::applyApplicationStyle();
    // Before any window: every text is set as its control is made. A translation that is
    // missing leaves its texts as written, nothing more.
    const Translations translations(programLanguage());
    QApplication::setWindowIcon(programIcon());

#if defined(MIRELDA_SYSTEM_INSTALL) || defined(Q_OS_WASM)
    // The program directory is the system's (in the browser, the page's, which nothing may
    // write): each user's tones go to their own cache.
    const QString programDir;
#else
    const QString programDir = QCoreApplication::applicationDirPath();
#endif
    TForm1 Form1(programDir);
    showProgramWindow(Form1);
    return QApplication::exec();
}
