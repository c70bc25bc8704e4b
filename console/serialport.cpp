#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "dialog_openfailed.h"
#include "dialogabout.h"
#include "receivefeed.h"
#include "render.h"
#include "sendwidget.h"

#include <QComboBox>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QSerialPort>
#include <QTimer>

namespace {

// The port hands over at most this much at once (the rest waits in the driver), which
// bounds a single paragraph of the view: 4 KB give 12 K characters in hexadecimal.
constexpr qint64 kPortReadBufferSize = 4096;

const QSerialPort::BaudRate kBaudRates[] = {
    QSerialPort::Baud1200,  QSerialPort::Baud2400,  QSerialPort::Baud4800,  QSerialPort::Baud9600,
    QSerialPort::Baud19200, QSerialPort::Baud38400, QSerialPort::Baud57600, QSerialPort::Baud115200};
const QSerialPort::DataBits kDataBits[] = {QSerialPort::Data5, QSerialPort::Data6, QSerialPort::Data7,
                                           QSerialPort::Data8};
const QSerialPort::Parity kParities[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                         QSerialPort::EvenParity, QSerialPort::SpaceParity,
                                         QSerialPort::MarkParity};
const QSerialPort::StopBits kStopBits[] = {QSerialPort::OneStop, QSerialPort::OneAndHalfStop,
                                           QSerialPort::TwoStop};

// An index outside the table (a combo without a current item) picks nothing.
template <typename T, int N> bool pick(const T (&table)[N], int index, T &value)
{
    if (index < 0 || index >= N)
        return false;
    value = table[index];
    return true;
}

// qint64 is long long on every platform Qt supports, so "%lld" prints it whole.
QString sentText(qint64 total)
{
    return QString::asprintf("已发送：[ %lld Byte ]    ", static_cast<long long>(total));
}

QString receivedText(qint64 total)
{
    return QString::asprintf("已接收：[ %lld Byte ]    ", static_cast<long long>(total));
}

bool isFatalPortError(QSerialPort::SerialPortError error)
{
    return error == QSerialPort::ReadError || error == QSerialPort::WriteError ||
           error == QSerialPort::ResourceError;
}

} // namespace

void MainWindow::SerialPortInitialize()
{
    CreateActivityAnimations();
    OpenFailedDialog = new Dialog_OpenFailed(this);
    AboutDialog = new DialogAbout(this);
    CreateSerialPort();
    ConnectSendPanels();
    CreateCountersAndTimers();
    ConnectCloseOnChange();
}

void MainWindow::CreateActivityAnimations()
{
    // Owned by the window (rather than leaked) so that a closed window frees them. Both run
    // through every transfer (the serial one from the start, shown or not): their frames are
    // decoded once, not on every loop.
    SerialMovie = new QMovie(QStringLiteral(":/Ico/Ico/Ethernet.gif"), QByteArray(), this);
    SerialMovie->setCacheMode(QMovie::CacheAll);
    ui->label_OpenSuccessful->setMovie(SerialMovie);
    ui->label_OpenSuccessful->setScaledContents(true);
    ui->label_OpenSuccessful->hide();
    SerialMovie->start();

    EthernetMovie = new QMovie(QStringLiteral(":/Ico/Ico/Opened.gif"), QByteArray(), this);
    EthernetMovie->setCacheMode(QMovie::CacheAll);
    ui->label_EthernetAnimation->setMovie(EthernetMovie);
    ui->label_EthernetAnimation->setScaledContents(true);
    ui->label_EthernetAnimation->hide();
}

void MainWindow::CreateSerialPort()
{
    // Owned by the window so that a closed window frees its port.
    SerialPort = new QSerialPort(this);
    SerialPort->setReadBufferSize(kPortReadBufferSize);

    SerialFeed = new ReceiveFeed(ui->plainTextEdit_Receive_SerialPort, this);
    // The received counter's label and the chart follow the view's update rate.
    connect(SerialFeed, &ReceiveFeed::batchShown, this, [this](const QByteArray &newestChunk) {
        label_ReceiveBytes->setText(receivedText(ReceiveBytes));
        Graphics_Chart(newestChunk);
    });

    connect(SerialPort, &QSerialPort::readyRead, this, &MainWindow::ReadSerialPortData);
    // A device that goes away leaves the port open and reporting errors without end, so
    // such an error closes it as the user would. Queued: the port reports from inside its
    // own notifier, which closing deletes. The error is read again when the event arrives,
    // so a stale report does not close a port that was opened anew (opening clears it).
    connect(
        SerialPort, &QSerialPort::errorOccurred, this,
        [this](QSerialPort::SerialPortError) {
            if (SerialPort->isOpen() && isFatalPortError(SerialPort->error()))
                CloseSeriaoPort();
        },
        Qt::QueuedConnection);
}

void MainWindow::ConnectSendPanels()
{
    connect(ui->widget_Send1, &SendWidget::SendWidget_SendData, this, &MainWindow::SendSerialPortData);
    connect(ui->widget_Send1, &SendWidget::ConfigWirteSignal, this, &MainWindow::ConfigSetWriteSendWidget1);
    connect(ui->widget_Send2, &SendWidget::SendWidget_SendData, this, &MainWindow::SendSerialPortData);
    connect(ui->widget_Send2, &SendWidget::ConfigWirteSignal, this, &MainWindow::ConfigSetWriteSendWidget2);
}

void MainWindow::CreateCountersAndTimers()
{
    connect(pushButton_ClearCount, &QPushButton::clicked, this, [this] {
        ReceiveBytes = 0;
        SendBytes = 0;
        ShowSerialCounters();
    });

    SerialMovieTimer = new QTimer(this);
    connect(SerialMovieTimer, &QTimer::timeout, this, [this] {
        SerialMovie->stop();
        SerialMovieTimer->stop();
    });

    ModbusRefreshTimer = new QTimer(this);
    connect(ModbusRefreshTimer, &QTimer::timeout, this, [this] { RefreshModbusView(); });
}

void MainWindow::ConnectCloseOnChange()
{
    for (QComboBox *setting : {ui->comboBox_PortName, ui->comboBox_Baud, ui->comboBox_DataBit,
                               ui->comboBox_Parity, ui->comboBox_StopBit})
        connect(setting, &QComboBox::currentTextChanged, this,
                [this](const QString &) { CloseSeriaoPort(); });
}

void MainWindow::on_pushButton_Open_clicked()
{
    if (SerialPort->isOpen()) {
        SerialPort->close();
        ui->label_OpenSuccessful->hide();
        ui->pushButton_Open->setText(QString::fromUtf8("打开串口"));
        ModbusRefreshTimer->stop();
        return;
    }

    const QString portName = ui->comboBox_PortName->currentText();
    const int baudIndex = ui->comboBox_Baud->currentIndex();
    const int dataBitsIndex = ui->comboBox_DataBit->currentIndex();
    const int parityIndex = ui->comboBox_Parity->currentIndex();
    const int stopBitsIndex = ui->comboBox_StopBit->currentIndex();

    SerialPort->setPortName(portName);
    QSerialPort::BaudRate baud;
    if (pick(kBaudRates, baudIndex, baud))
        SerialPort->setBaudRate(baud);
    QSerialPort::DataBits dataBits;
    if (pick(kDataBits, dataBitsIndex, dataBits))
        SerialPort->setDataBits(dataBits);
    QSerialPort::Parity parity;
    if (pick(kParities, parityIndex, parity))
        SerialPort->setParity(parity);
    QSerialPort::StopBits stopBits;
    if (pick(kStopBits, stopBitsIndex, stopBits))
        SerialPort->setStopBits(stopBits);

    if (SerialPort->open(QIODevice::ReadWrite)) {
        ui->label_OpenSuccessful->show();
        SerialMovie->stop();
        ui->pushButton_Open->setText(QString::fromUtf8("关闭串口"));
    } else {
        OpenFailedDialog->exec();
    }
    ConfigSetWrite();
}

void MainWindow::CloseSeriaoPort()
{
    SerialPort->close();
    ui->label_OpenSuccessful->hide();
    ui->pushButton_Open->setText(QString::fromUtf8("打开串口"));
    ModbusRefreshTimer->stop();
}

void MainWindow::ReadSerialPortData()
{
    const QByteArray chunk = SerialPort->readAll();
    ReceiveBytes += chunk.size();

    // The total counts every chunk at once. The chunk is rendered in the display mode of its
    // arrival and shown, with the total's label and on the chart, at once when the line was
    // quiet, or else with the others of its burst (the chart shows the newest chunk).
    SerialFeed->append(ui->comboBox_ReceiveModel->currentIndex() == 0 ? core::renderTextUntilZero(chunk)
                                                                      : core::renderHexSpaced(chunk),
                       chunk);

    if (ui->checkBox_IsAnalyzeModbus->isChecked()) {
        SerialPortDataAnalysis(chunk);
        if (!ModbusRefreshTimer->isActive())
            ModbusRefreshTimer->start(100);
    }

    SerialMovie->start();
    SerialMovieTimer->start(2000);
}

void MainWindow::SendSerialPortData(QByteArray SData)
{
    const qint64 written = SerialPort->write(SData.constData(), SData.size());
    if (written > 0)
        SendBytes += written;
    label_SendBytes->setText(sentText(SendBytes));

    SerialMovie->start();
    SerialMovieTimer->start(2000);
}

void MainWindow::ShowSerialCounters()
{
    label_SendBytes->setText(sentText(SendBytes));
    label_ReceiveBytes->setText(receivedText(ReceiveBytes));
}
