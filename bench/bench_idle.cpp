// SPDX-License-Identifier: GPL-3.0-or-later
// What the program costs while it waits in the tray with its window closed,
// against an empty Qt tray program measured the same way over the same
// minutes: wake-ups (voluntary context switches of all its threads, from
// /proc) and CPU time (the threads' run time from /proc's schedstat).
//
//   bash bench/idle.sh build-release/bench/bench_idle [SECONDS]
//
// idle.sh gives it a virtual screen with a system tray (Xvfb and trayer) and
// a session bus of its own; SECONDS is 600 unless given. Run by itself it
// uses the screen, tray and bus it finds. `bench_idle --reference` is the
// empty tray program: an icon with a four-entry menu, and nothing else.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTime>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

struct Cost {
    qint64 switches = 0;  // voluntary context switches, all threads
    qint64 cpu_ns = 0;    // time on a CPU, all threads
};

Cost cost_of(qint64 pid)
{
    Cost c;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task + "/status"));
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("voluntary_ctxt_switches:"))
                    c.switches += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        QFile sched(tasks.filePath(task + "/schedstat"));
        if (sched.open(QIODevice::ReadOnly))
            c.cpu_ns += sched.readAll().split(' ').value(0).toLongLong();
    }
    return c;
}

int reference(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    QPixmap pixmap(32, 32);
    pixmap.fill(QColor(0x1f, 0x5f, 0xa6));
    QMenu menu;
    for (const char* text : {"Open", "Record", "Emergency", "Quit"})
        menu.addAction(QString::fromLatin1(text));
    QSystemTrayIcon icon{QIcon(pixmap)};
    icon.setToolTip(QStringLiteral("Empty tray program"));
    icon.setContextMenu(&menu);
    icon.show();
    return app.exec();
}

// A profile whose doses fall hours after the run, so the program waits.
QByteArray profile()
{
    const QTime now = QTime::currentTime();
    return "name,Pip\r\nfrequency,Twice daily\r\ntime_am,"
        + now.addSecs(3 * 3600).toString("HH:mm").toLatin1() + "\r\ntime_pm,"
        + now.addSecs(9 * 3600).toString("HH:mm").toLatin1() + "\r\n";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--reference") == 0)
        return reference(argc, argv);
    const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 600;
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: bench_idle [SECONDS]\n");
        return 2;
    }
    {
        QApplication probe(argc, argv);
        if (!QSystemTrayIcon::isSystemTrayAvailable()) {
            std::fprintf(stderr, "bench_idle: no system tray here; run it through bench/idle.sh\n");
            return 2;
        }
    }
    // A portable copy of the program, so its records are a folder of its own.
    QTemporaryDir dir;
    const QString program = dir.filePath("quillaby");
    QDir(dir.path()).mkpath("data");
    QFile records(dir.filePath("data/dog_profile.csv"));
    if (!QFile::copy(QStringLiteral(QUILLABY_PROGRAM), program)
        || !QFile::copy(QStringLiteral(QUILLABY_ICON), dir.filePath("dog_icon3_header.png"))
        || !records.open(QIODevice::WriteOnly) || records.write(profile()) < 0) {
        std::fprintf(stderr, "bench_idle: can't set up %s\n", qPrintable(dir.path()));
        return 1;
    }
    records.close();

    QProcess tray_program, empty;
    tray_program.start(program, {"--minimized"});
    empty.start(QString::fromLocal8Bit(argv[0]), {"--reference"});
    if (!tray_program.waitForStarted() || !empty.waitForStarted())
        return 1;
    // Start-up is not idling: both settle first.
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const Cost p0 = cost_of(tray_program.processId()), e0 = cost_of(empty.processId());
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const Cost p1 = cost_of(tray_program.processId()), e1 = cost_of(empty.processId());
    const bool alive = tray_program.state() == QProcess::Running && empty.state() == QProcess::Running;
    tray_program.terminate();
    empty.terminate();
    tray_program.waitForFinished(5000);
    empty.waitForFinished(5000);
    if (!alive) {
        std::fprintf(stderr, "bench_idle: a program ended during the run\n");
        return 1;
    }

    const double minutes = seconds / 60.0;
    const double pw = (p1.switches - p0.switches) / minutes, ew = (e1.switches - e0.switches) / minutes;
    const double pc = (p1.cpu_ns - p0.cpu_ns) / 1e6, ec = (e1.cpu_ns - e0.cpu_ns) / 1e6;
    // Below a millisecond a minute the ratio is noise: that much is ok whatever it is.
    const bool cpu_ok = pc <= 1.2 * ec || pc - ec <= minutes;
    std::printf("idle %d s in the tray, window closed     program   empty tray   goal\n", seconds);
    std::printf("wake-ups a minute                       %7.1f   %10.1f   at most %.1f: %s\n", pw, ew,
                ew + 1.0, pw <= ew + 1.0 ? "ok" : "over");
    std::printf("CPU time (ms)                           %7.1f   %10.1f   at most %.1f: %s\n", pc, ec,
                std::max(1.2 * ec, ec + minutes), cpu_ok ? "ok" : "over");
    std::printf("CPU time / empty tray                   %7.2f\n", ec > 0 ? pc / ec : 0.0);
    return 0;
}
