// Serial ingest: a real main window (offscreen) reads N MB of random bytes (argument,
// default 64) from a pseudo-terminal as fast as the pty takes them, in hexadecimal mode
// with Modbus analysis on. Prints one JSON line: throughput until the received total
// holds every byte, peak RSS, and the time of the last MB against the first.
#include "mainwindow.h"

#include "../tests/ptypair.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sys/resource.h>
#include <thread>
#include <vector>

class MainWindowProbe
{
public:
    static QSerialPort *port(MainWindow &w) { return w.SerialPort; }
    static qint64 received(MainWindow &w) { return w.ReceiveBytes; }
};

namespace {

constexpr qint64 kMB = 1024 * 1024;

double peakRssMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // KB on Linux
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const int megabytes = argc > 1 ? std::max(2, std::atoi(argv[1])) : 64;
    const qint64 total = qint64(megabytes) * kMB;

    // Opening the port writes the settings file: keep it in a scratch directory.
    QTemporaryDir workDir;
    if (!workDir.isValid() || !QDir::setCurrent(workDir.path())) {
        std::fprintf(stderr, "no scratch directory\n");
        return 1;
    }

    PtyPair pty;
    if (!pty.isValid()) {
        std::fprintf(stderr, "openpty failed\n");
        return 1;
    }

    MainWindow window;
    window.show();
    auto *names = window.findChild<QComboBox *>(QStringLiteral("comboBox_PortName"));
    auto *mode = window.findChild<QComboBox *>(QStringLiteral("comboBox_ReceiveModel"));
    auto *analyze = window.findChild<QCheckBox *>(QStringLiteral("checkBox_IsAnalyzeModbus"));
    auto *open = window.findChild<QPushButton *>(QStringLiteral("pushButton_Open"));
    if (!names || !mode || !analyze || !open) {
        std::fprintf(stderr, "form incomplete\n");
        return 1;
    }
    mode->setCurrentIndex(1);
    analyze->click();
    names->addItem(pty.slavePath());
    names->setCurrentIndex(names->count() - 1);
    open->click();
    QSerialPort *port = MainWindowProbe::port(window);
    if (!port->isOpen()) {
        std::fprintf(stderr, "could not open %s\n", qPrintable(pty.slavePath()));
        return 1;
    }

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
    // The bytes are made as they are written, so that the benchmark's own memory stays
    // out of the peak RSS; a blocking write waits whenever the pty is full.
    std::thread writer([&] {
        std::mt19937_64 random(20230917);
        QByteArray block(64 * 1024, Qt::Uninitialized);
        for (qint64 done = 0; done < total; done += block.size()) {
            for (int i = 0; i < block.size(); i += 8) {
                const quint64 word = random();
                std::memcpy(block.data() + i, &word, 8);
            }
            if (!pty.write(block)) {
                writeFailed = true;
                return;
            }
        }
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
        megabytes, seconds, double(megabytes) / seconds, peakRssMB(), firstMB, lastMB,
        firstMB > 0 ? lastMB / firstMB : 0.0);
    return 0;
}
