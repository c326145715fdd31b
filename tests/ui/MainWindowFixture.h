#pragma once

#include "platform/WavePlayer.h"
#include "tests/support/FakeToneOutput.h"
#include "tests/support/UserCache.h"
#include "ui/dialogs/UnitAnleitung.h"
#include "ui/dialogs/UnitWegstrecke.h"
#include "ui/main/UnitMain.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <type_traits>

// The three windows as the program builds them, with a temporary program directory
// (its cache directory "Sound" is made when the main window is first shown) and a temporary
// user cache ($XDG_CACHE_HOME, %LOCALAPPDATA% on Windows), taken when the program directory cannot
// be used. The player sounds into a fake output: the real sound server is the audio tests'
// business.
struct MainWindowFixture {
    QTemporaryDir programDir;
    QTemporaryDir userCache;
    std::unique_ptr<mirelda::ui::TForm1> form1;
    FakeToneOutput* output = nullptr; // owned by the player
    std::unique_ptr<mirelda::ui::TForm2> form2;
    std::unique_ptr<mirelda::ui::TForm3> form3;

    explicit MainWindowFixture(bool show = true) {
        qputenv(kUserCacheVariable, QFile::encodeName(userCache.path()));
        form1 = std::make_unique<mirelda::ui::TForm1>(programDir.path());
        auto fake = std::make_unique<FakeToneOutput>();
        output = fake.get();
        form1->JvWavePlayer1->setOutput(std::move(fake));
        form2 = std::make_unique<mirelda::ui::TForm2>([f = form1.get()] { return f->Wegstrecke; },
                                                      form1.get());
        form3 = std::make_unique<mirelda::ui::TForm3>(form1.get());
        form1->setDialogs(form2.get(), form3.get());
        if (show)
            showWindow();
    }

    void showWindow() {
        form1->show();
        form1->activateWindow();
        (void)QTest::qWaitForWindowExposed(form1.get());
    }

    ~MainWindowFixture() {
        if (form1)
            form1->releaseAudio();
    }

    // A control of the main window itself: the dialogs are its children too, and some of
    // their controls carry the same names (Label1, JvXPButton1, JvXPButton7).
    template <class W> W* find(const char* name) const {
        for (W* found : form1->findChildren<W*>(QLatin1StringView(name))) {
            if constexpr (std::is_base_of_v<QWidget, W>) {
                if (found->window() != form1.get())
                    continue;
            }
            return found;
        }
        return nullptr;
    }

    QString soundDir() const { return programDir.filePath(QStringLiteral("Sound")); }
    QString userSoundDir() const { return userCache.filePath(kUserSoundLevels); }
};
