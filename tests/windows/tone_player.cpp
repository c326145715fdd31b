// Plays tones through the program's own player on the system's output, as the commands on
// its command line say (tests/support/ToneScript.h), and names each moment on standard
// output the instant it acts, so a recorder on the other side can place it. Ends with status
// 1 and the message when the output reports a failure.

#include "platform/WavePlayer.h"
#include "tests/support/ToneScript.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace mirelda;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    platform::WavePlayer player;
    QTextStream out(stdout);
    ToneScript script(
        player, QCoreApplication::arguments().mid(1),
        [&out](const QString& line) { out << line << Qt::endl; },
        [](int status) { QCoreApplication::exit(status); });
    script.start();
    return QCoreApplication::exec();
}
