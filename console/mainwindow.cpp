/*
 * Assembles the main window from its form, the status bar and the parts set up by other member
 * functions. The constructor fills in the form first, since the later steps reach the widgets
 * through ui, and then lets Initialize run those steps once. Several connections made here read
 * their member pointers only when the signal comes, so those objects may be created later than the
 * connection. Objects given a Qt parent go with the window; the destructor frees what has none.
 */
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "dialogabout.h"
#include "displayhold.h"
#include "modbustext.h"
#include "receivefeed.h"
#include "styles.h"
#include "textwrap.h"

#include <QHeaderView>
#include <QLabel>
#include <QMovie>
#include <QPalette>
#include <QPushButton>
#include <QRadialGradient>
#include <QStatusBar>
#include <QTimer>

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), ui(new Ui_MainWindow)
{
    ui->setupUi(this);
    // The send panels look after their own boxes.
    for (QPlainTextEdit *box : {ui->plainTextEdit_Receive_SerialPort, ui->plainTextEdit_ModbusData,
                                ui->plainTextEdit_Receive_Ethernet, ui->plainTextEdit_Send_Ethernet})
        keepWrappingCheap(box);
    // The form's own connection to the receive view. What the view holds back for its next
    // update goes too, or it would come back once the hold ends.
    connect(ui->pushButton_Clear, &QPushButton::clicked, this, [this] {
        // SerialFeed is still null when this connection is made; the lambda looks it up at the
        // click.
        SerialFeed->discardHeld();
        ui->plainTextEdit_Receive_SerialPort->clear();
    });
    Initialize();
}

MainWindow::~MainWindow()
{
    // This frees only the struct of widget pointers; the widgets are children of the window and go
    // with it. Nothing may use ui after this line.
    delete ui;
    DeleteEthernetLinks();
    // The entries serve as long as the window, which lives until main() returns.
    qDeleteAll(ModbusTextList);
}

void MainWindow::Initialize()
{
    ChartSerialDataInitialize();
    StatusBarSet();
    SerialPortInitialize();
    ConfigSetRead();

    // One stop only, so the whole background is the one colour; built once.
    QRadialGradient gradient(width() / 2, height() / 2, 888.0, 1.0, 1.0);
    gradient.setColorAt(1.0, QColor(0, 33, 40));
    QPalette palette;
    // Only the Window role is set, so the other colours still come from the inherited palette.
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(gradient));
    setPalette(palette);

    ui->stackedWidget->setContentsMargins(0, 0, 0, 0);
    ui->plainTextEdit_ModbusData->hide();
    setWindowTitle(QStringLiteral("SerialPort"));
    ui->treeWidget_EthernetList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    EthernetMovieTimer = new QTimer(this);
    connect(EthernetMovieTimer, &QTimer::timeout, this, [this] {
        EthernetMovie->stop();
        // A QTimer repeats by default; stopping it at its first tick makes each start last for one
        // interval.
        EthernetMovieTimer->stop();
    });
    // The same hold as the serial view's.
    EthernetDisplayHold = new DisplayHold(ReceiveFeed::kHoldMs, this);
    // The signal carries no data, so the slot has to take the buffer and mode from the window's
    // members.
    connect(EthernetDisplayHold, &DisplayHold::due, this, &MainWindow::ShowHeldEthernetData);

    ui->groupBox_SideIp->hide();
    ui->groupBox_SidePort->hide();
    ui->groupBox_LocalPort->show();
}

void MainWindow::StatusBarSet()
{
    // The label texts below spell out the same zero, so counters and labels start in step.
    SendBytes = 0;
    ReceiveBytes = 0;

    QFont font;
    font.setFamily(QString::fromUtf8("黑体"));
    font.setPointSize(10);
    ui->statusbar->setStyleSheet(statusBarStyle());

    label_SendBytes = new QLabel(QString::fromUtf8("已发送：[0 Byte]   "), ui->statusbar);
    label_SendBytes->setFont(font);
    label_ReceiveBytes = new QLabel(QString::fromUtf8("已接收：[0 Byte]   "), ui->statusbar);
    label_ReceiveBytes->setFont(font);

    const QString style = buttonStyle(1, 10, 1);
    // Starts as a child of the window; addPermanentWidget moves it into the status bar.
    pushButton_About = new QPushButton(this);
    pushButton_About->setText(QString::fromUtf8("关于软件"));
    pushButton_About->setStyleSheet(style);
    pushButton_ClearCount = new QPushButton(QString::fromUtf8("清空统计"), ui->statusbar);
    pushButton_ClearCount->setStyleSheet(style);
    pushButton_SerialPage = new QPushButton(QString::fromUtf8("←串口调试"), ui->statusbar);
    pushButton_SerialPage->setStyleSheet(style);
    pushButton_EthernetPage = new QPushButton(QString::fromUtf8("以太网调试→"), ui->statusbar);
    pushButton_EthernetPage->setStyleSheet(style);

    ui->statusbar->addWidget(label_SendBytes, 0);
    ui->statusbar->addWidget(label_ReceiveBytes, 0);
    ui->statusbar->addWidget(pushButton_ClearCount, 0);
    // Permanent widgets sit at the right and stay visible when a temporary message covers those
    // added with addWidget.
    ui->statusbar->addPermanentWidget(pushButton_SerialPage, 0);
    ui->statusbar->addPermanentWidget(pushButton_EthernetPage, 0);
    ui->statusbar->addPermanentWidget(pushButton_About, 0);

    connect(pushButton_SerialPage, &QPushButton::clicked, this,
            [this] { ui->stackedWidget->setCurrentIndex(0); });
    // The numbers are page positions in the form, so reordering its pages means changing both
    // connections.
    connect(pushButton_EthernetPage, &QPushButton::clicked, this,
            [this] { ui->stackedWidget->setCurrentIndex(1); });
    // exec returns only when the dialog is closed; the same dialog object is used each time.
    connect(pushButton_About, &QPushButton::clicked, this, [this] { AboutDialog->exec(); });
}
