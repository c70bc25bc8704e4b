// The Ethernet page end to end: links are built, fed, shown, sent to, cleared and
// removed through the page's own widgets, against real peers on the loopback interface.
#include "mainwindow.h"

#include "ethernetconnect.h"
#include "linkkind.h"
#include "loopback.h"
#include "probe.h"
#include "render.h"
#include "sendwidget.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QNetworkDatagram>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QUdpSocket>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// The receive view's display hold, and a wait that outlasts it.
constexpr int kHoldMs = 50;
// Three times the hold leaves room for a timer that fires late. It is derived from kHoldMs so that
// the two change together.
constexpr int kPastHoldMs = 3 * kHoldMs;

// A datagram of a numbered stream: its number in six digits.
QByteArray numbered(int i)
{
    // 42 becomes "000042". The fixed width makes a stored record seven bytes with its line feed,
    // which lets endsWith() tell records apart.
    return QByteArray::number(i).rightJustified(6, '0');
}

// The page's widgets, found by their object names.
struct PageWidgets
{
    // The pointers belong to the window and dangle once it is deleted, so the struct is rebuilt
    // for each new window. A name that matches no widget leaves a null pointer.
    explicit PageWidgets(QWidget *window) : window(window) {}
    template <typename T> T *find(const char *name) const
    {
        return window->findChild<T *>(QString::fromLatin1(name));
    }
    // Must stay the first member: the initialisers below call find(), which reads window, and
    // members are initialised in the order of their declaration.
    QWidget *window;
    QStackedWidget *stackedWidget = find<QStackedWidget>("stackedWidget");
    QComboBox *comboBox_EthernetModel = find<QComboBox>("comboBox_EthernetModel");
    QGroupBox *groupBox_SideIp = find<QGroupBox>("groupBox_SideIp");
    QLineEdit *lineEdit_SideIp = find<QLineEdit>("lineEdit_SideIp");
    QGroupBox *groupBox_SidePort = find<QGroupBox>("groupBox_SidePort");
    QSpinBox *spinBox_SidePort = find<QSpinBox>("spinBox_SidePort");
    QGroupBox *groupBox_LocalPort = find<QGroupBox>("groupBox_LocalPort");
    QSpinBox *spinBox_LocalPort = find<QSpinBox>("spinBox_LocalPort");
    QPushButton *pushButton_RemoveEthernet = find<QPushButton>("pushButton_RemoveEthernet");
    QPushButton *pushButton_BuildEthernet = find<QPushButton>("pushButton_BuildEthernet");
    QLabel *label_EthernetAnimation = find<QLabel>("label_EthernetAnimation");
    QTreeWidget *treeWidget_EthernetList = find<QTreeWidget>("treeWidget_EthernetList");
    QComboBox *comboBox_EthernetShowMode = find<QComboBox>("comboBox_EthernetShowMode");
    QPushButton *pushButton_ClearEthernetData = find<QPushButton>("pushButton_ClearEthernetData");
    QPlainTextEdit *plainTextEdit_Receive_Ethernet = find<QPlainTextEdit>("plainTextEdit_Receive_Ethernet");
    QPlainTextEdit *plainTextEdit_Send_Ethernet = find<QPlainTextEdit>("plainTextEdit_Send_Ethernet");
    QComboBox *comboBox_EthernetSendMode = find<QComboBox>("comboBox_EthernetSendMode");
    QPushButton *pushButton_SendEthernetData = find<QPushButton>("pushButton_SendEthernetData");
    SendWidget *widget_Send1 = find<SendWidget>("widget_Send1");
};

const char kDisconnected[] = ":/Ico/Ico/EDisConnected.png";
const char kConnected[] = ":/Ico/Ico/EConnectedg.png";
const char kUdp[] = ":/Ico/Ico/EConnectedy.png";

// An icon does not reveal the path it was loaded from, so both are drawn at 16 pixels and the
// images compared.
bool hasIcon(const QTreeWidgetItem *item, const char *path)
{
    return item->icon(0).pixmap(16).toImage() == QIcon(QString::fromLatin1(path)).pixmap(16).toImage();
}

// The server names a client by the remote end of the connection, which is the local port of the
// test's socket. The socket must therefore be bound or connected before the call.
QString clientName(const QTcpSocket &peer)
{
    return QStringLiteral("127.0.0.1 Port: ") + QString::number(peer.localPort());
}

} // namespace

// Lets LinkKind be a table column, which QTest stores as QVariant.
Q_DECLARE_METATYPE(LinkKind)

class TestEthPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void kindSwitchShowsTheKindsInputs_data();
    void kindSwitchShowsTheKindsInputs();
    void shortTcpClientTitleIsShownAndCleared();
    void buildEachKind_data();
    void buildEachKind();
    void tcpClientNumbersRunForTheProgramsLifetime();
    void buildOnPortInUseChangesNothing_data();
    void buildOnPortInUseChangesNothing();
    void tcpServerClientsComeAndGo();
    void tcpClientConnectsReceivesAndLosesPeer();
    void rendering_data();
    void rendering();
    void dataForAnotherItemOnlyAnimates();
    void udpServerRepliesToLastSender();
    void udpClientSendsAndReceives();
    void sendToEveryTarget_data();
    void sendToEveryTarget();
    void sendWithoutTarget();
    void hexSendOfOnlyBlanksSendsEmptyDatagram();
    void clientsWithTheSameName();
    void clearing();
    void removeIgnoresNoLinkItem();
    void removeCurrentLinkRendersNewCurrent();
    void destructorDeletesEveryLinkOnce();
    void udpStreamFromAnotherProcessReachesTheBuffer();
    void backlogOfDatagramsIsReadWhole();
    void heldUpdateShowsNoStaleData_data();
    void heldUpdateShowsNoStaleData();
    void burstEndsWithOneRenderingOfTheBuffer();

private:
    QString build(LinkKind kind, const QString &ip = QString(), int sidePort = 1, int localPort = 1);
    // Links and top-level tree items share their row numbers, a rule that
    // removeCurrentLinkRendersNewCurrent() checks. The row must exist.
    EthernetConnect *link(int row) const { return MainWindowProbe::links(*window)[row]; }
    QTreeWidget *tree() const { return ui->treeWidget_EthernetList; }
    QString view() const { return ui->plainTextEdit_Receive_Ethernet->toPlainText(); }
    void send(const QString &text, int mode);
    // The timer is the sign of recent traffic: received data starts it, and so does a send that
    // has a target.
    bool animating() const { return MainWindowProbe::ethernetMovieTimer(*window)->isActive(); }
    // A TCP client link connected to a listener of the test's; returns the peer's socket.
    QTcpSocket *connectedTcpClient(QTcpServer &listener,
                                   const QHostAddress &address = QHostAddress::LocalHost);
    // A TCP server link on a free port with `client` connected; true once its item shows the client.
    bool tcpServerWithClient(QTcpSocket &client);
    // A UDP server link on a free port, made the current item; its link, or none.
    EthernetConnect *currentUdpServer(quint16 *port);
    // Two datagrams read in one wake-up on a quiet view: the first is shown at once and the
    // second held back. True once the view shows "A" alone, with "B" stored.
    bool holdSecondDatagram(EthernetConnect *link, QUdpSocket &sender, quint16 port);

    QTemporaryDir workDir;
    // Created by init() and deleted by cleanup(). A test that deletes the window itself must set
    // this to null, or cleanup() deletes it twice.
    MainWindow *window = nullptr;
    // Holds pointers into the window and owns none of the widgets.
    std::unique_ptr<PageWidgets> ui;
};

void TestEthPage::initTestCase()
{
    QVERIFY(workDir.isValid());
    QVERIFY(QDir::setCurrent(workDir.path()));
}

// QTest calls this before each test function and before each row of a table, so links and buffers
// of one row do not reach the next. Page 1 of the stack is the Ethernet page.
void TestEthPage::init()
{
    window = new MainWindow;
    ui.reset(new PageWidgets(window));
    window->show();
    ui->stackedWidget->setCurrentIndex(1);
}

// The window may be gone already, in which case the delete of a null pointer does nothing.
void TestEthPage::cleanup()
{
    delete window;
    window = nullptr;
    ui.reset();
}

// Builds a link the way a user does, through the input widgets and the button. The result is the
// new link's title; an empty string means that the list did not grow and the build failed.
QString TestEthPage::build(LinkKind kind, const QString &ip, int sidePort, int localPort)
{
    const int before = MainWindowProbe::links(*window).size();
    // The enum values serve as combo box indexes, so the order of LinkKind and the order of the
    // entries must match.
    ui->comboBox_EthernetModel->setCurrentIndex(int(kind));
    // The inputs are filled in for every kind, including those whose group is hidden, so no value
    // from an earlier build is left behind.
    ui->lineEdit_SideIp->setText(ip);
    ui->spinBox_SidePort->setValue(sidePort);
    ui->spinBox_LocalPort->setValue(localPort);
    ui->pushButton_BuildEthernet->click();
    const auto &links = MainWindowProbe::links(*window);
    // New links are appended, so the last one is the one just built.
    return links.size() > before ? links.last()->Title : QString();
}

// Mode 0 sends the box as hexadecimal and mode 1 as text. The text is set anew for each send
// because a hexadecimal send rewrites the box.
void TestEthPage::send(const QString &text, int mode)
{
    ui->comboBox_EthernetSendMode->setCurrentIndex(mode);
    ui->plainTextEdit_Send_Ethernet->setPlainText(text);
    ui->pushButton_SendEthernetData->click();
}

QTcpSocket *TestEthPage::connectedTcpClient(QTcpServer &listener, const QHostAddress &address)
{
    // A listener that is already listening is used again, so several links can connect to one
    // port.
    if (!listener.isListening() && !listener.listen(address, 0))
        return nullptr;
    // The address is needed as text for the input box; just the two loopback addresses are told
    // apart.
    const QString ip =
        address == QHostAddress::LocalHostIPv6 ? QStringLiteral("::1") : QStringLiteral("127.0.0.1");
    if (build(LinkKind::TcpClient, ip, listener.serverPort()).isEmpty())
        return nullptr;
    if (!listener.waitForNewConnection(5000))
        return nullptr;
    // The socket is a child of the listener. Callers that keep it in a unique_ptr declare that
    // after the listener, so that it is destroyed first and not deleted twice.
    QTcpSocket *peer = listener.nextPendingConnection();
    // Rows are appended, so the last one belongs to the link just built.
    QTreeWidgetItem *item = tree()->topLevelItem(tree()->topLevelItemCount() - 1);
    // The page learns of the connection from the event loop.
    return QTest::qWaitFor([&] { return hasIcon(item, kConnected); }, 60000) ? peer : nullptr;
}

bool TestEthPage::tcpServerWithClient(QTcpSocket &client)
{
    // Taken before the build: the present count is the index the new item will get.
    const int row = tree()->topLevelItemCount();
    const quint16 port = freeTcpPort();
    if (build(LinkKind::TcpServer, QString(), 1, port).isEmpty())
        return false;
    // waitForConnected() covers the handshake, which the system completes without the page. The
    // page takes the client from its event loop, hence the further wait for the child item.
    client.connectToHost(QHostAddress::LocalHost, port);
    if (!client.waitForConnected(5000))
        return false;
    return QTest::qWaitFor([&] { return tree()->topLevelItem(row)->childCount() == 1; }, 5000);
}

EthernetConnect *TestEthPage::currentUdpServer(quint16 *port)
{
    // A port reported free can be taken before the link binds it, so a failed build is tried again
    // with another port. After ten failures the result is null and *port holds the last one tried.
    for (int attempt = 0; attempt < 10; ++attempt) {
        *port = freeUdpPort();
        if (!build(LinkKind::UdpServer, QString(), 1, *port).isEmpty()) {
            // A new UDP link does not become current by itself, unlike a TCP link.
            tree()->setCurrentItem(tree()->topLevelItem(tree()->topLevelItemCount() - 1));
            return MainWindowProbe::links(*window).last();
        }
    }
    return nullptr;
}

bool TestEthPage::holdSecondDatagram(EthernetConnect *link, QUdpSocket &sender, quint16 port)
{
    // The machine may stall past the hold before the test looks: try again then.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Buffer and view are emptied directly, so a further attempt starts from the same state as
        // the first.
        link->ReceiveBuffer->clear();
        ui->plainTextEdit_Receive_Ethernet->clear();
        // The pause outlasts a hold left from earlier data, so that "A" is shown at once and
        // starts a new hold.
        QTest::qWait(kPastHoldMs); // a quiet view
        // A new spy per attempt starts counting at zero.
        QSignalSpy reads(link, &EthernetConnect::EthernetReadData);
        sender.writeDatagram("A", QHostAddress::LocalHost, port);
        sender.writeDatagram("B", QHostAddress::LocalHost, port);
        if (!QTest::qWaitFor([&] { return reads.count() == 2; }, 5000))
            return false;
        // Both datagrams are stored, but the view still lacks the second. If the hold has already
        // run out, the view reads "A\nB\n" and the attempt does not count. On success the caller
        // has to act before the event loop turns again.
        if (view() == QLatin1String("A\n") && *link->ReceiveBuffer == "A\nB\n")
            return true;
    }
    return false;
}

// The row index is the combo box index: the server kinds ask for a local port, the TCP client for
// address and port of the other side, and the UDP client for all three.
void TestEthPage::kindSwitchShowsTheKindsInputs_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("sideIp");
    QTest::addColumn<bool>("sidePort");
    QTest::addColumn<bool>("localPort");
    QTest::newRow("tcp server") << 0 << false << false << true;
    QTest::newRow("tcp client") << 1 << true << true << false;
    QTest::newRow("udp server") << 2 << false << false << true;
    QTest::newRow("udp client") << 3 << true << true << true;
}

void TestEthPage::kindSwitchShowsTheKindsInputs()
{
    QFETCH(int, index);
    QFETCH(bool, sideIp);
    QFETCH(bool, sidePort);
    QFETCH(bool, localPort);

    // Come from another kind, so that the change is a real one.
    ui->comboBox_EthernetModel->setCurrentIndex((index + 1) % 4);
    ui->comboBox_EthernetModel->setCurrentIndex(index);
    QCOMPARE(!ui->groupBox_SideIp->isHidden(), sideIp);
    QCOMPARE(!ui->groupBox_SidePort->isHidden(), sidePort);
    QCOMPARE(!ui->groupBox_LocalPort->isHidden(), localPort);

    // No kind selected: the layout stays, and a build makes nothing.
    ui->comboBox_EthernetModel->setCurrentIndex(-1);
    QCOMPARE(!ui->groupBox_SideIp->isHidden(), sideIp);
    QCOMPARE(!ui->groupBox_SidePort->isHidden(), sidePort);
    QCOMPARE(!ui->groupBox_LocalPort->isHidden(), localPort);
    // With index -1 the build must add no link and leave the animation label hidden.
    ui->pushButton_BuildEthernet->click();
    QVERIFY(MainWindowProbe::links(*window).isEmpty());
    QVERIFY(ui->label_EthernetAnimation->isHidden());
}

// Runs before any other test builds a TCP client, so the running number is one digit
// and the title of a link to ::1 is at most 30 characters long.
void TestEthPage::shortTcpClientTitleIsShownAndCleared()
{
    QTcpServer listener;
    // A machine without IPv6 cannot run this test, which is no failure of the page.
    if (!listener.listen(QHostAddress::LocalHostIPv6, 0))
        QSKIP("no IPv6 loopback");
    QTcpSocket *peer = connectedTcpClient(listener, QHostAddress::LocalHostIPv6);
    QVERIFY(peer);
    const QString title = link(0)->Title;
    // "TcpClient->::1 Port: 54321 (0)" is exactly 30 characters long, so a five-digit port and a
    // one-digit number just fit.
    QVERIFY2(title.size() <= 30, qPrintable(title));

    ui->comboBox_EthernetShowMode->setCurrentIndex(1);
    peer->write("abc");
    QTRY_COMPARE(view(), QStringLiteral("abc\n")); // live data

    // Building a TCP server makes its item current, so the client's item can be selected afresh
    // below.
    QVERIFY(!build(LinkKind::TcpServer, QString(), 1, freeTcpPort()).isEmpty());
    QCOMPARE(tree()->currentItem(), tree()->topLevelItem(1));
    // This text can disappear only through a new rendering, which makes the selection of the
    // client's item visible.
    ui->plainTextEdit_Receive_Ethernet->setPlainText(QStringLiteral("other"));

    tree()->setCurrentItem(tree()->topLevelItem(0));
    QCOMPARE(view(), QStringLiteral("abc\n"));

    ui->pushButton_ClearEthernetData->click();
    QCOMPARE(view(), QString());
    QVERIFY(link(0)->ReceiveBuffer->isEmpty());

    send(QStringLiteral("x"), 1);
    // One byte arrives: the line feed that ends stored chunks is not added to sent data.
    QTRY_COMPARE(peer->bytesAvailable(), qint64(1));
    QCOMPARE(peer->readAll(), QByteArray("x"));
}

void TestEthPage::buildEachKind_data()
{
    QTest::addColumn<LinkKind>("kind");
    QTest::newRow("tcp server") << LinkKind::TcpServer;
    QTest::newRow("tcp client") << LinkKind::TcpClient;
    QTest::newRow("udp server") << LinkKind::UdpServer;
    QTest::newRow("udp client") << LinkKind::UdpClient;
}

void TestEthPage::buildEachKind()
{
    QFETCH(LinkKind, kind);

    // A first TCP server link is current and the view holds text of its own.
    const quint16 firstPort = freeTcpPort();
    // A TCP server is built first so that there is a current item that a UDP build must leave
    // alone.
    QCOMPARE(build(LinkKind::TcpServer, QString(), 1, firstPort),
             QString::asprintf("TCP Server Port: %d", firstPort));
    QTreeWidgetItem *first = tree()->topLevelItem(0);
    QCOMPARE(tree()->currentItem(), first);
    QVERIFY(!ui->label_EthernetAnimation->isHidden());
    ui->plainTextEdit_Receive_Ethernet->setPlainText(QStringLiteral("before"));
    // Started by hand, since otherwise the check further down that the movie is not running would
    // hold without the build doing anything.
    MainWindowProbe::ethernetMovie(*window)->start();

    // Gives the TCP client something to connect to. For the UDP client the port number is just a
    // target, as sending needs no listener.
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
    // TCP and UDP have separate port spaces, so a free port is looked up for the protocol that
    // will bind it.
    const quint16 local = kind == LinkKind::TcpServer ? freeTcpPort() : freeUdpPort();
    const QString title = build(kind, QStringLiteral("127.0.0.1"), listener.serverPort(), local);

    QString expected;
    switch (kind) {
    case LinkKind::TcpServer:
        expected = QString::asprintf("TCP Server Port: %d", local);
        break;
    case LinkKind::TcpClient:
        // The number in brackets depends on how many TCP clients earlier tests have built, so only
        // the part before it can be foreseen.
        QVERIFY(
            title.startsWith(QString::asprintf("TcpClient->127.0.0.1 Port: %d (", listener.serverPort())));
        expected = title;
        break;
    case LinkKind::UdpServer:
        expected = QString::asprintf("UdpServer Port: %d", local);
        break;
    default:
        expected = QString::asprintf("UdpClient->127.0.0.1 Port: %d [%d]", listener.serverPort(), local);
        break;
    }
    QCOMPARE(title, expected);
    QCOMPARE(MainWindowProbe::links(*window).size(), 2);
    QCOMPARE(tree()->topLevelItemCount(), 2);
    QTreeWidgetItem *item = tree()->topLevelItem(1);
    QCOMPARE(item->text(0), title);
    QCOMPARE(item->type(), int(QTreeWidgetItem::Type));
    QCOMPARE(item->childCount(), 0);
    // A TCP client also starts as disconnected: the report of its connection comes through the
    // event loop, which has not run yet.
    QVERIFY(hasIcon(item, isTcpKind(kind) ? kDisconnected : kUdp));

    // A TCP link becomes current and is shown at once; a UDP link leaves both alone.
    QCOMPARE(tree()->currentItem(), isTcpKind(kind) ? item : first);
    // The TCP client's empty buffer is rendered and clears the view. A TCP server's own item
    // renders nothing, and a UDP link is not current, so the text stays for them.
    QCOMPARE(view(), kind == LinkKind::TcpClient ? QString() : QStringLiteral("before"));

    // The label holds a still picture of the animation.
    QVERIFY(!ui->label_EthernetAnimation->isHidden());
    QCOMPARE(MainWindowProbe::ethernetMovie(*window)->state(), QMovie::NotRunning);

    if (kind == LinkKind::TcpClient) {
        QVERIFY(listener.waitForNewConnection(5000));
        QTRY_VERIFY(hasIcon(item, kConnected));
    }
}

void TestEthPage::tcpClientNumbersRunForTheProgramsLifetime()
{
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
    const QString prefix = QString::asprintf("TcpClient->127.0.0.1 Port: %d (", listener.serverPort());
    auto numberOf = [&](const QString &title) {
        return title.startsWith(prefix) && title.endsWith(QLatin1Char(')'))
                   ? title.mid(prefix.size(), title.size() - prefix.size() - 1).toInt()
                   : -1;
    };

    const int first =
        numberOf(build(LinkKind::TcpClient, QStringLiteral("127.0.0.1"), listener.serverPort()));
    QVERIFY(first >= 0);
    // The numbers are compared with the first one and not with fixed values, because the count
    // runs on from tests before this one.
    QCOMPARE(numberOf(build(LinkKind::TcpClient, QStringLiteral("127.0.0.1"), listener.serverPort())),
             first + 1);
    ui->pushButton_RemoveEthernet->click(); // the newest is current
    QCOMPARE(MainWindowProbe::links(*window).size(), 1);
    // Neither a removal nor the build of another kind frees or takes a number.
    QVERIFY(!build(LinkKind::UdpServer, QString(), 1, freeUdpPort()).isEmpty());
    // The link numbered first + 1 has been removed, yet its number is not given out again.
    QCOMPARE(numberOf(build(LinkKind::TcpClient, QStringLiteral("127.0.0.1"), listener.serverPort())),
             first + 2);
}

void TestEthPage::buildOnPortInUseChangesNothing_data()
{
    QTest::addColumn<LinkKind>("kind");
    QTest::newRow("tcp server") << LinkKind::TcpServer;
    QTest::newRow("udp server") << LinkKind::UdpServer;
    QTest::newRow("udp client") << LinkKind::UdpClient;
}

void TestEthPage::buildOnPortInUseChangesNothing()
{
    QFETCH(LinkKind, kind);

    QTcpServer tcpHolder;
    QUdpSocket udpHolder;
    quint16 port = 0;
    if (kind == LinkKind::TcpServer) {
        // The holder keeps the port for the whole test, so each build in the loop meets an
        // occupied one.
        QVERIFY(tcpHolder.listen(QHostAddress::Any, 0));
        port = tcpHolder.serverPort();
    } else {
        // DontShareAddress forbids a second socket on the port; with sharing allowed the build
        // could succeed.
        QVERIFY(udpHolder.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::DontShareAddress));
        port = udpHolder.localPort();
    }
    ui->plainTextEdit_Receive_Ethernet->setPlainText(QStringLiteral("kept"));

    // Once on an empty page, once with a link listed and current.
    for (int round = 0; round < 2; ++round) {
        // The state is taken before the build, so the same checks serve the empty page and the
        // page with a link.
        const int links = MainWindowProbe::links(*window).size();
        QTreeWidgetItem *current = tree()->currentItem();
        const bool labelHidden = ui->label_EthernetAnimation->isHidden();
        // Port 5000 is the far side of the UDP client; nothing has to answer there, as the build
        // fails on the local port.
        QCOMPARE(build(kind, QStringLiteral("127.0.0.1"), 5000, port), QString());
        QCOMPARE(MainWindowProbe::links(*window).size(), links);
        QCOMPARE(tree()->topLevelItemCount(), links);
        QCOMPARE(tree()->currentItem(), current);
        QCOMPARE(ui->label_EthernetAnimation->isHidden(), labelHidden);
        QCOMPARE(view(), QStringLiteral("kept"));
        // A failed build is silent: no message box is open.
        QVERIFY(!QApplication::activeModalWidget());
        // Adds the link that makes the second round differ. The view text is set again afterwards,
        // so that the next comparison starts from a known value.
        QVERIFY(!build(LinkKind::TcpServer, QString(), 1, freeTcpPort()).isEmpty());
        ui->plainTextEdit_Receive_Ethernet->setPlainText(QStringLiteral("kept"));
    }
}

void TestEthPage::tcpServerClientsComeAndGo()
{
    const quint16 port = freeTcpPort();
    const QString title = build(LinkKind::TcpServer, QString(), 1, port);
    QVERIFY(!title.isEmpty());
    QTreeWidgetItem *item = tree()->topLevelItem(0);
    QVERIFY(hasIcon(item, kDisconnected));

    QTcpSocket first;
    QTcpSocket second;
    first.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(first.waitForConnected(5000));
    // The first client must be listed before the second connects, otherwise the order of the two
    // children would be open.
    QTRY_COMPARE(item->childCount(), 1);
    second.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(second.waitForConnected(5000));
    QTRY_COMPARE(item->childCount(), 2);
    QCOMPARE(item->child(0)->text(0), clientName(first));
    QCOMPARE(item->child(1)->text(0), clientName(second));
    QVERIFY(hasIcon(item->child(0), kConnected));
    QVERIFY(hasIcon(item->child(1), kConnected));
    // The server's own icon shows whether it has a client; it was the disconnected one before the
    // first arrived.
    QVERIFY(hasIcon(item, kConnected));
    QVERIFY(item->isExpanded());

    // The second client is shown when it leaves: the view keeps its data.
    tree()->setCurrentItem(item->child(1));
    ui->comboBox_EthernetShowMode->setCurrentIndex(1);
    second.write("bye");
    // The line feed comes from storing the chunk, not from the client.
    QTRY_COMPARE(view(), QStringLiteral("bye\n"));

    first.disconnectFromHost();
    QTRY_COMPARE(item->childCount(), 1);
    QCOMPARE(item->child(0)->text(0), clientName(second));
    // One client is left, so the server's icon must not change yet.
    QVERIFY(hasIcon(item, kConnected));

    second.disconnectFromHost();
    QTRY_COMPARE(item->childCount(), 0);
    QVERIFY(hasIcon(item, kDisconnected));
    // The buffer of the client went with it, but the text already shown stays in the view.
    QCOMPARE(view(), QStringLiteral("bye\n"));

    // The next client lights the link again.
    QTcpSocket third;
    third.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(third.waitForConnected(5000));
    QTRY_COMPARE(item->childCount(), 1);
    QVERIFY(hasIcon(item, kConnected));

    // Reports that match no child: a name removes nothing, "TcpClient" only sets the icon.
    window->TcpServerDisconnected(title, QStringLiteral("10.0.0.1 Port: 1"));
    QCOMPARE(item->childCount(), 1);
    QVERIFY(hasIcon(item, kConnected));
    window->TcpServerDisconnected(title, QStringLiteral("TcpClient"));
    QCOMPARE(item->childCount(), 1);
    QVERIFY(hasIcon(item, kDisconnected));
    // No link carries this title, so neither a top-level item nor a child may appear.
    window->TcpServerNewConnected(QStringLiteral("TCP Server Port: 0"), QStringLiteral("orphan"));
    QCOMPARE(tree()->topLevelItemCount(), 1);
    QCOMPARE(item->childCount(), 1);
}

void TestEthPage::tcpClientConnectsReceivesAndLosesPeer()
{
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
    const QString title = build(LinkKind::TcpClient, QStringLiteral("127.0.0.1"), listener.serverPort());
    QTreeWidgetItem *item = tree()->topLevelItem(0);
    QCOMPARE(tree()->currentItem(), item);
    QVERIFY(hasIcon(item, kDisconnected));
    QVERIFY(listener.waitForNewConnection(5000));
    std::unique_ptr<QTcpSocket> peer(listener.nextPendingConnection());
    QTRY_VERIFY(hasIcon(item, kConnected));

    ui->comboBox_EthernetShowMode->setCurrentIndex(0);
    // The connection alone does not animate; only data does.
    QVERIFY(!animating());
    peer->write("hello");
    // The five bytes of "hello" are followed by the stored line feed, which the hexadecimal view
    // turns into a line break after the last blank.
    QTRY_COMPARE(view(), QStringLiteral("68 65 6C 6C 6F \n"));
    QVERIFY(animating());
    QCOMPARE(MainWindowProbe::ethernetMovieTimer(*window)->interval(), 2000);
    QCOMPARE(MainWindowProbe::ethernetMovie(*window)->state(), QMovie::Running);
    // The view follows the data: after a rendering the cursor stands at the end with nothing
    // selected.
    QVERIFY(ui->plainTextEdit_Receive_Ethernet->textCursor().atEnd());
    QVERIFY(!ui->plainTextEdit_Receive_Ethernet->textCursor().hasSelection());

    // A new show mode waits for the next chunk.
    ui->comboBox_EthernetShowMode->setCurrentIndex(1);
    QCOMPARE(view(), QStringLiteral("68 65 6C 6C 6F \n"));
    peer->write("world");
    // The whole buffer is rendered anew for a chunk, so the first chunk also changes from
    // hexadecimal to text.
    QTRY_COMPARE(view(), QStringLiteral("hello\nworld\n"));

    // Building freezes the running animation on its frame.
    QCOMPARE(MainWindowProbe::ethernetMovie(*window)->state(), QMovie::Running);
    QVERIFY(!build(LinkKind::UdpServer, QString(), 1, freeUdpPort()).isEmpty());
    QCOMPARE(MainWindowProbe::ethernetMovie(*window)->state(), QMovie::NotRunning);

    peer->close();
    QTRY_VERIFY(hasIcon(item, kDisconnected));
    QCOMPARE(tree()->topLevelItem(0)->text(0), title);
    // Losing the peer does not remove the link; item, title and data stay until the user removes
    // them.
    QCOMPARE(MainWindowProbe::links(*window).size(), 2);
    QCOMPARE(view(), QStringLiteral("hello\nworld\n"));
}

void TestEthPage::rendering_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<QString>("expected");

    const QByteArrayList abc{"AB", "C"};
    // The buffer holds 41 42 0A 43 0A: each chunk is stored with a line feed of its own, and that
    // makes the lines.
    QTest::newRow("hex, a line per chunk") << 0 << abc << QStringLiteral("41 42 \n43 \n");
    QTest::newRow("text, a line per chunk") << 1 << abc << QStringLiteral("AB\nC\n");
    // A 0x0A inside a chunk looks the same as the one stored after it, so a single chunk fills two
    // lines. The explicit length keeps the row in step with those that contain zeros.
    QTest::newRow("hex, 0x0A is a line break")
        << 0 << QByteArrayList{QByteArray("\x01\x0A\xAB", 3)} << QStringLiteral("01 \nAB \n");
    QTest::newRow("hex, zero and high bytes")
        << 0 << QByteArrayList{QByteArray("\x00\x0F\xFF", 3)} << QStringLiteral("00 0F FF \n");
    // The cut applies to the whole buffer and not to a chunk: the zero after "ab" also hides "ef",
    // which arrived later.
    QTest::newRow("text, cut at the first zero")
        << 1 << QByteArrayList{QByteArray("ab\0cd", 5), "ef"} << QStringLiteral("ab");
    QTest::newRow("text, utf-8") << 1 << QByteArrayList{"\xE4\xBD\xA0", "ok"} << QStringLiteral("你\nok\n");
}

void TestEthPage::rendering()
{
    QFETCH(int, mode);
    QFETCH(QByteArrayList, chunks);
    QFETCH(QString, expected);

    QTcpServer listener;
    std::unique_ptr<QTcpSocket> peer(connectedTcpClient(listener));
    QVERIFY(peer);
    ui->comboBox_EthernetShowMode->setCurrentIndex(mode);
    // The expected buffer size grows by the chunk and its line feed: 3 after "AB", 5 after "C".
    int size = 0;
    for (const QByteArray &chunk : chunks) {
        peer->write(chunk);
        size += chunk.size() + 1;
        // One chunk at a time, so that each ends with its own line feed.
        QTRY_COMPARE(link(0)->ReceiveBuffer->size(), size);
    }
    // A chunk that follows within the display hold is shown at the hold's end.
    QTRY_COMPARE(view(), expected);

    // The same rendering when the item becomes current again.
    QTreeWidgetItem *item = tree()->currentItem();
    // Going through no current item makes the later selection a real change. The emptied view
    // shows that the text comes from a new rendering.
    tree()->setCurrentItem(nullptr);
    ui->plainTextEdit_Receive_Ethernet->clear();
    tree()->setCurrentItem(item);
    QCOMPARE(view(), expected);
    QVERIFY(ui->plainTextEdit_Receive_Ethernet->textCursor().atEnd());
}

void TestEthPage::dataForAnotherItemOnlyAnimates()
{
    QTcpServer listener;
    std::unique_ptr<QTcpSocket> peer(connectedTcpClient(listener));
    QVERIFY(peer);
    // The TCP server's item takes over as current, so the client's data belongs to an item that is
    // not shown.
    QVERIFY(!build(LinkKind::TcpServer, QString(), 1, freeTcpPort()).isEmpty()); // now current
    ui->plainTextEdit_Receive_Ethernet->setPlainText(QStringLiteral("kept"));
    QVERIFY(!animating());

    peer->write("x");
    // "x" and its line feed make two bytes. Waiting for the buffer and not for the view is needed
    // here, as the view must not change.
    QTRY_COMPARE(link(0)->ReceiveBuffer->size(), 2);
    QCOMPARE(view(), QStringLiteral("kept"));
    QVERIFY(animating());
    QCOMPARE(MainWindowProbe::ethernetMovie(*window)->state(), QMovie::Running);

    // Nothing current: still only the animation.
    tree()->setCurrentItem(nullptr);
    peer->write("y");
    QTRY_COMPARE(link(0)->ReceiveBuffer->size(), 4);
    QCOMPARE(view(), QStringLiteral("kept"));
}

void TestEthPage::udpServerRepliesToLastSender()
{
    const quint16 port = freeUdpPort();
    QVERIFY(!build(LinkKind::UdpServer, QString(), 1, port).isEmpty());
    // Nothing is current yet, so the item has to be selected before a send can have a target.
    QCOMPARE(tree()->currentItem(), nullptr);
    tree()->setCurrentItem(tree()->topLevelItem(0));
    ui->comboBox_EthernetShowMode->setCurrentIndex(1);

    // No datagram yet: nowhere to reply, but the send still counts.
    send(QStringLiteral("early"), 1);
    QVERIFY(animating());

    QUdpSocket a;
    QUdpSocket b;
    // Two sockets bound to ports of their own give the link two senders it can tell apart.
    QVERIFY(a.bind(QHostAddress(QHostAddress::LocalHost), 0));
    QVERIFY(b.bind(QHostAddress(QHostAddress::LocalHost), 0));
    a.writeDatagram("from a", QHostAddress::LocalHost, port);
    // The first datagram must be read before b writes, so that b is certain to be the last sender.
    QTRY_COMPARE(view(), QStringLiteral("from a\n"));
    b.writeDatagram("from b", QHostAddress::LocalHost, port);
    QTRY_COMPARE(view(), QStringLiteral("from a\nfrom b\n"));

    send(QStringLiteral("reply"), 1);
    QTRY_VERIFY(b.hasPendingDatagrams());
    QCOMPARE(b.receiveDatagram().data(), QByteArray("reply"));
    // Gives a reply sent to the wrong socket time to arrive before its absence is checked.
    QTest::qWait(50);
    QVERIFY(!a.hasPendingDatagrams());
}

void TestEthPage::udpClientSendsAndReceives()
{
    QUdpSocket peer;
    QVERIFY(peer.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const quint16 local = freeUdpPort();
    const QString title = build(LinkKind::UdpClient, QStringLiteral("127.0.0.1"), peer.localPort(), local);
    QVERIFY(!title.isEmpty());
    tree()->setCurrentItem(tree()->topLevelItem(0));

    send(QStringLiteral("ping"), 1);
    QTRY_VERIFY(peer.hasPendingDatagrams());
    const QNetworkDatagram datagram = peer.receiveDatagram();
    QCOMPARE(datagram.data(), QByteArray("ping"));
    // The client sends from the local port it was built with, so the other side can answer to that
    // port.
    QCOMPARE(datagram.senderPort(), int(local));

    ui->comboBox_EthernetShowMode->setCurrentIndex(0);
    // The length is given because the two bytes are data and not a text.
    peer.writeDatagram(QByteArray("\x12\x34", 2), QHostAddress::LocalHost, local);
    QTRY_COMPARE(view(), QStringLiteral("12 34 \n"));
}

void TestEthPage::sendToEveryTarget_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("box");

    const QString text = QStringLiteral("hi 你\nthere");
    // Without blanks and line feed this is "a1bFF", five digits, so a zero goes in front: the
    // bytes are 0A 1B FF. The box shows them in lower case, in pairs with single blanks.
    const QString hex = QStringLiteral(" a1b\nFF ");
    // Four targets in two modes make eight rows; the expected bytes are the same for each target.
    for (const char *target : {"tcp server client", "tcp client", "udp server", "udp client"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, text").arg(QLatin1String(target))))
            << QString::fromLatin1(target) << 1 << text << text.toUtf8() << text;
        QTest::newRow(qPrintable(QStringLiteral("%1, hex").arg(QLatin1String(target))))
            << QString::fromLatin1(target) << 0 << hex << QByteArray("\x0A\x1B\xFF")
            << QStringLiteral("0a 1b ff");
    }
}

void TestEthPage::sendToEveryTarget()
{
    QFETCH(QString, target);
    QFETCH(int, mode);
    QFETCH(QString, typed);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, box);

    // The first send panel's own mode has no say in the page's hex conversion.
    auto *panelMode = ui->widget_Send1->findChild<QComboBox *>(QStringLiteral("comboBox_SendMode"));
    QVERIFY(panelMode);
    // Set to 1 for every row, so that in the hexadecimal rows it differs from the page's own mode
    // 0.
    panelMode->setCurrentIndex(1);

    QTcpServer listener;
    std::unique_ptr<QTcpSocket> tcpPeer;
    QUdpSocket udpPeer;
    QVERIFY(udpPeer.bind(QHostAddress(QHostAddress::LocalHost), 0));
    if (target == QLatin1String("tcp server client")) {
        tcpPeer.reset(new QTcpSocket);
        QVERIFY(tcpServerWithClient(*tcpPeer));
        // A server's client is addressed through its child item; the server's own item would be no
        // target.
        tree()->setCurrentItem(tree()->topLevelItem(0)->child(0));
    } else if (target == QLatin1String("tcp client")) {
        // The TCP client's item is made current by its build, so no selection is needed here.
        tcpPeer.reset(connectedTcpClient(listener));
        QVERIFY(tcpPeer);
    } else if (target == QLatin1String("udp server")) {
        const quint16 port = freeUdpPort();
        QVERIFY(!build(LinkKind::UdpServer, QString(), 1, port).isEmpty());
        tree()->setCurrentItem(tree()->topLevelItem(0));
        // A UDP server sends to whoever wrote last, so it needs one datagram before it has a
        // target. The wait makes sure that the link has read it.
        udpPeer.writeDatagram("hello", QHostAddress::LocalHost, port);
        QTRY_VERIFY(!link(0)->ReceiveBuffer->isEmpty());
    } else {
        QVERIFY(!build(LinkKind::UdpClient, QStringLiteral("127.0.0.1"), udpPeer.localPort(), freeUdpPort())
                     .isEmpty());
        tree()->setCurrentItem(tree()->topLevelItem(0));
    }
    MainWindowProbe::ethernetMovieTimer(*window)->stop(); // received data has started it

    send(typed, mode);
    QCOMPARE(ui->plainTextEdit_Send_Ethernet->toPlainText(), box);
    QVERIFY(animating());
    // tcpPeer is set for the two TCP targets and null for the UDP ones, where udpPeer receives.
    if (tcpPeer) {
        // TCP may deliver the bytes in pieces, hence the wait for the full count; a datagram
        // arrives whole.
        QTRY_COMPARE(tcpPeer->bytesAvailable(), qint64(bytes.size()));
        QCOMPARE(tcpPeer->readAll(), bytes);
    } else {
        QTRY_VERIFY(udpPeer.hasPendingDatagrams());
        QCOMPARE(udpPeer.receiveDatagram().data(), bytes);
    }
}

void TestEthPage::sendWithoutTarget()
{
    // An empty box does nothing at all.
    send(QString(), 0);
    // The timer tells a send without a target from a real one, as udpServerRepliesToLastSender()
    // expects it to run even when there is nobody to reply to.
    QVERIFY(!animating());

    // No current item: the hex box is still rewritten.
    send(QStringLiteral("a1b"), 0);
    QCOMPARE(ui->plainTextEdit_Send_Ethernet->toPlainText(), QStringLiteral("0a 1b"));
    QVERIFY(!animating());

    // A TCP server's own item is no target.
    QTcpSocket client;
    QVERIFY(tcpServerWithClient(client));
    tree()->setCurrentItem(tree()->topLevelItem(0));
    send(QStringLiteral("A B C"), 0);
    // "A B C" loses its blanks, gets a leading zero as "0ABC" and is written back as "0a bc",
    // although nothing is sent.
    QCOMPARE(ui->plainTextEdit_Send_Ethernet->toPlainText(), QStringLiteral("0a bc"));
    send(QStringLiteral("text"), 1);
    QVERIFY(!animating());
    // Data sent by mistake would need a turn of the event loop to arrive, so the test waits before
    // it counts bytes.
    QTest::qWait(50);
    QCOMPARE(client.bytesAvailable(), qint64(0));
}

void TestEthPage::hexSendOfOnlyBlanksSendsEmptyDatagram()
{
    QUdpSocket peer;
    QVERIFY(peer.bind(QHostAddress(QHostAddress::LocalHost), 0));
    QVERIFY(
        !build(LinkKind::UdpClient, QStringLiteral("127.0.0.1"), peer.localPort(), freeUdpPort()).isEmpty());
    tree()->setCurrentItem(tree()->topLevelItem(0));

    // The box is not empty, so the send goes ahead; the conversion then drops all of its
    // characters and leaves zero bytes.
    send(QStringLiteral(" \n  \n"), 0);
    QCOMPARE(ui->plainTextEdit_Send_Ethernet->toPlainText(), QString());
    QVERIFY(animating());
    // A datagram without content is still a datagram, and its arrival is what tells this case from
    // a send that did nothing.
    QTRY_VERIFY(peer.hasPendingDatagrams());
    QCOMPARE(peer.receiveDatagram().data(), QByteArray());
}

// Two clients of two TCP server links share one name when they come from one port:
// showing and clearing use the first, sending reaches both.
void TestEthPage::clientsWithTheSameName()
{
    const quint16 port1 = freeTcpPort();
    const quint16 port2 = freeTcpPort();
    QVERIFY(!build(LinkKind::TcpServer, QString(), 1, port1).isEmpty());
    QVERIFY(!build(LinkKind::TcpServer, QString(), 1, port2).isEmpty());

    QTcpSocket a;
    QTcpSocket b;
    // Both sockets need these flags, the first one too, or the second bind to the same port is
    // refused.
    const auto share = QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint;
    QVERIFY(a.bind(QHostAddress::LocalHost, 0, share));
    if (!b.bind(QHostAddress::LocalHost, a.localPort(), share))
        QSKIP("two sockets cannot share a local port here");
    // Two connections may share a local port as long as their remote ports differ, here port1 and
    // port2.
    a.connectToHost(QHostAddress::LocalHost, port1);
    b.connectToHost(QHostAddress::LocalHost, port2);
    if (!a.waitForConnected(5000) || !b.waitForConnected(5000))
        QSKIP("two connections cannot share a local port here");
    QTRY_COMPARE(tree()->topLevelItem(0)->childCount(), 1);
    QTRY_COMPARE(tree()->topLevelItem(1)->childCount(), 1);
    QTreeWidgetItem *second = tree()->topLevelItem(1)->child(0);
    // The item text is built from address and port of the client, so it is the same under both
    // servers.
    QCOMPARE(second->text(0), tree()->topLevelItem(0)->child(0)->text(0));

    ui->comboBox_EthernetShowMode->setCurrentIndex(1);
    a.write("first");
    // "first" and its line feed make 6 bytes, "second" 7. Storing is awaited in turn so that both
    // buffers are filled before one is shown.
    QTRY_COMPARE(link(0)->TcpSockets[0].ReceiveBuffer->size(), 6);
    b.write("second");
    QTRY_COMPARE(link(1)->TcpSockets[0].ReceiveBuffer->size(), 7);

    tree()->setCurrentItem(second);
    // The second server's client is selected, yet the first one's data appears: the buffer is
    // looked up by the item's name and the first match is used.
    QCOMPARE(view(), QStringLiteral("first\n"));

    send(QStringLiteral("both"), 1);
    QTRY_COMPARE(a.bytesAvailable(), qint64(4));
    QTRY_COMPARE(b.bytesAvailable(), qint64(4));
    QCOMPARE(a.readAll(), QByteArray("both"));
    QCOMPARE(b.readAll(), QByteArray("both"));

    ui->pushButton_ClearEthernetData->click();
    QCOMPARE(view(), QString());
    QVERIFY(link(0)->TcpSockets[0].ReceiveBuffer->isEmpty());
    // Clearing follows the same lookup, so the buffer of the selected item itself keeps its
    // content.
    QCOMPARE(*link(1)->TcpSockets[0].ReceiveBuffer, QByteArray("second\n"));
}

void TestEthPage::clearing()
{
    QTcpServer listener;
    std::unique_ptr<QTcpSocket> peer(connectedTcpClient(listener));
    QVERIFY(peer);
    QTcpSocket client;
    QVERIFY(tcpServerWithClient(client));
    const quint16 udpPort = freeUdpPort();
    // The rows are now 0 for the TCP client, 1 for the TCP server with its child and 2 for the UDP
    // server; the indexes below rely on this order.
    QVERIFY(!build(LinkKind::UdpServer, QString(), 1, udpPort).isEmpty());
    QUdpSocket udpPeer;
    QVERIFY(udpPeer.bind(QHostAddress(QHostAddress::LocalHost), 0));
    ui->comboBox_EthernetShowMode->setCurrentIndex(1);

    peer->write("tcp");
    client.write("child");
    udpPeer.writeDatagram("udp", QHostAddress::LocalHost, udpPort);
    // All three buffers must be filled before the checks start, or data arriving late would alter
    // the view.
    QTRY_VERIFY(!link(0)->ReceiveBuffer->isEmpty());
    QTRY_VERIFY(!link(1)->TcpSockets[0].ReceiveBuffer->isEmpty());
    QTRY_VERIFY(!link(2)->ReceiveBuffer->isEmpty());

    // No current item, or a TCP server's own item: nothing changes.
    tree()->setCurrentItem(nullptr);
    ui->plainTextEdit_Receive_Ethernet->setPlainText(QStringLiteral("kept"));
    ui->pushButton_ClearEthernetData->click();
    QCOMPARE(view(), QStringLiteral("kept"));
    tree()->setCurrentItem(tree()->topLevelItem(1));
    QCOMPARE(view(), QStringLiteral("kept"));
    ui->pushButton_ClearEthernetData->click();
    QCOMPARE(view(), QStringLiteral("kept"));
    // The view alone would not show it: the client's buffer must have survived the click on its
    // server's item as well.
    QVERIFY(!link(1)->TcpSockets[0].ReceiveBuffer->isEmpty());

    // Each other item: its buffer and the view; the next chunk then shows alone.
    QTreeWidgetItem *child = tree()->topLevelItem(1)->child(0);
    tree()->setCurrentItem(child);
    QCOMPARE(view(), QStringLiteral("child\n"));
    ui->pushButton_ClearEthernetData->click();
    QCOMPARE(view(), QString());
    QVERIFY(link(1)->TcpSockets[0].ReceiveBuffer->isEmpty());
    client.write("again");
    // Had only the view been cleared, the old "child" line would come back with this chunk.
    QTRY_COMPARE(view(), QStringLiteral("again\n"));

    tree()->setCurrentItem(tree()->topLevelItem(0));
    QCOMPARE(view(), QStringLiteral("tcp\n"));
    ui->pushButton_ClearEthernetData->click();
    QCOMPARE(view(), QString());
    QVERIFY(link(0)->ReceiveBuffer->isEmpty());

    tree()->setCurrentItem(tree()->topLevelItem(2));
    QCOMPARE(view(), QStringLiteral("udp\n"));
    ui->pushButton_ClearEthernetData->click();
    QCOMPARE(view(), QString());
    QVERIFY(link(2)->ReceiveBuffer->isEmpty());
    udpPeer.writeDatagram("more", QHostAddress::LocalHost, udpPort);
    QTRY_COMPARE(view(), QStringLiteral("more\n"));
}

void TestEthPage::removeIgnoresNoLinkItem()
{
    // An empty page.
    ui->pushButton_RemoveEthernet->click();
    QVERIFY(ui->label_EthernetAnimation->isHidden());

    QTcpSocket client;
    QVERIFY(tcpServerWithClient(client));

    // A client item, then no current item.
    tree()->setCurrentItem(tree()->topLevelItem(0)->child(0));
    ui->pushButton_RemoveEthernet->click();
    // A client item stands for a connection and not for a link, so the server and its client both
    // stay.
    QCOMPARE(MainWindowProbe::links(*window).size(), 1);
    tree()->setCurrentItem(nullptr);
    ui->label_EthernetAnimation->hide(); // the label keeps whatever state it has
    // Without a current item the button must not touch the label, which is why it was hidden by
    // hand before the click.
    ui->pushButton_RemoveEthernet->click();
    QCOMPARE(MainWindowProbe::links(*window).size(), 1);
    QCOMPARE(tree()->topLevelItemCount(), 1);
    QVERIFY(ui->label_EthernetAnimation->isHidden());
}

void TestEthPage::removeCurrentLinkRendersNewCurrent()
{
    QTcpServer listener;
    QVERIFY(!build(LinkKind::TcpServer, QString(), 1, freeTcpPort()).isEmpty());
    // Both clients connect to one listener, which connectedTcpClient() opens for the first and
    // uses again for the second. The listener is declared before the peers and so outlives them.
    std::unique_ptr<QTcpSocket> peerB(connectedTcpClient(listener));
    QVERIFY(peerB);
    std::unique_ptr<QTcpSocket> peerC(connectedTcpClient(listener));
    QVERIFY(peerC);
    const quint16 udpPort = freeUdpPort();
    QVERIFY(!build(LinkKind::UdpServer, QString(), 1, udpPort).isEmpty());
    ui->comboBox_EthernetShowMode->setCurrentIndex(1);
    peerB->write("bbb");
    peerC->write("ccc");
    QUdpSocket udpPeer;
    udpPeer.writeDatagram("ddd", QHostAddress::LocalHost, udpPort);
    // The data must be stored before the removals, since the renderings below are checked against
    // it.
    QTRY_VERIFY(!link(1)->ReceiveBuffer->isEmpty());
    QTRY_VERIFY(!link(2)->ReceiveBuffer->isEmpty());
    QTRY_VERIFY(!link(3)->ReceiveBuffer->isEmpty());

    // List and tree are kept side by side by row number. A removal that takes different rows from
    // the two would leave titles that no longer match.
    auto listMatchesTree = [this] {
        const auto &links = MainWindowProbe::links(*window);
        if (links.size() != tree()->topLevelItemCount())
            return false;
        for (int row = 0; row < links.size(); ++row) {
            if (links[row]->Title != tree()->topLevelItem(row)->text(0))
                return false;
        }
        return true;
    };
    // Removes the link in `row` with the view showing "x"; returns whether it was deleted.
    auto removeRow = [this](int row) {
        // QPointer turns null when the object is destroyed, so this shows that the link is deleted
        // within the click and not at a later turn of the event loop.
        QPointer<EthernetConnect> removed = link(row);
        tree()->setCurrentItem(tree()->topLevelItem(row));
        // No buffer in this test holds "x", so the view tells whether the removal has rendered
        // something.
        ui->plainTextEdit_Receive_Ethernet->setPlainText(QStringLiteral("x"));
        ui->pushButton_RemoveEthernet->click();
        return removed.isNull();
    };

    // [server, B, C, udp]: B goes, the server above becomes current and renders nothing.
    const QString serverTitle = link(0)->Title;
    QVERIFY(removeRow(1));
    QVERIFY(listMatchesTree());
    QCOMPARE(tree()->currentItem()->text(0), serverTitle);
    // The new current item is a TCP server's own item, which has no data to show, so the
    // placeholder stays.
    QCOMPARE(view(), QStringLiteral("x"));
    QVERIFY(!ui->label_EthernetAnimation->isHidden());

    // [server, C, udp]: the first goes, the one below is shown.
    QVERIFY(removeRow(0));
    QVERIFY(listMatchesTree());
    QCOMPARE(tree()->currentItem(), tree()->topLevelItem(0));
    QCOMPARE(view(), QStringLiteral("ccc\n"));

    // [C, udp]: the last goes, the one above is shown.
    QVERIFY(removeRow(1));
    QVERIFY(listMatchesTree());
    QCOMPARE(tree()->currentItem(), tree()->topLevelItem(0));
    // The client's row has not moved, but its buffer is rendered again over the placeholder.
    QCOMPARE(view(), QStringLiteral("ccc\n"));

    // [C]: the page is empty, the label goes, the view keeps the data.
    QVERIFY(removeRow(0));
    QVERIFY(listMatchesTree());
    QCOMPARE(tree()->currentItem(), nullptr);
    QCOMPARE(view(), QStringLiteral("x"));
    QVERIFY(ui->label_EthernetAnimation->isHidden());
}

void TestEthPage::destructorDeletesEveryLinkOnce()
{
    QTcpSocket client;
    QVERIFY(tcpServerWithClient(client));
    QTcpServer listener;
    std::unique_ptr<QTcpSocket> peer(connectedTcpClient(listener));
    QVERIFY(peer);
    QVERIFY(!build(LinkKind::UdpServer, QString(), 1, freeUdpPort()).isEmpty());

    // A QSignalSpy cannot be copied, so the vector holds pointers to them.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    QVector<QPointer<EthernetConnect>> links;
    for (EthernetConnect *l : MainWindowProbe::links(*window)) {
        // QObject emits destroyed() from its destructor, so a count of one means that the link was
        // deleted, and deleted once.
        spies.emplace_back(new QSignalSpy(l, &QObject::destroyed));
        links.append(l);
    }
    QCOMPARE(links.size(), 3);

    delete window;
    // Keeps cleanup() from deleting the window again. The pointers in ui are dangling from here on
    // and must not be used.
    window = nullptr;
    for (const auto &spy : spies)
        QCOMPARE(spy->count(), 1);
    for (const auto &l : links)
        QVERIFY(l.isNull());
    // The peers see the links go.
    QTRY_COMPARE(client.state(), QAbstractSocket::UnconnectedState);
    // The far ends notice the closed connections through the event loop, so their state is
    // awaited.
    QTRY_COMPARE(peer->state(), QAbstractSocket::UnconnectedState);
}

// A sender in another process at a rate that a plain reader takes whole, to the current
// item: every datagram reaches the buffer, in order, and its sender is the reply target.
void TestEthPage::udpStreamFromAnotherProcessReachesTheBuffer()
{
    // SYSTEM_PYTHON is a path fixed when the test is built; the interpreter may be absent where
    // the test runs.
    if (!QFile::exists(QStringLiteral(SYSTEM_PYTHON)))
        QSKIP("no system Python");
    quint16 port = 0;
    EthernetConnect *link = currentUdpServer(&port);
    QVERIFY(link);
    QUdpSocket first;
    QVERIFY(first.bind(QHostAddress(QHostAddress::LocalHost), 0));
    // Gives the link a first reply target, so that the address and port checked at the end must
    // have been replaced by those of the other process.
    first.writeDatagram("first", QHostAddress::LocalHost, port);
    QTRY_COMPARE(*link->ReceiveBuffer, QByteArray("first\n"));

    const int count = 3000;
    int reads = 0;
    int outOfOrder = 0;
    // Connected after "first" has been stored, so that reads starts at record 0. A lost datagram
    // would shift the later ones against the counter, and they would be counted in outOfOrder.
    // Only the end of the buffer is compared, because its front is trimmed: 3000 records of 7
    // bytes are 21,000 bytes.
    connect(link, &EthernetConnect::EthernetReadData, this, [&](const QString &, const QByteArray &buffer) {
        if (!buffer.endsWith(numbered(reads) + '\n'))
            ++outOfOrder;
        ++reads;
    });

    // About 2,000 datagrams a second, in runs of ten.
    const char *script = "import socket, sys, time\n"
                         "s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\n"
                         "s.bind(('127.0.0.1', 0))\n"
                         "print(s.getsockname()[1], flush=True)\n"
                         "port, count = int(sys.argv[1]), int(sys.argv[2])\n"
                         "for i in range(count):\n"
                         "    s.sendto(b'%06d' % i, ('127.0.0.1', port))\n"
                         "    if i % 10 == 9:\n"
                         "        time.sleep(0.005)\n";
    QProcess sender;
    sender.start(QStringLiteral(SYSTEM_PYTHON), {QStringLiteral("-c"), QString::fromLatin1(script),
                                                 QString::number(port), QString::number(count)});
    QVERIFY(sender.waitForStarted(10000));
    // The waiting macro runs the event loop, so the link reads datagrams while the sender is still
    // writing them.
    QTRY_COMPARE_WITH_TIMEOUT(sender.state(), QProcess::NotRunning, 60000);
    QCOMPARE(sender.exitCode(), 0);
    // The script prints the port it was given before it sends, and that is the only thing it
    // prints.
    const quint16 senderPort = quint16(sender.readAllStandardOutput().trimmed().toUInt());
    QVERIFY(senderPort != 0);

    QTRY_COMPARE(reads, count);
    QCOMPARE(outOfOrder, 0);
    QVERIFY(link->ReceiveBuffer->endsWith(numbered(count - 1) + '\n'));
    QCOMPARE(link->SideAddress, QHostAddress(QHostAddress::LocalHost));
    QCOMPARE(link->SidePort, senderPort);
    // The show mode is untouched in this test and the start-up mode is hexadecimal. The last
    // update may be held back, hence the wait.
    QTRY_COMPARE(view(), core::renderHexLines(*link->ReceiveBuffer));
}

// Datagrams that queue up in the socket before the link reads any: each one is read,
// stored and reported, in order.
void TestEthPage::backlogOfDatagramsIsReadWhole()
{
    quint16 port = 0;
    EthernetConnect *link = currentUdpServer(&port);
    QVERIFY(link);
    int reads = 0;
    int outOfOrder = 0;
    // A datagram is checked as it is reported: the buffer must end with the record whose number
    // equals the reports seen so far.
    connect(link, &EthernetConnect::EthernetReadData, this, [&](const QString &, const QByteArray &buffer) {
        if (!buffer.endsWith(numbered(reads) + '\n'))
            ++outOfOrder;
        ++reads;
    });

    // Written without a turn of the event loop; about what a socket holds by default.
    QUdpSocket sender;
    QVERIFY(sender.bind(QHostAddress(QHostAddress::LocalHost), 0));
    // Two hundred records of 7 bytes make 1400 bytes, which stay below the buffer limit.
    const int count = 200;
    for (int i = 0; i < count; ++i)
        QCOMPARE(sender.writeDatagram(numbered(i), QHostAddress::LocalHost, port), qint64(6));

    // Reading starts here, with the first turn of the event loop after the writes.
    QTRY_COMPARE(reads, count);
    QCOMPARE(outOfOrder, 0);
    QCOMPARE(link->SidePort, sender.localPort());
}

void TestEthPage::heldUpdateShowsNoStaleData_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("now");   // the view right after the action
    QTest::addColumn<QString>("after"); // and once the hold is over
    QTest::newRow("clear") << "clear" << QString() << QString();
    QTest::newRow("show another link") << "show other"
                                       << "other\n"
                                       << "other\n";
    // The view keeps its text, which holds what had arrived, as when it was shown at once.
    QTest::newRow("show a tcp server's item") << "show server"
                                              << "A\nB\n"
                                              << "A\nB\n";
    QTest::newRow("remove the link") << "remove"
                                     << "other\n"
                                     << "other\n";
    // A new show mode waits for the next chunk: what had arrived comes in the old one.
    QTest::newRow("switch show mode") << "mode"
                                      << "A\n"
                                      << "A\nB\n";
}

// A burst's held update shows neither a cleared buffer, nor a removed link, nor one item's
// data under another.
void TestEthPage::heldUpdateShowsNoStaleData()
{
    QFETCH(QString, action);
    QFETCH(QString, now);
    QFETCH(QString, after);

    // [tcp server, other, held]: removing the last one makes "other" current.
    QVERIFY(!build(LinkKind::TcpServer, QString(), 1, freeTcpPort()).isEmpty());
    // The order of the builds fixes the rows: 0 is the TCP server, 1 is "other" and 2 is the link
    // whose update is held. The last one built ends up current.
    quint16 otherPort = 0;
    EthernetConnect *other = currentUdpServer(&otherPort);
    QVERIFY(other);
    quint16 port = 0;
    EthernetConnect *link = currentUdpServer(&port);
    QVERIFY(link);
    QPointer<EthernetConnect> held(link);
    ui->comboBox_EthernetShowMode->setCurrentIndex(1);
    QUdpSocket sender;
    QVERIFY(sender.bind(QHostAddress(QHostAddress::LocalHost), 0));
    sender.writeDatagram("other", QHostAddress::LocalHost, otherPort);
    // The link is not current, so the text goes to its buffer and waits there until the item is
    // shown.
    QTRY_COMPARE(*other->ReceiveBuffer, QByteArray("other\n"));

    QStringList shown;
    // Records every text the view takes on, because a stale one might be shown briefly and be gone
    // by the time of the next check.
    connect(ui->plainTextEdit_Receive_Ethernet, &QPlainTextEdit::textChanged, this, [&] { shown << view(); });
    QVERIFY(holdSecondDatagram(link, sender, port));
    // Dropped here because holdSecondDatagram() clears and fills the view itself. From here to the
    // action the event loop must not run, or the held update would come first.
    shown.clear();

    if (action == QLatin1String("clear")) {
        ui->pushButton_ClearEthernetData->click();
    } else if (action == QLatin1String("show other")) {
        tree()->setCurrentItem(tree()->topLevelItem(1));
    } else if (action == QLatin1String("show server")) {
        tree()->setCurrentItem(tree()->topLevelItem(0));
    } else if (action == QLatin1String("remove")) {
        // The current link goes while its update is still pending, so the update must not reach
        // for a deleted buffer.
        ui->pushButton_RemoveEthernet->click();
        QVERIFY(held.isNull());
    } else {
        ui->comboBox_EthernetShowMode->setCurrentIndex(0);
    }
    // Compared before the event loop turns, so this is the direct effect of the action.
    QCOMPARE(view(), now);
    // Long enough for the held update to come due, if it still exists.
    QTest::qWait(kPastHoldMs);
    QCOMPARE(view(), after);
    // Nothing else was shown meanwhile: in particular not the held "B" after the action.
    for (const QString &text : qAsConst(shown))
        QVERIFY2(text.isEmpty() || text == now || text == after, qPrintable(text));

    // A later chunk must be shown again and stand alone: clearing drops the held update but does
    // not stop further ones.
    if (action == QLatin1String("clear")) {
        sender.writeDatagram("C", QHostAddress::LocalHost, port);
        QTRY_COMPARE(view(), QStringLiteral("C\n"));
    }
}

// However many updates a burst held back, the view ends as one rendering of the buffer.
void TestEthPage::burstEndsWithOneRenderingOfTheBuffer()
{
    quint16 port = 0;
    EthernetConnect *link = currentUdpServer(&port);
    QVERIFY(link);
    ui->comboBox_EthernetShowMode->setCurrentIndex(0);
    // The two spies count reports by the link and changes of the view; their ratio is checked at
    // the end.
    QSignalSpy reads(link, &EthernetConnect::EthernetReadData);
    QSignalSpy redraws(ui->plainTextEdit_Receive_Ethernet, &QPlainTextEdit::textChanged);

    QUdpSocket sender;
    QVERIFY(sender.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const int runs = 6;
    const int perRun = 100;
    for (int run = 0; run < runs; ++run) {
        for (int i = 0; i < perRun; ++i) {
            const int n = run * perRun + i;
            // The number is repeated one to four times, giving 6, 12, 18 or 24 bytes, so trimming
            // does not go in equal steps.
            sender.writeDatagram(numbered(n).repeated(1 + n % 4), QHostAddress::LocalHost, port);
        }
        // Waiting after each run keeps the socket's queue short, so that no datagram is dropped
        // before the link reads it.
        QVERIFY(QTest::qWaitFor([&] { return reads.count() == (run + 1) * perRun; }, 5000));
    }
    // The 600 datagrams bring about 9600 bytes with their line feeds, so the buffer has been
    // trimmed many times and should be nearly full.
    QVERIFY2(link->ReceiveBuffer->size() > 2000, "the buffer was trimmed");

    // All reports are in, so the buffer no longer changes and one rendering of it is the text the
    // view must reach.
    const QString single = core::renderHexLines(*link->ReceiveBuffer);
    QTRY_COMPARE(view(), single);
    QVERIFY(ui->plainTextEdit_Receive_Ethernet->textCursor().atEnd());
    // Fewer changes than reports prove that updates were merged; one redraw per datagram would
    // give at least 600.
    QVERIFY2(redraws.count() < reads.count(), qPrintable(QString::number(redraws.count())));

    // The same as showing the item afresh.
    QTreeWidgetItem *item = tree()->currentItem();
    tree()->setCurrentItem(nullptr);
    // The view is emptied first, so that an equal text cannot be a leftover.
    ui->plainTextEdit_Receive_Ethernet->clear();
    tree()->setCurrentItem(item);
    QCOMPARE(view(), single);
}

// Creates the QApplication that widgets need and runs the slots in the order of their declaration,
// on which shortTcpClientTitleIsShownAndCleared() depends.
QTEST_MAIN(TestEthPage)
#include "tst_ethpage.moc"
