// UDP soak: N datagrams (argument, default 1000000) of 0 to 512 bytes from the loopback
// into a UDP server link that the page built. The link's buffer stays bounded after
// every datagram, and the resident size grows by less than 20 MB. With a second
// argument "shown", the link is the tree's current item, so every datagram also
// redraws the receive view.
#include "mainwindow.h"

#include "ethernetconnect.h"
#include "loopback.h"
#include "probe.h"
#include "soak.h"

#include <QApplication>
#include <QTreeWidget>
#include <QUdpSocket>

#include <algorithm>
#include <cstring>
#include <deque>
#include <random>

namespace {

// Sent in bursts that the link has read before the next, so that none is lost in a
// full socket buffer and each one counts.
constexpr int kBurst = 64;

// What the link has stored, checked at every report.
struct Stored
{
    qint64 count = 0;
    int largestBuffer = 0;
    bool endsWithNewest = true;
    std::deque<QByteArray> inFlight; // sent and not yet stored, oldest first
};

void checkEveryBuffer(EthernetConnect *link, Stored &stored)
{
    QObject::connect(link, &EthernetConnect::EthernetReadData, qApp,
                     [&stored](const QString &, const QByteArray &buffer) {
                         ++stored.count;
                         stored.largestBuffer = std::max(stored.largestBuffer, int(buffer.size()));
                         stored.endsWithNewest = stored.endsWithNewest && !stored.inFlight.empty() &&
                                                 buffer.endsWith(stored.inFlight.front() + '\n');
                         if (!stored.inFlight.empty())
                             stored.inFlight.pop_front();
                     });
}

struct SendRun
{
    int warmUp = 0;
    bool lost = false; // a datagram not sent whole, or a burst not stored in time
    double rssBaseline = -1;
};

// `datagrams` datagrams of 0 to 512 random bytes in bursts, each burst stored before the
// next goes; the baseline is read after a warm-up tenth (at most 10000).
SendRun sendInBursts(QUdpSocket &sender, quint16 port, int datagrams, Stored &stored,
                     const QElapsedTimer &clock)
{
    const QHostAddress loopback(QHostAddress::LocalHost);
    std::mt19937 random(1000000);
    QByteArray payload(512 + 64, Qt::Uninitialized);
    for (char &b : payload)
        b = char(random());

    SendRun run;
    run.warmUp = std::min(10000, datagrams / 10);
    for (int sent = 0; sent < datagrams && !run.lost;) {
        if (sent >= run.warmUp && run.rssBaseline < 0)
            run.rssBaseline = soak::rssMB();
        for (int i = 0; i < kBurst && sent < datagrams; ++i, ++sent) {
            const int size = int(random() % 513);
            stored.inFlight.push_back(payload.mid(int(random() % 64), size));
            if (sender.writeDatagram(stored.inFlight.back(), loopback, port) != size) {
                run.lost = true;
                break;
            }
        }
        run.lost = run.lost || !soak::waitUntil([&] { return stored.count == sent; }, 5000);
        if (sent % 200000 == 0) {
            std::printf("soak_udp: %d datagrams, %.0f s, rss %.1f MB\n", sent,
                        double(clock.elapsed()) / 1000.0, soak::rssMB());
            std::fflush(stdout);
        }
    }
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    soak::preferOffscreen();
    QApplication app(argc, argv);
    soak::ScratchDirectory scratch;
    const int datagrams = argc > 1 ? std::max(kBurst, std::atoi(argv[1])) : 1000000;
    const bool shown = argc > 2 && std::strcmp(argv[2], "shown") == 0;

    MainWindow window;
    window.show();
    const soak::ServerLink server = soak::buildServerLink(window, LinkKind::UdpServer, freeUdpPort);
    if (!server.link)
        return 1;
    if (shown) {
        auto *tree = soak::widget<QTreeWidget>(window, "treeWidget_EthernetList");
        tree->setCurrentItem(tree->topLevelItem(0));
    }
    Stored stored;
    checkEveryBuffer(server.link, stored);

    QUdpSocket sender;
    if (!sender.bind(QHostAddress(QHostAddress::LocalHost), 0)) {
        std::fprintf(stderr, "no sender socket\n");
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    const SendRun run = sendInBursts(sender, server.port, datagrams, stored, clock);
    const double seconds = double(clock.elapsed()) / 1000.0;
    const double rssEnd = soak::rssMB();
    std::printf("soak_udp: %lld of %d datagrams stored in %.1f s (%.0f per s), view %s\n",
                static_cast<long long>(stored.count), datagrams, seconds,
                stored.count / std::max(seconds, 0.001), shown ? "shown" : "not shown");
    std::printf("soak_udp: largest buffer %d bytes (limit 3000), every buffer ends with its datagram: %s\n",
                stored.largestBuffer, stored.endsWithNewest ? "yes" : "no");
    std::printf("soak_udp: rss after %d datagrams %.1f MB, at the end %.1f MB, growth %.1f MB (limit 20)\n",
                run.warmUp, run.rssBaseline, rssEnd, rssEnd - run.rssBaseline);
    const bool passed = !run.lost && stored.count == datagrams && stored.largestBuffer <= 3000 &&
                        stored.endsWithNewest && rssEnd - run.rssBaseline < 20.0;
    return soak::verdict("soak_udp", passed);
}
