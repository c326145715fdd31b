#include "DisplayFailure.h"
#include "RunningMark.h"
#include "platform/ProcessSignals.h"
#include "platform/ProgramWindow.h"
#include "platform/Translations.h"
#include "platform/WarningLog.h"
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
#ifdef Q_OS_WIN
    // A window program has no console: its warnings are kept where the user can find them.
    installWarningLog(warningLogPath());
#endif
    installDisplayFailureHandler();
    holdRunningMark(); // early: the installer looks for it before it replaces our files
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
    // Asked from outside to end (a logout, a closed terminal, Ctrl+C, a Windows session's end):
    // the way the close button takes, with the tone file under way finished, the rest dropped,
    // and exit code 0. Dialogs and message boxes open at the time are closed first.
    endWhenAsked(&Form1, [&Form1] {
        QApplication::closeAllWindows();
        Form1.finishToneFiles();
        QCoreApplication::exit(0);
    });
    showProgramWindow(Form1);
    return QApplication::exec();
}
