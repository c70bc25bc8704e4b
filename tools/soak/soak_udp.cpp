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
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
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

} // namespace

int main(int argc, char **argv)
{
    soak::preferOffscreen();
    QApplication app(argc, argv);
    const int datagrams = argc > 1 ? std::max(kBurst, std::atoi(argv[1])) : 1000000;
    const bool shown = argc > 2 && std::strcmp(argv[2], "shown") == 0;
    soak::ScratchDirectory scratch;

    MainWindow window;
    window.show();
    auto *tree = soak::widget<QTreeWidget>(window, "treeWidget_EthernetList");
    soak::widget<QComboBox>(window, "comboBox_EthernetModel")->setCurrentIndex(2);
    quint16 port = 0;
    for (int attempt = 0; attempt < 5 && MainWindowProbe::links(window).isEmpty(); ++attempt) {
        port = freeUdpPort();
        soak::widget<QSpinBox>(window, "spinBox_LocalPort")->setValue(port);
        soak::widget<QPushButton>(window, "pushButton_BuildEthernet")->click();
    }
    if (MainWindowProbe::links(window).size() != 1) {
        std::fprintf(stderr, "no UDP server link\n");
        return 1;
    }
    EthernetConnect *link = MainWindowProbe::links(window).first();
    if (shown)
        tree->setCurrentItem(tree->topLevelItem(0));

    qint64 stored = 0;
    int largestBuffer = 0;
    bool endsWithNewest = true;
    std::deque<QByteArray> inFlight; // sent and not yet stored, oldest first
    QObject::connect(
        link, &EthernetConnect::EthernetReadData, &app, [&](const QString &, const QByteArray &buffer) {
            ++stored;
            largestBuffer = std::max(largestBuffer, int(buffer.size()));
            endsWithNewest = endsWithNewest && !inFlight.empty() && buffer.endsWith(inFlight.front() + '\n');
            if (!inFlight.empty())
                inFlight.pop_front();
        });

    QUdpSocket sender;
    if (!sender.bind(QHostAddress(QHostAddress::LocalHost), 0)) {
        std::fprintf(stderr, "no sender socket\n");
        return 1;
    }
    const QHostAddress loopback(QHostAddress::LocalHost);
    std::mt19937 random(1000000);
    QByteArray payload(512 + 64, Qt::Uninitialized);
    for (char &b : payload)
        b = char(random());

    double rssBaseline = -1;
    const int warmUp = std::min(10000, datagrams / 10);
    QElapsedTimer clock;
    clock.start();
    bool lost = false;
    for (int sent = 0; sent < datagrams && !lost;) {
        if (sent >= warmUp && rssBaseline < 0)
            rssBaseline = soak::rssMB();
        for (int i = 0; i < kBurst && sent < datagrams; ++i, ++sent) {
            const int size = int(random() % 513);
            inFlight.push_back(payload.mid(int(random() % 64), size));
            if (sender.writeDatagram(inFlight.back(), loopback, port) != size) {
                lost = true;
                break;
            }
        }
        lost = lost || !soak::waitUntil([&] { return stored == sent; }, 5000);
        if (sent % 200000 == 0) {
            std::printf("soak_udp: %d datagrams, %.0f s, rss %.1f MB\n", sent,
                        double(clock.elapsed()) / 1000.0, soak::rssMB());
            std::fflush(stdout);
        }
    }
    const double seconds = double(clock.elapsed()) / 1000.0;
    const double rssEnd = soak::rssMB();
    std::printf("soak_udp: %lld of %d datagrams stored in %.1f s (%.0f per s), view %s\n",
                static_cast<long long>(stored), datagrams, seconds, stored / std::max(seconds, 0.001),
                shown ? "shown" : "not shown");
    std::printf("soak_udp: largest buffer %d bytes (limit 3000), every buffer ends with its datagram: %s\n",
                largestBuffer, endsWithNewest ? "yes" : "no");
    std::printf("soak_udp: rss after %d datagrams %.1f MB, at the end %.1f MB, growth %.1f MB (limit 20)\n",
                warmUp, rssBaseline, rssEnd, rssEnd - rssBaseline);
    const bool passed = !lost && stored == datagrams && largestBuffer <= 3000 && endsWithNewest &&
                        rssEnd - rssBaseline < 20.0;
    return soak::verdict("soak_udp", passed);
}
