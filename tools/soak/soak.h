// Shared by the soak programs and the serial benchmark: memory and CPU readings of this
// process, bounded waits that keep the event loop running, feeding a port, building a server
// link and one-line reports.
#ifndef TOOLS_SOAK_SOAK_H
#define TOOLS_SOAK_SOAK_H

#include "linkkind.h"
#include "probe.h"
#include "process.h"
#include "ptypair.h"

#include <QAbstractButton>
#include <QByteArray>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSerialPort>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <random>
#include <unistd.h>

namespace soak {

// Resident set size now, in MB (not the peak: a soak watches whether it levels off).
inline double rssMB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2)
        return -1;
    return double(fields.at(1).toLongLong()) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Runs the event loop until `done` holds or `timeoutMs` has passed; returns `done`. The
// loop sleeps between events and looks at `done` every `tickMs`.
template <typename F> bool waitUntil(F done, int timeoutMs, int tickMs = 1)
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(tickMs);
    QObject::connect(&tick, &QTimer::timeout, &loop, &QEventLoop::quit);
    tick.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return done();
        loop.exec();
    }
    return true;
}

// Runs the event loop for `ms`, asleep whenever nothing happens.
inline void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

template <typename T> T *widget(QWidget &window, const char *name)
{
    T *found = window.findChild<T *>(QString::fromLatin1(name));
    if (!found) {
        std::fprintf(stderr, "no widget %s\n", name);
        std::exit(1);
    }
    return found;
}

// Sets the window's serial side to hexadecimal display with Modbus analysis on and opens
// its `port` on the pty's slave; says why and returns false when that fails.
inline bool openInHexWithModbus(QWidget &window, const PtyPair &pty, const QSerialPort *port)
{
    if (!pty.isValid()) {
        std::fprintf(stderr, "openpty failed\n");
        return false;
    }
    widget<QComboBox>(window, "comboBox_ReceiveModel")->setCurrentIndex(1);
    widget<QAbstractButton>(window, "checkBox_IsAnalyzeModbus")->click();
    auto *names = widget<QComboBox>(window, "comboBox_PortName");
    names->addItem(pty.slavePath());
    names->setCurrentIndex(names->count() - 1);
    widget<QAbstractButton>(window, "pushButton_Open")->click();
    if (!port->isOpen()) {
        std::fprintf(stderr, "could not open %s\n", qPrintable(pty.slavePath()));
        return false;
    }
    return true;
}

struct ServerLink
{
    EthernetConnect *link = nullptr;
    quint16 port = 0;
};

// Builds a server link of the page's `kind` on a port from
// `freePort`, a few tries over, since another process may take a port between the pick and
// the bind. Returns the window's only link and its port, or says why not and no link.
template <typename FreePort> ServerLink buildServerLink(MainWindow &window, LinkKind kind, FreePort freePort)
{
    ServerLink server;
    widget<QComboBox>(window, "comboBox_EthernetModel")->setCurrentIndex(int(kind));
    for (int attempt = 0; attempt < 5 && MainWindowProbe::links(window).isEmpty(); ++attempt) {
        server.port = freePort();
        widget<QSpinBox>(window, "spinBox_LocalPort")->setValue(server.port);
        widget<QAbstractButton>(window, "pushButton_BuildEthernet")->click();
    }
    const QVector<EthernetConnect *> &links = MainWindowProbe::links(window);
    if (links.size() == 1)
        server.link = links.first();
    else
        std::fprintf(stderr, "no %s server link\n", isTcpKind(kind) ? "TCP" : "UDP");
    return server;
}

// Hands `total` bytes of seeded random data to `write` in 64 KB blocks, each made just
// before it goes, so that the caller's own memory stays out of the readings. Stops at the
// first block that `write` refuses; returns whether all went.
template <typename Write> bool writeRandomBlocks(qint64 total, quint64 seed, Write write)
{
    std::mt19937_64 random(seed);
    QByteArray block(64 * 1024, Qt::Uninitialized);
    for (qint64 done = 0; done < total; done += block.size()) {
        for (int i = 0; i < block.size(); i += 8) {
            const quint64 word = random();
            std::memcpy(block.data() + i, &word, 8);
        }
        if (!write(block))
            return false;
    }
    return true;
}

// The window writes its settings files into the working directory: keep them out of
// the caller's folder.
class ScratchDirectory
{
public:
    ScratchDirectory()
    {
        if (!dir.isValid() || !QDir::setCurrent(dir.path())) {
            std::fprintf(stderr, "no scratch directory\n");
            std::exit(1);
        }
    }
    ~ScratchDirectory() { QDir::setCurrent(QDir::tempPath()); }
    QString path() const { return dir.path(); }

private:
    QTemporaryDir dir;
};

// The offscreen platform, unless the caller chose one.
inline void preferOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

inline int verdict(const char *name, bool passed)
{
    std::printf("%s: %s\n", name, passed ? "PASS" : "FAIL");
    std::fflush(stdout);
    return passed ? 0 : 1;
}

} // namespace soak

#endif // TOOLS_SOAK_SOAK_H
