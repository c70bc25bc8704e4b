// Bad input never crashes the program or changes more than it should: settings files of
// random bytes, a settings file that is a folder, a read-only settings folder, odd texts
// in the remote address box, the remote port box at its limits, and a long text without
// blanks in the text boxes. Each test runs in its own temporary working directory.
#include "mainwindow.h"

#include "ethernetconnect.h"
#include "loopback.h"
#include "probe.h"
#include "ptypair.h"
#include "sendwidget.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QClipboard>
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
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QTreeWidget>
#include <QUdpSocket>
#include <QUrl>
#include <QtTest>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#ifdef Q_OS_LINUX
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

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

// Hex bytes typed or pasted without blanks: one paragraph with no blank to wrap at.
QString unbrokenHex(int chars)
{
    const QString digits = QStringLiteral("0123456789ABCDEF");
    QString text(chars, Qt::Uninitialized);
    for (int i = 0; i < chars; ++i)
        text[i] = digits.at((i * 7 + i / 5) % 16);
    return text;
}

const int kUnbrokenChars = 1024 * 1024;
// Far above what such a text needs, far below what quadratic wrapping takes.
const int kSettleSeconds = 20;

// A step that overruns its bound ends the run at once: the layout it is stuck in would
// otherwise hold the test for minutes.
class Deadline
{
public:
    Deadline(const char *what, int seconds)
        : watcher([this, what, seconds] {
              std::unique_lock<std::mutex> lock(mutex);
              if (!ended.wait_for(lock, std::chrono::seconds(seconds), [this] { return finished; }))
                  qFatal("%s took longer than %d s", what, seconds);
          })
    {
    }
    ~Deadline()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            finished = true;
        }
        ended.notify_one();
        watcher.join();
    }
    Deadline(const Deadline &) = delete;
    Deadline &operator=(const Deadline &) = delete;

private:
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
    std::thread watcher;
};

// Runs a step and lets the window lay out and paint what it shows, within the bound.
void settle(QWidget *window, const char *what, const std::function<void()> &step)
{
    const Deadline deadline(what, kSettleSeconds);
    step();
    QCoreApplication::processEvents();
    window->repaint();
}

// Types a character at the end of the box and one in the middle, each within the bound;
// returns the text the box should hold then.
QString typeAtEndAndMiddle(QWidget *window, QPlainTextEdit *box, const QString &text)
{
    box->setFocus();
    box->moveCursor(QTextCursor::End);
    settle(window, "typing at the end", [box] { QTest::keyClick(box, '7'); });
    QTextCursor cursor = box->textCursor();
    cursor.setPosition(text.size() / 2);
    box->setTextCursor(cursor);
    settle(window, "typing in the middle", [box] { QTest::keyClick(box, 'F'); });
    QString expected = text + QLatin1Char('7');
    expected.insert(text.size() / 2, QLatin1Char('F'));
    return expected;
}

// The box's paragraphs as its layout wraps them, each as its lines.
QList<QStringList> wrappedParagraphs(QPlainTextEdit *box)
{
    QList<QStringList> paragraphs;
    QAbstractTextDocumentLayout *layout = box->document()->documentLayout();
    for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next()) {
        layout->blockBoundingRect(block); // lays the paragraph out
        const QTextLayout *wrapped = block.layout();
        const QString text = block.text();
        QStringList lines;
        for (int i = 0; i < wrapped->lineCount(); ++i)
            lines << text.mid(wrapped->lineAt(i).textStart(), wrapped->lineAt(i).textLength());
        paragraphs << lines;
    }
    return paragraphs;
}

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
    void unbrokenTextRestored_data();
    void unbrokenTextRestored();
    void unbrokenTextPasted_data();
    void unbrokenTextPasted();
    void wordsStillWrapAtBlanks_data();
    void wordsStillWrapAtBlanks();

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
        // Linux takes the null target for this host, so the send comes back to the link itself,
        // which reads it with the ping below if left pending: let the link take it first.
        QTRY_VERIFY(!link->UdpSocket->hasPendingDatagrams());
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

void TestRobustness::unbrokenTextRestored_data()
{
    QTest::addColumn<int>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("panelNumber"); // 0: a box of the window itself
    QTest::addColumn<QString>("boxName");
    QTest::addColumn<bool>("storedOnTyping");

    QTest::newRow("send panel 1") << 1 << QStringLiteral("Text") << 1 << QStringLiteral("plainTextEdit_Send")
                                  << true;
    QTest::newRow("send panel 2") << 2 << QStringLiteral("Text") << 2 << QStringLiteral("plainTextEdit_Send")
                                  << true;
    QTest::newRow("serial receive view") << 0 << QStringLiteral("plainTextEdit_ReceiveData") << 0
                                         << QStringLiteral("plainTextEdit_Receive_SerialPort") << false;
}

void TestRobustness::unbrokenTextRestored()
{
    QFETCH(int, file);
    QFETCH(QString, key);
    QFETCH(int, panelNumber);
    QFETCH(QString, boxName);
    QFETCH(bool, storedOnTyping);
    const QString text = unbrokenHex(kUnbrokenChars);
    QSettings(kFiles[file], QSettings::IniFormat).setValue(key, text);

    std::unique_ptr<MainWindow> w;
    {
        const Deadline deadline("a start", kSettleSeconds);
        w.reset(new MainWindow);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QCoreApplication::processEvents();
        w->repaint();
    }
    QObject *owner = panelNumber ? static_cast<QObject *>(panel(*w, panelNumber)) : w.get();
    auto *box = child<QPlainTextEdit>(owner, qPrintable(boxName));
    QCOMPARE(box->toPlainText().size(), text.size());
    QVERIFY(box->toPlainText() == text);
    QVERIFY(wrappedParagraphs(box).first().size() > 1000);

    const QString expected = typeAtEndAndMiddle(w.get(), box, text);
    QCOMPARE(box->toPlainText().size(), expected.size());
    QVERIFY(box->toPlainText() == expected);
    const QString stored = QSettings(kFiles[file], QSettings::IniFormat).value(key).toString();
    QVERIFY(stored == (storedOnTyping ? expected : text));
}

void TestRobustness::unbrokenTextPasted_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("shownBy"); // a check box to click first, if any
    QTest::addColumn<int>("panelNumber"); // 0: a box of the window itself
    QTest::addColumn<QString>("boxName");

    QTest::newRow("send panel") << 0 << QString() << 1 << QStringLiteral("plainTextEdit_Send");
    QTest::newRow("serial receive view")
        << 0 << QString() << 0 << QStringLiteral("plainTextEdit_Receive_SerialPort");
    QTest::newRow("Modbus view") << 0 << QStringLiteral("checkBox_IsAnalyzeModbus") << 0
                                 << QStringLiteral("plainTextEdit_ModbusData");
    QTest::newRow("Ethernet send box")
        << 1 << QString() << 0 << QStringLiteral("plainTextEdit_Send_Ethernet");
    QTest::newRow("Ethernet receive view")
        << 1 << QString() << 0 << QStringLiteral("plainTextEdit_Receive_Ethernet");
}

void TestRobustness::unbrokenTextPasted()
{
    QFETCH(int, page);
    QFETCH(QString, shownBy);
    QFETCH(int, panelNumber);
    QFETCH(QString, boxName);
    const QString text = unbrokenHex(kUnbrokenChars);

    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    child<QStackedWidget>(&w, "stackedWidget")->setCurrentIndex(page);
    if (!shownBy.isEmpty())
        child<QCheckBox>(&w, qPrintable(shownBy))->click();
    QObject *owner = panelNumber ? static_cast<QObject *>(panel(w, panelNumber)) : &w;
    auto *box = child<QPlainTextEdit>(owner, qPrintable(boxName));
    QVERIFY(box->isVisible());
    box->clear();
    box->setFocus();
    QApplication::clipboard()->setText(text);
    settle(&w, "a paste", [box] { box->paste(); });
    QCOMPARE(box->toPlainText().size(), text.size());
    QVERIFY(box->toPlainText() == text);
    QVERIFY(wrappedParagraphs(box).first().size() > 1000);

    const QString expected = typeAtEndAndMiddle(&w, box, text);
    QCOMPARE(box->toPlainText().size(), expected.size());
    QVERIFY(box->toPlainText() == expected);
    if (panelNumber)
        QVERIFY(
            QSettings(kFiles[panelNumber], QSettings::IniFormat).value(QStringLiteral("Text")).toString() ==
            expected);
}

void TestRobustness::wordsStillWrapAtBlanks_data()
{
    QTest::addColumn<QString>("before"); // what the box held first
    QTest::addColumn<QString>("text");

    const QString words =
        QStringLiteral("The quick brown fox jumps over the lazy dog, 01 A4 FF 23. ").repeated(30);
    const QString run = unbrokenHex(4000);
    QTest::newRow("words") << QString() << words + QLatin1Char('\n') + words;
    QTest::newRow("words after an unbroken megabyte") << unbrokenHex(kUnbrokenChars) << words;
    QTest::newRow("words beside an unbroken run of 4000")
        << QString() << words + run + QLatin1Char(' ') + words;
}

void TestRobustness::wordsStillWrapAtBlanks()
{
    QFETCH(QString, before);
    QFETCH(QString, text);

    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *box = child<QPlainTextEdit>(panel(w, 1), "plainTextEdit_Send");
    settle(&w, "setting a text", [&] { box->setPlainText(before); });
    box->setPlainText(text);
    const QList<QStringList> paragraphs = wrappedParagraphs(box);
    QStringList joined;
    for (const QStringList &lines : paragraphs) {
        QVERIFY(lines.size() > 10);
        // A line breaks within a word only where the word is longer than the line.
        for (int i = 0; i + 1 < lines.size(); ++i)
            QVERIFY2(lines[i].endsWith(QLatin1Char(' ')) || !lines[i].contains(QLatin1Char(' ')),
                     qPrintable(lines[i]));
        joined << lines.join(QString());
    }
    QVERIFY(joined.join(QLatin1Char('\n')) == text);
}

QTEST_MAIN(TestRobustness)
#include "tst_robustness.moc"
