#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "dialog_openfailed.h"
#include "dialogabout.h"
#include "render.h"
#include "sendwidget.h"

#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QLabel>
#include <QMovie>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSerialPort>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

namespace {

// The receive view keeps only the recent chunks, so hours of traffic cannot fill memory:
// at most this many paragraphs and about this many characters (the newest paragraph
// always stays).
constexpr int kReceiveViewMaxBlocks = 1000;
constexpr int kReceiveViewMaxChars = 2 * 1024 * 1024;
// The port hands over at most this much at once (the rest waits in the driver), which
// bounds a single paragraph of the view: 4 KB give 12 K characters in hexadecimal.
constexpr qint64 kPortReadBufferSize = 4096;
// A chunk that follows another within this time waits, with any others, for one common
// update of the view, the chart and the received counter's label: laying out, plotting
// and relabelling (which re-lays out the whole status bar) for each chunk of a flood
// alone would cost far more than reading it.
constexpr int kDisplayHoldMs = 50;
// ... but no longer than until this much has gathered.
constexpr int kDisplayHoldMaxParagraphs = 1000;
constexpr int kDisplayHoldMaxChars = 2 * 1024 * 1024;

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

// Drops the oldest paragraphs beyond the view's bounds, all in one edit. Inside an edit
// block the cursor does not lay out the text it passes, which moving by blocks (as the
// view's own block limit does) would do for every paragraph removed.
void trimReceiveView(QPlainTextEdit *view)
{
    QTextDocument *doc = view->document();
    int extraBlocks = doc->blockCount() - kReceiveViewMaxBlocks;
    int extraChars = doc->characterCount() - kReceiveViewMaxChars;
    if (extraBlocks <= 0 && extraChars <= 0)
        return;
    const QTextBlock last = doc->lastBlock();
    QTextBlock keep = doc->firstBlock();
    while (keep != last && (extraBlocks > 0 || extraChars > 0)) {
        --extraBlocks;
        extraChars -= keep.length();
        keep = keep.next();
    }
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    cursor.setPosition(keep.position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
}

// The view lays out a batch of paragraphs only as it paints them, and grows taller then,
// which would leave a view that followed the newest text short of its end. Laying out
// what the bottom of the view shows, and scrolling there, keeps it following.
void followNewest(QPlainTextEdit *view)
{
    QAbstractTextDocumentLayout *layout = view->document()->documentLayout();
    qreal height = 0;
    for (QTextBlock b = view->document()->lastBlock(); b.isValid() && height < view->viewport()->height();
         b = b.previous())
        height += layout->blockBoundingRect(b).height(); // asking for the rectangle lays the block out
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
}

} // namespace

void MainWindow::SerialPortInitialize()
{
    // Owned by the window (rather than leaked) so that a closed window frees its port.
    SerialMovie = new QMovie(QStringLiteral(":/Ico/Ico/Ethernet.gif"), QByteArray(), this);
    ui->label_OpenSuccessful->setMovie(SerialMovie);
    ui->label_OpenSuccessful->setScaledContents(true);
    ui->label_OpenSuccessful->hide();
    SerialMovie->start();

    EthernetMovie = new QMovie(QStringLiteral(":/Ico/Ico/Opened.gif"), QByteArray(), this);
    ui->label_EthernetAnimation->setMovie(EthernetMovie);
    ui->label_EthernetAnimation->setScaledContents(true);
    ui->label_EthernetAnimation->hide();

    OpenFailedDialog = new Dialog_OpenFailed(this);
    AboutDialog = new DialogAbout(this);

    SerialPort = new QSerialPort(this);
    SerialPort->setReadBufferSize(kPortReadBufferSize);
    // Bounded by trimReceiveView; no undo history either, which would keep every chunk.
    ui->plainTextEdit_Receive_SerialPort->setUndoRedoEnabled(false);

    SerialDisplayTimer = new QTimer(this);
    SerialDisplayTimer->setSingleShot(true);
    SerialDisplayTimer->setInterval(kDisplayHoldMs);
    connect(SerialDisplayTimer, &QTimer::timeout, this, [this] {
        // Keep holding while chunks keep coming; a quiet line ends the hold.
        if (!SerialPendingParagraphs.isEmpty()) {
            FlushSerialDisplay();
            SerialDisplayTimer->start();
        }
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

    connect(ui->widget_Send1, &SendWidget::SendWidget_SendData, this, &MainWindow::SendSerialPortData);
    connect(ui->widget_Send1, &SendWidget::ConfigWirteSignal, this, &MainWindow::ConfigSetWriteSendWidget1);
    connect(ui->widget_Send2, &SendWidget::SendWidget_SendData, this, &MainWindow::SendSerialPortData);
    connect(ui->widget_Send2, &SendWidget::ConfigWirteSignal, this, &MainWindow::ConfigSetWriteSendWidget2);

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

    connect(ui->comboBox_PortName, &QComboBox::currentTextChanged, this,
            [this](const QString &) { CloseSeriaoPort(); });
    connect(ui->comboBox_Baud, &QComboBox::currentTextChanged, this,
            [this](const QString &) { CloseSeriaoPort(); });
    connect(ui->comboBox_DataBit, &QComboBox::currentTextChanged, this,
            [this](const QString &) { CloseSeriaoPort(); });
    connect(ui->comboBox_Parity, &QComboBox::currentTextChanged, this,
            [this](const QString &) { CloseSeriaoPort(); });
    connect(ui->comboBox_StopBit, &QComboBox::currentTextChanged, this,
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
    // arrival and shown, with the total's label, at once when the line was quiet, or else
    // with the others of its burst (the chart shows the newest chunk).
    SerialPendingParagraphs.append(ui->comboBox_ReceiveModel->currentIndex() == 0
                                       ? core::renderTextUntilZero(chunk)
                                       : core::renderHexSpaced(chunk));
    SerialPendingChars += SerialPendingParagraphs.constLast().size();
    SerialPendingChartChunk = chunk;
    if (!SerialDisplayTimer->isActive()) {
        FlushSerialDisplay();
        SerialDisplayTimer->start();
    } else if (SerialPendingParagraphs.size() >= kDisplayHoldMaxParagraphs ||
               SerialPendingChars >= kDisplayHoldMaxChars) {
        FlushSerialDisplay();
    }

    if (ui->checkBox_IsAnalyzeModbus->isChecked()) {
        SerialPortDataAnalysis(chunk);
        if (!ModbusRefreshTimer->isActive())
            ModbusRefreshTimer->start(100);
    }

    SerialMovie->start();
    SerialMovieTimer->start(2000);
}

void MainWindow::FlushSerialDisplay()
{
    // Every chunk adds a paragraph (an empty read too), so no paragraph means nothing held.
    if (SerialPendingParagraphs.isEmpty())
        return;
    label_ReceiveBytes->setText(receivedText(ReceiveBytes));
    Graphics_Chart(SerialPendingChartChunk);
    SerialPendingChartChunk.clear();

    // One append for the whole batch: the view then lays out only what it paints, where
    // a single new paragraph would be laid out at once, and its predecessor again.
    const QString batch = SerialPendingParagraphs.join(QLatin1Char('\n'));
    SerialPendingParagraphs.clear();
    SerialPendingChars = 0;

    QPlainTextEdit *view = ui->plainTextEdit_Receive_SerialPort;
    QScrollBar *bar = view->verticalScrollBar();
    // Following the newest text: at the end, or still where the last batch left it (laying
    // out older text above makes the view taller without moving its scroll bar).
    const bool following = bar->value() >= bar->maximum() || bar->value() == SerialViewFollowValue;
    view->appendPlainText(batch);
    trimReceiveView(view);
    if (following)
        followNewest(view);
    SerialViewFollowValue = following ? bar->value() : -1;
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
