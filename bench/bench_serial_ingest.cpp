// Serial ingest: a real main window (offscreen) reads N MB of random bytes (argument,
// default 64) from a pseudo-terminal as fast as the pty takes them, in hexadecimal mode
// with Modbus analysis on. Prints one JSON line: throughput until the received total
// holds every byte, peak RSS, and the time of the last MB against the first.
#include "mainwindow.h"

#include "probe.h"
#include "ptypair.h"
#include "soak.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSerialPort>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

constexpr qint64 kMB = 1024 * 1024;

} // namespace

int main(int argc, char **argv)
{
    soak::preferOffscreen();
    QApplication app(argc, argv);

    const int megabytes = argc > 1 ? std::max(2, std::atoi(argv[1])) : 64;
    const qint64 total = qint64(megabytes) * kMB;

    // Opening the port writes the settings file.
    soak::ScratchDirectory scratch;

    PtyPair pty;
    MainWindow window;
    window.show();
    QSerialPort *port = MainWindowProbe::port(window);
    if (!soak::openInHexWithModbus(window, pty, port))
        return 1;

    // Timestamps at every MB boundary that the received total crosses, taken right after
    // the window has handled the chunk (this slot is connected after the window's own).
    std::vector<qint64> crossedAtNs(size_t(megabytes) + 1, -1);
    QElapsedTimer clock;
    int nextMB = 1;
    QObject::connect(port, &QSerialPort::readyRead, &app, [&] {
        const qint64 received = MainWindowProbe::received(window);
        while (nextMB <= megabytes && received >= qint64(nextMB) * kMB)
            crossedAtNs[size_t(nextMB++)] = clock.nsecsElapsed();
        if (received >= total)
            app.quit();
    });
    QTimer::singleShot(600000, &app, [&] {
        std::fprintf(stderr, "timed out at %lld bytes\n",
                     static_cast<long long>(MainWindowProbe::received(window)));
        app.exit(2);
    });

    std::atomic<bool> writeFailed{false};
    clock.start();
    crossedAtNs[0] = 0;
    // A blocking write waits whenever the pty is full.
    std::thread writer([&] {
        writeFailed = !soak::writeRandomBlocks(total, 20230917,
                                               [&](const QByteArray &block) { return pty.write(block); });
    });
    const int rc = app.exec();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    writer.join();
    if (rc != 0 || writeFailed) {
        std::fprintf(stderr, "ingest failed\n");
        return 1;
    }

    const double firstMB = double(crossedAtNs[1] - crossedAtNs[0]) / 1e9;
    const double lastMB = double(crossedAtNs[size_t(megabytes)] - crossedAtNs[size_t(megabytes) - 1]) / 1e9;
    std::printf(
        "{\"bench\":\"serial_ingest\",\"mb\":%d,\"seconds\":%.3f,\"mb_per_s\":%.2f,\"peak_rss_mb\":%.1f,"
        "\"first_mb_s\":%.4f,\"last_mb_s\":%.4f,\"last_vs_first\":%.2f}\n",
        megabytes, seconds, double(megabytes) / seconds, process::peakRssMB(), firstMB, lastMB,
        firstMB > 0 ? lastMB / firstMB : 0.0);
    return 0;
}
