// What a link of the Ethernet page takes from a sender in another process (ethernet_peer,
// built beside this program), against plain readers fed the same messages in the same run.
// The window is real and offscreen; the link is built through the page's widgets, it (or its
// client) is the tree's current item, shown in hexadecimal. One JSON line per case. Targets
// appear as fields to read against; nothing is asserted.
//
//   bench_ethernet_receive [CASE|all] [options]           (default: all)
//     udp-2000     UDP server link, 16-byte datagrams at 2,000/s
//     udp-20000    the same at 20,000/s
//     udp-max      the same as fast as the sender goes
//                  link = datagrams that reached the link's buffer (EthernetReadData
//                  emissions), against each plain reader's count
//     tcp-1000     TCP server link, 16-byte messages with TCP_NODELAY at 1,000/s
//     tcp-10000    the same at 10,000/s
//                  this process's CPU time (getrusage) against each plain reader's own, the
//                  time from the last message's send until the view has it (text) and has
//                  painted it (shown), and the longest gap of a 25 ms timer (event-loop turn);
//                  idle_cpu_percent is this process over one second before the first message
//     clients-5000 TCP server link, 5,000 clients connecting 25 every 20 ms, staying, then
//                  closing at once: longest event-loop gap, growth of peak memory (ru_maxrss)
//     burst-2000   2,000 clients connecting at the same instant: how many are ever listed
//   options
//     --count N     datagrams or messages in the udp and tcp cases (default 100000)
//     --clients N   clients in clients-5000 and burst-2000 (default 5000 and 2000)
//     --stay MS     how long the clients stay after the last batch opened (3000 / 5000)
//     --readers L   plain readers, comma-separated from posix, qt, python, socat (default all
//                   that are installed): posix is a blocking recv loop, qt a Qt Core event loop
//                   that reads all pending data per wake-up, python a recv loop in
//                   /usr/bin/python3, socat (tcp cases only) socat -u to /dev/null
//     --sender S    the udp cases' sender: peer (default) or python, a sendto loop in
//                   /usr/bin/python3
//     --repeat N    with all: run every case N times (default 1)
// Every case runs in a process of its own (all starts one per case), so that the peak
// memory and the window's state belong to that case alone.
#include "mainwindow.h"

#include "ethernetconnect.h"
#include "linkkind.h"
#include "loopback.h"
#include "probe.h"
#include "process.h"
#include "soak.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace {

const char kPythonReader[] = R"(
import os, resource, select, socket, sys
def cpu():
    r = resource.getrusage(resource.RUSAGE_SELF)
    return r.ru_utime + r.ru_stime
n = b = 0
if sys.argv[1] == 'udp':
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(('0.0.0.0', 0))
    s.settimeout(0.2)
    print('port', s.getsockname()[1], flush=True)
    c0 = cpu()
    while True:
        try:
            d, _ = s.recvfrom(65536)
            n += 1
            b += len(d)
            continue
        except socket.timeout:
            pass
        if select.select([0], [], [], 0)[0] and not os.read(0, 256):
            break
else:
    l = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    l.bind(('0.0.0.0', 0))
    l.listen(8)
    print('port', l.getsockname()[1], flush=True)
    s, _ = l.accept()
    c0 = cpu()
    while True:
        d = s.recv(65536)
        if not d:
            break
        n += 1
        b += len(d)
print('{"received":%d,"bytes":%d,"cpu_s":%.4f}' % (n, b, cpu() - c0), flush=True)
)";

// The UDP sender in Python, for the issue's "as fast as a Python sender goes".
const char kPythonSender[] = R"(
import socket, sys, time
count, rate = int(sys.argv[1]), float(sys.argv[2])
targets = [('127.0.0.1', int(p)) for p in sys.argv[3].split(',')]
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
texts = [bytes(97 + (k + j) % 16 for j in range(16)) for k in range(16)]
step = 1.0 / rate if rate > 0 else 0
start = time.monotonic()
for i in range(count):
    if step:
        wait = start + i * step - time.monotonic()
        if wait > 0:
            time.sleep(wait)
    d = b'Z' * 16 if i == count - 1 else texts[i % 16]
    for t in targets:
        s.sendto(d, t)
seconds = time.monotonic() - start
print('{"sent":%d,"failed":0,"seconds":%.3f,"rate":%.0f}' % (count, seconds, count / seconds), flush=True)
)";

// The benchmark's own waits look at their condition every 20 ms: a tick of 1 ms would wake
// the window's loop a thousand times a second and count in its CPU time. Every reading is
// stamped where it happens (a signal, a paint), not when a wait sees it.
template <typename F> bool waitFor(F done, int timeoutMs)
{
    return soak::waitUntil(done, timeoutMs, 20);
}

[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "bench_ethernet_receive: %s\n", qPrintable(what));
    std::exit(1);
}

// One JSON object, its fields in the order they are added.
class Line
{
public:
    Line &add(const char *key, const QByteArray &raw)
    {
        text += (text.isEmpty() ? "{\"" : ",\"") + QByteArray(key) + "\":" + raw;
        return *this;
    }
    Line &add(const char *key, const char *value) { return add(key, '"' + QByteArray(value) + '"'); }
    Line &add(const char *key, double value) { return add(key, QByteArray::number(value, 'f', 3)); }
    Line &add(const char *key, qint64 value) { return add(key, QByteArray::number(value)); }
    Line &add(const char *key, int value) { return add(key, QByteArray::number(value)); }
    Line &add(const char *key, bool value) { return add(key, QByteArray(value ? "true" : "false")); }
    void print() const
    {
        std::printf("%s}\n", text.constData());
        std::fflush(stdout);
    }

private:
    QByteArray text;
};

struct Settings
{
    QString name = QStringLiteral("all");
    qint64 count = 100000;
    int clients = 0;
    int stayMs = -1;
    QStringList readers;
    int repeat = 1;
    QString sender = QStringLiteral("peer");
};

QString peerPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/ethernet_peer");
}

// A child process whose stdout is read line by line while the event loop runs.
class Child
{
public:
    Child(const QString &program, const QStringList &arguments,
          QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel)
    {
        process.setProcessChannelMode(channels);
        process.start(program, arguments);
        if (!process.waitForStarted(5000))
            fail(QStringLiteral("cannot start ") + program);
    }
    ~Child()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(2000);
        }
    }
    // The next line of output, without its line feed; empty after the timeout.
    QByteArray line(int timeoutMs)
    {
        waitFor([this] { return process.canReadLine() || process.state() == QProcess::NotRunning; },
                timeoutMs);
        return process.readLine().trimmed();
    }
    bool finished(int timeoutMs)
    {
        return waitFor([this] { return process.state() == QProcess::NotRunning; }, timeoutMs);
    }
    QProcess process;
};

// A plain reader beside the link: its port, then its reading once its input closes (UDP)
// or the sender has closed (TCP). socat (TCP only) runs under bash's time, which gives its
// CPU time, and says when it listens.
class Reader
{
public:
    Reader(const QString &kind, bool tcp)
        : name(kind), socat(kind == QLatin1String("socat")), port(socat ? freeTcpPort() : 0),
          child(program(kind), arguments(kind, tcp, port),
                socat ? QProcess::MergedChannels : QProcess::ForwardedErrorChannel)
    {
        if (socat) {
            for (QByteArray line = child.line(10000); !line.contains("listening on");
                 line = child.line(10000)) {
                if (line.isEmpty())
                    fail(QStringLiteral("socat does not listen"));
            }
            return;
        }
        const QByteArray first = child.line(10000);
        if (!first.startsWith("port "))
            fail(QStringLiteral("reader ") + kind + QStringLiteral(" gave no port"));
        port = first.mid(5).toInt();
    }
    QJsonObject reading()
    {
        child.process.closeWriteChannel();
        if (socat) {
            child.finished(20000);
            const QList<QByteArray> lines = child.process.readAll().trimmed().split('\n');
            const QList<QByteArray> times = lines.last().trimmed().split(' ');
            if (times.size() != 2)
                return {};
            return {{QStringLiteral("cpu_s"), times.at(0).toDouble() + times.at(1).toDouble()}};
        }
        const QByteArray json = child.line(20000);
        return QJsonDocument::fromJson(json).object();
    }
    QString name;

private:
    static QString program(const QString &kind)
    {
        if (kind == QLatin1String("python"))
            return QStringLiteral(SYSTEM_PYTHON);
        if (kind == QLatin1String("socat"))
            return QStringLiteral("/bin/bash");
        return peerPath();
    }
    static QStringList arguments(const QString &kind, bool tcp, int port)
    {
        if (kind == QLatin1String("python"))
            return {QStringLiteral("-c"), QString::fromLatin1(kPythonReader),
                    tcp ? QStringLiteral("tcp") : QStringLiteral("udp")};
        if (kind == QLatin1String("socat"))
            return {QStringLiteral("-c"),
                    QStringLiteral("TIMEFORMAT='%3U %3S'; time socat -d -d -u "
                                   "TCP-LISTEN:%1,bind=0.0.0.0,reuseaddr OPEN:/dev/null")
                        .arg(port)};
        QStringList list{tcp ? QStringLiteral("tcp-read") : QStringLiteral("udp-read")};
        if (kind == QLatin1String("qt"))
            list << QStringLiteral("--qt");
        return list;
    }
    bool socat = false;

public:
    int port = 0;

private:
    Child child;
};

// The longest time between two ticks of a 25 ms timer: how long one turn of the loop held it
// (plus up to one interval). Each tick wakes the whole window's loop: at 5 ms the watch alone
// cost this process about as much CPU as a plain reader uses at 1,000 messages/s.
class LoopWatch
{
public:
    LoopWatch()
    {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(25);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = process::monotonicNs();
            longest = std::max(longest, now - last);
            last = now;
        });
    }
    void start()
    {
        last = process::monotonicNs();
        timer.start();
    }
    double stopMs()
    {
        timer.stop();
        longest = std::max(longest, process::monotonicNs() - last);
        return double(longest) / 1e6;
    }

private:
    QTimer timer;
    qint64 last = 0;
    qint64 longest = 0;
};

class Bench
{
public:
    Bench()
    {
        window.show();
        soak::widget<QStackedWidget>(window, "stackedWidget")->setCurrentIndex(1);
        tree = soak::widget<QTreeWidget>(window, "treeWidget_EthernetList");
        view = soak::widget<QPlainTextEdit>(window, "plainTextEdit_Receive_Ethernet");
        soak::widget<QComboBox>(window, "comboBox_EthernetShowMode")->setCurrentIndex(0); // hexadecimal
    }

    // Builds one link through the page's widgets; the port is picked free by the kernel.
    EthernetConnect *build(LinkKind kind)
    {
        const soak::ServerLink server =
            soak::buildServerLink(window, kind, kind == LinkKind::UdpServer ? freeUdpPort : freeTcpPort);
        if (!server.link)
            fail(QStringLiteral("the link was not built"));
        port = server.port;
        return server.link;
    }

    soak::ScratchDirectory scratch;
    MainWindow window;
    QTreeWidget *tree = nullptr;
    QPlainTextEdit *view = nullptr;
    int port = 0;
};

std::vector<std::unique_ptr<Reader>> startReaders(const Settings &settings, bool tcp)
{
    std::vector<std::unique_ptr<Reader>> readers;
    for (const QString &kind : settings.readers) {
        if (kind == QLatin1String("socat") && !tcp)
            continue; // it counts no datagrams
        readers.push_back(std::make_unique<Reader>(kind, tcp));
    }
    return readers;
}

QString portList(int linkPort, const std::vector<std::unique_ptr<Reader>> &readers)
{
    QStringList ports{QString::number(linkPort)};
    for (const auto &reader : readers)
        ports << QString::number(reader->port);
    return ports.join(QLatin1Char(','));
}

void udpCase(const Settings &settings, const char *name, int rate)
{
    Bench bench;
    EthernetConnect *link = bench.build(LinkKind::UdpServer);
    bench.tree->setCurrentItem(bench.tree->topLevelItem(0));
    qint64 reached = 0;
    qint64 lastArrival = 0;
    QObject::connect(link, &EthernetConnect::EthernetReadData, [&] {
        ++reached;
        lastArrival = process::monotonicNs();
    });
    auto readers = startReaders(settings, false);

    LoopWatch watch;
    watch.start();
    const QString ports = portList(bench.port, readers);
    const bool python = settings.sender == QLatin1String("python");
    Child sender(python ? QStringLiteral(SYSTEM_PYTHON) : peerPath(),
                 python ? QStringList{QStringLiteral("-c"), QString::fromLatin1(kPythonSender),
                                      QString::number(settings.count), QString::number(rate), ports}
                        : QStringList{QStringLiteral("udp-send"), QStringLiteral("--count"),
                                      QString::number(settings.count), QStringLiteral("--rate"),
                                      QString::number(rate), QStringLiteral("--to"), ports});
    const int expectMs = rate > 0 ? int(settings.count * 1000 / rate) : 0;
    sender.finished(expectMs + 120000);
    const QJsonObject sent = QJsonDocument::fromJson(sender.process.readAllStandardOutput()).object();
    // The link may still be reading what the socket holds: until all are in, or 1 s idle.
    lastArrival = std::max(lastArrival, process::monotonicNs());
    waitFor([&] { return reached >= settings.count || process::monotonicNs() - lastArrival > 1000000000; },
            600000);
    const double gap = watch.stopMs();

    Line line;
    line.add("bench", "ethernet_receive").add("case", name).add("datagrams", settings.count);
    line.add("rate", rate > 0 ? QByteArray::number(rate) : QByteArray("\"max\""));
    line.add("sender", python ? "python" : "peer");
    line.add("sender_rate", qint64(sent.value(QStringLiteral("rate")).toDouble()));
    line.add("sender_seconds", sent.value(QStringLiteral("seconds")).toDouble());
    line.add("link", reached);
    qint64 best = 0;
    for (const auto &reader : readers) {
        const qint64 got = qint64(reader->reading().value(QStringLiteral("received")).toDouble());
        best = std::max(best, got);
        line.add(qPrintable(reader->name), got);
    }
    line.add("link_of_best_reader_percent", best > 0 ? 100.0 * double(reached) / double(best) : 0.0);
    line.add("target", rate > 0 ? "all" : ">= 95 % of the reader, never < 50 %");
    line.add("max_loop_gap_ms", gap);
    line.print();
}

// The view's text ends with the rendering of the last message and its line feed.
bool viewEndsWith(const QTextDocument *document, const QString &tail)
{
    const int end = document->characterCount() - 1; // the last block's own separator excluded
    if (end < tail.size())
        return false;
    for (int i = 0; i < tail.size(); ++i) {
        QChar c = document->characterAt(end - tail.size() + i);
        if (c == QChar::ParagraphSeparator)
            c = QLatin1Char('\n');
        if (c != tail.at(i))
            return false;
    }
    return true;
}

// Marks the first paint of the view's viewport after the last message reached its text.
class PaintWatch : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && textNs > 0 && shownNs == 0)
            shownNs = process::monotonicNs();
        return QObject::eventFilter(watched, event);
    }
    qint64 textNs = 0;
    qint64 shownNs = 0;
};

void tcpCase(const Settings &settings, const char *name, int rate)
{
    Bench bench;
    EthernetConnect *link = bench.build(LinkKind::TcpServer);
    auto readers = startReaders(settings, true);
    Child sender(peerPath(), {QStringLiteral("tcp-send"), QStringLiteral("--count"),
                              QString::number(settings.count), QStringLiteral("--rate"),
                              QString::number(rate), QStringLiteral("--to"), portList(bench.port, readers)});
    if (sender.line(10000) != "connected")
        fail(QStringLiteral("the sender did not connect"));
    QTreeWidgetItem *linkItem = bench.tree->topLevelItem(0);
    if (!waitFor([&] { return linkItem->childCount() == 1; }, 10000))
        fail(QStringLiteral("the client was not listed"));
    bench.tree->setCurrentItem(linkItem->child(0));

    qint64 chunks = 0;
    QObject::connect(link, &EthernetConnect::EthernetReadData, [&] { ++chunks; });
    const QString tail = QStringLiteral("5A ").repeated(16) + QLatin1Char('\n');
    PaintWatch paint;
    bench.view->viewport()->installEventFilter(&paint);
    QObject::connect(bench.view, &QPlainTextEdit::textChanged, [&] {
        if (paint.textNs == 0 && viewEndsWith(bench.view->document(), tail))
            paint.textNs = process::monotonicNs();
    });

    // The floor: this process idle for a second with its watch running, nothing sent yet.
    LoopWatch idleWatch;
    idleWatch.start();
    const double idle0 = process::cpuSeconds();
    soak::spin(1000);
    const double idlePercent = 100.0 * (process::cpuSeconds() - idle0);
    idleWatch.stopMs();

    LoopWatch watch;
    watch.start();
    const double cpu0 = process::cpuSeconds();
    const qint64 wall0 = process::monotonicNs();
    sender.process.write("go\n");
    const int expectMs = int(settings.count * 1000 / rate);
    waitFor([&] { return paint.shownNs > 0; }, expectMs + 60000);
    if (paint.shownNs == 0 && paint.textNs > 0) // nothing painted after the text came
        waitFor([&] { return paint.shownNs > 0; }, 1000);
    const qint64 endNs =
        paint.shownNs > 0 ? paint.shownNs : (paint.textNs > 0 ? paint.textNs : process::monotonicNs());
    const double cpu = process::cpuSeconds() - cpu0;
    const double wall = double(endNs - wall0) / 1e9;
    const double gap = watch.stopMs();

    const QByteArray last = sender.line(10000);
    const qint64 lastNs = last.startsWith("last ") ? last.mid(5).toLongLong() : 0;
    sender.process.closeWriteChannel();
    sender.finished(20000);
    const QJsonObject sent = QJsonDocument::fromJson(sender.line(1000)).object();

    Line line;
    line.add("bench", "ethernet_receive").add("case", name).add("messages", settings.count);
    line.add("rate", rate).add("sender_seconds", sent.value(QStringLiteral("seconds")).toDouble());
    line.add("seconds", wall).add("cpu_s", cpu).add("cpu_percent", 100.0 * cpu / wall);
    line.add("idle_cpu_percent", idlePercent).add("chunks", chunks);
    for (const auto &reader : readers) {
        const double readerCpu = reader->reading().value(QStringLiteral("cpu_s")).toDouble();
        line.add(qPrintable(reader->name + QStringLiteral("_cpu_s")), readerCpu);
        line.add(qPrintable(reader->name + QStringLiteral("_ratio")), readerCpu > 0 ? cpu / readerCpu : -1.0);
    }
    line.add("target_ratio", "<= 2, never > 3");
    line.add("last_text_ms", paint.textNs > 0 && lastNs > 0 ? double(paint.textNs - lastNs) / 1e6 : -1.0);
    line.add("last_shown_ms", paint.shownNs > 0 && lastNs > 0 ? double(paint.shownNs - lastNs) / 1e6 : -1.0);
    line.add("target_last_ms", 100).add("max_loop_gap_ms", gap).add("target_gap_ms", 250);
    line.print();
}

void clientsCase(const char *name, int clients, int batch, int intervalMs, int stayMs)
{
    process::raiseOpenFilesLimit();
    Bench bench;
    EthernetConnect *link = bench.build(LinkKind::TcpServer);
    QTreeWidgetItem *linkItem = bench.tree->topLevelItem(0);
    qint64 connected = 0;
    qint64 disconnected = 0;
    int listedMax = 0;
    qint64 lastConnectNs = 0;
    qint64 lastDisconnectNs = 0;
    // Connected after the page's own handlers, so the tree already holds the change.
    QObject::connect(link, &EthernetConnect::EthernetNewConnected, [&] {
        ++connected;
        listedMax = std::max(listedMax, linkItem->childCount());
        lastConnectNs = process::monotonicNs();
    });
    QObject::connect(link, &EthernetConnect::EthernetDisconnected, [&] {
        ++disconnected;
        lastDisconnectNs = process::monotonicNs();
    });

    const double rss0 = process::peakRssMB();
    LoopWatch watch;
    watch.start();
    const qint64 begin = process::monotonicNs();
    Child peer(peerPath(), {QStringLiteral("clients"), QStringLiteral("--port"), QString::number(bench.port),
                            QStringLiteral("--count"), QString::number(clients), QStringLiteral("--batch"),
                            QString::number(batch), QStringLiteral("--interval"), QString::number(intervalMs),
                            QStringLiteral("--stay"), QString::number(stayMs)});
    const int openMs = clients / batch * intervalMs;
    const QByteArray closing = peer.line(openMs + stayMs + 120000);
    const qint64 closingNs = closing.startsWith("closing ") ? closing.mid(8).toLongLong() : 0;
    peer.finished(20000);
    const QJsonObject opened = QJsonDocument::fromJson(peer.line(1000)).object();
    // Every client the link listed is removed again; stop once idle for 2 s.
    waitFor(
        [&] {
            const qint64 lastEvent = std::max({lastConnectNs, lastDisconnectNs, closingNs});
            return (linkItem->childCount() == 0 && disconnected >= connected) ||
                   process::monotonicNs() - lastEvent > 2000000000;
        },
        600000);
    const double gap = watch.stopMs();
    const double rss1 = process::peakRssMB();

    Line line;
    line.add("bench", "ethernet_receive").add("case", name).add("clients", clients).add("batch", batch);
    line.add("interval_ms", intervalMs).add("stay_ms", stayMs);
    line.add("peer_established", qint64(opened.value(QStringLiteral("established")).toDouble()));
    line.add("connected", connected).add("listed_max", listedMax).add("disconnected", disconnected);
    line.add("left_listed", linkItem->childCount());
    line.add("last_listed_s", lastConnectNs > 0 ? double(lastConnectNs - begin) / 1e9 : -1.0);
    line.add("removed_after_close_s",
             lastDisconnectNs > 0 && closingNs > 0 ? double(lastDisconnectNs - closingNs) / 1e9 : -1.0);
    line.add("max_loop_gap_ms", gap).add("target_gap_ms", 250);
    line.add("peak_rss_before_mb", rss0).add("peak_rss_after_mb", rss1);
    line.add("peak_rss_growth_mb", rss1 - rss0).add("target_growth_mb", 100);
    line.print();
}

const QStringList kCases{QStringLiteral("udp-2000"),  QStringLiteral("udp-20000"),
                         QStringLiteral("udp-max"),   QStringLiteral("tcp-1000"),
                         QStringLiteral("tcp-10000"), QStringLiteral("clients-5000"),
                         QStringLiteral("burst-2000")};

int runOne(const Settings &settings)
{
    const QString &name = settings.name;
    const QByteArray latin = name.toLatin1();
    if (name == QLatin1String("udp-2000"))
        udpCase(settings, latin.constData(), 2000);
    else if (name == QLatin1String("udp-20000"))
        udpCase(settings, latin.constData(), 20000);
    else if (name == QLatin1String("udp-max"))
        udpCase(settings, latin.constData(), 0);
    else if (name == QLatin1String("tcp-1000"))
        tcpCase(settings, latin.constData(), 1000);
    else if (name == QLatin1String("tcp-10000"))
        tcpCase(settings, latin.constData(), 10000);
    else if (name == QLatin1String("clients-5000"))
        clientsCase(latin.constData(), settings.clients > 0 ? settings.clients : 5000, 25, 20,
                    settings.stayMs >= 0 ? settings.stayMs : 3000);
    else if (name == QLatin1String("burst-2000")) {
        const int clients = settings.clients > 0 ? settings.clients : 2000;
        clientsCase(latin.constData(), clients, clients, 0, settings.stayMs >= 0 ? settings.stayMs : 5000);
    } else {
        std::fprintf(stderr, "bench_ethernet_receive: unknown case %s\n", latin.constData());
        return 2;
    }
    return 0;
}

// Each case in a process of its own; their lines pass through.
int runAll(const QStringList &arguments, const Settings &settings)
{
    int status = 0;
    for (int round = 0; round < settings.repeat; ++round) {
        for (const QString &name : kCases) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QCoreApplication::applicationFilePath(), QStringList{name} + arguments);
            if (!child.waitForFinished(-1) || child.exitCode() != 0)
                status = 1;
        }
    }
    return status;
}

} // namespace

int main(int argc, char *argv[])
{
    soak::preferOffscreen();
    QApplication app(argc, argv);
    Settings settings;
    QStringList passOn; // the options, for the processes of all
    const QStringList arguments = app.arguments().mid(1);
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        const QString value = i + 1 < arguments.size() ? arguments.at(i + 1) : QString();
        if (!arg.startsWith(QLatin1String("--"))) {
            settings.name = arg;
            continue;
        }
        ++i;
        if (arg == QLatin1String("--count"))
            settings.count = std::max<qint64>(1, value.toLongLong());
        else if (arg == QLatin1String("--clients"))
            settings.clients = value.toInt();
        else if (arg == QLatin1String("--stay"))
            settings.stayMs = value.toInt();
        else if (arg == QLatin1String("--readers"))
            settings.readers = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (arg == QLatin1String("--sender"))
            settings.sender = value;
        else if (arg == QLatin1String("--repeat"))
            settings.repeat = std::max(1, value.toInt());
        else
            fail(QStringLiteral("unknown option ") + arg);
        if (arg != QLatin1String("--repeat"))
            passOn << arg << value;
    }
    if (settings.readers.isEmpty()) {
        settings.readers = QStringList{QStringLiteral("posix"), QStringLiteral("qt")};
        if (QFile::exists(QStringLiteral(SYSTEM_PYTHON)))
            settings.readers << QStringLiteral("python");
        if (QFile::exists(QStringLiteral("/usr/bin/socat")))
            settings.readers << QStringLiteral("socat");
    }
    if (settings.name == QLatin1String("all"))
        return runAll(passOn, settings);
    return runOne(settings);
}
