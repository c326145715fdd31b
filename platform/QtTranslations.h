#pragma once

class QCoreApplication;

namespace mirelda::platform {

// Installs Qt's own German texts (standard buttons, context menus, file dialogs) into
// `app`, so that they match the program's German. False when the translation files are
// not installed; the program then runs with Qt's English texts.
bool installQtTranslations(QCoreApplication& app);

} // namespace mirelda::platform
