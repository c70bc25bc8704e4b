// The other process of bench_ethernet_receive: a paced sender, the plain readers that the
// link is compared with, and a crowd of TCP clients. Loopback only. Messages are 16 bytes
// of the letters a to p; the last one a sender sends is 16 letters Z.
//
//   ethernet_peer udp-send --count N --rate R --to P[,P...]
//       N datagrams to each port in turn (rate 0: as fast as it goes); one JSON line.
//   ethernet_peer tcp-send --count N --rate R --to P[,P...]
//       connects to each port (TCP_NODELAY), prints "connected", waits for a line on
//       stdin, sends, prints "last NS" (the monotonic clock just before the last message
//       went to the first port), then closes once stdin closes; one JSON line.
//   ethernet_peer udp-read [--qt]   prints "port P", counts datagrams until stdin closes
//   ethernet_peer tcp-read [--qt]   prints "port P", takes one client, reads until it closes
//       Readers print {"received":..,"bytes":..,"cpu_s":..}: the CPU time of this process
//       from its first wait on the socket to the end. Plain blocking calls, or with --qt a
//       Qt event loop that reads everything pending on each wake-up.
//   ethernet_peer clients --port P --count N --batch B --interval MS --stay MS
//       opens N connections, B every MS milliseconds (non-blocking, so a full listen queue
//       does not hold the rest back), keeps them for --stay after the last batch, prints
//       "closing NS" and closes all at once; one JSON line.
#include "process.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kMessage = 16;

void sleepUntil(qint64 ns)
{
    const timespec t{time_t(ns / 1000000000), long(ns % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int boundPort(int fd)
{
    sockaddr_in address{};
    socklen_t size = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size);
    return ntohs(address.sin_port);
}

void message(char *out, long index, bool last)
{
    for (int i = 0; i < kMessage; ++i)
        out[i] = last ? 'Z' : char('a' + (index + i) % 16);
}

struct Options
{
    long count = 100000;
    double rate = 0;
    std::vector<int> ports;
    int port = 0;
    int batch = 25;
    int intervalMs = 20;
    int stayMs = 3000;
    bool qt = false;
};

Options parse(int argc, char **argv)
{
    Options options;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const char *value = i + 1 < argc ? argv[i + 1] : "";
        if (arg == "--qt") {
            options.qt = true;
            continue;
        }
        ++i;
        if (arg == "--count")
            options.count = std::atol(value);
        else if (arg == "--rate")
            options.rate = std::atof(value);
        else if (arg == "--port")
            options.port = std::atoi(value);
        else if (arg == "--batch")
            options.batch = std::max(1, std::atoi(value));
        else if (arg == "--interval")
            options.intervalMs = std::atoi(value);
        else if (arg == "--stay")
            options.stayMs = std::atoi(value);
        else if (arg == "--to") {
            for (const char *p = value; *p;) {
                options.ports.push_back(std::atoi(p));
                p = std::strchr(p, ',');
                if (!p)
                    break;
                ++p;
            }
        }
    }
    return options;
}

// Message i is due at start + i / rate; a sender behind its schedule sends at once.
class Pace
{
public:
    explicit Pace(double rate) : step(rate > 0 ? 1e9 / rate : 0) {}
    void wait(long index) const
    {
        if (step > 0)
            sleepUntil(start + qint64(double(index) * step));
    }

private:
    double step;
    qint64 start = process::monotonicNs();
};

int udpSend(const Options &options)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    std::vector<sockaddr_in> targets;
    for (int port : options.ports)
        targets.push_back(loopback(port));
    char datagram[kMessage];
    long failed = 0;
    const qint64 begin = process::monotonicNs();
    Pace pace(options.rate);
    for (long i = 0; i < options.count; ++i) {
        pace.wait(i);
        message(datagram, i, i == options.count - 1);
        for (const sockaddr_in &to : targets) {
            if (sendto(fd, datagram, kMessage, 0, reinterpret_cast<const sockaddr *>(&to), sizeof to) !=
                kMessage)
                ++failed;
        }
    }
    const double seconds = double(process::monotonicNs() - begin) / 1e9;
    std::printf("{\"sent\":%ld,\"failed\":%ld,\"seconds\":%.3f,\"rate\":%.0f}\n", options.count, failed,
                seconds, double(options.count) / seconds);
    close(fd);
    return 0;
}

int tcpSend(const Options &options)
{
    std::vector<int> fds;
    for (int port : options.ports) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in to = loopback(port);
        if (connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0) {
            std::fprintf(stderr, "ethernet_peer: no connection to port %d\n", port);
            return 1;
        }
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        fds.push_back(fd);
    }
    std::printf("connected\n");
    std::fflush(stdout);
    char line[64];
    if (!std::fgets(line, sizeof line, stdin))
        return 1;

    char text[kMessage];
    long failed = 0;
    qint64 lastNs = 0;
    const qint64 begin = process::monotonicNs();
    Pace pace(options.rate);
    for (long i = 0; i < options.count; ++i) {
        pace.wait(i);
        const bool last = i == options.count - 1;
        message(text, i, last);
        if (last)
            lastNs = process::monotonicNs();
        for (int fd : fds) {
            if (send(fd, text, kMessage, MSG_NOSIGNAL) != kMessage)
                ++failed;
        }
    }
    const double seconds = double(process::monotonicNs() - begin) / 1e9;
    std::printf("last %lld\n", static_cast<long long>(lastNs));
    std::fflush(stdout);
    while (std::fgets(line, sizeof line, stdin)) {
    }
    for (int fd : fds)
        close(fd);
    std::printf("{\"sent\":%ld,\"failed\":%ld,\"seconds\":%.3f,\"rate\":%.0f}\n", options.count, failed,
                seconds, double(options.count) / seconds);
    return 0;
}

bool stdinClosed()
{
    pollfd in{0, POLLIN, 0};
    if (poll(&in, 1, 0) <= 0)
        return false;
    char buffer[256];
    return read(0, buffer, sizeof buffer) <= 0;
}

void printReading(long received, long long bytes, double cpu)
{
    std::printf("{\"received\":%ld,\"bytes\":%lld,\"cpu_s\":%.4f}\n", received, bytes, cpu);
    std::fflush(stdout);
}

int udpReadPlain()
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    if (bind(fd, reinterpret_cast<sockaddr *>(&any), sizeof any) != 0)
        return 1;
    // A blocking recvfrom loop; the timeout only lets it look at stdin now and then.
    const timeval timeout{0, 200000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::printf("port %d\n", boundPort(fd));
    std::fflush(stdout);
    const double cpu0 = process::cpuSeconds();
    long received = 0;
    long long bytes = 0;
    char buffer[65536];
    for (;;) {
        const ssize_t size = recvfrom(fd, buffer, sizeof buffer, 0, nullptr, nullptr);
        if (size >= 0) {
            ++received;
            bytes += size;
        } else if (stdinClosed()) {
            break;
        }
    }
    printReading(received, bytes, process::cpuSeconds() - cpu0);
    return 0;
}

int tcpReadPlain()
{
    const int server = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    if (bind(server, reinterpret_cast<sockaddr *>(&any), sizeof any) != 0 || listen(server, 8) != 0)
        return 1;
    std::printf("port %d\n", boundPort(server));
    std::fflush(stdout);
    const int fd = accept(server, nullptr, nullptr);
    const double cpu0 = process::cpuSeconds();
    long reads = 0;
    long long bytes = 0;
    char buffer[65536];
    for (;;) {
        const ssize_t size = recv(fd, buffer, sizeof buffer, 0);
        if (size <= 0)
            break;
        ++reads;
        bytes += size;
    }
    printReading(reads, bytes, process::cpuSeconds() - cpu0);
    return 0;
}

int udpReadQt(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QUdpSocket socket;
    if (!socket.bind(QHostAddress(QHostAddress::AnyIPv4), 0))
        return 1;
    std::printf("port %u\n", unsigned(socket.localPort()));
    std::fflush(stdout);
    const double cpu0 = process::cpuSeconds();
    long received = 0;
    long long bytes = 0;
    QObject::connect(&socket, &QUdpSocket::readyRead, &app, [&] {
        char buffer[65536];
        while (socket.hasPendingDatagrams()) {
            const qint64 size = socket.readDatagram(buffer, sizeof buffer);
            if (size < 0)
                break;
            ++received;
            bytes += size;
        }
    });
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        if (read(0, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    app.exec();
    printReading(received, bytes, process::cpuSeconds() - cpu0);
    return 0;
}

int tcpReadQt(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTcpServer server;
    if (!server.listen(QHostAddress::AnyIPv4, 0))
        return 1;
    std::printf("port %u\n", unsigned(server.serverPort()));
    std::fflush(stdout);
    double cpu0 = 0;
    long reads = 0;
    long long bytes = 0;
    QObject::connect(&server, &QTcpServer::newConnection, &app, [&] {
        QTcpSocket *client = server.nextPendingConnection();
        if (!client)
            return;
        cpu0 = process::cpuSeconds();
        server.close();
        QObject::connect(client, &QTcpSocket::readyRead, &app, [&, client] {
            ++reads;
            bytes += client->readAll().size();
        });
        QObject::connect(client, &QTcpSocket::disconnected, &app, &QCoreApplication::quit);
    });
    app.exec();
    printReading(reads, bytes, process::cpuSeconds() - cpu0);
    return 0;
}

int clients(const Options &options)
{
    process::raiseOpenFilesLimit();
    const sockaddr_in to = loopback(options.port);
    std::vector<int> fds;
    long refused = 0;
    const qint64 begin = process::monotonicNs();
    for (long opened = 0, batch = 0; opened < options.count; ++batch) {
        sleepUntil(begin + batch * qint64(options.intervalMs) * 1000000);
        for (int i = 0; i < options.batch && opened < options.count; ++i, ++opened) {
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            if (fd < 0) {
                ++refused;
                continue;
            }
            if (connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0 && errno != EINPROGRESS)
                ++refused;
            fds.push_back(fd);
        }
    }
    const double openSeconds = double(process::monotonicNs() - begin) / 1e9;
    sleepUntil(process::monotonicNs() + qint64(options.stayMs) * 1000000);
    long established = 0;
    for (int fd : fds) {
        sockaddr_in peer{};
        socklen_t size = sizeof peer;
        if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &size) == 0)
            ++established;
    }
    std::printf("closing %lld\n", static_cast<long long>(process::monotonicNs()));
    std::fflush(stdout);
    for (int fd : fds)
        close(fd);
    std::printf("{\"opened\":%zu,\"refused\":%ld,\"established\":%ld,\"open_seconds\":%.3f}\n", fds.size(),
                refused, established, openSeconds);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: ethernet_peer udp-send|tcp-send|udp-read|tcp-read|clients ...\n");
        return 2;
    }
    // Sleeps end when asked, not up to 50 microseconds later: the rates hold.
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    const std::string mode = argv[1];
    const Options options = parse(argc, argv);
    if (mode == "udp-send")
        return udpSend(options);
    if (mode == "tcp-send")
        return tcpSend(options);
    if (mode == "udp-read")
        return options.qt ? udpReadQt(argc, argv) : udpReadPlain();
    if (mode == "tcp-read")
        return options.qt ? tcpReadQt(argc, argv) : tcpReadPlain();
    if (mode == "clients")
        return clients(options);
    std::fprintf(stderr, "ethernet_peer: unknown mode %s\n", argv[1]);
    return 2;
}
