// The serial side against real pseudo-terminals: opening, receiving in both display
// modes, sending from both panels, counters, the activity animation, closing on a
// settings change and on a device that goes away, clearing the view during a burst.
#include "mainwindow.h"

#include "modal.h"
#include "probe.h"
#include "process.h"
#include "ptypair.h"
#include "render.h"
#include "sendwidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMovie>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <QtCharts/QSplineSeries>
#include <QtTest>

#include <functional>
#include <memory>

using P = MainWindowProbe;

namespace {

// The form's widgets that these tests touch, found by their object names.
struct Form
{
    QComboBox *comboBox_PortName = nullptr;
    QComboBox *comboBox_Baud = nullptr;
    QComboBox *comboBox_DataBit = nullptr;
    QComboBox *comboBox_Parity = nullptr;
    QComboBox *comboBox_StopBit = nullptr;
    QComboBox *comboBox_ReceiveModel = nullptr;
    QPushButton *pushButton_Open = nullptr;
    QPushButton *pushButton_Clear = nullptr;
    QLabel *label_OpenSuccessful = nullptr;
    QPlainTextEdit *plainTextEdit_Receive_SerialPort = nullptr;
    QCheckBox *checkBox_IsAnalyzeModbus = nullptr;
    SendWidget *widget_Send1 = nullptr;
    SendWidget *widget_Send2 = nullptr;
};

template <typename T> void find(MainWindow &w, T *&widget, const char *name)
{
    widget = w.findChild<T *>(QString::fromLatin1(name));
    QVERIFY2(widget, name);
}

void findForm(MainWindow &w, Form &f)
{
    find(w, f.comboBox_PortName, "comboBox_PortName");
    find(w, f.comboBox_Baud, "comboBox_Baud");
    find(w, f.comboBox_DataBit, "comboBox_DataBit");
    find(w, f.comboBox_Parity, "comboBox_Parity");
    find(w, f.comboBox_StopBit, "comboBox_StopBit");
    find(w, f.comboBox_ReceiveModel, "comboBox_ReceiveModel");
    find(w, f.pushButton_Open, "pushButton_Open");
    find(w, f.pushButton_Clear, "pushButton_Clear");
    find(w, f.label_OpenSuccessful, "label_OpenSuccessful");
    find(w, f.plainTextEdit_Receive_SerialPort, "plainTextEdit_Receive_SerialPort");
    find(w, f.checkBox_IsAnalyzeModbus, "checkBox_IsAnalyzeModbus");
    find(w, f.widget_Send1, "widget_Send1");
    find(w, f.widget_Send2, "widget_Send2");
}

const QString kOpenText = QString::fromUtf8("打开串口");
const QString kCloseText = QString::fromUtf8("关闭串口");

QString receivedLabelText(qint64 total)
{
    return QString::fromUtf8("已接收：[ %1 Byte ]    ").arg(total);
}

QString sentLabelText(qint64 total)
{
    return QString::fromUtf8("已发送：[ %1 Byte ]    ").arg(total);
}

// Polls every millisecond; QTRY_* steps of 50 ms would make per-chunk waits slow.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(1);
    }
    return true;
}

QString lastParagraph(const Form *ui)
{
    return ui->plainTextEdit_Receive_SerialPort->document()->lastBlock().text();
}

} // namespace

class TestSerial : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void openAndCloseByButton();
    void receiveDisplay_data();
    void receiveDisplay();
    void splitUtf8StaysSplit();
    void bothPanelsFeedThePort();
    void sendingWhileClosedCountsNothing();
    void countersAre64BitAndClear();
    void activityAnimation();
    void modbusRefreshFollowsTraffic();
    void openFailureShowsDialog();
    void closeOnChange_data();
    void closeOnChange();
    void vanishingDeviceClosesThePort();
    void receiveViewKeepsRecentChunksInOrder();
    void bigBurstStaysBoundedAndInOrder();
    void clearDropsHeldText();

private:
    // Opens the window's port on the pty through the port combo.
    bool openOnPty();

    const Form *form() const { return &widgets; }

    std::unique_ptr<QTemporaryDir> workDir;
    Form widgets;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<PtyPair> pty;
};

void TestSerial::init()
{
    // Every open attempt writes the settings file, which the next window would restore:
    // each test starts in a fresh working directory, away from the source tree.
    workDir.reset(new QTemporaryDir);
    QVERIFY(workDir->isValid());
    QVERIFY(QDir::setCurrent(workDir->path()));
    pty.reset(new PtyPair);
    QVERIFY(pty->isValid());
    window.reset(new MainWindow);
    window->show();
    findForm(*window, widgets);
}

void TestSerial::cleanup()
{
    window.reset();
    pty.reset();
    QDir::setCurrent(QDir::tempPath());
    workDir.reset();
}

bool TestSerial::openOnPty()
{
    QComboBox *names = form()->comboBox_PortName;
    names->addItem(pty->slavePath());
    names->setCurrentIndex(names->count() - 1);
    form()->pushButton_Open->click();
    return P::port(*window)->isOpen();
}

void TestSerial::openAndCloseByButton()
{
    const Form *ui = form();
    QCOMPARE(ui->pushButton_Open->text(), kOpenText);
    QVERIFY(ui->label_OpenSuccessful->isHidden());

    QVERIFY(openOnPty());
    QCOMPARE(ui->pushButton_Open->text(), kCloseText);
    QVERIFY(ui->label_OpenSuccessful->isVisible());
    QCOMPARE(ui->label_OpenSuccessful->movie(), P::serialMovie(*window));
    QCOMPARE(P::serialMovie(*window)->state(), QMovie::NotRunning); // still picture until data flows
    QSerialPort *port = P::port(*window);
    QVERIFY2(pty->slavePath().endsWith(port->portName()), qPrintable(port->portName()));
    QCOMPARE(port->baudRate(), 1200); // the first items of every combo
    QCOMPARE(port->dataBits(), QSerialPort::Data5);
    QCOMPARE(port->parity(), QSerialPort::NoParity);
    QCOMPARE(port->stopBits(), QSerialPort::OneStop);
    QCOMPARE(port->flowControl(), QSerialPort::NoFlowControl);

    ui->pushButton_Open->click();
    QVERIFY(!port->isOpen());
    QCOMPARE(ui->pushButton_Open->text(), kOpenText);
    QVERIFY(ui->label_OpenSuccessful->isHidden());

    // Reopening with other settings takes them from the combos.
    ui->comboBox_Baud->setCurrentIndex(7);
    ui->comboBox_DataBit->setCurrentIndex(3);
    ui->comboBox_Parity->setCurrentIndex(2);
    ui->comboBox_StopBit->setCurrentIndex(2);
    ui->pushButton_Open->click();
    QVERIFY(port->isOpen());
    QCOMPARE(port->baudRate(), 115200);
    QCOMPARE(port->dataBits(), QSerialPort::Data8);
    QCOMPARE(port->parity(), QSerialPort::EvenParity);
    QCOMPARE(port->stopBits(), QSerialPort::TwoStop);
}

void TestSerial::receiveDisplay_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");

    QTest::newRow("text") << 0 << QByteArray("hello, 世界") << QString::fromUtf8("hello, 世界");
    QTest::newRow("text stops at zero") << 0 << QByteArray("ab\0cd", 5) << QStringLiteral("ab");
    QTest::newRow("text zero first") << 0 << QByteArray("\0xyz", 4) << QString();
    QTest::newRow("hex") << 1 << QByteArray("\x01\xA4\xFF", 3) << QStringLiteral("01 A4 FF ");
    QTest::newRow("hex zero and line feed")
        << 1 << QByteArray("\x00\x0A\x0F\x10", 4) << QStringLiteral("00 0A 0F 10 ");
}

void TestSerial::receiveDisplay()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);

    const Form *ui = form();
    ui->comboBox_ReceiveModel->setCurrentIndex(mode);
    ui->plainTextEdit_Receive_SerialPort->setPlainText(QStringLiteral("before"));
    QVERIFY(openOnPty());

    QVERIFY(pty->write(bytes));
    QTRY_COMPARE(P::received(*window), qint64(bytes.size()));
    // Every byte counts, even those the text view does not show.
    QCOMPARE(P::receivedLabel(*window)->text(), receivedLabelText(bytes.size()));
    QCOMPARE(ui->plainTextEdit_Receive_SerialPort->toPlainText(), QStringLiteral("before\n") + shown);
}

void TestSerial::splitUtf8StaysSplit()
{
    const QByteArray character = QByteArray("\xE4\xB8\xAD"); // 中
    QVERIFY(openOnPty());
    QPlainTextEdit *view = form()->plainTextEdit_Receive_SerialPort;

    QVERIFY(pty->write(character.left(2)));
    QTRY_COMPARE(P::received(*window), qint64(2));
    QVERIFY(pty->write(character.mid(2)));
    QTRY_COMPARE(P::received(*window), qint64(3));

    // Each chunk is decoded alone, in its own paragraph, so the character never forms.
    QTRY_COMPARE(view->document()->blockCount(), 2);
    QVERIFY(!view->toPlainText().contains(QString::fromUtf8("中")));
    const QTextBlock last = view->document()->lastBlock();
    QCOMPARE(last.text(), QString::fromUtf8(character.mid(2)));
    QCOMPARE(last.previous().text(), QString::fromUtf8(character.left(2)));
}

void TestSerial::bothPanelsFeedThePort()
{
    const Form *ui = form();
    QVERIFY(openOnPty());

    emit ui->widget_Send1->SendWidget_SendData(QByteArray("one,"));
    emit ui->widget_Send2->SendWidget_SendData(QByteArray("two\0,", 5));
    emit ui->widget_Send1->SendWidget_SendData(QByteArray("\xFF", 1));
    // The port writes from the event loop, so the far side is read while it runs.
    QByteArray arrived;
    QVERIFY(waitUntil([&] {
        arrived += pty->readAvailable();
        return arrived.size() >= 10;
    }));
    QCOMPARE(arrived, QByteArray("one,two\0,\xFF", 10));
    QCOMPARE(P::sent(*window), qint64(10));
    QCOMPARE(P::sentLabel(*window)->text(), sentLabelText(10));

    // Bytes written to the port do not show up in the receive view or its counter.
    QCOMPARE(P::received(*window), qint64(0));

    // And the reverse direction at the same time.
    QVERIFY(pty->write("pong"));
    QTRY_COMPARE(lastParagraph(form()), QStringLiteral("pong"));
}

void TestSerial::sendingWhileClosedCountsNothing()
{
    QCOMPARE(P::sentLabel(*window)->text(), QString::fromUtf8("已发送：[0 Byte]   "));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("device not open")));
    emit form()->widget_Send1->SendWidget_SendData(QByteArray("lost"));
    QCOMPARE(P::sent(*window), qint64(0));
    // Relabelled all the same, now in the running format.
    QCOMPARE(P::sentLabel(*window)->text(), sentLabelText(0));
    QCOMPARE(P::serialMovieTimer(*window)->isActive(), true);
}

void TestSerial::countersAre64BitAndClear()
{
    QVERIFY(openOnPty());
    P::received(*window) = 2147483647;
    P::sent(*window) = Q_INT64_C(4294967296);

    QVERIFY(pty->write("xy"));
    QTRY_COMPARE(P::received(*window), Q_INT64_C(2147483649));
    QCOMPARE(P::receivedLabel(*window)->text(), receivedLabelText(Q_INT64_C(2147483649)));
    emit form()->widget_Send2->SendWidget_SendData(QByteArray("z"));
    QCOMPARE(P::sentLabel(*window)->text(), QString::fromUtf8("已发送：[ 4294967297 Byte ]    "));

    const QString viewText = form()->plainTextEdit_Receive_SerialPort->toPlainText();
    P::clearCount(*window)->click();
    QCOMPARE(P::received(*window), qint64(0));
    QCOMPARE(P::sent(*window), qint64(0));
    QCOMPARE(P::sentLabel(*window)->text(), sentLabelText(0));
    QCOMPARE(P::receivedLabel(*window)->text(), receivedLabelText(0));
    QCOMPARE(form()->plainTextEdit_Receive_SerialPort->toPlainText(), viewText);
}

void TestSerial::activityAnimation()
{
    QVERIFY(openOnPty());
    QMovie *movie = P::serialMovie(*window);
    QTimer *timer = P::serialMovieTimer(*window);
    QCOMPARE(movie->state(), QMovie::NotRunning);

    QVERIFY(pty->write("a"));
    QTRY_COMPARE(P::received(*window), qint64(1));
    QCOMPARE(movie->state(), QMovie::Running);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 2000);

    // The first timeout stops the animation and the countdown.
    QTRY_COMPARE_WITH_TIMEOUT(movie->state(), QMovie::NotRunning, 60000);
    QVERIFY(!timer->isActive());

    emit form()->widget_Send1->SendWidget_SendData(QByteArray("b"));
    QCOMPARE(movie->state(), QMovie::Running);
    QVERIFY(timer->isActive());
}

void TestSerial::modbusRefreshFollowsTraffic()
{
    const Form *ui = form();
    QTimer *refresh = P::modbusTimer(*window);
    QVERIFY(openOnPty());

    QVERIFY(pty->write("a"));
    QTRY_COMPARE(P::received(*window), qint64(1));
    QVERIFY(!refresh->isActive()); // analysis off

    ui->checkBox_IsAnalyzeModbus->setChecked(true);
    QVERIFY(pty->write("b"));
    QTRY_COMPARE(P::received(*window), qint64(2));
    QVERIFY(refresh->isActive());
    QCOMPARE(refresh->interval(), 100);

    ui->pushButton_Open->click();
    QVERIFY(!refresh->isActive());
}

void TestSerial::openFailureShowsDialog()
{
    const Form *ui = form();
    ui->comboBox_PortName->addItem(QDir(workDir->path()).filePath(QStringLiteral("no-such-tty")));
    ui->comboBox_PortName->setCurrentIndex(ui->comboBox_PortName->count() - 1);
    QFile::remove(QStringLiteral("C:/Talvimora/MainWindow.ini"));

    QString message;
    QVERIFY(withModal([&] { ui->pushButton_Open->click(); },
                      [&](QWidget *dialog) { message = labelTexts(dialog); }));
    QVERIFY2(message.contains(QString::fromUtf8("打开失败，串口不存在或被占用！")), qPrintable(message));
    QVERIFY(!P::port(*window)->isOpen());
    QCOMPARE(ui->pushButton_Open->text(), kOpenText);
    QVERIFY(ui->label_OpenSuccessful->isHidden());
    // The attempt is stored even though it failed.
    QVERIFY(QFile::exists(QStringLiteral("C:/Talvimora/MainWindow.ini")));
}

void TestSerial::closeOnChange_data()
{
    QTest::addColumn<QString>("combo");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("closes");

    QTest::newRow("port") << "comboBox_PortName" << 0 << true;
    QTest::newRow("baud") << "comboBox_Baud" << 3 << true;
    QTest::newRow("data bits") << "comboBox_DataBit" << 3 << true;
    QTest::newRow("parity") << "comboBox_Parity" << 1 << true;
    QTest::newRow("stop bits") << "comboBox_StopBit" << 2 << true;
    QTest::newRow("baud, same item") << "comboBox_Baud" << 0 << false;
    QTest::newRow("receive mode") << "comboBox_ReceiveModel" << 1 << false;
}

void TestSerial::closeOnChange()
{
    QFETCH(QString, combo);
    QFETCH(int, index);
    QFETCH(bool, closes);

    const Form *ui = form();
    ui->checkBox_IsAnalyzeModbus->setChecked(true);
    QVERIFY(openOnPty());
    QVERIFY(pty->write("m"));
    QTRY_VERIFY(P::modbusTimer(*window)->isActive());

    auto *box = window->findChild<QComboBox *>(combo);
    QVERIFY(box);
    box->setCurrentIndex(index);

    QCOMPARE(P::port(*window)->isOpen(), !closes);
    QCOMPARE(ui->pushButton_Open->text(), closes ? kOpenText : kCloseText);
    QCOMPARE(ui->label_OpenSuccessful->isHidden(), closes);
    QCOMPARE(P::modbusTimer(*window)->isActive(), !closes);
    if (closes) {
        // Not reopened by itself.
        QTest::qWait(50);
        QVERIFY(!P::port(*window)->isOpen());
    }
}

void TestSerial::vanishingDeviceClosesThePort()
{
    const Form *ui = form();
    QVERIFY(openOnPty());
    QVERIFY(pty->write("last words"));
    QTRY_COMPARE(P::received(*window), qint64(10));

    pty->closeSlave();
    pty->closeMaster();
    QTRY_COMPARE_WITH_TIMEOUT(ui->pushButton_Open->text(), kOpenText, 60000);
    QVERIFY(!P::port(*window)->isOpen());
    QVERIFY(ui->label_OpenSuccessful->isHidden());

    // Nothing keeps spinning on the dead descriptor.
    const double before = process::cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(1000);
    const double used = process::cpuSeconds() - before;
    QVERIFY2(used < 0.25, qPrintable(QStringLiteral("%1 s CPU in %2 ms").arg(used).arg(wall.elapsed())));
    QCOMPARE(P::received(*window), qint64(10));
}

void TestSerial::receiveViewKeepsRecentChunksInOrder()
{
    QVERIFY(openOnPty());
    QPlainTextEdit *view = form()->plainTextEdit_Receive_SerialPort;
    form()->comboBox_ReceiveModel->setCurrentIndex(0);
    const auto chunkText = [](int i) { return QString::number(i).rightJustified(5, QLatin1Char('0')); };
    const int chunks = 1300;
    qint64 total = 0;
    for (int i = 0; i < chunks; ++i) {
        QVERIFY(pty->write(chunkText(i).toLatin1()));
        total += 5;
        QVERIFY2(waitUntil([&] { return P::received(*window) == total; }), qPrintable(QString::number(i)));
    }

    // A burst reaches the view within moments of its last chunk.
    QTRY_COMPARE_WITH_TIMEOUT(view->document()->lastBlock().text(), chunkText(chunks - 1), 60000);
    const int kept = view->document()->blockCount();
    QVERIFY2(kept >= 500 && kept < chunks, qPrintable(QString::number(kept)));
    // What is kept is the newest chunks, each in its own paragraph, in order.
    QTextBlock block = view->document()->lastBlock();
    for (int i = chunks - 1; i >= chunks - kept; --i, block = block.previous())
        QCOMPARE(block.text(), chunkText(i));
}

void TestSerial::bigBurstStaysBoundedAndInOrder()
{
    window->resize(900, 700);
    form()->comboBox_ReceiveModel->setCurrentIndex(1);
    QVERIFY(openOnPty());
    QByteArray burst(1024 * 1024, '\0');
    for (int i = 0; i < burst.size(); ++i)
        burst[i] = char((i * 7) ^ (i >> 9));

    // Written from the test's side while the window reads: the pty takes a few KB at once.
    ::fcntl(pty->master(), F_SETFL, ::fcntl(pty->master(), F_GETFL) | O_NONBLOCK);
    int done = 0;
    QVERIFY(waitUntil(
        [&] {
            if (done < burst.size()) {
                const ssize_t n =
                    ::write(pty->master(), burst.constData() + done, size_t(burst.size() - done));
                if (n > 0)
                    done += int(n);
            }
            return P::received(*window) == burst.size();
        },
        30000));

    const QString expected = core::renderHexSpaced(burst);
    QPlainTextEdit *view = form()->plainTextEdit_Receive_SerialPort;
    QTRY_VERIFY_WITH_TIMEOUT(view->document()->lastBlock().text().size() > 0 &&
                                 expected.endsWith(view->document()->lastBlock().text()),
                             60000);
    // The counter's label, relabelled with the view during the burst, shows the whole total
    // once any batch still held back is shown.
    QTRY_COMPARE_WITH_TIMEOUT(P::receivedLabel(*window)->text(), receivedLabelText(burst.size()), 60000);

    // Each paragraph is one chunk of at most a few KB; the oldest ones were dropped to keep
    // the view within a few MB of text, and the rest is the tail of the burst, in order.
    QString shown;
    for (QTextBlock b = view->document()->firstBlock(); b.isValid(); b = b.next()) {
        QVERIFY2(b.length() <= 3 * 4096 + 1, qPrintable(QString::number(b.length())));
        shown += b.text();
    }
    QVERIFY2(shown.size() < expected.size() && shown.size() > expected.size() / 4,
             qPrintable(QString::number(shown.size())));
    QVERIFY(expected.endsWith(shown));
    // The view followed the flood: its bottom shows the newest paragraph.
    const QPoint bottom(10, view->viewport()->height() - 10);
    QCOMPARE(view->cursorForPosition(bottom).block().blockNumber(),
             view->document()->lastBlock().blockNumber());
}

void TestSerial::clearDropsHeldText()
{
    QVERIFY(openOnPty());
    const Form *ui = form();
    QPlainTextEdit *view = ui->plainTextEdit_Receive_SerialPort;
    ui->comboBox_ReceiveModel->setCurrentIndex(0);

    // Short chunks a few ms apart, each read before the next, until the last one read is
    // still held back for the view's next update (its label lags behind the total).
    qint64 total = 0;
    QByteArray last;
    bool held = false;
    for (int i = 0; i < 500; ++i) {
        last = QByteArray::number(1000 + i);
        QVERIFY(pty->write(last));
        total += last.size();
        QVERIFY(waitUntil([&] { return P::received(*window) == total; }));
        held = i >= 5 && P::receivedLabel(*window)->text() != receivedLabelText(total);
        if (held)
            break;
        QTest::qWait(2);
    }
    QVERIFY(held);
    QVERIFY(!view->toPlainText().endsWith(QString::fromLatin1(last)));

    ui->pushButton_Clear->click();
    QCOMPARE(view->toPlainText(), QString());
    // The held chunks still count: the label and the chart take them when the hold ends,
    // and the view stays empty then and after.
    QTRY_COMPARE_WITH_TIMEOUT(P::receivedLabel(*window)->text(), receivedLabelText(total), 1000);
    QCOMPARE(view->toPlainText(), QString());
    const QVector<QPointF> points = P::series(*window)->pointsVector();
    QCOMPARE(points.size(), last.size());
    for (int i = 0; i < last.size(); ++i)
        QCOMPARE(points[i].y(), qreal(static_cast<unsigned char>(last[i])));
    QTest::qWait(300); // nothing later may bring the old text back either
    QCOMPARE(view->toPlainText(), QString());

    // What comes after the click shows as before.
    QVERIFY(pty->write("after"));
    QTRY_COMPARE(view->toPlainText(), QStringLiteral("after"));
    QCOMPARE(view->document()->blockCount(), 1);
}

QTEST_MAIN(TestSerial)
#include "tst_serial.moc"
