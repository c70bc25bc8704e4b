// A pseudo-terminal pair for tests and benchmarks: the program opens the slave by its
// path as a serial port, the test plays the device on the master side.
#ifndef TESTS_PTYPAIR_H
#define TESTS_PTYPAIR_H

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

class PtyPair
{
public:
    PtyPair()
    {
        int master = -1;
        int slave = -1;
        char name[256] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
            return;
        // Raw on both sides: no echo, no line editing, no CR/LF translation.
        termios tio{};
        if (::tcgetattr(slave, &tio) == 0) {
            ::cfmakeraw(&tio);
            ::tcsetattr(slave, TCSANOW, &tio);
        }
        masterFd = master;
        slaveFd = slave;
        path = QString::fromLocal8Bit(name);
    }
    ~PtyPair()
    {
        closeMaster();
        closeSlave();
    }
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool isValid() const { return masterFd >= 0 && !path.isEmpty(); }
    QString slavePath() const { return path; }
    int master() const { return masterFd; }

    // The test's own slave descriptor keeps the pty alive while the program closes and
    // reopens its side; drop it when the program's side alone should hold the slave.
    void closeSlave()
    {
        if (slaveFd >= 0)
            ::close(slaveFd);
        slaveFd = -1;
    }
    void closeMaster()
    {
        if (masterFd >= 0)
            ::close(masterFd);
        masterFd = -1;
    }

    // Writes everything (blocking); false on an error.
    bool write(const QByteArray &bytes)
    {
        qint64 done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(masterFd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            done += n;
        }
        return true;
    }

    // Whatever has arrived so far, without waiting (for callers that run an event loop).
    QByteArray readAvailable()
    {
        QByteArray out;
        for (;;) {
            pollfd p{masterFd, POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN))
                return out;
            char buf[4096];
            const ssize_t n = ::read(masterFd, buf, sizeof buf);
            if (n <= 0)
                return out;
            out.append(buf, int(n));
        }
    }

    // Blocks, without an event loop, for what arrives within `timeoutMs`: until `expected`
    // bytes are in (or, with expected < 0, until the line has been quiet that long).
    QByteArray read(int expected, int timeoutMs = 2000)
    {
        QByteArray out;
        QElapsedTimer clock;
        clock.start();
        while (expected < 0 || out.size() < expected) {
            const qint64 left = timeoutMs - clock.elapsed();
            if (left <= 0)
                break;
            pollfd p{masterFd, POLLIN, 0};
            const int ready = ::poll(&p, 1, int(left));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0 || !(p.revents & POLLIN))
                break;
            char buf[4096];
            const ssize_t n = ::read(masterFd, buf, sizeof buf);
            if (n <= 0)
                break;
            out.append(buf, int(n));
            if (expected < 0)
                clock.restart();
        }
        return out;
    }

private:
    int masterFd = -1;
    int slaveFd = -1;
    QString path;
};

#endif // TESTS_PTYPAIR_H
