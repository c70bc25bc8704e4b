// Vanishing device: the serial device that the window has open disappears, and then a
// new one appears under the same name, N times (argument, default 10). Each time the
// window closes its port by itself, uses next to no CPU while the device is gone (no
// busy loop), and opens the device again from the same name.
#include "mainwindow.h"

#include "probe.h"
#include "ptypair.h"
#include "soak.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSerialPort>

#include <algorithm>
#include <memory>

int main(int argc, char **argv)
{
    soak::preferOffscreen();
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    soak::ScratchDirectory scratch;
    // The device's name stays while the device behind it comes and goes.
    const QString name = scratch.path() + QStringLiteral("/ttySoak0");

    MainWindow window;
    window.show();
    auto *names = soak::widget<QComboBox>(window, "comboBox_PortName");
    auto *open = soak::widget<QPushButton>(window, "pushButton_Open");
    names->addItem(name);
    names->setCurrentIndex(names->count() - 1);
    QSerialPort *port = MainWindowProbe::port(window);

    bool passed = true;
    double worstCpu = 0;
    int worstCloseMs = 0;
    qint64 expected = 0;
    for (int round = 1; round <= rounds; ++round) {
        auto device = std::make_unique<PtyPair>();
        if (!device->isValid() || !QFile::link(device->slavePath(), name)) {
            std::fprintf(stderr, "no device in round %d\n", round);
            return 1;
        }
        open->click();
        const bool opened = port->isOpen();
        const QByteArray words = "round " + QByteArray::number(round);
        expected += words.size();
        const bool spoke =
            opened && device->write(words) &&
            soak::waitUntil([&] { return MainWindowProbe::received(window) == expected; }, 3000);

        // The device goes away: every descriptor of its side closes and its name is gone.
        QElapsedTimer gone;
        gone.start();
        device->closeSlave();
        device->closeMaster();
        device.reset();
        QFile::remove(name);
        const bool closed = soak::waitUntil([&] { return !port->isOpen(); }, 3000);
        const int closeMs = int(gone.elapsed());
        const bool buttonSaysOpen = open->text() == QString::fromUtf8("打开串口");

        const double before = process::cpuSeconds();
        soak::spin(1000);
        const double cpu = process::cpuSeconds() - before;
        worstCpu = std::max(worstCpu, cpu);
        worstCloseMs = std::max(worstCloseMs, closeMs);

        const bool ok = opened && spoke && closed && buttonSaysOpen && cpu < 0.1;
        std::printf(
            "soak_vanish: round %d: opened %s, data %s, closed %s after %d ms, %.3f s CPU in the next "
            "second\n",
            round, opened ? "yes" : "no", spoke ? "yes" : "no", closed ? "yes" : "no", closeMs, cpu);
        std::fflush(stdout);
        passed = passed && ok;
    }
    std::printf("soak_vanish: %d rounds, slowest close %d ms, most CPU while gone %.3f s per s (limit 0.1)\n",
                rounds, worstCloseMs, worstCpu);
    return soak::verdict("soak_vanish", passed);
}
