#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "displayhold.h"
#include "ethernetconnect.h"
#include "hex.h"
#include "linkkind.h"
#include "render.h"
#include "sendwidget.h"

#include <QIcon>
#include <QLabel>
#include <QMovie>
#include <QTcpSocket>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QUdpSocket>

namespace {

enum class StateIcon
{
    Disconnected,
    Connected,
    Udp
};

// Each state icon is decoded from its picture once and shared by every item that shows it.
const QIcon &stateIcon(StateIcon which)
{
    static const QIcon disconnected(QStringLiteral(":/Ico/Ico/EDisConnected.png"));
    static const QIcon connected(QStringLiteral(":/Ico/Ico/EConnectedg.png"));
    static const QIcon udp(QStringLiteral(":/Ico/Ico/EConnectedy.png"));
    switch (which) {
    case StateIcon::Disconnected:
        return disconnected;
    case StateIcon::Connected:
        return connected;
    case StateIcon::Udp:
        break;
    }
    return udp;
}

// The page keeps no pointer from an item to its link: the title tells the kind.
enum class TitleKind
{
    TcpServer,
    TcpClient,
    Udp
};

TitleKind titleKind(const QString &title)
{
    if (title.startsWith(QLatin1Char('U')))
        return TitleKind::Udp;
    // "TcpClient->..." against "TCP Server Port: ...": the fourth character differs.
    if (title.size() > 3 && title.at(3) == QLatin1Char('C'))
        return TitleKind::TcpClient;
    return TitleKind::TcpServer;
}

QTreeWidgetItem *findTopLevelItem(const QTreeWidget *tree, const QString &title)
{
    for (int row = 0; row < tree->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = tree->topLevelItem(row);
        if (item->text(0) == title)
            return item;
    }
    return nullptr;
}

// Every link of that title, in list order.
QVector<EthernetConnect *> linksTitled(const QVector<EthernetConnect *> &links, const QString &title)
{
    QVector<EthernetConnect *> found;
    for (EthernetConnect *link : links) {
        if (link->Title == title)
            found.append(link);
    }
    return found;
}

// Every client of that name, in list order: showing and clearing use the first, sending all.
QVector<const EthernetTcpSocket *> clientsNamed(const QVector<EthernetConnect *> &links, const QString &name)
{
    QVector<const EthernetTcpSocket *> found;
    for (const EthernetConnect *link : links) {
        for (const EthernetTcpSocket &client : link->TcpSockets) {
            if (*client.ClientName == name)
                found.append(&client);
        }
    }
    return found;
}

// The buffer that showing the item renders, or none (a TCP server's own item has no buffer
// of its own). Of several links of one title the last one's rendering would stay.
const QByteArray *shownBuffer(const QVector<EthernetConnect *> &links, const QTreeWidgetItem *item)
{
    const QString text = item->text(0);
    if (item->parent()) {
        const QVector<const EthernetTcpSocket *> clients = clientsNamed(links, text);
        return clients.isEmpty() ? nullptr : clients.first()->ReceiveBuffer;
    }
    if (titleKind(text) == TitleKind::TcpServer)
        return nullptr;
    const QVector<EthernetConnect *> titled = linksTitled(links, text);
    return titled.isEmpty() ? nullptr : titled.last()->ReceiveBuffer;
}

QTreeWidgetItem *makeItem(const QString &text, StateIcon icon)
{
    auto *item = new QTreeWidgetItem;
    item->setText(0, text);
    item->setIcon(0, stateIcon(icon));
    return item;
}

// The kind's initialiser with the page's inputs; the link's title, empty when it was not built.
QString initializeLink(EthernetConnect *link, LinkKind kind, const Ui_MainWindow &ui, int tcpClientId)
{
    switch (kind) {
    case LinkKind::TcpServer:
        return link->Initialize_EthernetTcpServer(ui.spinBox_LocalPort->value());
    case LinkKind::TcpClient:
        return link->Initialize_EthernetTcpClient(ui.lineEdit_SideIp->text(), ui.spinBox_SidePort->value(),
                                                  tcpClientId);
    case LinkKind::UdpServer:
        return link->Initialize_EthernetUdpServer(ui.spinBox_LocalPort->value());
    case LinkKind::UdpClient:
        break;
    }
    return link->Initialize_EthernetUdpClient(ui.lineEdit_SideIp->text(), ui.spinBox_SidePort->value(),
                                              ui.spinBox_LocalPort->value());
}

// The page's slots for the kind's signals.
void connectLink(EthernetConnect *link, LinkKind kind, MainWindow *window)
{
    if (kind == LinkKind::TcpServer)
        QObject::connect(link, &EthernetConnect::EthernetNewConnected, window,
                         &MainWindow::TcpServerNewConnected);
    else if (kind == LinkKind::TcpClient)
        QObject::connect(link, &EthernetConnect::TcpClientConnected, window, &MainWindow::TcpClientConnected);
    if (isTcpKind(kind))
        QObject::connect(link, &EthernetConnect::EthernetDisconnected, window,
                         &MainWindow::TcpServerDisconnected);
    QObject::connect(link, &EthernetConnect::EthernetReadData, window, &MainWindow::TcpReadData);
}

// The link's item at the end of the tree, and its signals connected: a TCP link's item is
// made current first, which shows its data before any signal of it can arrive.
void listLink(EthernetConnect *link, LinkKind kind, QTreeWidget *tree, MainWindow *window)
{
    QTreeWidgetItem *item = makeItem(link->Title, isTcpKind(kind) ? StateIcon::Disconnected : StateIcon::Udp);
    if (isTcpKind(kind)) {
        tree->addTopLevelItem(item);
        // Runs RedisplayEthernetData at once.
        tree->setCurrentItem(tree->topLevelItem(tree->topLevelItemCount() - 1));
        connectLink(link, kind, window);
    } else {
        connectLink(link, kind, window);
        tree->addTopLevelItem(item);
    }
}

// With links listed, the label shows a still picture of the animation: its first frame, or
// the frame on which a running one stood.
void showStillAnimation(QLabel *label, const QTreeWidget *tree, QMovie *movie)
{
    if (tree->topLevelItemCount() == 0) {
        label->hide();
        return;
    }
    label->show();
    movie->start();
    movie->stop();
}

} // namespace

void MainWindow::on_comboBox_EthernetModel_currentIndexChanged(int index)
{
    LinkKind kind;
    if (!linkKindAt(index, &kind))
        return;
    const bool remote = kind == LinkKind::TcpClient || kind == LinkKind::UdpClient;
    ui->groupBox_SideIp->setVisible(remote);
    ui->groupBox_SidePort->setVisible(remote);
    ui->groupBox_LocalPort->setVisible(kind != LinkKind::TcpClient);
}

void MainWindow::on_pushButton_BuildEthernet_clicked()
{
    static int TcpClientId = 0;

    LinkKind kind;
    if (linkKindAt(ui->comboBox_EthernetModel->currentIndex(), &kind)) {
        auto *link = new EthernetConnect;
        if (initializeLink(link, kind, *ui, TcpClientId).isEmpty()) {
            delete link;
            return;
        }
        EthernetConnectList.append(link);
        listLink(link, kind, ui->treeWidget_EthernetList, this);
        if (kind == LinkKind::TcpClient)
            ++TcpClientId;
    }
    showStillAnimation(ui->label_EthernetAnimation, ui->treeWidget_EthernetList, EthernetMovie);
}

void MainWindow::on_pushButton_RemoveEthernet_clicked()
{
    QTreeWidget *tree = ui->treeWidget_EthernetList;
    const QModelIndex index = tree->currentIndex();
    if (!index.isValid() || EthernetConnectList.isEmpty() || index.parent().isValid())
        return;

    const QVector<EthernetConnect *> titled = linksTitled(EthernetConnectList, tree->currentItem()->text(0));
    if (!titled.isEmpty()) {
        EthernetConnect *link = titled.first();
        EthernetConnectList.removeOne(link);
        delete link;
        // The row above becomes current, else the one below (the view alone would prefer
        // the one below); the change refreshes the receive view, the link already gone.
        const int row = index.row();
        tree->setCurrentItem(row > 0 ? tree->topLevelItem(row - 1) : tree->topLevelItem(row + 1));
        delete tree->takeTopLevelItem(row);
    }

    ui->label_EthernetAnimation->setVisible(tree->topLevelItemCount() > 0);
}

void MainWindow::TcpServerNewConnected(QString EthernetTieele, QString AddressAndPort)
{
    QTreeWidgetItem *linkItem = findTopLevelItem(ui->treeWidget_EthernetList, EthernetTieele);
    if (!linkItem)
        return;
    linkItem->setIcon(0, stateIcon(StateIcon::Connected));
    linkItem->addChild(makeItem(AddressAndPort, StateIcon::Connected));
    linkItem->setExpanded(true);
}

void MainWindow::TcpServerDisconnected(QString EthernetTieele, QString AddressAndPort)
{
    QTreeWidgetItem *linkItem = findTopLevelItem(ui->treeWidget_EthernetList, EthernetTieele);
    if (!linkItem)
        return;
    if (AddressAndPort == QLatin1String("TcpClient")) {
        linkItem->setIcon(0, stateIcon(StateIcon::Disconnected));
        return;
    }
    for (int i = 0; i < linkItem->childCount(); ++i) {
        if (linkItem->child(i)->text(0) == AddressAndPort) {
            delete linkItem->takeChild(i);
            break;
        }
    }
    if (linkItem->childCount() == 0)
        linkItem->setIcon(0, stateIcon(StateIcon::Disconnected));
}

void MainWindow::TcpClientConnected(QString EthernetTieele)
{
    QTreeWidgetItem *linkItem = findTopLevelItem(ui->treeWidget_EthernetList, EthernetTieele);
    if (linkItem)
        linkItem->setIcon(0, stateIcon(StateIcon::Connected));
}

void MainWindow::TcpReadData(QString EthernetTieele, QByteArray TcpClientData)
{
    EthernetMovieTimer->start(2000);
    EthernetMovie->start();

    const QTreeWidgetItem *current = ui->treeWidget_EthernetList->currentItem();
    if (!current || current->text(0) != EthernetTieele)
        return;
    // Shown at once on a quiet view; during a burst the newest copy waits for the hold's end.
    // It stays the current item's newest state: a switch of item flushes or drops it, and
    // a clearing drops it.
    HeldEthernetBuffer = TcpClientData;
    HeldEthernetMode = ui->comboBox_EthernetShowMode->currentIndex();
    EthernetDisplayHold->request();
}

void MainWindow::ShowHeldEthernetData()
{
    RenderEthernetBuffer(HeldEthernetBuffer, HeldEthernetMode);
    HeldEthernetBuffer.clear(); // let the link's buffer grow without a copy
}

// Forgets the held update, so that the hold's end shows nothing stale.
void MainWindow::DropHeldEthernetData()
{
    EthernetDisplayHold->discard();
    HeldEthernetBuffer.clear();
}

void MainWindow::RedisplayEthernetData()
{
    const QTreeWidgetItem *current = ui->treeWidget_EthernetList->currentItem();
    const QByteArray *buffer = current ? shownBuffer(EthernetConnectList, current) : nullptr;
    if (!buffer) {
        // The view keeps its text, and that holds what arrived for the item shown before.
        EthernetDisplayHold->flush();
        return;
    }
    DropHeldEthernetData();
    RenderEthernetBuffer(*buffer, ui->comboBox_EthernetShowMode->currentIndex());
}

void MainWindow::RenderEthernetBuffer(const QByteArray &buffer, int mode)
{
    QString text;
    if (mode == 0)
        text = core::renderHexLines(buffer);
    else if (mode == 1)
        text = core::renderTextUntilZero(buffer);

    QPlainTextEdit *view = ui->plainTextEdit_Receive_Ethernet;
    view->setPlainText(text);
    view->moveCursor(QTextCursor::End);
}

void MainWindow::on_treeWidget_EthernetList_currentItemChanged(QTreeWidgetItem *, QTreeWidgetItem *)
{
    RedisplayEthernetData();
}

void MainWindow::on_pushButton_SendEthernetData_clicked()
{
    QPlainTextEdit *box = ui->plainTextEdit_Send_Ethernet;
    const QString text = box->toPlainText();
    if (text.isEmpty())
        return;

    QByteArray bytes;
    if (ui->comboBox_EthernetSendMode->currentIndex() == 1) {
        bytes = text.toUtf8();
    } else {
        bytes = ui->widget_Send1->GetTextValue(ui->widget_Send1->ChoseChars(text));
        box->setPlainText(core::hexPairs(bytes, core::LetterCase::Lower));
    }

    const QTreeWidgetItem *current = ui->treeWidget_EthernetList->currentItem();
    if (!current)
        return;
    const QString target = current->text(0);

    bool found = false;
    if (current->parent()) {
        for (const EthernetTcpSocket *client : clientsNamed(EthernetConnectList, target)) {
            client->TcpSocket->write(bytes);
            found = true;
        }
    } else {
        const TitleKind kind = titleKind(target);
        if (kind == TitleKind::TcpServer)
            return;
        for (EthernetConnect *link : linksTitled(EthernetConnectList, target)) {
            if (kind == TitleKind::Udp)
                link->UdpSocket->writeDatagram(bytes, link->SideAddress, link->SidePort);
            else
                link->TcpSocket->write(bytes);
            found = true;
        }
    }

    if (found) {
        EthernetMovieTimer->start(2000);
        EthernetMovie->start();
    }
}

void MainWindow::on_pushButton_ClearEthernetData_clicked()
{
    const QTreeWidgetItem *current = ui->treeWidget_EthernetList->currentItem();
    if (!current)
        return;
    const QString text = current->text(0);

    QVector<QByteArray *> buffers;
    if (current->parent()) {
        const QVector<const EthernetTcpSocket *> clients = clientsNamed(EthernetConnectList, text);
        if (!clients.isEmpty())
            buffers.append(clients.first()->ReceiveBuffer);
    } else if (titleKind(text) != TitleKind::TcpServer) {
        for (const EthernetConnect *link : linksTitled(EthernetConnectList, text))
            buffers.append(link->ReceiveBuffer);
    }
    if (buffers.isEmpty())
        return;
    for (QByteArray *buffer : buffers)
        buffer->clear();
    // What is held is that buffer before the clearing.
    DropHeldEthernetData();
    ui->plainTextEdit_Receive_Ethernet->clear();
}

// The window owns its links; the page deletes them, so that console/ needs no link header.
void MainWindow::DeleteEthernetLinks()
{
    qDeleteAll(EthernetConnectList);
    EthernetConnectList.clear();
}
