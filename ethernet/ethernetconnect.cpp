#include "ethernetconnect.h"

#include "receivebuffer.h"

#include <QAbstractSocket>
#include <QDebug>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

namespace {

const QString kMappedPrefix = QStringLiteral("::ffff:");

// Datagrams read in one wake-up at most, so that a flood cannot hold the event loop;
// whatever is left wakes the socket again right after the loop's turn.
constexpr int kDatagramsPerWakeUp = 1000;

// Room for the datagrams that arrive while the event loop is busy elsewhere (a redraw, a
// burst of clients). The system may grant less; nothing depends on it.
constexpr int kUdpReceiveBufferBytes = 4 * 1024 * 1024;

void askForLargeReceiveBuffer(QUdpSocket *socket)
{
    socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, kUdpReceiveBufferBytes);
}

// A dual-stack server sees an IPv4 peer as "::ffff:a.b.c.d"; such a client is named by its
// dotted address. Any other peer keeps its whole address text.
QString ClientNameOf(const QTcpSocket *socket)
{
    const QHostAddress peer = socket->peerAddress();
    QString text = peer.toString();
    bool mapped = false;
    if (peer.protocol() == QAbstractSocket::IPv6Protocol)
        peer.toIPv4Address(&mapped);
    if (mapped && text.startsWith(kMappedPrefix))
        text.remove(0, kMappedPrefix.size());
    return text + QString::asprintf(" Port: %u", unsigned(socket->peerPort()));
}

} // namespace

EthernetConnect::EthernetConnect(QObject *parent) : QObject(parent), ReceiveBuffer(new QByteArray) {}

EthernetConnect::~EthernetConnect()
{
    // Cut every socket off from the handlers first: a connected socket that is deleted still
    // reports its disconnection, and a link being destroyed must report nothing.
    for (const EthernetTcpSocket &client : qAsConst(TcpSockets)) {
        disconnect(client.TcpSocket, nullptr, this, nullptr);
        delete client.TcpSocket;
        delete client.ClientName;
        delete client.ReceiveBuffer;
    }
    TcpSockets.clear();
    if (TcpSocket)
        disconnect(TcpSocket, nullptr, this, nullptr);
    if (UdpSocket)
        disconnect(UdpSocket, nullptr, this, nullptr);
    delete ReceiveBuffer;
    ReceiveBuffer = nullptr;
}

QString EthernetConnect::Initialize_EthernetTcpServer(int LocalPort)
{
    auto *server = new QTcpServer(this);
    if (!server->listen(QHostAddress::Any, quint16(LocalPort))) {
        delete server;
        return QString();
    }
    connect(server, &QTcpServer::newConnection, this, [this, server] { AcceptClient(server); });
    Title = QString::asprintf("TCP Server Port: %d", LocalPort);
    return Title;
}

QString EthernetConnect::Initialize_EthernetTcpClient(QString Address, int SidePort, int ClientId)
{
    TcpSocket = new QTcpSocket(this);
    TcpSocket->connectToHost(Address, quint16(SidePort), QIODevice::ReadWrite,
                             QAbstractSocket::AnyIPProtocol);
    Title = QStringLiteral("TcpClient->") + Address + QString::asprintf(" Port: %d (%d)", SidePort, ClientId);
    connect(TcpSocket, &QTcpSocket::connected, this, [this]() {
        connect(TcpSocket, &QTcpSocket::readyRead, this, [this]() {
            core::storeChunk(*ReceiveBuffer, TcpSocket->readAll(), core::TrimRule::ChunkOnly);
            emit EthernetReadData(Title, *ReceiveBuffer);
        });
        QPointer<EthernetConnect> alive(this);
        emit TcpClientConnected(Title);
        if (!alive)
            return;
        connect(TcpSocket, &QTcpSocket::disconnected, this,
                [this]() { emit EthernetDisconnected(Title, QStringLiteral("TcpClient")); });
    });
    return Title;
}

QString EthernetConnect::Initialize_EthernetUdpServer(int LocalPort)
{
    UdpSocket = new QUdpSocket(this);
    if (!UdpSocket->bind(QHostAddress::AnyIPv4, quint16(LocalPort), QAbstractSocket::DontShareAddress))
        return QString();
    askForLargeReceiveBuffer(UdpSocket);
    connect(UdpSocket, &QUdpSocket::readyRead, this, [this] {
        // Each sender in turn becomes the reply target.
        ReadPendingDatagrams(&SideAddress, &SidePort, [this](const QByteArray &datagram) {
            // Bounded like the other buffers, so a long stream cannot grow it without end.
            core::storeChunk(*ReceiveBuffer, datagram, core::TrimRule::None);
            emit EthernetReadData(Title, *ReceiveBuffer);
        });
    });
    Title = QString::asprintf("UdpServer Port: %d", LocalPort);
    return Title;
}

QString EthernetConnect::Initialize_EthernetUdpClient(QString Address, int SidePort, int LocalPort)
{
    UdpSocket = new QUdpSocket(this);
    SideAddress = QHostAddress(Address);
    this->SidePort = quint16(SidePort);
    if (!UdpSocket->bind(QHostAddress::AnyIPv4, quint16(LocalPort), QAbstractSocket::DontShareAddress))
        return QString();
    askForLargeReceiveBuffer(UdpSocket);
    connect(UdpSocket, &QUdpSocket::readyRead, this, [this, Address, SidePort] {
        QHostAddress sender;
        quint16 senderPort = 0;
        ReadPendingDatagrams(&sender, &senderPort, [&, this](const QByteArray &datagram) {
            QMessageLogger().debug() << Address << SidePort << SideAddress.toString() << this->SidePort;
            if (sender.toString() != Address || senderPort != this->SidePort)
                return;
            core::storeChunk(*ReceiveBuffer, datagram, core::TrimRule::ChunkOnly);
            emit EthernetReadData(Title, *ReceiveBuffer);
        });
    });
    Title =
        QStringLiteral("UdpClient->") + Address + QString::asprintf(" Port: %d [%d]", SidePort, LocalPort);
    return Title;
}

void EthernetConnect::AcceptClient(QTcpServer *server)
{
    QTcpSocket *socket = server->nextPendingConnection();
    if (!socket)
        return;
    EthernetTcpSocket client;
    client.ClientName = new QString;
    client.ReceiveBuffer = new QByteArray;
    client.TcpSocket = socket;
    client.Index = TcpSockets.size();
    *client.ClientName = ClientNameOf(socket);
    TcpSockets.append(client);
    emit EthernetNewConnected(Title, *client.ClientName);

    connect(socket, &QTcpSocket::readyRead, this, [this, client] { ReadClient(client); });
    connect(socket, &QTcpSocket::disconnected, this, [this, client] { ClientLeft(client); });
}

void EthernetConnect::ReadClient(const EthernetTcpSocket &client)
{
    core::storeChunk(*client.ReceiveBuffer, client.TcpSocket->readAll(), core::TrimRule::ChunkAndLineFeed);
    emit EthernetReadData(*client.ClientName, *client.ReceiveBuffer);
}

void EthernetConnect::ClientLeft(const EthernetTcpSocket &client)
{
    // One removal per client, however often the socket reports.
    disconnect(client.TcpSocket, &QTcpSocket::disconnected, this, nullptr);
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this, client, timer] { RemoveClient(client, timer); });
    timer->start(20);
}

void EthernetConnect::RemoveClient(const EthernetTcpSocket &client, QTimer *timer)
{
    timer->stop();
    timer->deleteLater();
    int at = -1;
    for (int i = 0; i < TcpSockets.size() && at < 0; ++i) {
        if (TcpSockets.at(i).TcpSocket == client.TcpSocket)
            at = i;
    }
    if (at < 0)
        return;
    TcpSockets.remove(at);

    // The handler's own copies: the record's last use is the report below.
    QTcpSocket *socket = client.TcpSocket;
    QString *name = client.ClientName;
    QByteArray *buffer = client.ReceiveBuffer;
    QPointer<EthernetConnect> alive(this);
    emit EthernetDisconnected(Title, *name);
    // Free the record, or a long-running server keeps one socket per connection it ever had.
    if (alive) {
        disconnect(socket, nullptr, this, nullptr);
        socket->deleteLater();
    }
    delete name;
    delete buffer;
}

void EthernetConnect::ReadPendingDatagrams(QHostAddress *sender, quint16 *senderPort,
                                           const std::function<void(const QByteArray &)> &take)
{
    // Everything pending, one datagram at a time, each one read and handed on in order.
    // Left for later, datagrams would meet a full socket buffer and be lost.
    QPointer<EthernetConnect> alive(this); // a report's receiver may delete the link
    QByteArray datagram;
    for (int n = 0; n < kDatagramsPerWakeUp && alive; ++n) {
        const qint64 size = UdpSocket->pendingDatagramSize();
        if (size < 0)
            return; // nothing (more) pending
        datagram.resize(int(size));
        if (UdpSocket->readDatagram(datagram.data(), size, sender, senderPort) < 0)
            return;
        take(datagram);
    }
}
