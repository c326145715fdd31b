#include "platform/QtTranslations.h"
#include "ui/Style.h"
#include "ui/dialogs/UnitAnleitung.h"
#include "ui/dialogs/UnitWegstrecke.h"
#include "ui/main/ModelPictures.h"
#include "ui/main/UnitMain.h"

#include <QApplication>

using namespace Qt::StringLiterals;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::applyApplicationStyle();
    installQtTranslations(app); // without them Qt's own texts stay English, nothing more
    QApplication::setWindowIcon(programIcon());

    TForm1 Form1(QCoreApplication::applicationDirPath());
    TForm2 Form2([&Form1] { return Form1.Wegstrecke; });
    TForm3 Form3;
    Form1.setDialogs(&Form2, &Form3);
    Form1.show();
    return QApplication::exec();
}
