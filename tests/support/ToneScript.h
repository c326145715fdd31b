#pragma once

#include "platform/WavePlayer.h"
#include "signal/ToneSynth.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <functional>

// Plays tones through a WavePlayer as a list of commands says, from the event loop, and
// names each moment the instant it acts ("at <command> <value>"), so a recorder can place it:
//   tone <Hz>     loop a one-second tone of that frequency (a switch when one plays)
//   volume <%>    the player's volume
//   wait <ms>     let the event loop run; a failure ends it early
//   stop          end the sound
//   release       end the sound and free the output
//   flicker <n>   switch 40 Hz on and off n times within moments, as a restless hand does
// A failure the output reports ends the script: "failed <message>", status 1; an unknown
// command "unknown command <command>", status 2; else status 0. The same script drives the
// output in this process (Linux) and the Windows program under Wine.
class ToneScript {
public:
    using Said = std::function<void(const QString&)>;
    using Done = std::function<void(int)>;

    ToneScript(mirelda::platform::WavePlayer& player, QStringList commands, Said said, Done done)
        : m_player(player)
        , m_commands(std::move(commands))
        , m_said(std::move(said))
        , m_done(std::move(done)) {
        m_wait.setSingleShot(true);
        QObject::connect(&m_wait, &QTimer::timeout, &m_context, [this] { step(); });
        QObject::connect(&m_player, &mirelda::platform::WavePlayer::failed, &m_context,
                         [this](const QString& message) {
                             if (m_failure.isEmpty())
                                 m_failure = message;
                             if (m_wait.isActive()) {
                                 m_wait.stop();
                                 finish();
                             }
                         });
    }

    // Runs the first command from the event loop.
    void start() {
        QTimer::singleShot(0, &m_context, [this] { step(); });
    }

private:
    void step() {
        while (m_next < m_commands.size() && !m_finished) {
            if (!m_failure.isEmpty())
                return finish();
            const QString command = m_commands[m_next++];
            const bool takesValue = command != u"stop" && command != u"release";
            const QString value =
                takesValue && m_next < m_commands.size() ? m_commands[m_next++] : QString();
            if (command == u"wait") {
                m_wait.start(value.toInt());
                return;
            }
            if (command == u"stop") {
                m_player.stop();
            } else if (command == u"release") {
                m_player.release();
            } else if (command == u"tone") {
                m_player.play(mirelda::signal::makeToneImage(value.toInt(), 1000, 60));
            } else if (command == u"volume") {
                m_player.setVolume(value.toInt() / 100.0);
            } else if (command == u"flicker") {
                flicker(value.toInt());
            } else {
                m_said(QStringLiteral("unknown command ") + command);
                m_finished = true;
                m_done(2);
                return;
            }
            m_said(QStringLiteral("at ") + command + u' ' + value);
        }
        finish();
    }

    void flicker(int times) {
        const QByteArray image = mirelda::signal::makeToneImage(40, 1000, 60);
        for (int i = 0; i < times && m_failure.isEmpty(); ++i) {
            m_player.play(image);
            spin(i % 3 == 0 ? 0 : 25);
            m_player.stop();
            spin(i % 2 == 0 ? 0 : 5);
        }
    }

    static void spin(int ms) {
        QElapsedTimer clock;
        clock.start();
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (ms > 0)
                QThread::msleep(1);
        } while (clock.elapsed() < ms);
    }

    void finish() {
        if (m_finished)
            return;
        m_finished = true;
        QCoreApplication::processEvents(); // a failure still on its way is counted
        if (!m_failure.isEmpty())
            m_said(QStringLiteral("failed ") + m_failure);
        m_done(m_failure.isEmpty() ? 0 : 1);
    }

    mirelda::platform::WavePlayer& m_player;
    QStringList m_commands;
    Said m_said;
    Done m_done;
    QObject m_context; // the timers' and connections' receiver: gone with the script
    QTimer m_wait;
    QString m_failure;
    qsizetype m_next = 0;
    bool m_finished = false;
};
