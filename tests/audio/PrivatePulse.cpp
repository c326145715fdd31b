/*
 * Runs a separate pulseaudio daemon out of a temporary directory and steers it with pactl and
 * signals. Each child process gets the same environment, so daemon and pactl meet at one socket in
 * that directory. The daemon detaches from the command that started it, so freeze(), thaw() and
 * the destructor find it through its pid file, while start() and exit() poll pactl info to learn
 * whether it answers.
 */
#include "tests/audio/PrivatePulse.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>

namespace {

// Returns -1 for a program that did not start, crashed or took over 10 s, so callers need only
// compare with 0. A pactl that hangs on a silent server is killed here instead of blocking the
// test.
int run(const QString& program, const QStringList& args, const QStringList& env) {
    QProcess p;
    p.setEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

PrivatePulse::PrivatePulse()
    : m_address(m_dir.filePath("native")) {
    QDir(m_dir.path()).mkpath("run");
    QFile::setPermissions(m_dir.filePath("run"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

PrivatePulse::~PrivatePulse() {
    // A pid of 0 would make kill() signal the test's own process group. SIGKILL also ends a daemon
    // that is still frozen.
    if (const qint64 p = pid(); p > 0)
        ::kill(pid_t(p), SIGKILL);
}

QStringList PrivatePulse::environment() const {
    QStringList env = QProcess::systemEnvironment();
    const QString d = m_dir.path();
    // Placed after the inherited variables, so that a PULSE_SERVER already set gives way to this
    // one.
    env << "XDG_RUNTIME_DIR=" + d + "/run"
        << "PULSE_RUNTIME_PATH=" + d + "/run"
        << "PULSE_STATE_PATH=" + d + "/state"
        << "PULSE_CONFIG_PATH=" + d + "/config"
        << "PULSE_COOKIE=" + d + "/cookie"
        << "PULSE_SERVER=unix:" + d + "/native";
    return env;
}

qint64 PrivatePulse::pid() const {
    QFile f(m_dir.filePath("run/pid"));
    // Gives 0 also when the file holds no number.
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
}

bool PrivatePulse::start(QString* error) {
    const QString d = m_dir.path();
    const int rc =
        run("pulseaudio",
            {"--system=no", "--daemonize=yes", "--use-pid-file=yes", "--exit-idle-time=-1", "-n",
             "--disable-shm=yes", "--log-target=file:" + d + "/pulse.log",
             "--load=module-null-sink sink_name=nullsink rate=44100 channels=2",
             "--load=module-native-protocol-unix auth-anonymous=1 "
             "auth-cookie-enabled=0 socket=" +
                 d + "/native"},
            environment());
    if (rc != 0) {
        *error = QString("pulseaudio did not start (exit code %1)").arg(rc);
        return false;
    }
    const QDeadlineTimer deadline(5000);
    while (run("pactl", {"info"}, environment()) != 0) {
        if (deadline.hasExpired()) {
            *error = "pulseaudio did not answer within 5 s";
            return false;
        }
        QThread::msleep(50);
    }
    run("pactl", {"set-default-sink", "nullsink"}, environment());
    return true;
}

bool PrivatePulse::exit() {
    run("pactl", {"exit"}, environment());
    // Gone once it no longer answers (a daemon's pid may linger as a zombie here).
    const QDeadlineTimer deadline(5000);
    while (run("pactl", {"info"}, environment()) == 0) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

bool PrivatePulse::freeze() {
    const qint64 p = pid();
    return p > 0 && ::kill(pid_t(p), SIGSTOP) == 0;
}

bool PrivatePulse::thaw() {
    const qint64 p = pid();
    return p > 0 && ::kill(pid_t(p), SIGCONT) == 0;
}
