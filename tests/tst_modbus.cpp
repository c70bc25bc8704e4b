// Modbus RTU reply analysis: the widget-free decoder, the entry list and the
// refresh of the Modbus view, the refresh timer on a real pseudo-terminal, and a
// round trip against a real Modbus RTU slave (pymodbus) behind socat.

#include "crc16.h"
#include "mainwindow.h"
#include "modbusreply.h"
#include "modbustext.h"
#include "probe.h"
#include "sendwidget.h"

#include <QtTest>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <optional>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>
#endif

namespace {

// fromHex skips characters that are not hex digits, so a mistyped literal yields fewer bytes
// instead of an error.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Appends the CRC with its low byte first, the order the decoder accepts: 01 03 02 00 0A becomes
// 01 03 02 00 0A 38 43.
QByteArray withCrc(const QByteArray &body)
{
    return body + core::crc16ModbusBytes(body, core::CrcOrder::LowFirst);
}

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The five bytes before the data of a code 1 to 4 reply have no CRC yet.
QByteArray readReply(int address, int code, const QByteArray &data)
{
    // Builds address, code, byte count, data and CRC. readReply(17, 2, hex("8001")) gives 11 02 02
    // 80 01 and two CRC bytes. The count is a single byte, so data may hold at most 255 bytes
    // before it wraps.
    QByteArray body;
    body.append(char(address));
    body.append(char(code));
    body.append(char(data.size()));
    return withCrc(body + data);
}

// A main window whose INI files land in a temporary working directory.
struct Window
{
    Window()
    {
        previousDir = QDir::currentPath();
        // Must come before the main window is built, because the INI files go to the directory
        // that is current at that time.
        QDir::setCurrent(dir.path());
        window = std::make_unique<MainWindow>();
    }
    ~Window()
    {
        // The window goes first, while the temporary directory is still current, so that anything
        // it writes on the way out does not land in the caller's directory.
        window.reset();
        QDir::setCurrent(previousDir);
    }
    MainWindow &w() { return *window; }
    // Looks a child up by type and object name, so renaming a widget in the window needs the same
    // change here. A miss gives null.
    template <class T> T *find(const char *name) { return window->findChild<T *>(QLatin1String(name)); }
    QPlainTextEdit *modbusView() { return find<QPlainTextEdit>("plainTextEdit_ModbusData"); }
    QCheckBox *analyseBox() { return find<QCheckBox>("checkBox_IsAnalyzeModbus"); }
    QPushButton *openButton() { return find<QPushButton>("pushButton_Open"); }
    QComboBox *portName() { return find<QComboBox>("comboBox_PortName"); }
    QString view() { return modbusView()->toPlainText(); }
    QStringList keys()
    {
        QStringList out;
        for (const ModbusText *entry : MainWindowProbe::entries(*window))
            out << *entry->Key;
        return out;
    }
    // Ticks left for the entry at this position. Analysing a reply sets it to 80 and a refresh
    // takes one off; index must be within the entry list.
    int life(int index) { return *MainWindowProbe::entries(*window).at(index)->Life; }

    // Opens the port by its device path; an open-failure dialog is closed, and counted.
    bool openPort(const QString &path)
    {
        // The pseudo-terminal's path is added by hand and then selected, so opening does not
        // depend on the window having listed that device.
        portName()->addItem(path);
        portName()->setCurrentIndex(portName()->count() - 1);
        int dialogs = 0;
        // Declared after dialogs, so the timer is destroyed before the counter its lambda refers
        // to.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&dialogs] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                ++dialogs;
                modal->close();
            }
        });
        // Has to run before the click: a modal error dialog would hold mouseClick in its own event
        // loop, where this timer still fires and closes the dialog within about 20 ms.
        closer.start(20);
        QTest::mouseClick(openButton(), Qt::LeftButton);
        // Success needs both signs: no dialog appeared, and the button's caption has changed to
        // the one offering to close the port.
        return dialogs == 0 && openButton()->text() == text("关闭串口");
    }

    // Declared before the window, so it is destroyed after it and the directory is removed last.
    QTemporaryDir dir;
    QString previousDir;
    std::unique_ptr<MainWindow> window;
};

// Shared start of the text for device 1 with one register. Codes 3 and 6 both show it, since a
// single register write is also labelled AO with a count of 1.
const QString kHeaderAO1 = text("●●●●●设备地址:1  数据类型:AO  数据个数:1\n ====> ");

#ifdef Q_OS_LINUX
// The far end of a pseudo-terminal pair: the window opens the device name.
struct Pty
{
    Pty()
    {
        char name[256] = {};
        // Fills name with the path of the slave side, which the window then opens like a serial
        // port. On failure device stays empty, and the test checks for that.
        if (::openpty(&master, &slave, name, nullptr, nullptr) == 0)
            device = QString::fromLocal8Bit(name);
    }
    ~Pty()
    {
        if (master >= 0)
            ::close(master);
        // The slave descriptor is held until here, so the pair stays up whether or not the window
        // has the device open.
        if (slave >= 0)
            ::close(slave);
    }
    // Bytes written to the master arrive as input on the device the window opened. True means that
    // one call took the whole array; a partial write counts as failure.
    bool write(const QByteArray &bytes)
    {
        return ::write(master, bytes.constData(), size_t(bytes.size())) == bytes.size();
    }
    int master = -1;
    int slave = -1;
    QString device;
};
#endif

} // namespace

// Qt Test runs the private slots in the order they are declared, calling each X_data to fill the
// table of rows for X. The decoder tests need no window, the window tests drive MainWindow through
// MainWindowProbe with a fresh Window per test, and the last two work through a port. Only
// realSlave keeps state between rows, in peer and peerFailure.
class TestModbus : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase();

    void decode_data();
    void decode();
    void refused_data();
    void refused();
    void registerCountFollowsHeader_data();
    void registerCountFollowsHeader();
    void anyChunkIsSafe();

    void creatCrc_data();
    void creatCrc();
    void entriesInFirstSeenOrderUpdatedInPlace();
    void refusedChunkLeavesEntriesAlone();
    void entryFadesAfter79Ticks();
    void checkBoxOnlyShowsOrHidesView();
    void analysisOfRandomChunks();

    void refreshTimerFollowsAnalysisAndPort();

    void realSlave_data();
    void realSlave();

private:
    struct Peer;
    // Created by the first realSlave row and reused by the later ones, so that the processes start
    // once. Null before that and after a failed or skipped start.
    std::unique_ptr<Peer> peer;
    // Doubles as the state of the set-up: empty means not tried yet, "skip" means the Python
    // import failed, "none" means the peer is running, and other text is the reason the start
    // failed.
    QString peerFailure;
};

// ---------------------------------------------------------------- decoder

void TestModbus::decode_data()
{
    // The key is the decimal address followed by the code padded to two digits: address 17 with
    // code 1 gives 1701, address 255 with code 6 gives 25506.
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("display");

    QTest::newRow("code 3, one register")
        << hex("010302000A3843") << "103" << kHeaderAO1 + text("【 10 】   ");
    // Data byte 05 is 00000101 in binary and is shown in that order, so the lowest numbered coil
    // stands at the right.
    QTest::newRow("code 1, bits high first")
        << hex("11010105954B") << "1701"
        << text("●●●●●设备地址:17  数据类型:DO\n ====> 【 0 0 0 0 0 1 0 1 】   ");
    QTest::newRow("code 2, two bytes") << readReply(17, 2, hex("8001")) << "1702"
                                       << text("●●●●●设备地址:17  数据类型:DI\n ====> "
                                               "【 1 0 0 0 0 0 0 0 】   【 0 0 0 0 0 0 0 1 】   ");
    // Registers are unsigned with the high byte first: FF FF is 65535, not -1, and 01 00 is 256,
    // not 1.
    QTest::newRow("code 4, full range") << readReply(5, 4, hex("FFFF01000000")) << "504"
                                        << text("●●●●●设备地址:5  数据类型:AI  数据个数:3\n ====> "
                                                "【 65535 】   【 256 】   【 0 】   ");
    QTest::newRow("code 5, on") << hex("110500ACFF004E8B") << "1705"
                                << text("●●●●●设备地址:17  数据类型:Do(单点)\n ====> 【 TRUE 】");
    QTest::newRow("code 5, off") << withCrc(hex("110500AC0000")) << "1705"
                                 << text("●●●●●设备地址:17  数据类型:Do(单点)\n ====> 【 FALSE 】");
    // Only the exact pair FF 00 shows TRUE. This row and the next catch a test that looks at one
    // of the two bytes or merely for a nonzero value.
    QTest::newRow("code 5, FF 01 is not on")
        << withCrc(hex("110500ACFF01")) << "1705"
        << text("●●●●●设备地址:17  数据类型:Do(单点)\n ====> 【 FALSE 】");
    QTest::newRow("code 5, 00 FF is not on")
        << withCrc(hex("110500AC00FF")) << "1705"
        << text("●●●●●设备地址:17  数据类型:Do(单点)\n ====> 【 FALSE 】");
    // The frame carries register address 0001 and value 0003; just the 3 may appear in the text.
    QTest::newRow("code 6, register address not shown")
        << hex("1106000100039A9B") << "1706"
        << text("●●●●●设备地址:17  数据类型:AO  数据个数:1\n ====> 【 3 】   ");
    QTest::newRow("code 6, largest value")
        << withCrc(hex("01060000FFFF")) << "106" << kHeaderAO1 + text("【 65535 】   ");
    // Address 200 is byte C8, which is negative as a signed char, so the decoder has to widen it
    // as unsigned. The value 0x1234 is 4660.
    QTest::newRow("address 200 unsigned")
        << readReply(200, 3, hex("1234")) << "20003"
        << text("●●●●●设备地址:200  数据类型:AO  数据个数:1\n ====> 【 4660 】   ");
    QTest::newRow("address 255, code 6")
        << withCrc(hex("FF0600000001")) << "25506"
        << text("●●●●●设备地址:255  数据类型:AO  数据个数:1\n ====> 【 1 】   ");
    QTest::newRow("address 10 keeps its zero") << readReply(10, 1, hex("FF")) << "1001"
                                               << text("●●●●●设备地址:10  数据类型:DO\n ====> "
                                                       "【 1 1 1 1 1 1 1 1 】   ");
    // With no data the frame is just five bytes and still counts as a reply; the text ends after
    // the arrow.
    QTest::newRow("code 1, byte count 0")
        << readReply(1, 1, {}) << "101" << text("●●●●●设备地址:1  数据类型:DO\n ====> ");
    QTest::newRow("code 3, byte count 0")
        << readReply(1, 3, {}) << "103" << text("●●●●●设备地址:1  数据类型:AO  数据个数:0\n ====> ");
    // An odd count shows whole registers only, never a value made with the CRC.
    QTest::newRow("code 3, odd byte count 3")
        << readReply(1, 3, hex("000A07")) << "103" << kHeaderAO1 + text("【 10 】   ");
    // One data byte makes no whole register: 1 / 2 is 0, so the header says 0 and no value
    // follows.
    QTest::newRow("code 4, odd byte count 1")
        << readReply(1, 4, hex("07")) << "104" << text("●●●●●设备地址:1  数据类型:AI  数据个数:0\n ====> ");

    QByteArray data;
    QString values;
    // Steps of 655 run from 0 to 99 * 655 = 64845, which fits in 16 bits and exercises high and
    // low bytes. The 200 data bytes also give a count byte above 127, which must be read as
    // unsigned.
    for (int i = 0; i < 100; ++i) {
        const int value = i * 655;
        data.append(char(value >> 8));
        data.append(char(value & 0xFF));
        values += QString::fromUtf8("【 %1 】   ").arg(value);
    }
    QTest::newRow("code 4, byte count 200")
        << readReply(1, 4, data) << "104"
        << text("●●●●●设备地址:1  数据类型:AI  数据个数:100\n ====> ") + values;
}

void TestModbus::decode()
{
    QFETCH(QByteArray, chunk);
    QFETCH(QString, key);
    QFETCH(QString, display);

    const std::optional<core::ModbusReply> reply = core::decodeModbusReply(chunk);
    // Stops the row here if nothing was decoded, since the next lines dereference the optional.
    QVERIFY(reply);
    QCOMPARE(reply->key, key);
    QCOMPARE(reply->display, display);
}

void TestModbus::refused_data()
{
    QTest::addColumn<QByteArray>("chunk");

    const QByteArray code3 = hex("010302000A3843");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("four bytes") << hex("01010051");
    // The CRC and byte count are right, so the refusal can come only from the address. Rows made
    // with withCrc or readReply likewise rule the CRC out as the cause.
    QTest::newRow("address 0") << readReply(0, 3, hex("000A"));
    QTest::newRow("code 0") << readReply(1, 0, hex("000A"));
    QTest::newRow("code 7") << readReply(1, 7, hex("000A"));
    QTest::newRow("exception 0x83") << withCrc(hex("018302"));
    // Byte count 2 matches the two data bytes and the CRC is valid, so a decoder that checked just
    // length and CRC would wrongly take it.
    QTest::newRow("exception 0x81 sized like a reply") << withCrc(hex("018102000A"));
    QTest::newRow("count says more than sent") << withCrc(hex("010304000A"));
    QTest::newRow("count says less than sent") << withCrc(hex("010301000A"));
    // Codes 5 and 6 have a fixed length of 8 bytes with the CRC; this row is one byte short and
    // the next one byte too long.
    QTest::newRow("code 5 of 7 bytes") << withCrc(hex("110500ACFF"));
    QTest::newRow("code 6 of 9 bytes") << withCrc(hex("11060001000300"));
    QTest::newRow("code 3 swapped crc") << hex("010302000A4338");
    QTest::newRow("code 1 swapped crc") << hex("110101054B95");
    QTest::newRow("code 5 swapped crc") << hex("110500ACFF008B4E");
    QTest::newRow("code 6 swapped crc") << hex("1106000100039B9A");
    // Data 00 0B with the CRC that belongs to 00 0A.
    QTest::newRow("data byte changed") << hex("010302000B3843");
    QTest::newRow("one extra byte") << code3 + hex("00");
    // The decoder takes a chunk as one frame and does not search it for several, so even two valid
    // replies back to back are refused.
    QTest::newRow("two replies in one chunk") << code3 + code3;
    // Neither half is accepted, and the decoder gets no earlier bytes to join them with. This is
    // why realSlave allows for resending.
    QTest::newRow("first half of a reply") << code3.left(4);
    QTest::newRow("second half of a reply") << code3.mid(4);
}

void TestModbus::refused()
{
    QFETCH(QByteArray, chunk);
    QVERIFY(!core::decodeModbusReply(chunk));
}

void TestModbus::registerCountFollowsHeader_data()
{
    QTest::addColumn<int>("code");
    for (const int code : {3, 4})
        QTest::addRow("code %d", code) << code;
}

void TestModbus::registerCountFollowsHeader()
{
    QFETCH(int, code);
    // Every byte count: the values shown are the count in the header, N / 2.
    for (int count = 0; count <= 255; ++count) {
        // Each full register is 0x5A5A, printed as 23130. A count of 5 gives two registers, and
        // the fifth byte must not show up.
        const QByteArray data(count, char(0x5A));
        const std::optional<core::ModbusReply> reply = core::decodeModbusReply(readReply(9, code, data));
        QVERIFY2(reply, qPrintable(QString::number(count)));
        const QString header = reply->display.section(QLatin1Char('\n'), 0, 0);
        QVERIFY2(header.endsWith(QString::fromUtf8("数据个数:%1").arg(count / 2)), qPrintable(header));
        QCOMPARE(reply->display.count(QString::fromUtf8("【 23130 】   ")), count / 2);
        // Counts brackets whatever their value, so an extra register built from the leftover byte
        // and the CRC is caught although it does not read 23130.
        QCOMPARE(reply->display.count(QString::fromUtf8("【")), count / 2);
    }
}

void TestModbus::anyChunkIsSafe()
{
    // Exact-size heap copies, so that a sanitizer build sees any read past a chunk.
    QRandomGenerator random(0x4d42);
    // The fixed seed above makes each run use the same chunks, so a failing round can be repeated.
    int decoded = 0;
    for (int round = 0; round < 20000; ++round) {
        const int size = int(random.bounded(300));
        QByteArray chunk(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            chunk[i] = char(random.bounded(256));
        // Most rounds get a plausible header and a valid CRC, to reach the value loops.
        if (size >= 2 && round % 4 != 0) {
            // Addresses run from 1 to 255 and codes from 1 to 6, the ranges the decoder is
            // expected to take.
            chunk[0] = char(1 + random.bounded(255));
            chunk[1] = char(1 + random.bounded(6));
            // Reached when round % 4 is 2. The count byte then fits the length, up to size 260;
            // beyond that it wraps and the chunk should be refused. Odd rounds keep a random count
            // byte.
            if (size >= 5 && round % 2 == 0)
                chunk[2] = char(size - 5);
            // The last two bytes give way to a valid CRC, so the size stays the same.
            chunk = withCrc(chunk.left(size - 2));
        }
        const QByteArray exact(chunk.constData(), chunk.size());
        if (const std::optional<core::ModbusReply> reply = core::decodeModbusReply(exact)) {
            ++decoded;
            QVERIFY(exact.size() >= 5);
            QVERIFY(reply->display.contains(QLatin1String("\n ====> ")));
        }
    }
    // Guards the test itself: if the generator stopped producing acceptable frames, the loop would
    // pass without reaching the value code. Roughly 5000 rounds * 256/300 usable sizes * 4/6 codes
    // gives about 2800 decoded chunks.
    QVERIFY2(decoded > 1000, qPrintable(QString::number(decoded)));
}

// ---------------------------------------------------------------- window

void TestModbus::creatCrc_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("crc");
    // The standard check value of CRC-16/MODBUS for this string is 0x4B37, here with the low byte
    // first.
    QTest::newRow("check string") << QByteArray("123456789") << hex("374B");
    // Empty input gives empty output, not the two bytes of the CRC's start value.
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("read request") << hex("010300000001") << hex("840A");
}

void TestModbus::creatCrc()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, crc);
    Window window;
    // Run on a fresh window with no setting changed, so the rows also fix low byte first as the
    // default order.
    QCOMPARE(MainWindowProbe::crc(window.w(), data), crc);
}

void TestModbus::entriesInFirstSeenOrderUpdatedInPlace()
{
    Window window;
    const QByteArray device1Code3 = hex("010302000A3843");
    const QByteArray device1Code6 = withCrc(hex("010600010007"));
    const QByteArray device17Code3 = readReply(17, 3, hex("0001"));

    MainWindowProbe::analyse(window.w(), device1Code3);
    MainWindowProbe::analyse(window.w(), device1Code6);
    MainWindowProbe::analyse(window.w(), device17Code3);
    QCOMPARE(window.keys(), QStringList({"103", "106", "1703"}));

    MainWindowProbe::refresh(window.w());
    // Analysing set the life to 80 and the single refresh took it to 79.
    QCOMPARE(window.life(0), 79);

    // A repeated key keeps its place, takes the new text and starts again at 80.
    MainWindowProbe::analyse(window.w(), readReply(1, 3, hex("0063")));
    QCOMPARE(window.keys(), QStringList({"103", "106", "1703"}));
    QCOMPARE(window.life(0), 80);
    QCOMPARE(window.life(1), 79);

    MainWindowProbe::refresh(window.w());
    // Entries appear in list order, each followed by a line break. Device 1, code 3 now shows 0x63
    // = 99 in place of 10.
    QCOMPARE(window.view(), kHeaderAO1 + text("【 99 】   \n") + kHeaderAO1 + text("【 7 】   \n") +
                                text("●●●●●设备地址:17  数据类型:AO  数据个数:1\n ====> 【 1 】   \n"));
    // This entry went 80, 79, back to 80, then 79, while the third was never renewed and went 80,
    // 79, 78.
    QCOMPARE(window.life(0), 79);
    QCOMPARE(window.life(2), 78);
}

void TestModbus::refusedChunkLeavesEntriesAlone()
{
    Window window;
    const QByteArray valid = hex("010302000A3843");
    MainWindowProbe::analyse(window.w(), valid);
    MainWindowProbe::refresh(window.w());
    const QString shown = window.view();

    // The chunks are one byte too many, a swapped CRC, address 0, an exception reply, a cut frame
    // and nothing at all.
    for (const QByteArray &chunk : {valid + hex("00"), hex("010302000A4338"), readReply(0, 3, hex("0001")),
                                    withCrc(hex("018302")), valid.left(3), QByteArray()})
        MainWindowProbe::analyse(window.w(), chunk);

    QCOMPARE(window.keys(), QStringList({"103"}));
    // Still 79: a refused chunk neither renews the entry nor ages it.
    QCOMPARE(window.life(0), 79);
    QCOMPARE(*MainWindowProbe::entries(window.w()).at(0)->Display, kHeaderAO1 + text("【 10 】   "));
    MainWindowProbe::refresh(window.w());
    QCOMPARE(window.view(), shown);
}

void TestModbus::entryFadesAfter79Ticks()
{
    Window window;
    const QString early = text("●●●●●设备地址:17  数据类型:Do(单点)\n ====> 【 TRUE 】\n");
    const QString late = kHeaderAO1 + text("【 10 】   \n");
    MainWindowProbe::analyse(window.w(), hex("110500ACFF004E8B"));

    for (int tick = 1; tick <= 79; ++tick) {
        // The second entry joins just before the 40th refresh, so by the end of this loop it has
        // had 40 ticks and its life is 40.
        if (tick == 40)
            MainWindowProbe::analyse(window.w(), hex("010302000A3843"));
        MainWindowProbe::refresh(window.w());
        QVERIFY2(window.view().startsWith(early), qPrintable(QString::number(tick)));
    }
    // 80 less 79 ticks leaves 1, and the entry was still shown on that last tick.
    QCOMPARE(window.life(0), 1);

    // The 80th tick drops it; the later entry is still counting.
    MainWindowProbe::refresh(window.w());
    QCOMPARE(window.view(), late);
    // Life stops at 1 and does not reach 0. An entry already at 1 when a tick begins is left out
    // of the view.
    QCOMPARE(window.life(0), 1);

    // The later entry stands at 39 here: 38 ticks bring it to 1 and the 39th drops it, so 60 ticks
    // are more than enough.
    for (int tick = 0; tick < 60; ++tick)
        MainWindowProbe::refresh(window.w());
    QCOMPARE(window.view(), QString());
    QCOMPARE(window.life(0), 1);
    QCOMPARE(window.life(1), 1);
    // Fading affects the view alone. Both entries stay in the list, which is what lets one return
    // to its old place.
    QCOMPARE(window.keys().size(), 2);

    // A new reply brings a faded entry back in its old place.
    MainWindowProbe::analyse(window.w(), withCrc(hex("110500AC0000")));
    QCOMPARE(window.life(0), 80);
    MainWindowProbe::refresh(window.w());
    QCOMPARE(window.view(), text("●●●●●设备地址:17  数据类型:Do(单点)\n ====> 【 FALSE 】\n"));
}

void TestModbus::checkBoxOnlyShowsOrHidesView()
{
    Window window;
    QCheckBox *box = window.analyseBox();
    QPlainTextEdit *view = window.modbusView();
    QVERIFY(!box->isChecked());
    // isHidden reports the widget's own state. isVisible would also depend on its parents being
    // shown, and this fixture does not call show.
    QVERIFY(view->isHidden());

    // Hidden or not, each tick rewrites the view.
    MainWindowProbe::analyse(window.w(), hex("010302000A3843"));
    MainWindowProbe::refresh(window.w());
    QCOMPARE(window.view(), kHeaderAO1 + text("【 10 】   \n"));

    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(box->isChecked());
    QVERIFY(!view->isHidden());
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(view->isHidden());

    // No port is open, so the clicks have not started the timer. The life of 79 and the unchanged
    // view show that toggling neither ages nor clears entries.
    QVERIFY(!MainWindowProbe::modbusTimer(window.w())->isActive());
    QCOMPARE(window.life(0), 79);
    QCOMPARE(window.view(), kHeaderAO1 + text("【 10 】   \n"));
}

void TestModbus::analysisOfRandomChunks()
{
    Window window;
    QRandomGenerator random(0x5254);
    for (int round = 0; round < 5000; ++round) {
        const int size = int(random.bounded(40));
        QByteArray chunk(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            chunk[i] = char(random.bounded(256));
        // Even rounds of at least five bytes become frames with a fitting count and CRC, for
        // addresses 1 to 8 and codes 1 to 6. So few addresses make keys repeat often.
        if (size >= 5 && round % 2 == 0) {
            chunk[0] = char(1 + random.bounded(8));
            chunk[1] = char(1 + random.bounded(6));
            chunk[2] = char(size - 5);
            chunk = withCrc(chunk.left(size - 2));
        }
        MainWindowProbe::analyse(window.w(), QByteArray(chunk.constData(), chunk.size()));
        // A refresh now and then ages and drops entries while new chunks keep arriving.
        if (round % 50 == 0)
            MainWindowProbe::refresh(window.w());
    }
    const QStringList keys = window.keys();
    QVERIFY(!keys.isEmpty());
    // The set drops duplicates, so equal sizes prove that a repeated key did not add a second
    // entry.
    QCOMPARE(keys.size(), QSet<QString>(keys.begin(), keys.end()).size());
    // Matches the addresses and codes generated above. Purely random chunks would need a matching
    // 16-bit CRC to add another key, and the fixed seed keeps the outcome the same on each run.
    const QRegularExpression keyShape(QStringLiteral("^[1-8]0[1-6]$"));
    for (const QString &key : keys)
        QVERIFY2(keyShape.match(key).hasMatch(), qPrintable(key));
}

// ---------------------------------------------------------------- port

void TestModbus::refreshTimerFollowsAnalysisAndPort()
{
#ifndef Q_OS_LINUX
    QSKIP("needs a pseudo-terminal");
#else
    // Declared before the window, so the window is destroyed first and its device still exists
    // until then.
    Pty pty;
    QVERIFY2(!pty.device.isEmpty(), "openpty failed");
    Window window;
    QTimer *timer = MainWindowProbe::modbusTimer(window.w());
    QVERIFY(timer);
    QVERIFY(window.openPort(pty.device));
    QPlainTextEdit *received = window.find<QPlainTextEdit>("plainTextEdit_Receive_SerialPort");

    // Analysis off: a valid reply is shown as data but neither analysed nor timed.
    const QByteArray reply = hex("010302000A3843");
    QVERIFY(pty.write(reply));
    // Waits until the bytes are displayed, because the two checks that follow expect nothing to
    // happen and would pass trivially before the chunk arrived.
    QTRY_VERIFY_WITH_TIMEOUT(!received->toPlainText().isEmpty(), 5000);
    QVERIFY(!timer->isActive());
    QVERIFY(window.keys().isEmpty());

    // Analysis on: even a chunk that is no reply starts the 100 ms timer.
    QTest::mouseClick(window.analyseBox(), Qt::LeftButton);
    QVERIFY(pty.write("zz"));
    QTRY_VERIFY_WITH_TIMEOUT(timer->isActive(), 5000);
    QCOMPARE(timer->interval(), 100);
    QVERIFY(window.keys().isEmpty());

    // Sent only once the timer runs, so that the earlier bytes have been taken in. Arriving in one
    // chunk with them, the reply would be refused.
    QVERIFY(pty.write(reply));
    QTRY_COMPARE_WITH_TIMEOUT(window.view(), kHeaderAO1 + text("【 10 】   \n"), 5000);
    QVERIFY(timer->isActive());

    // Unchecking hides the view but the entry keeps ageing.
    QTest::mouseClick(window.analyseBox(), Qt::LeftButton);
    QVERIFY(window.modbusView()->isHidden());
    const int lifeAtUncheck = window.life(0);
    // A drop of at least three ticks, about 300 ms at this interval, shows that the timer is
    // really running and not just marked active.
    QTRY_VERIFY_WITH_TIMEOUT(window.life(0) < lifeAtUncheck - 2, 5000);
    QVERIFY(timer->isActive());

    // Closing the port is what stops the timer; the view and the lives then stand still.
    QTest::mouseClick(window.openButton(), Qt::LeftButton);
    QVERIFY(!timer->isActive());
    const int lifeAtClose = window.life(0);
    const QString viewAtClose = window.view();
    // Long enough for three more ticks, had the timer still been running.
    QTest::qWait(350);
    QCOMPARE(window.life(0), lifeAtClose);
    QCOMPARE(window.view(), viewAtClose);
#endif
}

// ---------------------------------------------------------------- real slave

// socat joins two pseudo-terminals; pymodbus serves unit 17 on one, the window opens the other.
struct TestModbus::Peer
{
    // Closes the window's port first, then stops the slave and finally socat, so that neither end
    // loses the link while still in use. A process that ignores terminate for 2 seconds is killed.
    ~Peer()
    {
        window.reset();
        for (QProcess *process : {&slave, &socat}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(2000)) {
                process->kill();
                process->waitForFinished(2000);
            }
        }
    }

    // Empty on success, else what went wrong.
    QString start()
    {
        if (!links.isValid())
            return QStringLiteral("no temporary directory");
        // socat makes links under these names, so both ends can be found without knowing which
        // pseudo-terminals the system hands out.
        const QString slaveEnd = links.filePath(QStringLiteral("slave"));
        const QString windowEnd = links.filePath(QStringLiteral("window"));
        socat.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // raw keeps the terminal layer from altering binary bytes. echo=0 matters for codes 5 and
        // 6, whose normal reply repeats the request: an echoed request would look like an answer
        // from the slave.
        socat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + slaveEnd,
                                              QStringLiteral("pty,raw,echo=0,link=") + windowEnd});
        if (!socat.waitForStarted(5000))
            return QStringLiteral("socat did not start: ") + socat.errorString();
        QElapsedTimer waited;
        waited.start();
        // waitForStarted shows only that the process runs; the links appear a little later.
        // Polling with qWait also lets Qt notice an early exit of socat, which ends the wait at
        // once.
        while (!(QFileInfo::exists(slaveEnd) && QFileInfo::exists(windowEnd))) {
            if (waited.elapsed() > 5000 || socat.state() == QProcess::NotRunning)
                return QStringLiteral("socat made no pseudo-terminal pair");
            QTest::qWait(20);
        }

        slave.start(
            QStringLiteral(SYSTEM_PYTHON),
            {QStringLiteral(TALVIMOR_SOURCE_DIR "/tests/modbus_slave.py"), slaveEnd, QStringLiteral("240")});
        if (!slave.waitForStarted(5000))
            return QStringLiteral("the Modbus slave did not start: ") + slave.errorString();
        waited.restart();
        // Output is collected across reads because the word may arrive in pieces.
        QByteArray said;
        while (!said.contains("ready")) {
            if (waited.elapsed() > 15000 || slave.state() == QProcess::NotRunning)
                return QStringLiteral("the Modbus slave is not ready: ") +
                       QString::fromLocal8Bit(slave.readAllStandardError());
            slave.waitForReadyRead(100);
            said += slave.readAllStandardOutput();
        }

        // The window comes last, once the slave has said it is ready, so no request can be sent
        // before something is there to answer.
        window = std::make_unique<Window>();
        if (!window->openPort(windowEnd))
            return QStringLiteral("the window could not open ") + windowEnd;
        QTest::mouseClick(window->analyseBox(), Qt::LeftButton);
        // Without the box checked, received chunks are not analysed and each row would run into
        // its timeout.
        if (!window->analyseBox()->isChecked())
            return QStringLiteral("analysis did not switch on");
        return QString();
    }

    QTemporaryDir links;
    QProcess socat;
    QProcess slave;
    std::unique_ptr<Window> window;
};

void TestModbus::cleanupTestCase()
{
    // Runs once after the last test function and stops the processes. Resetting a null peer does
    // nothing.
    peer.reset();
}

void TestModbus::realSlave_data()
{
    // Requests are written without a CRC, since the panel's CRC button adds it. The display leaves
    // out the line break that the view puts after an entry.
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("display");

    // The slave's presets: coils 1 0 1 1 0 0 0 0 1 1, inputs 0 1 0 0 0 0 0 1 1,
    // holding registers 10 65535 300, input registers 1234 0.
    QTest::newRow("1 read coils") << "11 01 00 00 00 0A"
                                  << text("●●●●●设备地址:17  数据类型:DO\n ====> "
                                          "【 0 0 0 0 1 1 0 1 】   【 0 0 0 0 0 0 1 1 】   ");
    QTest::newRow("2 read discrete inputs") << "11 02 00 00 00 09"
                                            << text("●●●●●设备地址:17  数据类型:DI\n ====> "
                                                    "【 1 0 0 0 0 0 1 0 】   【 0 0 0 0 0 0 0 1 】   ");
    QTest::newRow("3 read holding registers")
        << "11 03 00 00 00 03"
        << text("●●●●●设备地址:17  数据类型:AO  数据个数:3\n ====> 【 10 】   【 65535 】   【 300 】   ");
    QTest::newRow("4 read input registers")
        << "11 04 00 00 00 02"
        << text("●●●●●设备地址:17  数据类型:AI  数据个数:2\n ====> 【 1234 】   【 0 】   ");
    QTest::newRow("5 write single coil on")
        << "11 05 00 AC FF 00" << text("●●●●●设备地址:17  数据类型:Do(单点)\n ====> 【 TRUE 】");
    QTest::newRow("5 write single coil off")
        << "11 05 00 AC 00 00" << text("●●●●●设备地址:17  数据类型:Do(单点)\n ====> 【 FALSE 】");
    // Must stay after the row that reads the holding registers: it changes register 1 from 65535
    // to 3 in the running slave.
    QTest::newRow("6 write single register")
        << "11 06 00 01 00 03" << text("●●●●●设备地址:17  数据类型:AO  数据个数:1\n ====> 【 3 】   ");
}

void TestModbus::realSlave()
{
    QFETCH(QString, request);
    QFETCH(QString, display);

    // Runs for the first row only. Afterwards either peer is set or peerFailure has text, so a
    // failed start is not tried again for each row.
    if (!peer && peerFailure.isEmpty()) {
        QProcess probe;
        probe.start(QStringLiteral(SYSTEM_PYTHON),
                    {QStringLiteral("-c"), QStringLiteral("import pymodbus.server")});
        // A missing interpreter, a timeout, a crash and a failed import all lead to a skip,
        // whereas a slave that fails after a good import makes the test fail.
        const bool imports = probe.waitForFinished(15000) && probe.exitStatus() == QProcess::NormalExit &&
                             probe.exitCode() == 0;
        if (!imports) {
            peerFailure = QStringLiteral("skip");
        } else {
            peer = std::make_unique<Peer>();
            peerFailure = peer->start();
            if (peerFailure.isEmpty())
                peerFailure = QStringLiteral("none");
            else
                peer.reset();
        }
    }
    if (peerFailure == QLatin1String("skip"))
        QSKIP("pymodbus.server cannot be imported by " SYSTEM_PYTHON
              "; install python3-pymodbus and python3-serial-asyncio to run this test");
    // Later rows also stop here after a failed start and report the same stored reason.
    QVERIFY2(peer, qPrintable(peerFailure));

    Window &window = *peer->window;
    SendWidget *panel = window.find<SendWidget>("widget_Send1");
    auto *box = panel->findChild<QPlainTextEdit *>(QStringLiteral("plainTextEdit_Send"));
    auto *mode = panel->findChild<QComboBox *>(QStringLiteral("comboBox_SendMode"));
    auto *lowFirst = panel->findChild<QRadioButton *>(QStringLiteral("radioButton_LH"));
    auto *crcButton = panel->findChild<QPushButton *>(QStringLiteral("pushButton_CRC"));
    auto *sendButton = panel->findChild<QPushButton *>(QStringLiteral("pushButton_Send"));
    QVERIFY(box && mode && lowFirst && crcButton && sendButton);
    // The mode is picked by position, so the caption is compared next to catch a reordered list.
    mode->setCurrentIndex(0);
    QCOMPARE(mode->currentText(), text("16进制"));
    lowFirst->setChecked(true);

    // The rows share one window, so the text of the previous request has to go first.
    box->clear();
    QTest::keyClicks(box, request);
    QTest::mouseClick(crcButton, Qt::LeftButton);
    const QByteArray body = QByteArray::fromHex(request.toLatin1());
    const QString framed = QString::fromLatin1(
        (body + core::crc16ModbusBytes(body, core::CrcOrder::LowFirst)).toHex(' ').toUpper());
    // The button rewrites the box as spaced upper case hex with the CRC added: 11 05 00 AC FF 00
    // becomes 11 05 00 AC FF 00 4E 8B.
    QCOMPARE(box->toPlainText(), framed);

    // A reply that the pseudo-terminal happens to split is not analysed, so allow a resend.
    bool seen = false;
    // At most three sends with 3 seconds of waiting each. qWait keeps the event loop going, which
    // the port and the refresh timer need to bring the reply into the view.
    for (int attempt = 0; attempt < 3 && !seen; ++attempt) {
        QTest::mouseClick(sendButton, Qt::LeftButton);
        QElapsedTimer waited;
        waited.start();
        while (!seen && waited.elapsed() < 3000) {
            QTest::qWait(20);
            // The added line break makes the match reach the end of the entry, so a longer list of
            // values that merely starts the same way does not count.
            seen = window.view().contains(display + QLatin1Char('\n'));
        }
    }
    QVERIFY2(seen, qPrintable(QStringLiteral("Modbus view:\n") + window.view()));

    if (QTest::currentDataTag() == QLatin1String("6 write single register")) {
        // The slave really stored it: read the registers back.
        box->clear();
        QTest::keyClicks(box, QStringLiteral("11 03 00 00 00 03"));
        QTest::mouseClick(crcButton, Qt::LeftButton);
        QTest::mouseClick(sendButton, Qt::LeftButton);
        // The earlier read of these registers showed 65535 in the middle, so text left over from
        // that row cannot satisfy this check.
        QTRY_VERIFY_WITH_TIMEOUT(
            window.view().contains(text("●●●●●设备地址:17  数据类型:AO  数据个数:3\n ====> "
                                        "【 10 】   【 3 】   【 300 】   \n")),
            5000);
    }
}

// Supplies main with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestModbus)
#include "tst_modbus.moc"
