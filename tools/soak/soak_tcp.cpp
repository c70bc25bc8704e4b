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
#include <QTcpServer>
#include <QTcpSocket>
#include <QTreeWidget>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kStayingClients = 3;

// What the link has reported so far.
struct LinkReports
{
    int accepted = 0;
    int dropped = 0;
    qint64 bytesStored = 0;
};

void countReports(EthernetConnect *link, LinkReports &reports)
{
    QObject::connect(link, &EthernetConnect::EthernetNewConnected, qApp, [&reports] { ++reports.accepted; });
    QObject::connect(link, &EthernetConnect::EthernetDisconnected, qApp, [&reports] { ++reports.dropped; });
    QObject::connect(
        link, &EthernetConnect::EthernetReadData, qApp,
        [&reports](const QString &, const QByteArray &buffer) { reports.bytesStored = buffer.size(); });
}

// Clients that stay connected for the whole run, each accepted before the next connects.
bool connectStayingClients(std::vector<std::unique_ptr<QTcpSocket>> &staying, quint16 port,
                           const LinkReports &reports)
{
    for (int i = 0; i < kStayingClients; ++i) {
        staying.emplace_back(new QTcpSocket);
        staying.back()->connectToHost(QHostAddress(QHostAddress::LocalHost), port);
        if (!soak::waitUntil([&] { return reports.accepted == i + 1; }, 5000))
            return false;
    }
    return true;
}

struct CycleRun
{
    int warmUp = 0;
    int failures = 0; // cycles whose client was not accepted
    double rssBaseline = -1;
};

// The warm-up and then `cycles` cycles of a client that connects, sends one line, waits
// until the link has stored it and leaves; the baseline is read after the warm-up, so
// that it holds what any first use allocates once.
CycleRun runCycles(int cycles, quint16 port, LinkReports &reports, const QTreeWidgetItem *linkItem,
                   const QElapsedTimer &clock)
{
    const QHostAddress loopback(QHostAddress::LocalHost);
    CycleRun run;
    run.warmUp = std::min(200, cycles);
    for (int cycle = 0; cycle < cycles + run.warmUp; ++cycle) {
        if (cycle == run.warmUp) {
            soak::waitUntil([&] { return reports.dropped == run.warmUp; }, 5000);
            run.rssBaseline = soak::rssMB();
        }
        QTcpSocket client;
        client.connectToHost(loopback, port);
        const int before = reports.accepted;
        if (!client.waitForConnected(5000) ||
            !soak::waitUntil([&] { return reports.accepted > before; }, 5000)) {
            ++run.failures;
            continue;
        }
        const QByteArray message = "cycle " + QByteArray::number(cycle) + '\n';
        client.write(message);
        client.waitForBytesWritten(5000);
        soak::waitUntil([&] { return reports.bytesStored > 0; }, 5000);
        reports.bytesStored = 0;
        // Both ways of leaving: an orderly close and a reset.
        if (cycle % 2 == 0)
            client.disconnectFromHost();
        else
            client.abort();
        if (cycle > run.warmUp && (cycle - run.warmUp) % 5000 == 0) {
            std::printf("soak_tcp: %d cycles, %.0f s, rss %.1f MB, tree children %d\n", cycle - run.warmUp,
                        double(clock.elapsed()) / 1000.0, soak::rssMB(), linkItem->childCount());
            std::fflush(stdout);
        }
    }
    return run;
}

QStringList recordedClients(const EthernetConnect *link)
{
    QStringList names;
    for (const EthernetTcpSocket &client : link->TcpSockets)
        names << *client.ClientName;
    return names;
}

QStringList listedClients(const QTreeWidgetItem *linkItem)
{
    QStringList names;
    for (int i = 0; i < linkItem->childCount(); ++i)
        names << linkItem->child(i)->text(0);
    return names;
}

QStringList clientNames(const std::vector<std::unique_ptr<QTcpSocket>> &clients)
{
    QStringList names;
    for (const auto &client : clients)
        names << QString::asprintf("127.0.0.1 Port: %u", unsigned(client->localPort()));
    return names;
}

} // namespace

int main(int argc, char **argv)
{
    soak::preferOffscreen();
    QApplication app(argc, argv);
    soak::ScratchDirectory scratch;
    const int cycles = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;

    MainWindow window;
    window.show();
    const soak::ServerLink server = soak::buildServerLink(window, LinkKind::TcpServer, freeTcpPort);
    if (!server.link)
        return 1;
    const QTreeWidgetItem *linkItem =
        soak::widget<QTreeWidget>(window, "treeWidget_EthernetList")->topLevelItem(0);
    LinkReports reports;
    countReports(server.link, reports);

    std::vector<std::unique_ptr<QTcpSocket>> staying;
    if (!connectStayingClients(staying, server.port, reports)) {
        std::fprintf(stderr, "a staying client was not accepted\n");
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    const CycleRun run = runCycles(cycles, server.port, reports, linkItem, clock);
    const int expectedDrops = cycles + run.warmUp - run.failures;
    soak::waitUntil([&] { return reports.dropped >= expectedDrops; }, 10000);
    soak::spin(200); // any late report would show now
    const double rssEnd = soak::rssMB();
    const double seconds = double(clock.elapsed()) / 1000.0;

    // Only the staying clients are left, in the tree and in the records, under their names.
    const QStringList records = recordedClients(server.link);
    const QStringList items = listedClients(linkItem);
    const QStringList expected = clientNames(staying);
    const bool staysConnected = std::all_of(staying.begin(), staying.end(), [](const auto &client) {
        return client->state() == QAbstractSocket::ConnectedState;
    });

    std::printf("soak_tcp: %d cycles in %.1f s (%.0f per s), %d failed to connect, %d accepted, %d dropped\n",
                cycles, seconds, (cycles + run.warmUp) / std::max(seconds, 0.001), run.failures,
                reports.accepted, reports.dropped);
    std::printf("soak_tcp: records [%s], tree [%s]\n", qPrintable(records.join(QStringLiteral(", "))),
                qPrintable(items.join(QStringLiteral(", "))));
    std::printf("soak_tcp: rss after warm-up %.1f MB, at the end %.1f MB, growth %.1f MB (limit 20)\n",
                run.rssBaseline, rssEnd, rssEnd - run.rssBaseline);
    const bool passed = run.failures == 0 && reports.dropped == expectedDrops && records == expected &&
                        items == expected && staysConnected && rssEnd - run.rssBaseline < 20.0;
    return soak::verdict("soak_tcp", passed);
}
