// Serial soak: N MB (argument, default 1024) of random bytes through a pty into the
// window's open port, in hexadecimal mode with Modbus analysis on. The resident size
// must level off: the last 100 MB may lift its peak by less than 10 MB. A second argument bounds the
// run in seconds (default 7200); a run cut short reports what it saw and fails.
#include "mainwindow.h"

#include "probe.h"
#include "ptypair.h"
#include "soak.h"

#include <QApplication>
#include <QSerialPort>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr qint64 kMB = 1024 * 1024;

// Writes the block to a non-blocking descriptor, waiting while the pty is full; gives
// up when `stop` is set.
bool writeAll(int fd, const QByteArray &block, const std::atomic<bool> &stop)
{
    qint64 done = 0;
    while (done < block.size()) {
        if (stop)
            return false;
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const ssize_t n = ::write(fd, block.constData() + done, size_t(block.size() - done));
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            return false;
        }
        done += n;
    }
    return true;
}

// RSS and time at every MB that the received total crosses.
struct Readings
{
    explicit Readings(int megabytes) : rssAt(size_t(megabytes) + 1, -1), secondsAt(size_t(megabytes) + 1, -1)
    {
        rssAt[0] = soak::rssMB();
        secondsAt[0] = 0;
    }
    std::vector<double> rssAt;
    std::vector<double> secondsAt;
    int nextMB = 1;
};

// Reads after the window has handled each chunk (this slot is connected after the
// window's own) and quits once `total` bytes have arrived.
void readEveryMegabyte(MainWindow &window, QSerialPort *port, qint64 total, const QElapsedTimer &clock,
                       Readings &readings)
{
    const int megabytes = int(readings.rssAt.size()) - 1;
    QObject::connect(port, &QSerialPort::readyRead, qApp, [&window, total, &clock, &readings, megabytes] {
        const qint64 received = MainWindowProbe::received(window);
        while (readings.nextMB <= megabytes && received >= qint64(readings.nextMB) * kMB) {
            const auto at = size_t(readings.nextMB);
            readings.rssAt[at] = soak::rssMB();
            readings.secondsAt[at] = double(clock.elapsed()) / 1000.0;
            if (readings.nextMB % 64 == 0) {
                std::printf("soak_serial: %d MB, %.0f s, rss %.1f MB\n", readings.nextMB,
                            readings.secondsAt[at], readings.rssAt[at]);
                std::fflush(stdout);
            }
            ++readings.nextMB;
        }
        if (received >= total)
            qApp->quit();
    });
}

// The view and the allocator make the reading swing by several MB from one MB to the
// next: what counts is how far the last 100 MB lift the peak seen before them.
bool lastHundredLevelOff(const std::vector<double> &rssAt, int reached)
{
    if (reached <= 100)
        return false;
    const auto first = rssAt.begin() + 1;
    const auto lastPart = rssAt.begin() + (reached - 100) + 1;
    const double peakBefore = *std::max_element(first, lastPart);
    const double peakLast = *std::max_element(lastPart, rssAt.begin() + reached + 1);
    const double growth = peakLast - peakBefore;
    std::printf("soak_serial: rss at start %.1f MB, at 100 MB %.1f MB, at %d MB %.1f MB, at %d MB %.1f MB\n",
                rssAt[0], rssAt[100], reached - 100, rssAt[size_t(reached - 100)], reached,
                rssAt[size_t(reached)]);
    std::printf("soak_serial: peak rss up to %d MB %.1f MB, in the last 100 MB %.1f MB: the last 100 MB "
                "added %.1f MB (limit 10)\n",
                reached - 100, peakBefore, peakLast, std::max(0.0, growth));
    return growth < 10.0;
}

} // namespace

int main(int argc, char **argv)
{
    soak::preferOffscreen();
    QApplication app(argc, argv);
    const int megabytes = argc > 1 ? std::max(101, std::atoi(argv[1])) : 1024;
    const int maxSeconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7200;
    const qint64 total = qint64(megabytes) * kMB;
    soak::ScratchDirectory scratch;

    PtyPair pty;
    MainWindow window;
    window.show();
    QSerialPort *port = MainWindowProbe::port(window);
    if (!soak::openInHexWithModbus(window, pty, port))
        return 1;

    QElapsedTimer clock;
    Readings readings(megabytes);
    readEveryMegabyte(window, port, total, clock, readings);
    bool timedOut = false;
    QTimer::singleShot(maxSeconds * 1000, &app, [&] {
        timedOut = true;
        app.quit();
    });

    ::fcntl(pty.master(), F_SETFL, ::fcntl(pty.master(), F_GETFL) | O_NONBLOCK);
    std::atomic<bool> stop{false};
    std::atomic<bool> writeFailed{false};
    clock.start();
    // writeAll waits whenever the pty is full; a write cut off by `stop` is no failure.
    std::thread writer([&] {
        const bool all = soak::writeRandomBlocks(
            total, 20231231, [&](const QByteArray &block) { return writeAll(pty.master(), block, stop); });
        writeFailed = !all && !stop;
    });
    app.exec();
    stop = true;
    writer.join();
    port->close();

    const int reached = readings.nextMB - 1;
    const double seconds = double(clock.elapsed()) / 1000.0;
    std::printf("soak_serial: received %d of %d MB in %.0f s (%.2f MB/s)%s\n", reached, megabytes, seconds,
                reached / std::max(seconds, 0.001), timedOut ? ", cut short by the time bound" : "");
    if (writeFailed)
        std::printf("soak_serial: the pty write failed\n");
    const bool levelsOff = lastHundredLevelOff(readings.rssAt, reached); // reported also for a short run
    const bool passed = !timedOut && !writeFailed && reached == megabytes && levelsOff;
    return soak::verdict("soak_serial", passed);
}
