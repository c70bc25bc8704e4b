#include "ethernetconnect.h"

EthernetConnect::EthernetConnect(QObject *parent) : QObject(parent), ReceiveBuffer(new QByteArray) {}

EthernetConnect::~EthernetConnect() { delete ReceiveBuffer; }

QString EthernetConnect::Initialize_EthernetTcpServer(int) { return QString(); }
QString EthernetConnect::Initialize_EthernetTcpClient(QString, int, int) { return QString(); }
QString EthernetConnect::Initialize_EthernetUdpServer(int) { return QString(); }
QString EthernetConnect::Initialize_EthernetUdpClient(QString, int, int) { return QString(); }
