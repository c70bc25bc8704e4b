#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "ethernetconnect.h"
#include "hex.h"
#include "render.h"
#include "sendwidget.h"

#include <QIcon>
#include <QMovie>
#include <QTcpSocket>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QUdpSocket>

namespace {

const char kIconDisconnected[] = ":/Ico/Ico/EDisConnected.png";
const char kIconConnected[] = ":/Ico/Ico/EConnectedg.png";
const char kIconUdp[] = ":/Ico/Ico/EConnectedy.png";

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

// Showing and clearing use the first client of that name, in list order.
const EthernetTcpSocket *findFirstClient(const QVector<EthernetConnect *> &links, const QString &name)
{
    for (const EthernetConnect *link : links) {
        for (const EthernetTcpSocket &client : link->TcpSockets) {
            if (*client.ClientName == name)
                return &client;
        }
    }
    return nullptr;
}

QTreeWidgetItem *makeItem(const QString &text, const char *iconPath)
{
    auto *item = new QTreeWidgetItem;
    item->setText(0, text);
    item->setIcon(0, QIcon(QString::fromLatin1(iconPath)));
    return item;
}

} // namespace

void MainWindow::on_comboBox_EthernetModel_currentIndexChanged(int index)
{
    bool sideIp = false;
    bool sidePort = false;
    bool localPort = false;
    switch (index) {
    case 0:
    case 2:
        localPort = true;
        break;
    case 1:
        sideIp = sidePort = true;
        break;
    case 3:
        sideIp = sidePort = localPort = true;
        break;
    default:
        return;
    }
    ui->groupBox_SideIp->setVisible(sideIp);
    ui->groupBox_SidePort->setVisible(sidePort);
    ui->groupBox_LocalPort->setVisible(localPort);
}

void MainWindow::on_pushButton_BuildEthernet_clicked()
{
    static int TcpClientId = 0;

    const int kind = ui->comboBox_EthernetModel->currentIndex();
    if (kind >= 0 && kind <= 3) {
        auto *link = new EthernetConnect;
        QString title;
        switch (kind) {
        case 0:
            title = link->Initialize_EthernetTcpServer(ui->spinBox_LocalPort->value());
            break;
        case 1:
            title = link->Initialize_EthernetTcpClient(ui->lineEdit_SideIp->text(),
                                                       ui->spinBox_SidePort->value(), TcpClientId);
            break;
        case 2:
            title = link->Initialize_EthernetUdpServer(ui->spinBox_LocalPort->value());
            break;
        default:
            title = link->Initialize_EthernetUdpClient(
                ui->lineEdit_SideIp->text(), ui->spinBox_SidePort->value(), ui->spinBox_LocalPort->value());
            break;
        }
        if (title.isEmpty()) {
            delete link;
            return;
        }
        EthernetConnectList.append(link);

        QTreeWidget *tree = ui->treeWidget_EthernetList;
        const bool tcp = kind <= 1;
        QTreeWidgetItem *item = makeItem(title, tcp ? kIconDisconnected : kIconUdp);
        if (tcp) {
            tree->addTopLevelItem(item);
            // Runs RedisplayEthernetData at once, before the link's signals are connected.
            tree->setCurrentItem(tree->topLevelItem(tree->topLevelItemCount() - 1));
            if (kind == 0) {
                connect(link, &EthernetConnect::EthernetNewConnected, this,
                        &MainWindow::TcpServerNewConnected);
            } else {
                connect(link, &EthernetConnect::TcpClientConnected, this, &MainWindow::TcpClientConnected);
            }
            connect(link, &EthernetConnect::EthernetDisconnected, this, &MainWindow::TcpServerDisconnected);
            connect(link, &EthernetConnect::EthernetReadData, this, &MainWindow::TcpReadData);
            if (kind == 1)
                ++TcpClientId;
        } else {
            connect(link, &EthernetConnect::EthernetReadData, this, &MainWindow::TcpReadData);
            tree->addTopLevelItem(item);
        }
    }

    if (ui->treeWidget_EthernetList->topLevelItemCount() > 0) {
        ui->label_EthernetAnimation->show();
        // Start and stop at once: the label shows a still frame.
        EthernetMovie->start();
        EthernetMovie->stop();
    } else {
        ui->label_EthernetAnimation->hide();
    }
}

void MainWindow::on_pushButton_RemoveEthernet_clicked()
{
    QTreeWidget *tree = ui->treeWidget_EthernetList;
    const QModelIndex index = tree->currentIndex();
    if (!index.isValid() || EthernetConnectList.isEmpty() || index.parent().isValid())
        return;

    const QString title = tree->currentItem()->text(0);
    for (int i = 0; i < EthernetConnectList.size(); ++i) {
        if (EthernetConnectList[i]->Title != title)
            continue;
        delete EthernetConnectList[i];
        EthernetConnectList.remove(i);
        // The row above becomes current, else the one below (the view alone would prefer
        // the one below); the change refreshes the receive view, the link already gone.
        const int row = index.row();
        tree->setCurrentItem(row > 0 ? tree->topLevelItem(row - 1) : tree->topLevelItem(row + 1));
        delete tree->takeTopLevelItem(row);
        break;
    }

    ui->label_EthernetAnimation->setVisible(tree->topLevelItemCount() > 0);
}

void MainWindow::TcpServerNewConnected(QString EthernetTieele, QString AddressAndPort)
{
    QTreeWidgetItem *client = makeItem(AddressAndPort, kIconConnected);
    QTreeWidgetItem *linkItem = findTopLevelItem(ui->treeWidget_EthernetList, EthernetTieele);
    if (!linkItem) {
        delete client;
        return;
    }
    linkItem->setIcon(0, QIcon(QString::fromLatin1(kIconConnected)));
    linkItem->addChild(client);
    linkItem->setExpanded(true);
}

void MainWindow::TcpServerDisconnected(QString EthernetTieele, QString AddressAndPort)
{
    QTreeWidgetItem *linkItem = findTopLevelItem(ui->treeWidget_EthernetList, EthernetTieele);
    if (!linkItem)
        return;
    if (AddressAndPort == QLatin1String("TcpClient")) {
        linkItem->setIcon(0, QIcon(QString::fromLatin1(kIconDisconnected)));
        return;
    }
    for (int i = 0; i < linkItem->childCount(); ++i) {
        if (linkItem->child(i)->text(0) == AddressAndPort) {
            delete linkItem->takeChild(i);
            break;
        }
    }
    if (linkItem->childCount() == 0)
        linkItem->setIcon(0, QIcon(QString::fromLatin1(kIconDisconnected)));
}

void MainWindow::TcpClientConnected(QString EthernetTieele)
{
    QTreeWidgetItem *linkItem = findTopLevelItem(ui->treeWidget_EthernetList, EthernetTieele);
    if (linkItem)
        linkItem->setIcon(0, QIcon(QString::fromLatin1(kIconConnected)));
}

void MainWindow::TcpReadData(QString EthernetTieele, QByteArray TcpClientData)
{
    EthernetMovieTimer->start(2000);
    EthernetMovie->start();

    const QTreeWidgetItem *current = ui->treeWidget_EthernetList->currentItem();
    if (!current || current->text(0) != EthernetTieele)
        return;
    RenderEthernetBuffer(TcpClientData);
}

void MainWindow::RedisplayEthernetData()
{
    const QTreeWidgetItem *current = ui->treeWidget_EthernetList->currentItem();
    if (!current)
        return;
    const QString text = current->text(0);

    if (current->parent()) {
        if (const EthernetTcpSocket *client = findFirstClient(EthernetConnectList, text))
            RenderEthernetBuffer(*client->ReceiveBuffer);
        return;
    }

    // A TCP server's own item has no buffer of its own; the view keeps its text.
    if (titleKind(text) == TitleKind::TcpServer)
        return;
    for (const EthernetConnect *link : qAsConst(EthernetConnectList)) {
        if (link->Title == text)
            RenderEthernetBuffer(*link->ReceiveBuffer);
    }
}

void MainWindow::RenderEthernetBuffer(const QByteArray &buffer)
{
    QString text;
    const int mode = ui->comboBox_EthernetShowMode->currentIndex();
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
        for (const EthernetConnect *link : qAsConst(EthernetConnectList)) {
            for (const EthernetTcpSocket &client : link->TcpSockets) {
                if (*client.ClientName == target) {
                    client.TcpSocket->write(bytes);
                    found = true;
                }
            }
        }
    } else {
        const TitleKind kind = titleKind(target);
        if (kind == TitleKind::TcpServer)
            return;
        for (EthernetConnect *link : qAsConst(EthernetConnectList)) {
            if (link->Title != target)
                continue;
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

    if (current->parent()) {
        if (const EthernetTcpSocket *client = findFirstClient(EthernetConnectList, text)) {
            client->ReceiveBuffer->clear();
            ui->plainTextEdit_Receive_Ethernet->clear();
        }
        return;
    }

    if (titleKind(text) == TitleKind::TcpServer)
        return;
    for (const EthernetConnect *link : qAsConst(EthernetConnectList)) {
        if (link->Title == text) {
            link->ReceiveBuffer->clear();
            ui->plainTextEdit_Receive_Ethernet->clear();
        }
    }
}

// The window owns its links; the page deletes them, so that console/ needs no link header.
void MainWindow::DeleteEthernetLinks()
{
    qDeleteAll(EthernetConnectList);
    EthernetConnectList.clear();
}
