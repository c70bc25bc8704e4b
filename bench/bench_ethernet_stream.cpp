// Streams data from a loopback peer into a TCP server link of a real main window whose
// client is the current item, shown in hexadecimal, and prints one JSON line.
//
//   bench_ethernet_stream [megabytes]   bulk: as fast as the socket takes it (default 256)
//   bench_ethernet_stream small         100000 writes of 16 bytes, each flushed on its own
#include "mainwindow.h"

#include "ethernetconnect.h"
#include "loopback.h"
#include "probe.h"
#include "process.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>

namespace {

template <typename T> T *widget(QWidget *window, const char *name)
{
    return window->findChild<T *>(QString::fromLatin1(name));
}

int fail(const char *what)
{
    std::fprintf(stderr, "bench_ethernet_stream: %s\n", what);
    return 1;
}

// The stream never holds this byte but as its very last one, so a buffer that ends with
// it (and the chunk's line feed) means that everything has arrived, whatever the trim.
const char kEndMark = 'Z';

// Builds a TCP server link through the page, connects `sender` to it and makes the
// sender's client item current, shown in hexadecimal. Returns the link, or nullptr
// with the reason in `why`.
EthernetConnect *buildShownServerClient(QApplication &app, MainWindow &window, QTcpSocket &sender,
                                        const char *&why)
{
    widget<QStackedWidget>(&window, "stackedWidget")->setCurrentIndex(1);
    const quint16 port = freeTcpPort();
    if (port == 0) {
        why = "no free port";
        return nullptr;
    }
    widget<QComboBox>(&window, "comboBox_EthernetModel")->setCurrentIndex(0);
    widget<QSpinBox>(&window, "spinBox_LocalPort")->setValue(port);
    widget<QPushButton>(&window, "pushButton_BuildEthernet")->click();
    if (MainWindowProbe::links(window).size() != 1) {
        why = "the TCP server link was not built";
        return nullptr;
    }

    sender.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    sender.connectToHost(QHostAddress::LocalHost, port);
    if (!sender.waitForConnected(5000)) {
        why = "no connection";
        return nullptr;
    }
    auto *tree = widget<QTreeWidget>(&window, "treeWidget_EthernetList");
    QElapsedTimer waitClient;
    waitClient.start();
    while (tree->topLevelItem(0)->childCount() == 0 && waitClient.elapsed() < 5000)
        app.processEvents(QEventLoop::AllEvents, 10);
    if (tree->topLevelItem(0)->childCount() == 0) {
        why = "the client was not listed";
        return nullptr;
    }
    widget<QComboBox>(&window, "comboBox_EthernetShowMode")->setCurrentIndex(0);
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    return MainWindowProbe::links(window).first();
}

// `total` bytes in blocks of a fixed pattern without the end mark, which only the very
// last byte is.
class Stream
{
public:
    Stream(qint64 total, int blockSize) : total(total), block(blockSize, Qt::Uninitialized)
    {
        for (int i = 0; i < blockSize; ++i)
            block[i] = char('0' + i % 32);
    }

    bool finished() const { return queued == total; }
    int blockSize() const { return block.size(); }

    QByteArray next()
    {
        QByteArray part = block.left(int(std::min<qint64>(block.size(), total - queued)));
        queued += part.size();
        if (queued == total)
            part[part.size() - 1] = kEndMark;
        return part;
    }

private:
    const qint64 total;
    QByteArray block;
    qint64 queued = 0;
};

// Keeps a few blocks queued: as fast as the socket takes it, without piling up memory.
void topUp(QTcpSocket &sender, Stream &stream)
{
    while (!stream.finished() && sender.bytesToWrite() < 4 * stream.blockSize())
        sender.write(stream.next());
}

// One write per turn, pushed out at once, so that the link sees many small chunks.
void writeOnePerTurn(QTimer &writer, QTcpSocket &sender, Stream &stream)
{
    writer.setInterval(0);
    QObject::connect(&writer, &QTimer::timeout, &writer, [&] {
        if (stream.finished()) {
            writer.stop();
            return;
        }
        sender.write(stream.next());
        sender.flush();
    });
}

// Chunks that reach the link, until the one that ends with the end mark stops the loop.
struct Arrivals
{
    qint64 chunks = 0;
    bool complete = false;
};

void watchForEnd(EthernetConnect *link, Arrivals &arrivals)
{
    QObject::connect(link, &EthernetConnect::EthernetReadData, qApp, [&arrivals](QString, QByteArray buffer) {
        ++arrivals.chunks;
        if (buffer.endsWith(QByteArray(1, kEndMark) + '\n')) {
            arrivals.complete = true;
            qApp->quit();
        }
    });
}

// The longest time between two turns of the event loop.
class TurnGaps
{
public:
    TurnGaps()
    {
        turn.setInterval(0);
        QObject::connect(&turn, &QTimer::timeout, &turn,
                         [this] { longest = std::max(longest, clock.restart()); });
    }
    void start()
    {
        clock.start();
        turn.start();
    }
    qint64 longestMs() const { return longest; }

private:
    QElapsedTimer clock;
    QTimer turn;
    qint64 longest = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const bool small = argc > 1 && qstrcmp(argv[1], "small") == 0;
    const int megabytes = (!small && argc > 1) ? std::max(1, atoi(argv[1])) : 256;
    const qint64 total = small ? qint64(100000) * 16 : qint64(megabytes) * 1024 * 1024;

    // The window reads and may write its settings files in the working directory.
    QTemporaryDir workDir;
    if (!workDir.isValid() || !QDir::setCurrent(workDir.path()))
        return fail("no temporary directory");

    MainWindow window;
    window.show();
    QTcpSocket sender;
    const char *why = nullptr;
    EthernetConnect *link = buildShownServerClient(app, window, sender, why);
    if (!link)
        return fail(why);

    Arrivals arrivals;
    watchForEnd(link, arrivals);
    TurnGaps gaps;

    const int blockSize = small ? 16 : 64 * 1024;
    Stream stream(total, blockSize);
    QTimer smallWriter;
    if (small)
        writeOnePerTurn(smallWriter, sender, stream);
    else
        QObject::connect(&sender, &QTcpSocket::bytesWritten, &app, [&] { topUp(sender, stream); });

    QTimer::singleShot(small ? 600000 : 300000, &app, [&] { app.quit(); }); // a stalled stream ends too

    QElapsedTimer clock;
    clock.start();
    gaps.start();
    if (small)
        smallWriter.start();
    else
        topUp(sender, stream);
    app.exec();
    const double seconds = clock.nsecsElapsed() / 1e9;

    const double mb = total / (1024.0 * 1024.0);
    std::printf("{\"bench\":\"ethernet_stream\",\"mode\":\"%s\",\"megabytes\":%.3f,\"writes\":%lld,"
                "\"complete\":%s,\"seconds\":%.3f,\"mb_per_s\":%.2f,\"chunks\":%lld,"
                "\"max_gap_ms\":%lld,\"peak_rss_mb\":%.1f}\n",
                small ? "small" : "bulk", mb,
                static_cast<long long>(small ? 100000 : (total + blockSize - 1) / blockSize),
                arrivals.complete ? "true" : "false", seconds, mb / seconds,
                static_cast<long long>(arrivals.chunks), static_cast<long long>(gaps.longestMs()),
                process::peakRssMB());
    return arrivals.complete ? 0 : 1;
}
