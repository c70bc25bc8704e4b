// Bad input never crashes the program or changes more than it should: settings files of
// random bytes, a settings file that is a folder, a read-only settings folder, odd texts
// in the remote address box and the remote port box at its limits. Each test runs in its
// own temporary working directory.
#include "mainwindow.h"

#include "ethernetconnect.h"
#include "loopback.h"
#include "ptypair.h"
#include "sendwidget.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSerialPort>
#include <QSlider>
#include <QSpinBox>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUdpSocket>
#include <QUrl>
#include <QtTest>

#include <memory>

#ifdef Q_OS_LINUX
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

class MainWindowProbe
{
public:
    static QVector<EthernetConnect *> &links(MainWindow &w) { return w.EthernetConnectList; }
    static QSerialPort *port(MainWindow &w) { return w.SerialPort; }
};
using P = MainWindowProbe;

namespace {

const QString kFolder = QStringLiteral("C:/Talvimora");
const QStringList kFiles = {QStringLiteral("C:/Talvimora/MainWindow.ini"),
                            QStringLiteral("C:/Talvimora/SendWidget1.ini"),
                            QStringLiteral("C:/Talvimora/SendWidget2.ini")};

template <typename T> T *child(QObject *parent, const char *name)
{
    T *found = parent->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no widget %s", name);
    return found;
}

// The window's widgets that these tests use, found by their object names.
struct Form
{
    explicit Form(MainWindow &w) : window(&w) {}
    template <typename T> T *find(const char *name) const { return child<T>(window, name); }
    MainWindow *window;
    QComboBox *comboBox_PortName = find<QComboBox>("comboBox_PortName");
    QComboBox *comboBox_Baud = find<QComboBox>("comboBox_Baud");
    QComboBox *comboBox_DataBit = find<QComboBox>("comboBox_DataBit");
    QComboBox *comboBox_Parity = find<QComboBox>("comboBox_Parity");
    QComboBox *comboBox_StopBit = find<QComboBox>("comboBox_StopBit");
    QComboBox *comboBox_ReceiveModel = find<QComboBox>("comboBox_ReceiveModel");
    QPushButton *pushButton_Open = find<QPushButton>("pushButton_Open");
    QPlainTextEdit *plainTextEdit_Receive_SerialPort =
        find<QPlainTextEdit>("plainTextEdit_Receive_SerialPort");
    SendWidget *widget_Send1 = find<SendWidget>("widget_Send1");
    SendWidget *widget_Send2 = find<SendWidget>("widget_Send2");
    QComboBox *comboBox_EthernetModel = find<QComboBox>("comboBox_EthernetModel");
    QLineEdit *lineEdit_SideIp = find<QLineEdit>("lineEdit_SideIp");
    QSpinBox *spinBox_SidePort = find<QSpinBox>("spinBox_SidePort");
    QSpinBox *spinBox_LocalPort = find<QSpinBox>("spinBox_LocalPort");
    QPushButton *pushButton_BuildEthernet = find<QPushButton>("pushButton_BuildEthernet");
    QPushButton *pushButton_RemoveEthernet = find<QPushButton>("pushButton_RemoveEthernet");
    QTreeWidget *treeWidget_EthernetList = find<QTreeWidget>("treeWidget_EthernetList");
    QPlainTextEdit *plainTextEdit_Receive_Ethernet = find<QPlainTextEdit>("plainTextEdit_Receive_Ethernet");
    QPlainTextEdit *plainTextEdit_Send_Ethernet = find<QPlainTextEdit>("plainTextEdit_Send_Ethernet");
    QComboBox *comboBox_EthernetSendMode = find<QComboBox>("comboBox_EthernetSendMode");
    QPushButton *pushButton_SendEthernetData = find<QPushButton>("pushButton_SendEthernetData");
};

SendWidget *panel(MainWindow &w, int number)
{
    return child<SendWidget>(&w, number == 1 ? "widget_Send1" : "widget_Send2");
}

// Every file and folder under the working directory with its content, so that a test
// can tell that nothing at all changed.
QMap<QString, QByteArray> snapshot()
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(QStringLiteral("."), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (it.fileInfo().isDir())
            entries.insert(path, "<folder>");
        else if (file.open(QIODevice::ReadOnly))
            entries.insert(path, file.readAll());
        else
            entries.insert(path, "<unreadable>");
    }
    return entries;
}

void writeFile(const QString &path, const QByteArray &content)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), qint64(content.size()));
}

// The state of a window that restored nothing: the first item of every serial combo,
// an empty receive view and both panels at their widgets' lower limits.
void verifyDefaults(MainWindow &w)
{
    const Form form(w);
    const Form *ui = &form;
    for (const QComboBox *combo : {ui->comboBox_PortName, ui->comboBox_Baud, ui->comboBox_DataBit,
                                   ui->comboBox_Parity, ui->comboBox_StopBit, ui->comboBox_ReceiveModel})
        QCOMPARE(combo->currentIndex(), 0);
    QCOMPARE(ui->plainTextEdit_Receive_SerialPort->toPlainText(), QString());
    for (int number : {1, 2}) {
        SendWidget *p = panel(w, number);
        QCOMPARE(child<QComboBox>(p, "comboBox_SendMode")->currentIndex(), 0);
        QCOMPARE(child<QSpinBox>(p, "spinBox_CycleTime")->value(), 50);
        QVERIFY(!child<QRadioButton>(p, "radioButton_HL")->isChecked());
        QCOMPARE(child<QPlainTextEdit>(p, "plainTextEdit_Send")->toPlainText(), QString());
        QCOMPARE(child<QSlider>(p, "verticalSlider_Font")->value(), 5);
    }
}

// Opens the window's port on the pty (which writes the serial settings file).
bool openOnPty(MainWindow &w, const PtyPair &pty)
{
    const Form ui(w);
    QComboBox *names = ui.comboBox_PortName;
    names->addItem(pty.slavePath());
    names->setCurrentIndex(names->count() - 1);
    ui.pushButton_Open->click();
    return P::port(w)->isOpen();
}

// Every settings write the program makes: an open attempt and an edit of each panel.
void provokeEveryWrite(MainWindow &w, const PtyPair &pty)
{
    QVERIFY(openOnPty(w, pty));
    for (int number : {1, 2})
        child<QPlainTextEdit>(panel(w, number), "plainTextEdit_Send")->setPlainText(QStringLiteral("0A"));
}

// Counts the debug lines (one per datagram that a UDP client link reads) and keeps them
// out of the log, where a 10,000-character address would flood it.
int debugLines = 0;
QtMessageHandler previousHandler = nullptr;

void countDebugLines(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg) {
        ++debugLines;
        return;
    }
    previousHandler(type, context, message);
}

#ifdef Q_OS_LINUX
// Root passes every permission check: for the length of a test, this thread gives up the
// two capabilities that let it, so that a read-only folder is read-only for it too.
class PermissionChecksOn
{
public:
    PermissionChecksOn()
    {
        if (::geteuid() != 0)
            return;
        if (::syscall(SYS_capget, &header, saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {saved[0], saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        dropped = ::syscall(SYS_capset, &header, reduced) == 0;
    }
    ~PermissionChecksOn()
    {
        if (dropped)
            ::syscall(SYS_capset, &header, saved);
    }
    PermissionChecksOn(const PermissionChecksOn &) = delete;
    PermissionChecksOn &operator=(const PermissionChecksOn &) = delete;

private:
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved[2] = {};
    bool dropped = false;
};
#else
class PermissionChecksOn
{
};
#endif

} // namespace

class TestRobustness : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void settingsOfRandomBytes_data();
    void settingsOfRandomBytes();
    void settingsFileIsAFolder_data();
    void settingsFileIsAFolder();
    void readOnlySettingsFolder();
    void oddRemoteAddressText_data();
    void oddRemoteAddressText();
    void remotePortAtItsLimits_data();
    void remotePortAtItsLimits();

private:
    std::unique_ptr<QTemporaryDir> workDir;
};

void TestRobustness::init()
{
    workDir.reset(new QTemporaryDir);
    QVERIFY(workDir->isValid());
    QVERIFY(QDir::setCurrent(workDir->path()));
}

void TestRobustness::cleanup()
{
    // A test may leave the settings folder read-only; the temporary folder must still go.
    QFile::setPermissions(workDir->filePath(kFolder), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir::setCurrent(QDir::tempPath());
    workDir.reset();
}

void TestRobustness::settingsOfRandomBytes_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("size");

    QTest::newRow("one byte") << 1u << 1;
    QTest::newRow("a line's worth") << 2u << 80;
    QTest::newRow("4 KB") << 3u << 4096;
    QTest::newRow("1 MB") << 4u << 1024 * 1024;
}

void TestRobustness::settingsOfRandomBytes()
{
    QFETCH(quint32, seed);
    QFETCH(int, size);
    QRandomGenerator random(seed);
    for (const QString &path : kFiles) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (char &b : bytes)
            b = char(random.bounded(256));
        writeFile(path, bytes);
    }
    const auto before = snapshot();
    {
        MainWindow w;
        w.show();
        verifyDefaults(w);
    }
    QCOMPARE(snapshot(), before);
}

void TestRobustness::settingsFileIsAFolder_data()
{
    QTest::addColumn<int>("which");
    QTest::newRow("MainWindow.ini") << 0;
    QTest::newRow("SendWidget1.ini") << 1;
    QTest::newRow("SendWidget2.ini") << 2;
}

void TestRobustness::settingsFileIsAFolder()
{
    QFETCH(int, which);
    QVERIFY(QDir().mkpath(kFiles[which]));
    writeFile(kFiles[which] + QStringLiteral("/inside"), "kept");
    PtyPair pty;
    QVERIFY(pty.isValid());
    {
        MainWindow w;
        w.show();
        verifyDefaults(w);
        provokeEveryWrite(w, pty);
    }
    // The folder is untouched; the other two files were written as usual, and no
    // temporary or lock file was left behind.
    QVERIFY(QFileInfo(kFiles[which]).isDir());
    QStringList expected = {QStringLiteral("MainWindow.ini"), QStringLiteral("SendWidget1.ini"),
                            QStringLiteral("SendWidget2.ini")};
    QCOMPARE(QDir(kFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), expected);
    QCOMPARE(QDir(kFiles[which]).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("inside")});
    for (int i = 0; i < kFiles.size(); ++i) {
        if (i != which)
            QVERIFY2(QFileInfo(kFiles[i]).size() > 0, qPrintable(kFiles[i]));
    }

    // The next start finds the folder again and restores nothing from it.
    MainWindow again;
    const Form form(again);
    const Form *ui = &form;
    if (which == 0) {
        QCOMPARE(ui->comboBox_Baud->currentIndex(), 0);
        QCOMPARE(ui->comboBox_PortName->currentIndex(), 0);
    } else {
        QCOMPARE(child<QPlainTextEdit>(panel(again, which), "plainTextEdit_Send")->toPlainText(), QString());
        QCOMPARE(child<QPlainTextEdit>(panel(again, 3 - which), "plainTextEdit_Send")->toPlainText(),
                 QStringLiteral("0A"));
    }
}

void TestRobustness::readOnlySettingsFolder()
{
    writeFile(kFiles[0], "[General]\ncomboBox_Baud=3\ncomboBox_ReveiveMode=1\n");
    writeFile(kFiles[1], "[General]\nModel=1\nText=kept\n");
    writeFile(kFiles[2], "[General]\nTime=500\n");
    for (const QString &path : kFiles)
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QVERIFY(QFile::setPermissions(kFolder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                               QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    const auto before = snapshot();

    PermissionChecksOn checks;
    {
        QFile probe(kFolder + QStringLiteral("/probe"));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QSKIP("this process may write into a read-only folder");
        }
    }
    PtyPair pty;
    QVERIFY(pty.isValid());
    {
        MainWindow w;
        w.show();
        const Form form(w);
        const Form *ui = &form;
        // Reading works as ever.
        QCOMPARE(ui->comboBox_Baud->currentIndex(), 3);
        QCOMPARE(ui->comboBox_ReceiveModel->currentIndex(), 1);
        QCOMPARE(child<QComboBox>(panel(w, 1), "comboBox_SendMode")->currentIndex(), 1);
        QCOMPARE(child<QPlainTextEdit>(panel(w, 1), "plainTextEdit_Send")->toPlainText(),
                 QStringLiteral("kept"));
        QCOMPARE(child<QSpinBox>(panel(w, 2), "spinBox_CycleTime")->value(), 500);
        // Every write fails silently and the program goes on.
        ui->comboBox_Baud->setCurrentIndex(7);
        provokeEveryWrite(w, pty);
        QCOMPARE(P::port(w)->baudRate(), 115200);
    }
    QCOMPARE(snapshot(), before);
}

void TestRobustness::oddRemoteAddressText_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("address");

    QString controls;
    for (ushort c = 1; c < 0x20; ++c)
        controls.append(QChar(c));
    controls.append(QChar(0x7F));
    const QString longText(10000, QLatin1Char('a'));
    const QString longNumber = QStringLiteral("127.0.0.1") + QString(9991, QLatin1Char('1'));

    QTest::newRow("tcp client, 10,000 letters") << 1 << longText;
    QTest::newRow("tcp client, address of 10,000 characters") << 1 << longNumber;
    QTest::newRow("tcp client, control characters") << 1 << controls;
    QTest::newRow("udp client, 10,000 letters") << 3 << longText;
    QTest::newRow("udp client, address of 10,000 characters") << 3 << longNumber;
    QTest::newRow("udp client, control characters") << 3 << controls;
}

void TestRobustness::oddRemoteAddressText()
{
    QFETCH(int, kind);
    QFETCH(QString, address);
    // Such a text is no address and no valid host name, so no lookup ever leaves the machine.
    QVERIFY(QHostAddress(address).isNull());
    QVERIFY(QUrl::toAce(address).isEmpty());

    MainWindow w;
    w.show();
    const Form form(w);
    const Form *ui = &form;
    const quint16 localPort = freeUdpPort();
    QVERIFY(localPort != 0);
    ui->comboBox_EthernetModel->setCurrentIndex(kind);
    ui->lineEdit_SideIp->setText(address);
    QCOMPARE(ui->lineEdit_SideIp->text(), address);
    ui->spinBox_SidePort->setValue(localPort); // loopback peer below sends from this port
    ui->spinBox_LocalPort->setValue(localPort);
    ui->pushButton_BuildEthernet->click();

    // Built as the box reads, with the text untouched in its title.
    QCOMPARE(P::links(w).size(), 1);
    EthernetConnect *link = P::links(w).first();
    QTreeWidget *tree = ui->treeWidget_EthernetList;
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->text(0), link->Title);
    const QString prefix = kind == 1 ? QStringLiteral("TcpClient->") : QStringLiteral("UdpClient->");
    QVERIFY(link->Title.startsWith(prefix + address + QStringLiteral(" Port: ")));

    if (kind == 1) {
        // The attempt fails quietly; the link stays, unconnected.
        QTRY_COMPARE_WITH_TIMEOUT(link->TcpSocket->state(), QAbstractSocket::UnconnectedState, 5000);
        QTest::qWait(100);
        QCOMPARE(tree->topLevelItem(0)->childCount(), 0);
    } else {
        QVERIFY(link->SideAddress.isNull());
        // Sending reaches nobody; a datagram from the loopback is not the target's.
        tree->setCurrentItem(tree->topLevelItem(0));
        ui->comboBox_EthernetSendMode->setCurrentIndex(1);
        ui->plainTextEdit_Send_Ethernet->setPlainText(QStringLiteral("hello"));
        ui->pushButton_SendEthernetData->click();
        QUdpSocket peer;
        QVERIFY(peer.bind(QHostAddress(QHostAddress::LocalHost), 0));
        debugLines = 0;
        previousHandler = qInstallMessageHandler(countDebugLines);
        QCOMPARE(peer.writeDatagram("ping", QHostAddress(QHostAddress::LocalHost), localPort), qint64(4));
        const bool seen = QTest::qWaitFor([] { return debugLines > 0; }, 60000);
        qInstallMessageHandler(previousHandler);
        QVERIFY(seen);
        QCOMPARE(debugLines, 1); // read, and dropped
        QCOMPARE(*link->ReceiveBuffer, QByteArray());
        QVERIFY(!peer.hasPendingDatagrams());
    }
    QCOMPARE(ui->plainTextEdit_Receive_Ethernet->toPlainText(), QString());

    // And it goes again without a trace.
    tree->setCurrentItem(tree->topLevelItem(0));
    ui->pushButton_RemoveEthernet->click();
    QVERIFY(P::links(w).isEmpty());
    QCOMPARE(tree->topLevelItemCount(), 0);
}

void TestRobustness::remotePortAtItsLimits_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("typed");
    QTest::addColumn<int>("port");

    QTest::newRow("tcp client, 0 gives 1") << 1 << 0 << 1;
    QTest::newRow("tcp client, -1 gives 1") << 1 << -1 << 1;
    QTest::newRow("tcp client, 65535") << 1 << 65535 << 65535;
    QTest::newRow("tcp client, 65536 gives 65535") << 1 << 65536 << 65535;
    QTest::newRow("udp client, 0 gives 1") << 3 << 0 << 1;
    QTest::newRow("udp client, 65535") << 3 << 65535 << 65535;
    QTest::newRow("udp client, 100000 gives 65535") << 3 << 100000 << 65535;
}

void TestRobustness::remotePortAtItsLimits()
{
    QFETCH(int, kind);
    QFETCH(int, typed);
    QFETCH(int, port);

    MainWindow w;
    w.show();
    const Form form(w);
    const Form *ui = &form;
    const quint16 localPort = freeUdpPort();
    QVERIFY(localPort != 0);
    ui->comboBox_EthernetModel->setCurrentIndex(kind);
    ui->lineEdit_SideIp->setText(QStringLiteral("127.0.0.1"));
    ui->spinBox_SidePort->setValue(typed);
    QCOMPARE(ui->spinBox_SidePort->value(), port);
    ui->spinBox_LocalPort->setValue(localPort);
    ui->pushButton_BuildEthernet->click();

    QCOMPARE(P::links(w).size(), 1);
    EthernetConnect *link = P::links(w).first();
    const QString expected = kind == 1
                                 ? QString::asprintf("TcpClient->127.0.0.1 Port: %d (", port)
                                 : QString::asprintf("UdpClient->127.0.0.1 Port: %d [%d]", port, localPort);
    QVERIFY2(link->Title.startsWith(expected), qPrintable(link->Title));
    if (kind == 1) {
        // Wherever the attempt ends, the link goes on working or waiting without a crash.
        QTest::qWait(200);
    } else {
        QCOMPARE(int(link->SidePort), port);
        ui->treeWidget_EthernetList->setCurrentItem(ui->treeWidget_EthernetList->topLevelItem(0));
        ui->comboBox_EthernetSendMode->setCurrentIndex(1);
        ui->plainTextEdit_Send_Ethernet->setPlainText(QStringLiteral("edge"));
        ui->pushButton_SendEthernetData->click();
        QTest::qWait(50);
    }
    ui->treeWidget_EthernetList->setCurrentItem(ui->treeWidget_EthernetList->topLevelItem(0));
    ui->pushButton_RemoveEthernet->click();
    QVERIFY(P::links(w).isEmpty());
}

QTEST_MAIN(TestRobustness)
#include "tst_robustness.moc"
