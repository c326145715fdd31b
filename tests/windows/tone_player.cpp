// Plays tones through the program's own player on the system's output, as the commands
// on its command line say, and names each moment on standard output the instant it acts,
// so a recorder on the other side can place it:
//   tone <Hz>    loop a one-second tone of that frequency (a switch when one plays)
//   volume <%>   the player's volume
//   wait <ms>    let the event loop run
//   stop         end the sound
// Ends with status 1 and the message when the output reports a failure.

#include "platform/WavePlayer.h"
#include "signal/ToneSynth.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <QThread>

using namespace mirelda;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    platform::WavePlayer player;
    QString failure;
    QObject::connect(&player, &platform::WavePlayer::failed, &app,
                     [&failure](const QString& message) { failure = message; });
    QTextStream out(stdout);
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString command = args[i];
        const QString value = command == u"stop" || i + 1 == args.size() ? QString() : args[++i];
        if (command == u"stop") {
            player.stop();
        } else if (command == u"tone") {
            player.play(signal::makeToneImage(value.toInt(), 1000, 60));
        } else if (command == u"volume") {
            player.setVolume(value.toInt() / 100.0);
        } else if (command == u"wait") {
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < value.toInt() && failure.isEmpty()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                QThread::msleep(1);
            }
            continue;
        } else {
            out << "unknown command " << command << Qt::endl;
            return 2;
        }
        out << "at " << command << ' ' << value << Qt::endl;
        if (!failure.isEmpty())
            break;
    }
    QCoreApplication::processEvents();
    if (!failure.isEmpty()) {
        out << "failed " << failure << Qt::endl;
        return 1;
    }
    return 0;
}
