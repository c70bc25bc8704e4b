#ifndef ETHERNETCONNECT_H
#define ETHERNETCONNECT_H

#include <QByteArray>
#include <QHostAddress>
#include <QIcon>
#include <QObject>
#include <QString>
#include <QVector>

#include <functional>

class QTcpServer;
class QTcpSocket;
class QTimer;
class QUdpSocket;

// One client accepted by a TCP server link. Copies share the socket, name and buffer.
class EthernetTcpSocket
{
public:
    QTcpSocket *TcpSocket = nullptr;
    int Index = 0;
    QString *ClientName = nullptr;
    QByteArray *ReceiveBuffer = nullptr;
};

// One network link: a TCP server, TCP client, UDP server or UDP client, fixed by the
// one initialiser called after construction. The Ethernet page reads its members and
// writes to its sockets directly.
class EthernetConnect : public QObject
{
    Q_OBJECT

public:
    explicit EthernetConnect(QObject *parent = nullptr);
    ~EthernetConnect() override;

    QString Initialize_EthernetTcpServer(int LocalPort);
    QString Initialize_EthernetTcpClient(QString Address, int SidePort, int ClientId);
    QString Initialize_EthernetUdpServer(int LocalPort);
    QString Initialize_EthernetUdpClient(QString Address, int SidePort, int LocalPort);

    QVector<EthernetTcpSocket> TcpSockets;
    QString Title;
    QTcpSocket *TcpSocket = nullptr;
    QByteArray *ReceiveBuffer = nullptr;
    QUdpSocket *UdpSocket = nullptr;
    QHostAddress SideAddress;
    quint16 SidePort = 0;

signals:
    void EthernetBuildSuccessful(QString Tittle);
    void EthernetNewConnected(QString EthernetTieele, QString AddressAndPort);
    void EthernetDisconnected(QString EthernetTieele, QString AddressAndPort);
    void EthernetIcoChange(QString Tittle, QIcon Ico);
    void TcpClientConnected(QString EthernetTieele);
    void EthernetReadData(QString Tittle, QByteArray TcpClientData);

private:
    // A TCP server link's handlers: a new connection, a client's data, its leaving, and
    // the removal of its record once the leaving has settled.
    void AcceptClient(QTcpServer *server);
    void ReadClient(const EthernetTcpSocket &client);
    void ClientLeft(const EthernetTcpSocket &client);
    void RemoveClient(const EthernetTcpSocket &client, QTimer *timer);

    // Both UDP kinds: reads the pending datagrams (up to one wake-up's share) one at a time,
    // each with its sender in `sender` and `senderPort`, and hands each to `take`.
    void ReadPendingDatagrams(QHostAddress *sender, quint16 *senderPort,
                              const std::function<void(const QByteArray &)> &take);
};

#endif // ETHERNETCONNECT_H
