/*
 * Checks EthernetConnect over real loopback sockets as TCP server, TCP client, UDP server and UDP
 * client. Links come from the build helpers, which retry on another port when an initialiser
 * returns an empty title, or from Feed, which also sets up the far end and the signal spies. Bytes
 * written by the far end pass through the event loop into a link buffer, and the tests compare
 * that buffer with the recorded EthernetReadData signals. Nearly all waiting is by polling with a
 * timeout, because both ends live in one thread and progress only while events are processed.
 * Debug output is collected in a shared list that is emptied before each test run.
 */
#include "ethernetconnect.h"
#include "linkkind.h"
#include "loopback.h"
#include "receivebuffer.h"

#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Upper bound in milliseconds for a single wait. The waits poll and return as soon as their
// condition holds, so a large value costs time only when a test fails.
constexpr int kWait = 5000;
constexpr int kLimit = core::kReceiveBufferLimit;

// The debug lines of UDP client links, kept off the log and available for checks.
QStringList debugLines;
// Set once in initTestCase. Messages other than debug ones are passed on to it, so warnings still
// come out.
QtMessageHandler previousHandler = nullptr;

void captureDebugLines(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Debug messages end here and are not forwarded. Everything else falls through to the earlier
    // handler, or is dropped if there was none.
    if (type == QtDebugMsg) {
        debugLines << message;
        return;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

// A free port may be taken by a test running in parallel before the link binds it: retry.
template <typename Init>
std::unique_ptr<EthernetConnect> buildOnFreePort(quint16 (*probe)(), quint16 *port, Init init)
{
    // Each attempt uses a new link, because a failed initialiser can leave state behind, such as
    // the UDP socket and peer port that busyPortGivesEmptyTitle looks for. After 20 failures the
    // caller gets null.
    for (int attempt = 0; attempt < 20; ++attempt) {
        auto link = std::make_unique<EthernetConnect>();
        // The probe gives only a candidate. Zero counts as a failed probe and uses up an attempt
        // without touching the link.
        const quint16 candidate = probe();
        // An empty title is the initialiser's failure report. The port is written only on success,
        // so the caller's value stays as it was when null is returned.
        if (candidate != 0 && !init(*link, candidate).isEmpty()) {
            *port = candidate;
            return link;
        }
    }
    return nullptr;
}

std::unique_ptr<EthernetConnect> buildTcpServer(quint16 *port)
{
    // The test needs the chosen port afterwards to connect its clients, hence the out parameter
    // beside the returned link.
    return buildOnFreePort(freeTcpPort, port, [](EthernetConnect &link, quint16 p) {
        return link.Initialize_EthernetTcpServer(p);
    });
}

std::unique_ptr<EthernetConnect> buildUdpServer(quint16 *port)
{
    return buildOnFreePort(freeUdpPort, port, [](EthernetConnect &link, quint16 p) {
        return link.Initialize_EthernetUdpServer(p);
    });
}

std::unique_ptr<EthernetConnect> buildUdpClient(const QString &address, quint16 remotePort,
                                                quint16 *localPort)
{
    // The captures are references to this function's parameters. That works because the lambda is
    // called only inside buildOnFreePort, before those parameters go out of scope.
    return buildOnFreePort(freeUdpPort, localPort, [&](EthernetConnect &link, quint16 p) {
        return link.Initialize_EthernetUdpClient(address, remotePort, p);
    });
}

bool ipv6LoopbackAvailable()
{
    // Listening on port 0 lets the system pick a port, so a failure points to the address and not
    // to a port clash. The probe stops listening when it is destroyed on return.
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHostIPv6, 0);
}

// Every signal of one link, to show what it reported and that it reported nothing else.
struct LinkSpies
{
    // The spies record only what is emitted after this point. To catch a signal, construct them
    // before the step that may cause it, as Feed does for the TCP client.
    explicit LinkSpies(EthernetConnect *link)
        : built(link, &EthernetConnect::EthernetBuildSuccessful),
          newConnected(link, &EthernetConnect::EthernetNewConnected),
          disconnected(link, &EthernetConnect::EthernetDisconnected),
          icoChange(link, &EthernetConnect::EthernetIcoChange),
          clientConnected(link, &EthernetConnect::TcpClientConnected),
          readData(link, &EthernetConnect::EthernetReadData)
    {
    }
    // Comparing this sum before and after a step shows that no signal of any of the six kinds was
    // added, without naming each one.
    int total() const
    {
        return built.count() + newConnected.count() + disconnected.count() + icoChange.count() +
               clientConnected.count() + readData.count();
    }
    QSignalSpy built;
    QSignalSpy newConnected;
    QSignalSpy disconnected;
    QSignalSpy icoChange;
    QSignalSpy clientConnected;
    QSignalSpy readData;
};

// One link fed over loopback by its far end: a client of a TCP server link, the server of a
// TCP client link, or a UDP socket sending to a UDP link.
struct Feed
{
    // Members are destroyed in reverse order, so the far end goes first, then the spies, and the
    // link last. Keep the link declared ahead of the spies that watch it.
    std::unique_ptr<EthernetConnect> link;
    std::unique_ptr<LinkSpies> spies;
    std::unique_ptr<QTcpServer> farServer;
    std::unique_ptr<QTcpSocket> farClient;
    // Not owned here. It points to farClient for a server link, or to a socket that belongs to
    // farServer for a client link. It stays null for UDP, and write() chooses the transport by
    // that.
    QTcpSocket *farTcp = nullptr;
    std::unique_ptr<QUdpSocket> farUdp;
    // The port the link itself is bound to. It stays 0 for a TCP client link, whose far end never
    // needs it.
    quint16 linkPort = 0;
    LinkKind kind = LinkKind::TcpClient;

    // Call once on a fresh Feed and use the other methods only after it returned true. A false
    // return can leave some members set and others null.
    bool open(LinkKind k)
    {
        kind = k;
        switch (kind) {
        case LinkKind::TcpServer:
            link = buildTcpServer(&linkPort);
            if (!link)
                return false;
            spies = std::make_unique<LinkSpies>(link.get());
            farClient = std::make_unique<QTcpSocket>();
            farClient->connectToHost(QHostAddress::LocalHost, linkPort);
            farTcp = farClient.get();
            // Both ends must be ready, and they learn of the connection through separate events.
            // Waiting for the record also makes TcpSockets.at(0) valid for buffer().
            return QTest::qWaitFor(
                [this] {
                    return link->TcpSockets.size() == 1 && farTcp->state() == QAbstractSocket::ConnectedState;
                },
                kWait);
        case LinkKind::TcpClient:
            // The far server has to listen first, because its system-chosen port is an argument of
            // the link's initialiser.
            farServer = std::make_unique<QTcpServer>();
            if (!farServer->listen(QHostAddress::LocalHost, 0))
                return false;
            link = std::make_unique<EthernetConnect>();
            // Unlike the other kinds, the spies are attached before initialising, since the
            // connection signal is what this branch waits for.
            spies = std::make_unique<LinkSpies>(link.get());
            link->Initialize_EthernetTcpClient("127.0.0.1", farServer->serverPort(), 1);
            if (!QTest::qWaitFor([this] { return spies->clientConnected.count() == 1; }, kWait))
                return false;
            // The link can see the connection before farServer has handled its own event. Without
            // this second wait nextPendingConnection() could return null.
            if (!QTest::qWaitFor([this] { return farServer->hasPendingConnections(); }, kWait))
                return false;
            farTcp = farServer->nextPendingConnection();
            return true;
        case LinkKind::UdpServer:
            link = buildUdpServer(&linkPort);
            if (!link)
                return false;
            spies = std::make_unique<LinkSpies>(link.get());
            farUdp = std::make_unique<QUdpSocket>();
            // Binding gives the sender a fixed port right away, so tests can compare it with the
            // link's SidePort.
            return farUdp->bind(QHostAddress(QHostAddress::LocalHost), 0);
        case LinkKind::UdpClient:
            // The far socket is bound before the link is built, because the link accepts data only
            // from the address and port it was given as its target.
            farUdp = std::make_unique<QUdpSocket>();
            if (!farUdp->bind(QHostAddress(QHostAddress::LocalHost), 0))
                return false;
            link = buildUdpClient("127.0.0.1", farUdp->localPort(), &linkPort);
            if (!link)
                return false;
            spies = std::make_unique<LinkSpies>(link.get());
            return true;
        }
        return false;
    }

    // The buffer that the far end's bytes land in.
    QByteArray *buffer() const
    {
        // A server link keeps one buffer per client, and at(0) is the client made in open(). The
        // other kinds have a single buffer. The pointer belongs to the link, so don't use it after
        // the link is reset.
        return kind == LinkKind::TcpServer ? link->TcpSockets.at(0).ReceiveBuffer : link->ReceiveBuffer;
    }

    void write(const QByteArray &bytes)
    {
        if (farTcp) {
            farTcp->write(bytes);
            // Pushes the bytes to the system now where possible, instead of leaving them queued
            // until the event loop next runs.
            farTcp->flush();
        } else {
            // One call makes exactly one datagram, even for an empty array, which emptyDatagram
            // depends on.
            farUdp->writeDatagram(bytes, QHostAddress::LocalHost, linkPort);
        }
    }

    // Sends one chunk and waits for the link to report it.
    bool send(const QByteArray &bytes)
    {
        // The count is taken before writing, so earlier reports can't satisfy the wait. The test
        // is "more than", not "one more", because a TCP stream may deliver one write in several
        // pieces. The wait ends at the first of them.
        const int before = spies->readData.count();
        write(bytes);
        return QTest::qWaitFor([&] { return spies->readData.count() > before; }, kWait);
    }
};

// The texts become data row names, so they must differ between kinds to keep the rows apart in the
// test output.
const char *kindName(LinkKind kind)
{
    switch (kind) {
    case LinkKind::TcpServer:
        return "server client";
    case LinkKind::TcpClient:
        return "tcp client";
    case LinkKind::UdpServer:
        return "udp server";
    case LinkKind::UdpClient:
        return "udp client";
    }
    return "";
}

// Repeats 23 consecutive characters: with 'a' the bytes run from a to w and start again at index
// 23. A prefill from 'A' and a chunk from 'a' share no characters, so a cut at the wrong place
// changes the compared bytes. Size 0 gives an empty array.
QByteArray pattern(int size, char first)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(first + i % 23);
    return bytes;
}

} // namespace

// Lets LinkKind be stored in a QVariant, which the data columns and QFETCH need. It has to stand
// outside the unnamed namespace.
Q_DECLARE_METATYPE(LinkKind)

class TestLinks : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots by name: initTestCase runs once, init runs before every test
    // function and data row, and a slot ending in _data supplies the rows for its namesake.
    void initTestCase();
    void init();

    void titlesAndQuietInitialisers();
    void busyPortGivesEmptyTitle_data();
    void busyPortGivesEmptyTitle();

    void clientNames_data();
    void clientNames();
    void clientsLeaveInAnyOrder_data();
    void clientsLeaveInAnyOrder();
    void serverFreesSocketsOfLeftClients();

    void tcpClientConnectDataDisconnect();
    void tcpClientRefusedStaysSilent();

    void udpServerAnswersLastSender();
    void udpClientDropsOtherSenders();
    void udpClientComparesAddressText();
    void emptyDatagram_data();
    void emptyDatagram();

    void trims_data();
    void trims();
    void smallChunksStayBounded_data();
    void smallChunksStayBounded();
    void burstStaysBounded_data();
    void burstStaysBounded();

    void destroyServerWithClientsAndPendingRemoval();
    void destroyConnectedTcpClient();
};

void TestLinks::initTestCase()
{
    previousHandler = qInstallMessageHandler(captureDebugLines);
}

void TestLinks::init()
{
    // The UDP client tests expect an exact number of lines, so lines left by an earlier row would
    // break their counts.
    debugLines.clear();
}

void TestLinks::titlesAndQuietInitialisers()
{
    quint16 port = 0;
    {
        EthernetConnect link;
        LinkSpies spies(&link);
        // There is a single attempt here instead of buildOnFreePort, because the spies must be in
        // place before the initialiser runs. A lost port race therefore skips the test.
        port = freeTcpPort();
        const QString title = link.Initialize_EthernetTcpServer(port);
        if (title.isEmpty())
            QSKIP("free port taken meanwhile");
        QCOMPARE(title, QString("TCP Server Port: %1").arg(port));
        QCOMPARE(link.Title, title);
        // No events are processed between initialising and this check, so it covers signals
        // emitted directly by the initialiser.
        QCOMPARE(spies.total(), 0);
    }
    {
        // The address text is taken as given, not normalised.
        EthernetConnect link;
        LinkSpies spies(&link);
        // Nothing has to listen there. The title is returned before the outcome of the connection
        // attempt is known, and the link is destroyed without waiting for it.
        const QString title = link.Initialize_EthernetTcpClient("::1", 65535, 12);
        QCOMPARE(title, QString("TcpClient->::1 Port: 65535 (12)"));
        QCOMPARE(link.Title, title);
        QCOMPARE(spies.total(), 0);
        QVERIFY(link.TcpSocket);
    }
    {
        EthernetConnect link;
        LinkSpies spies(&link);
        port = freeUdpPort();
        const QString title = link.Initialize_EthernetUdpServer(port);
        if (title.isEmpty())
            QSKIP("free port taken meanwhile");
        QCOMPARE(title, QString("UdpServer Port: %1").arg(port));
        QCOMPARE(link.Title, title);
        // A server has no peer until a datagram arrives. The client link below has its target set
        // from the start.
        QVERIFY(link.SideAddress.isNull());
        QCOMPARE(spies.total(), 0);
    }
    {
        EthernetConnect link;
        LinkSpies spies(&link);
        port = freeUdpPort();
        const QString title = link.Initialize_EthernetUdpClient("127.0.0.1", 7, port);
        if (title.isEmpty())
            QSKIP("free port taken meanwhile");
        QCOMPARE(title, QString("UdpClient->127.0.0.1 Port: 7 [%1]").arg(port));
        QCOMPARE(link.SideAddress, QHostAddress(QHostAddress::LocalHost));
        QCOMPARE(link.SidePort, quint16(7));
        QCOMPARE(spies.total(), 0);
    }
}

void TestLinks::busyPortGivesEmptyTitle_data()
{
    QTest::addColumn<LinkKind>("kind");
    QTest::newRow("tcp server") << LinkKind::TcpServer;
    QTest::newRow("udp server") << LinkKind::UdpServer;
    QTest::newRow("udp client") << LinkKind::UdpClient;
}

void TestLinks::busyPortGivesEmptyTitle()
{
    QFETCH(LinkKind, kind);
    QTcpServer tcpBlocker;
    QUdpSocket udpBlocker;
    quint16 port = 0;
    if (kind == LinkKind::TcpServer) {
        QVERIFY(tcpBlocker.listen(QHostAddress::LocalHost, 0));
        port = tcpBlocker.serverPort();
    } else {
        // DontShareAddress makes the port exclusive, so the link's own bind is refused.
        QVERIFY(udpBlocker.bind(QHostAddress(QHostAddress::LocalHost), 0, QAbstractSocket::DontShareAddress));
        port = udpBlocker.localPort();
    }

    EthernetConnect link;
    // A non-empty start value shows that the empty title really came from the initialiser.
    QString title = "unset";
    switch (kind) {
    case LinkKind::TcpServer:
        title = link.Initialize_EthernetTcpServer(port);
        // A failed TCP server leaves no server object under the link, whereas the UDP branches
        // below expect their socket to exist even though the bind failed.
        QVERIFY(!link.findChild<QTcpServer *>());
        break;
    case LinkKind::UdpServer:
        title = link.Initialize_EthernetUdpServer(port);
        QVERIFY(link.UdpSocket);
        break;
    default:
        title = link.Initialize_EthernetUdpClient("127.0.0.1", 9, port);
        QVERIFY(link.UdpSocket);
        // The peer is stored even when binding the local port fails.
        QCOMPARE(link.SidePort, quint16(9));
        break;
    }
    QVERIFY(title.isEmpty());
    QVERIFY(link.Title.isEmpty());
}

void TestLinks::clientNames_data()
{
    QTest::addColumn<bool>("ipv6");
    QTest::addColumn<QString>("address");
    QTest::newRow("ipv4 peer") << false << "127.0.0.1";
    QTest::newRow("ipv6 peer") << true << "::1";
}

void TestLinks::clientNames()
{
    QFETCH(bool, ipv6);
    QFETCH(QString, address);
    if (ipv6 && !ipv6LoopbackAvailable())
        QSKIP("no IPv6 loopback here");

    quint16 port = 0;
    auto link = buildTcpServer(&port);
    QVERIFY(link);
    LinkSpies spies(link.get());
    // The page's slot must already find the record when it hears of the client.
    QString nameSeenBySlot;
    // The slot runs during the emit, so it sees TcpSockets exactly as it is when the signal goes
    // out. If the record were added after the signal, nameSeenBySlot would stay empty and the
    // later comparison would fail.
    connect(link.get(), &EthernetConnect::EthernetNewConnected, this, [&](QString, QString name) {
        for (const EthernetTcpSocket &client : qAsConst(link->TcpSockets))
            if (*client.ClientName == name)
                nameSeenBySlot = name;
    });

    QTcpSocket far;
    far.connectToHost(
        ipv6 ? QHostAddress(QHostAddress::LocalHostIPv6) : QHostAddress(QHostAddress::LocalHost), port);
    QTRY_COMPARE_WITH_TIMEOUT(spies.newConnected.count(), 1, kWait);
    // localPort() is needed next and is meaningful only once this end is connected, which it may
    // learn later than the server does.
    QTRY_VERIFY_WITH_TIMEOUT(far.state() == QAbstractSocket::ConnectedState, kWait);

    const QString expected = address + QString(" Port: %1").arg(far.localPort());
    QCOMPARE(spies.newConnected.at(0).at(0).toString(), link->Title);
    QCOMPARE(spies.newConnected.at(0).at(1).toString(), expected);
    QCOMPARE(nameSeenBySlot, expected);
    QCOMPARE(link->TcpSockets.size(), 1);
    QCOMPARE(*link->TcpSockets.at(0).ClientName, expected);
    QCOMPARE(link->TcpSockets.at(0).Index, 0);

    far.write("ping");
    QTRY_COMPARE_WITH_TIMEOUT(spies.readData.count(), 1, kWait);
    QCOMPARE(spies.readData.at(0).at(0).toString(), expected);
    // The link adds a newline after the received bytes, so four bytes sent are reported as five.
    QCOMPARE(spies.readData.at(0).at(1).toByteArray(), QByteArray("ping\n"));
}

void TestLinks::clientsLeaveInAnyOrder_data()
{
    // The numbers are positions in order of acceptance. They do not shift when others leave,
    // unlike positions in TcpSockets.
    QTest::addColumn<QVector<int>>("order");
    QTest::newRow("first accepted leaves first") << QVector<int>{0, 1, 2};
    QTest::newRow("middle first") << QVector<int>{1, 0, 2};
    QTest::newRow("last first") << QVector<int>{2, 1, 0};
    QTest::newRow("middle, last, first") << QVector<int>{1, 2, 0};
}

void TestLinks::clientsLeaveInAnyOrder()
{
    QFETCH(QVector<int>, order);
    const bool ipv6 = ipv6LoopbackAvailable();
    quint16 port = 0;
    auto link = buildTcpServer(&port);
    QVERIFY(link);
    LinkSpies spies(link.get());

    std::vector<std::unique_ptr<QTcpSocket>> far;
    QStringList names;
    QVector<QByteArray> sent(3);
    for (int i = 0; i < 3; ++i) {
        far.push_back(std::make_unique<QTcpSocket>());
        // Only the middle client uses IPv6, and only where it is available, so that records with
        // different address forms stand side by side.
        const bool useIpv6 = ipv6 && i == 1;
        far.back()->connectToHost(useIpv6 ? QHostAddress(QHostAddress::LocalHostIPv6)
                                          : QHostAddress(QHostAddress::LocalHost),
                                  port);
        // Waiting for each client before starting the next fixes the order of acceptance. The loop
        // index can then serve as the expected position and Index.
        QTRY_COMPARE_WITH_TIMEOUT(link->TcpSockets.size(), i + 1, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(far.back()->state() == QAbstractSocket::ConnectedState, kWait);
        names << (useIpv6 ? "::1" : "127.0.0.1") + QString(" Port: %1").arg(far.back()->localPort());
        QCOMPARE(*link->TcpSockets.at(i).ClientName, names.at(i));
        QCOMPARE(link->TcpSockets.at(i).Index, i);
    }

    // Each chunk lands in its sender's own buffer and is reported under its name.
    auto feed = [&](int i, const QByteArray &bytes) {
        const int before = spies.readData.count();
        far[i]->write(bytes);
        QTRY_COMPARE_WITH_TIMEOUT(spies.readData.count(), before + 1, kWait);
        // Mirrors what the link should hold. The few short chunks stay far below the limit, so the
        // full history is expected and no trimming comes in.
        sent[i] += bytes + '\n';
        QCOMPARE(spies.readData.last().at(0).toString(), names.at(i));
        QCOMPARE(spies.readData.last().at(1).toByteArray(), sent.at(i));
    };
    auto checkRecords = [&](const QVector<int> &present) {
        // A failed check returns only from this lambda, not from the test function, though the
        // test is still recorded as failed.
        QCOMPARE(link->TcpSockets.size(), present.size());
        for (int k = 0; k < present.size(); ++k) {
            QCOMPARE(*link->TcpSockets.at(k).ClientName, names.at(present.at(k)));
            QCOMPARE(*link->TcpSockets.at(k).ReceiveBuffer, sent.at(present.at(k)));
            // Position and Index part ways once someone leaves. After client 1 goes, present is
            // {0, 2}: the record at position 1 is then client 2 and still carries Index 2.
            QCOMPARE(link->TcpSockets.at(k).Index, present.at(k));
        }
    };
    for (int i = 0; i < 3; ++i)
        feed(i, "hello " + QByteArray::number(i));

    QVector<int> present{0, 1, 2};
    for (int leaving : order) {
        far[leaving]->disconnectFromHost();
        // present still contains the leaving client here, so the expected count is 3 - 3 + 1 = 1
        // in the first round and 3 - 2 + 1 = 2 in the second.
        QTRY_COMPARE_WITH_TIMEOUT(spies.disconnected.count(), 3 - present.size() + 1, kWait);
        QCOMPARE(spies.disconnected.last().at(0).toString(), link->Title);
        QCOMPARE(spies.disconnected.last().at(1).toString(), names.at(leaving));
        present.removeOne(leaving);
        checkRecords(present);
        for (int i : qAsConst(present))
            feed(i, "after " + QByteArray::number(leaving));
    }

    // A newcomer takes the next free position and its own fresh buffer.
    QTcpSocket newcomer;
    newcomer.connectToHost(QHostAddress::LocalHost, port);
    QTRY_COMPARE_WITH_TIMEOUT(link->TcpSockets.size(), 1, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(newcomer.state() == QAbstractSocket::ConnectedState, kWait);
    const QString newName = QString("127.0.0.1 Port: %1").arg(newcomer.localPort());
    QCOMPARE(*link->TcpSockets.at(0).ClientName, newName);
    QCOMPARE(link->TcpSockets.at(0).Index, 0);
    newcomer.write("new");
    QTRY_COMPARE_WITH_TIMEOUT(*link->TcpSockets.at(0).ReceiveBuffer, QByteArray("new\n"), kWait);

    // The page may clear a buffer; the next chunk is then reported alone.
    link->TcpSockets.at(0).ReceiveBuffer->clear();
    const int before = spies.readData.count();
    newcomer.write("again");
    QTRY_COMPARE_WITH_TIMEOUT(spies.readData.count(), before + 1, kWait);
    QCOMPARE(spies.readData.last().at(0).toString(), newName);
    QCOMPARE(spies.readData.last().at(1).toByteArray(), QByteArray("again\n"));
}

void TestLinks::serverFreesSocketsOfLeftClients()
{
    quint16 port = 0;
    auto link = buildTcpServer(&port);
    QVERIFY(link);
    auto *server = link->findChild<QTcpServer *>();
    QVERIFY(server);
    QSignalSpy newConnected(link.get(), &EthernetConnect::EthernetNewConnected);
    QSignalSpy disconnected(link.get(), &EthernetConnect::EthernetDisconnected);
    // Accepted sockets are children of the QTcpServer, so counting its direct children shows
    // whether sockets of departed clients have been deleted, even when their records are already
    // gone.
    auto socketsOfServer = [server] {
        return server->findChildren<QTcpSocket *>(QString(), Qt::FindDirectChildrenOnly).size();
    };

    // One client stays for the whole run; the others come and go in batches.
    QTcpSocket steady;
    steady.connectToHost(QHostAddress::LocalHost, port);
    QTRY_COMPARE_WITH_TIMEOUT(link->TcpSockets.size(), 1, kWait);

    constexpr int kCycles = 2000;
    constexpr int kBatch = 50;
    // 2000 clients in batches of 50 make 40 rounds. Each round has to end with the steady client
    // as the only record before the next begins.
    for (int done = 0; done < kCycles; done += kBatch) {
        std::vector<std::unique_ptr<QTcpSocket>> batch;
        for (int i = 0; i < kBatch; ++i) {
            batch.push_back(std::make_unique<QTcpSocket>());
            batch.back()->connectToHost(QHostAddress::LocalHost, port);
        }
        QTRY_COMPARE_WITH_TIMEOUT(link->TcpSockets.size(), 1 + kBatch, kWait);
        for (auto &socket : batch)
            QTRY_VERIFY_WITH_TIMEOUT(socket->state() == QAbstractSocket::ConnectedState, kWait);
        for (auto &socket : batch)
            socket->disconnectFromHost();
        // The spy counts over the whole run, so the target grows by 50 per round and ends at 1950
        // + 50 = 2000.
        QTRY_COMPARE_WITH_TIMEOUT(disconnected.count(), done + kBatch, kWait);
        QCOMPARE(link->TcpSockets.size(), 1);
    }
    QCOMPARE(newConnected.count(), kCycles + 1);
    // Polled because a socket may be deleted a little after its disconnection is reported. The one
    // socket left belongs to the steady client.
    QTRY_COMPARE_WITH_TIMEOUT(socketsOfServer(), link->TcpSockets.size(), kWait);

    // The steady client is still served through its own record.
    steady.write("still here");
    QTRY_COMPARE_WITH_TIMEOUT(*link->TcpSockets.at(0).ReceiveBuffer, QByteArray("still here\n"), kWait);
}

void TestLinks::tcpClientConnectDataDisconnect()
{
    Feed feed;
    QVERIFY(feed.open(LinkKind::TcpClient));
    EthernetConnect &link = *feed.link;
    QCOMPARE(feed.spies->clientConnected.at(0).at(0).toString(), link.Title);
    QCOMPARE(link.Title, QString("TcpClient->127.0.0.1 Port: %1 (1)").arg(feed.farServer->serverPort()));

    QVERIFY(feed.send("abc"));
    QCOMPARE(feed.spies->readData.last().at(0).toString(), link.Title);
    QCOMPARE(feed.spies->readData.last().at(1).toByteArray(), QByteArray("abc\n"));
    QVERIFY(feed.send("de"));
    QCOMPARE(*link.ReceiveBuffer, QByteArray("abc\nde\n"));

    // The page sends through the link's socket itself.
    link.TcpSocket->write("to far");
    QByteArray arrived;
    // The macro evaluates its expression again on each poll, so += gathers the bytes even if they
    // arrive in pieces. Reads after that add nothing.
    QTRY_COMPARE_WITH_TIMEOUT(arrived += feed.farTcp->readAll(), QByteArray("to far"), kWait);

    feed.farTcp->disconnectFromHost();
    QTRY_COMPARE_WITH_TIMEOUT(feed.spies->disconnected.count(), 1, kWait);
    QCOMPARE(feed.spies->disconnected.at(0).at(0).toString(), link.Title);
    // For a client link the second argument is this fixed text, whereas a server link passes the
    // name of the client that left.
    QCOMPARE(feed.spies->disconnected.at(0).at(1).toString(), QString("TcpClient"));
    const int total = feed.spies->total();
    // Leaves time for a repeated disconnect report or a renewed connection, either of which would
    // raise the total.
    QTest::qWait(200);
    QCOMPARE(feed.spies->total(), total);
    QCOMPARE(link.TcpSocket->state(), QAbstractSocket::UnconnectedState);
}

void TestLinks::tcpClientRefusedStaysSilent()
{
    const quint16 port = freeTcpPort();
    EthernetConnect link;
    LinkSpies spies(&link);
    // The title is not empty although the connection will be refused, so for a TCP client it
    // doesn't tell whether the peer was reached.
    QVERIFY(!link.Initialize_EthernetTcpClient("127.0.0.1", port, 2).isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(link.TcpSocket->state(), QAbstractSocket::UnconnectedState, kWait);
    // The socket can turn unconnected before a late signal would go out, so wait a little longer
    // before checking for silence.
    QTest::qWait(100);
    QCOMPARE(spies.total(), 0);
}

void TestLinks::udpServerAnswersLastSender()
{
    Feed feed;
    QVERIFY(feed.open(LinkKind::UdpServer));
    EthernetConnect &link = *feed.link;
    QVERIFY(link.SideAddress.isNull());
    QUdpSocket second;
    QVERIFY(second.bind(QHostAddress(QHostAddress::LocalHost), 0));

    QVERIFY(feed.send("one"));
    QCOMPARE(link.SideAddress, QHostAddress(QHostAddress::LocalHost));
    QCOMPARE(link.SidePort, feed.farUdp->localPort());
    second.writeDatagram("two", QHostAddress::LocalHost, feed.linkPort);
    QTRY_COMPARE_WITH_TIMEOUT(feed.spies->readData.count(), 2, kWait);
    // Each datagram replaces the stored peer, so a reply goes to whoever sent last, while the
    // bytes of both senders collect in the one buffer.
    QCOMPARE(link.SidePort, second.localPort());
    QCOMPARE(feed.spies->readData.last().at(0).toString(), link.Title);
    QCOMPARE(*link.ReceiveBuffer, QByteArray("one\ntwo\n"));

    link.UdpSocket->writeDatagram("answer", link.SideAddress, link.SidePort);
    QTRY_VERIFY_WITH_TIMEOUT(second.hasPendingDatagrams(), kWait);
    QCOMPARE(second.receiveDatagram().data(), QByteArray("answer"));
    QVERIFY(!feed.farUdp->hasPendingDatagrams());
}

void TestLinks::udpClientDropsOtherSenders()
{
    Feed feed;
    QVERIFY(feed.open(LinkKind::UdpClient));
    EthernetConnect &link = *feed.link;
    const quint16 target = feed.farUdp->localPort();
    // A single arg() call fills both places. The line gives the target twice, even for the
    // intruder's datagram, so it proves that something arrived but not who sent it.
    const QString debugLine = QString("\"127.0.0.1\" %1 \"127.0.0.1\" %1").arg(target);

    // Same address, other port: dropped, but the datagram still shows in the debug output.
    QUdpSocket intruder;
    QVERIFY(intruder.bind(QHostAddress(QHostAddress::LocalHost), 0));
    intruder.writeDatagram("bad", QHostAddress::LocalHost, feed.linkPort);
    // A dropped datagram emits no signal, so its debug line is the only thing to wait for.
    // Checking the empty buffer without it could pass before the datagram had been handled.
    QTRY_COMPARE_WITH_TIMEOUT(debugLines.size(), 1, kWait);
    QCOMPARE(debugLines.at(0), debugLine);
    QCOMPARE(feed.spies->readData.count(), 0);
    QVERIFY(link.ReceiveBuffer->isEmpty());

    QVERIFY(feed.send("good"));
    QCOMPARE(debugLines, QStringList({debugLine, debugLine}));
    QCOMPARE(feed.spies->readData.at(0).at(0).toString(), link.Title);
    QCOMPARE(feed.spies->readData.at(0).at(1).toByteArray(), QByteArray("good\n"));

    link.UdpSocket->writeDatagram("reply", link.SideAddress, link.SidePort);
    QTRY_VERIFY_WITH_TIMEOUT(feed.farUdp->hasPendingDatagrams(), kWait);
    QCOMPARE(feed.farUdp->receiveDatagram().data(), QByteArray("reply"));
}

void TestLinks::udpClientComparesAddressText()
{
    // The right peer and port, but the target was typed in another spelling of its address.
    QUdpSocket far;
    QVERIFY(far.bind(QHostAddress(QHostAddress::LocalHost), 0));
    quint16 linkPort = 0;
    auto link = buildUdpClient("::ffff:127.0.0.1", far.localPort(), &linkPort);
    QVERIFY(link);
    QSignalSpy readData(link.get(), &EthernetConnect::EthernetReadData);
    far.writeDatagram("spelled otherwise", QHostAddress::LocalHost, linkPort);
    QTRY_COMPARE_WITH_TIMEOUT(debugLines.size(), 1, kWait);
    QCOMPARE(debugLines.at(0),
             QString("\"::ffff:127.0.0.1\" %1 \"::ffff:127.0.0.1\" %1").arg(far.localPort()));
    QCOMPARE(readData.count(), 0);
    QVERIFY(link->ReceiveBuffer->isEmpty());
}

void TestLinks::emptyDatagram_data()
{
    // Only the UDP kinds are listed, since an empty write on a TCP stream sends nothing that the
    // other end could notice.
    QTest::addColumn<LinkKind>("kind");
    QTest::newRow("udp server") << LinkKind::UdpServer;
    QTest::newRow("udp client") << LinkKind::UdpClient;
}

void TestLinks::emptyDatagram()
{
    QFETCH(LinkKind, kind);
    Feed feed;
    QVERIFY(feed.open(kind));
    QVERIFY(feed.send(QByteArray()));
    // Even a datagram without bytes is reported and stored as a lone newline. The following "x"
    // therefore gives "\nx\n".
    QCOMPARE(feed.spies->readData.at(0).at(1).toByteArray(), QByteArray("\n"));
    QVERIFY(feed.send("x"));
    QCOMPARE(*feed.buffer(), QByteArray("\nx\n"));
}

void TestLinks::trims_data()
{
    QTest::addColumn<LinkKind>("kind");
    QTest::addColumn<int>("prefill");
    QTest::addColumn<int>("chunk");
    QTest::addColumn<int>("expected");

    struct Case
    {
        const char *what;
        int prefill;
        int chunk;
        // A UDP server keeps the newest 3000 bytes. A server client loses the chunk's length plus
        // its newline from the front, 3501 - 1501 = 2000, and the two client links lose the
        // chunk's length, 3501 - 1500 = 2001. Such a cut is at most 3000, so 5001 leaves 2001. In
        // the case "full plus one byte", 3002 comes down to 3000 for every kind.
        int serverClient, tcpClient, udpServer, udpClient;
    };
    // Sizes after the store: the limit is passed only above 3000 bytes.
    const Case cases[] = {
        {"ends at 2999", 0, 2998, 2999, 2999, 2999, 2999},
        {"ends at 3000", 0, 2999, 3000, 3000, 3000, 3000},
        {"ends at 3001", 0, 3000, 1, 1, 3000, 1},
        {"2999 plus one byte", 2999, 1, 2999, 3000, 3000, 3000},
        {"full plus one byte", 3000, 1, 3000, 3000, 3000, 3000},
        {"5000 into empty", 0, 5000, 2001, 2001, 3000, 2001},
        {"2000 plus 1500", 2000, 1500, 2000, 2001, 3000, 2001},
    };
    for (const Case &c : cases) {
        const std::pair<LinkKind, int> rows[] = {{LinkKind::TcpServer, c.serverClient},
                                                 {LinkKind::TcpClient, c.tcpClient},
                                                 {LinkKind::UdpServer, c.udpServer},
                                                 {LinkKind::UdpClient, c.udpClient}};
        // Each case expands to one row per kind, so a failing row names both the link and the size
        // involved.
        for (const auto &row : rows)
            QTest::addRow("%s, %s", kindName(row.first), c.what)
                << row.first << c.prefill << c.chunk << row.second;
    }
}

void TestLinks::trims()
{
    QFETCH(LinkKind, kind);
    QFETCH(int, prefill);
    QFETCH(int, chunk);
    QFETCH(int, expected);
    Feed feed;
    QVERIFY(feed.open(kind));
    *feed.buffer() = pattern(prefill, 'A');
    const QByteArray bytes = pattern(chunk, 'a');
    QVERIFY(feed.send(bytes));
    // Rebuilds the untrimmed content. Comparing with its right end shows that bytes are lost from
    // the front only and the newest ones stay in order.
    const QByteArray whole = pattern(prefill, 'A') + bytes + '\n';
    QCOMPARE(feed.buffer()->size(), expected);
    QCOMPARE(*feed.buffer(), whole.right(expected));
    // The signal carries the whole buffer after trimming, not just the new chunk.
    QCOMPARE(feed.spies->readData.last().at(1).toByteArray(), *feed.buffer());
}

void TestLinks::smallChunksStayBounded_data()
{
    QTest::addColumn<LinkKind>("kind");
    for (LinkKind kind : {LinkKind::TcpServer, LinkKind::TcpClient, LinkKind::UdpServer, LinkKind::UdpClient})
        QTest::newRow(kindName(kind)) << kind;
}

void TestLinks::smallChunksStayBounded()
{
    QFETCH(LinkKind, kind);
    Feed feed;
    QVERIFY(feed.open(kind));
    // Each one-byte chunk adds 2 bytes with its newline, so five chunks fill the buffer from 2990
    // to 3000 and the other 35 each have to push out 2 old bytes.
    QByteArray whole = pattern(2990, 'A');
    *feed.buffer() = whole;
    for (int i = 0; i < 40; ++i) {
        const QByteArray chunk(1, char('a' + i % 26));
        QVERIFY(feed.send(chunk));
        whole += chunk + '\n';
        QVERIFY(feed.buffer()->size() <= kLimit);
    }
    QCOMPARE(feed.buffer()->size(), kLimit);
    // 2990 + 80 = 3070 bytes were stored in total, so the oldest 70 must be gone and the rest
    // unchanged.
    QCOMPARE(*feed.buffer(), whole.right(kLimit));
}

void TestLinks::burstStaysBounded_data()
{
    QTest::addColumn<LinkKind>("kind");
    for (LinkKind kind : {LinkKind::TcpServer, LinkKind::TcpClient, LinkKind::UdpServer, LinkKind::UdpClient})
        QTest::newRow(kindName(kind)) << kind;
}

void TestLinks::burstStaysBounded()
{
    QFETCH(LinkKind, kind);
    Feed feed;
    QVERIFY(feed.open(kind));
    // Marks the end of the burst. The number of TCP chunks isn't known in advance, so the test
    // waits for this text and not for a count of reports.
    const QByteArray tail = "<end of burst>";
    if (kind == LinkKind::TcpServer || kind == LinkKind::TcpClient) {
        // One megabyte in one write; it arrives in chunks of whatever size.
        feed.write(pattern(1 << 20, 'a') + tail);
        QTRY_VERIFY_WITH_TIMEOUT(feed.buffer()->endsWith(tail + '\n'), 20000);
    } else {
        // The largest datagrams, sent one after the other, up to about a megabyte.
        for (int i = 0; i < 16; ++i)
            QVERIFY(feed.send(pattern(65000, char('a' + i))));
        // Each datagram is reported before the next is sent, so they don't pile up in the socket's
        // receive buffer, where some could be lost.
        QVERIFY(feed.send(tail));
        QVERIFY(feed.buffer()->endsWith(tail + '\n'));
    }
    // Looks at every report, not just the final buffer, so a size above the limit in the middle of
    // the burst is caught as well.
    for (const QList<QVariant> &report : qAsConst(feed.spies->readData))
        QVERIFY(report.at(1).toByteArray().size() <= kLimit);

    // After the burst the buffer keeps to the bound.
    QVERIFY(feed.send("z"));
    QVERIFY(feed.buffer()->size() <= kLimit);
    QVERIFY(feed.buffer()->endsWith("z\n"));
}

void TestLinks::destroyServerWithClientsAndPendingRemoval()
{
    quint16 port = 0;
    auto link = buildTcpServer(&port);
    QVERIFY(link);
    LinkSpies spies(link.get());
    std::vector<std::unique_ptr<QTcpSocket>> far;
    for (int i = 0; i < 4; ++i) {
        far.push_back(std::make_unique<QTcpSocket>());
        far.back()->connectToHost(QHostAddress::LocalHost, port);
        QTRY_COMPARE_WITH_TIMEOUT(link->TcpSockets.size(), i + 1, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(far.back()->state() == QAbstractSocket::ConnectedState, kWait);
        far.back()->write("data");
    }
    // All four clients are served before any leaves, so later changes in the total come from the
    // departures alone.
    QTRY_COMPARE_WITH_TIMEOUT(spies.readData.count(), 4, kWait);

    // One client has left and been reported; another is leaving, its removal still pending.
    far[0]->disconnectFromHost();
    QTRY_COMPARE_WITH_TIMEOUT(spies.disconnected.count(), 1, kWait);
    far[2]->disconnectFromHost();
    auto removalPending = [&] {
        // A removal in waiting shows as an active timer somewhere below the link. If removals stop
        // using a QTimer child, this condition has to change too.
        const QList<QTimer *> timers = link->findChildren<QTimer *>();
        return std::any_of(timers.begin(), timers.end(), [](QTimer *timer) { return timer->isActive(); });
    };
    QVERIFY(QTest::qWaitFor(removalPending, kWait));
    // Confirms the state in between: client 2 has closed, but its removal is neither reported nor
    // done, so 4 - 1 = 3 records remain.
    QCOMPARE(spies.disconnected.count(), 1);
    QCOMPARE(link->TcpSockets.size(), 3);

    const int total = spies.total();
    link.reset();
    // The spies are separate objects and can still be read after the link is gone. The pending
    // removal and the closing of the other clients must not be reported during destruction.
    QCOMPARE(spies.total(), total);

    // The remaining clients are closed by the link's end.
    QTRY_VERIFY_WITH_TIMEOUT(far[1]->state() == QAbstractSocket::UnconnectedState, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(far[3]->state() == QAbstractSocket::UnconnectedState, kWait);
    QTest::qWait(60); // past the removal timer's interval
    QCOMPARE(spies.total(), total);
}

void TestLinks::destroyConnectedTcpClient()
{
    Feed feed;
    QVERIFY(feed.open(LinkKind::TcpClient));
    QVERIFY(feed.send("x"));
    const int total = feed.spies->total();
    // From here on the Feed has no link, so its buffer() can't be used. farTcp stays valid because
    // it belongs to farServer.
    feed.link.reset();
    QCOMPARE(feed.spies->total(), total);
    QTRY_VERIFY_WITH_TIMEOUT(feed.farTcp->state() == QAbstractSocket::UnconnectedState, kWait);
    // Leaves time for anything still queued by the destroyed link to run before the total is
    // compared again.
    QTest::qWait(50);
    QCOMPARE(feed.spies->total(), total);
}

// Supplies main() with an event loop but no GUI, so the tests need no display.
QTEST_GUILESS_MAIN(TestLinks)
#include "tst_links.moc"
