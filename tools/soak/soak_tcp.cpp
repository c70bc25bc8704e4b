// TCP soak: N connect/send/disconnect cycles (argument, default 20000) against a TCP
// server link that the page built and shows in its tree, while a few clients stay
// connected throughout. At the end the tree and the link's records hold only those
// clients, and the resident size has grown by less than 20 MB.
#include "mainwindow.h"

#include "ethernetconnect.h"
#include "loopback.h"
#include "probe.h"
#include "soak.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTreeWidget>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kStayingClients = 3;

} // namespace

int main(int argc, char **argv)
{
    soak::preferOffscreen();
    QApplication app(argc, argv);
    const int cycles = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    soak::ScratchDirectory scratch;

    MainWindow window;
    window.show();
    auto *tree = soak::widget<QTreeWidget>(window, "treeWidget_EthernetList");
    soak::widget<QComboBox>(window, "comboBox_EthernetModel")->setCurrentIndex(0);
    quint16 port = 0;
    for (int attempt = 0; attempt < 5 && MainWindowProbe::links(window).isEmpty(); ++attempt) {
        port = freeTcpPort();
        soak::widget<QSpinBox>(window, "spinBox_LocalPort")->setValue(port);
        soak::widget<QPushButton>(window, "pushButton_BuildEthernet")->click();
    }
    if (MainWindowProbe::links(window).size() != 1) {
        std::fprintf(stderr, "no TCP server link\n");
        return 1;
    }
    EthernetConnect *link = MainWindowProbe::links(window).first();
    QTreeWidgetItem *linkItem = tree->topLevelItem(0);

    int accepted = 0;
    int dropped = 0;
    qint64 bytesStored = 0;
    QObject::connect(link, &EthernetConnect::EthernetNewConnected, &app, [&] { ++accepted; });
    QObject::connect(link, &EthernetConnect::EthernetDisconnected, &app, [&] { ++dropped; });
    QObject::connect(link, &EthernetConnect::EthernetReadData, &app,
                     [&](const QString &, const QByteArray &buffer) { bytesStored = buffer.size(); });

    const QHostAddress loopback(QHostAddress::LocalHost);
    std::vector<std::unique_ptr<QTcpSocket>> staying;
    for (int i = 0; i < kStayingClients; ++i) {
        staying.emplace_back(new QTcpSocket);
        staying.back()->connectToHost(loopback, port);
        if (!soak::waitUntil([&] { return accepted == i + 1; }, 5000)) {
            std::fprintf(stderr, "a staying client was not accepted\n");
            return 1;
        }
    }
    // A few cycles first, so that the baseline holds what any first use allocates once.
    const int warmUp = std::min(200, cycles);
    double rssBaseline = -1;
    QElapsedTimer clock;
    clock.start();
    int failures = 0;
    for (int cycle = 0; cycle < cycles + warmUp; ++cycle) {
        if (cycle == warmUp) {
            soak::waitUntil([&] { return dropped == warmUp; }, 5000);
            rssBaseline = soak::rssMB();
        }
        QTcpSocket client;
        client.connectToHost(loopback, port);
        const int before = accepted;
        if (!client.waitForConnected(5000) || !soak::waitUntil([&] { return accepted > before; }, 5000)) {
            ++failures;
            continue;
        }
        const QByteArray message = "cycle " + QByteArray::number(cycle) + '\n';
        client.write(message);
        client.waitForBytesWritten(5000);
        soak::waitUntil([&] { return bytesStored > 0; }, 5000);
        bytesStored = 0;
        // Both ways of leaving: an orderly close and a reset.
        if (cycle % 2 == 0)
            client.disconnectFromHost();
        else
            client.abort();
        if (cycle > warmUp && (cycle - warmUp) % 5000 == 0) {
            std::printf("soak_tcp: %d cycles, %.0f s, rss %.1f MB, tree children %d\n", cycle - warmUp,
                        double(clock.elapsed()) / 1000.0, soak::rssMB(), linkItem->childCount());
            std::fflush(stdout);
        }
    }
    const int expectedDrops = cycles + warmUp - failures;
    soak::waitUntil([&] { return dropped >= expectedDrops; }, 10000);
    soak::spin(200); // any late report would show now
    const double rssEnd = soak::rssMB();
    const double seconds = double(clock.elapsed()) / 1000.0;

    // Only the staying clients are left, in the tree and in the records, under their names.
    QStringList records;
    for (const EthernetTcpSocket &client : link->TcpSockets)
        records << *client.ClientName;
    QStringList items;
    for (int i = 0; i < linkItem->childCount(); ++i)
        items << linkItem->child(i)->text(0);
    QStringList expected;
    for (const auto &client : staying)
        expected << QString::asprintf("127.0.0.1 Port: %u", unsigned(client->localPort()));
    const bool staysConnected = std::all_of(staying.begin(), staying.end(), [](const auto &client) {
        return client->state() == QAbstractSocket::ConnectedState;
    });

    std::printf("soak_tcp: %d cycles in %.1f s (%.0f per s), %d failed to connect, %d accepted, %d dropped\n",
                cycles, seconds, (cycles + warmUp) / std::max(seconds, 0.001), failures, accepted, dropped);
    std::printf("soak_tcp: records [%s], tree [%s]\n", qPrintable(records.join(QStringLiteral(", "))),
                qPrintable(items.join(QStringLiteral(", "))));
    std::printf("soak_tcp: rss after warm-up %.1f MB, at the end %.1f MB, growth %.1f MB (limit 20)\n",
                rssBaseline, rssEnd, rssEnd - rssBaseline);
    const bool passed = failures == 0 && dropped == expectedDrops && records == expected &&
                        items == expected && staysConnected && rssEnd - rssBaseline < 20.0;
    return soak::verdict("soak_tcp", passed);
}
