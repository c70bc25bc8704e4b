// Ports for links built by a test: the kernel picks one that is free where the links bind
// (every address), so tests running in parallel never share a fixed port.
#ifndef TESTS_LOOPBACK_H
#define TESTS_LOOPBACK_H

#include <QHostAddress>
#include <QTcpServer>
#include <QUdpSocket>

// A TCP port free right now, or 0. Another process may take it before the link binds it.
inline quint16 freeTcpPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::Any, 0) ? probe.serverPort() : 0;
}

// A UDP port free right now, or 0.
inline quint16 freeUdpPort()
{
    QUdpSocket probe;
    return probe.bind(QHostAddress(QHostAddress::AnyIPv4), 0) ? probe.localPort() : 0;
}

#endif // TESTS_LOOPBACK_H
