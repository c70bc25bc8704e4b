// Table tests for the widget-free codecs: hex text, CRC-16/MODBUS, view rendering, the
// store-and-trim of link receive buffers and the cost of wrapping a text at its blanks.

#include "crc16.h"
#include "hex.h"
#include "hexsendrows.h"
#include "receivebuffer.h"
#include "render.h"
#include "wrapcost.h"

#include <QtTest>

// QTest stores table cells as QVariant, so an enum needs this declaration before addColumn() and
// QFETCH can use it.
Q_DECLARE_METATYPE(core::TrimRule)
Q_DECLARE_METATYPE(core::CrcOrder)

namespace {

// A recognisable stream, so that a trim from the wrong end shows up in the content.
QByteArray pattern(int size, int seed = 0)
{
    // The bytes start uninitialised because the loop writes each of them; size 0 gives an empty
    // array.
    QByteArray out(size, Qt::Uninitialized);
    // The letters repeat with a period of 26 and the seed shifts the start: pattern(3, 7) is
    // "HIJ".
    for (int i = 0; i < size; ++i)
        out[i] = char('A' + (i + seed) % 26);
    return out;
}

} // namespace

// QTest runs a function once per row of its _data() slot, and QFETCH looks the columns up by name,
// so names and types must agree between the two. The tests hold no members and can run in any
// order.
class TestCore : public QObject
{
    Q_OBJECT

private slots:
    void hexCharsFromText_data();
    void hexCharsFromText();
    void bytesFromHexChars_data();
    void bytesFromHexChars();
    void typedTextToBoxText_data();
    void typedTextToBoxText();
    void hexPairs_data();
    void hexPairs();

    void crc16Modbus_data();
    void crc16Modbus();
    void crcBytesOrder_data();
    void crcBytesOrder();
    void crcAppendedGivesZeroResidue();

    void renderHexSpaced_data();
    void renderHexSpaced();
    void renderHexLines_data();
    void renderHexLines();
    void renderTextUntilZero_data();
    void renderTextUntilZero();

    void storeChunk_data();
    void storeChunk();
    void storeChunkStreamStaysBounded_data();
    void storeChunkStreamStaysBounded();
    void storeChunkAfterClear();

    void wordWrapIsCostly_data();
    void wordWrapIsCostly();
};

// Blanks and line feeds go, other characters stay as their UTF-8 bytes, and an odd number of bytes
// gets a leading "0". For "12\r\n" the line feed goes, three bytes remain, and the result is
// "012\r".
void TestCore::hexCharsFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("chars");

    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("pairs with blank") << "0a bc" << QByteArray("0abc");
    QTest::newRow("odd gets leading zero") << "abc" << QByteArray("0abc");
    QTest::newRow("blank inside odd") << "12 3" << QByteArray("0123");
    QTest::newRow("line feed dropped") << "1\n2" << QByteArray("12");
    QTest::newRow("letters beyond f kept") << "hello" << QByteArray("0hello");
    QTest::newRow("sign kept") << "-1" << QByteArray("-1");
    QTest::newRow("tab kept") << "2\t" << QByteArray("2\t");
    QTest::newRow("carriage return kept") << "12\r\n" << QByteArray("012\r");
    QTest::newRow("only blanks") << "   " << QByteArray();
    QTest::newRow("only blanks and line feeds") << " \n \n" << QByteArray();
    // Padding goes by bytes and not by characters: this one character is two bytes and needs no
    // zero, while the next row's is three bytes and gets one.
    QTest::newRow("two-byte utf-8") << QString::fromUtf8("é") << QByteArray("\xC3\xA9");
    QTest::newRow("three-byte utf-8, odd") << QString::fromUtf8("中") << QByteArray("0\xE4\xB8\xAD");
}

void TestCore::hexCharsFromText()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, chars);
    QCOMPARE(core::hexCharsFromText(text), chars);
}

// Two characters make one byte. A pair is read as a number that may carry a sign or white space,
// and a pair that is no number still yields a 00 byte, so the bytes after it keep their places.
void TestCore::bytesFromHexChars_data()
{
    QTest::addColumn<QByteArray>("chars");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("lower case") << QByteArray("0abc") << bytes({0x0A, 0xBC});
    QTest::newRow("upper case") << QByteArray("FF00") << bytes({0xFF, 0x00});
    // A last character without a partner is a group of its own: "12C" gives 12 and 0C.
    QTest::newRow("lone last digit") << QByteArray("12C") << bytes({0x12, 0x0C});
    QTest::newRow("zz") << QByteArray("zz") << bytes({0x00});
    QTest::newRow("G1") << QByteArray("G1") << bytes({0x00});
    QTest::newRow("1G") << QByteArray("1G") << bytes({0x00});
    // The sign belongs to the number: minus one, cut to eight bits, is 0xFF.
    QTest::newRow("minus one") << QByteArray("-1") << bytes({0xFF});
    QTest::newRow("plus F") << QByteArray("+F") << bytes({0x0F});
    QTest::newRow("digit then tab") << QByteArray("2\t") << bytes({0x02});
    QTest::newRow("tab then digit") << QByteArray("\t2") << bytes({0x02});
    QTest::newRow("bad group between good") << QByteArray("01xx02") << bytes({0x01, 0x00, 0x02});
}

void TestCore::bytesFromHexChars()
{
    QFETCH(QByteArray, chars);
    QFETCH(QByteArray, expected);
    QCOMPARE(core::bytesFromHexChars(chars), expected);
}

// The whole road of a hexadecimal send: typed text, bytes, normalised box text.
void TestCore::typedTextToBoxText_data()
{
    // The shared helper has to supply the columns text, expected and boxAfter, since nothing else
    // is added here and the test fetches them by these names.
    addHexSendRows();
}

void TestCore::typedTextToBoxText()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    QFETCH(QString, boxAfter);
    // The first step yields an even number of characters, so the second has no lone digit to deal
    // with. Typed "a1b" becomes "0a1b", then the bytes 0A 1B, then the box text "0A 1B".
    const QByteArray sent = core::bytesFromHexChars(core::hexCharsFromText(text));
    QCOMPARE(sent, expected);
    QCOMPARE(core::hexPairs(sent, core::LetterCase::Upper), boxAfter);
}

// Blanks stand between pairs and not after the last one, unlike the output of renderHexSpaced().
void TestCore::hexPairs_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("lower");

    QTest::newRow("empty") << QByteArray() << QString() << QString();
    QTest::newRow("one byte") << bytes({0x05}) << "05"
                              << "05";
    QTest::newRow("no blank at end") << bytes({0x00, 0x0A, 0xAB, 0xFF}) << "00 0A AB FF"
                                     << "00 0a ab ff";
}

void TestCore::hexPairs()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, upper);
    QFETCH(QString, lower);
    QCOMPARE(core::hexPairs(input, core::LetterCase::Upper), upper);
    QCOMPARE(core::hexPairs(input, core::LetterCase::Lower), lower);
}

void TestCore::crc16Modbus_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("crc");

    // 0x4B37 is the published check value of CRC-16/MODBUS for this string.
    QTest::newRow("check string") << QByteArray("123456789") << 0x4B37;
    QTest::newRow("read holding register") << bytes({0x01, 0x03, 0x00, 0x00, 0x00, 0x01}) << 0x0A84;
    QTest::newRow("reply") << bytes({0x01, 0x03, 0x02, 0x00, 0x0A}) << 0x4338;
    // Bytes with the top bit set catch a sign-extended char.
    QTest::newRow("high bytes") << bytes({0xFF, 0x80, 0x7F}) << 0xD061;
    // With no input nothing is folded into the register, so its start value comes back.
    QTest::newRow("empty is the initial value") << QByteArray() << 0xFFFF;
}

void TestCore::crc16Modbus()
{
    QFETCH(QByteArray, input);
    QFETCH(int, crc);
    QCOMPARE(int(core::crc16Modbus(input)), crc);
    // The overload taking pointer and length must agree with the one taking a byte array.
    QCOMPARE(int(core::crc16Modbus(input.constData(), input.size())), crc);
}

void TestCore::crcBytesOrder_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<core::CrcOrder>("order");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray request = bytes({0x01, 0x03, 0x00, 0x00, 0x00, 0x01});
    // The checksum 0x4B37 goes out as 37 4B with the low byte first and as 4B 37 with the high
    // byte first.
    QTest::newRow("check string, low first")
        << QByteArray("123456789") << core::CrcOrder::LowFirst << bytes({0x37, 0x4B});
    QTest::newRow("check string, high first")
        << QByteArray("123456789") << core::CrcOrder::HighFirst << bytes({0x4B, 0x37});
    QTest::newRow("request, low first") << request << core::CrcOrder::LowFirst << bytes({0x84, 0x0A});
    QTest::newRow("request, high first") << request << core::CrcOrder::HighFirst << bytes({0x0A, 0x84});
    // Empty input gives no checksum bytes at all, although crc16Modbus() returns 0xFFFF for it.
    QTest::newRow("empty, low first") << QByteArray() << core::CrcOrder::LowFirst << QByteArray();
    QTest::newRow("empty, high first") << QByteArray() << core::CrcOrder::HighFirst << QByteArray();
}

void TestCore::crcBytesOrder()
{
    QFETCH(QByteArray, input);
    QFETCH(core::CrcOrder, order);
    QFETCH(QByteArray, expected);
    QCOMPARE(core::crc16ModbusBytes(input, order), expected);
}

// A frame followed by its own CRC, low byte first, checks to zero; this is why a second CRC
// click on a panel appends 00 00.
void TestCore::crcAppendedGivesZeroResidue()
{
    // The checksum of this request is 0x0A84, so 84 0A is appended and the checksum over the eight
    // bytes is zero.
    QByteArray frame = bytes({0x01, 0x03, 0x00, 0x00, 0x00, 0x01});
    frame.append(core::crc16ModbusBytes(frame, core::CrcOrder::LowFirst));
    QCOMPARE(core::crc16ModbusBytes(frame, core::CrcOrder::LowFirst), bytes({0x00, 0x00}));

    // Appended as 0A 84 the same checksum does not cancel out; the remainder C4 E5 belongs to this
    // frame.
    QByteArray highFirst = bytes({0x01, 0x03, 0x00, 0x00, 0x00, 0x01});
    highFirst.append(core::crc16ModbusBytes(highFirst, core::CrcOrder::HighFirst));
    QCOMPARE(core::crc16ModbusBytes(highFirst, core::CrcOrder::HighFirst), bytes({0xC4, 0xE5}));
}

// Each byte is followed by a blank, the last one too, so a further piece can be appended without a
// separator. 0x0A is printed like other bytes here.
void TestCore::renderHexSpaced_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("blank after every byte") << bytes({0x01, 0xA4, 0xFF}) << "01 A4 FF ";
    QTest::newRow("line feed and zero as bytes") << bytes({0x0A, 0x00}) << "0A 00 ";
}

void TestCore::renderHexSpaced()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, text);
    QCOMPARE(core::renderHexSpaced(input), text);
}

// Here a 0x0A byte becomes a line break and is not printed as "0A". The blank after the byte
// before it stays, hence "01 AB " ahead of the break.
void TestCore::renderHexLines_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("two chunks, two lines") << bytes({0x01, 0xAB, 0x0A, 0x05, 0x0A}) << "01 AB \n05 \n";
    QTest::newRow("lone line feed") << bytes({0x0A}) << "\n";
    QTest::newRow("no line feed") << bytes({0x00, 0x0F, 0x10}) << "00 0F 10 ";
}

void TestCore::renderHexLines()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, text);
    QCOMPARE(core::renderHexLines(input), text);
}

void TestCore::renderTextUntilZero_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("no zero") << QByteArray("abc\n") << "abc\n";
    // The explicit length keeps the zeros in the input; without it the array would end at the
    // first one.
    QTest::newRow("stops at first zero") << QByteArray("ab\0cd\0e", 7) << "ab";
    QTest::newRow("zero first") << QByteArray("\0abc", 4) << QString();
    QTest::newRow("utf-8") << QByteArray("\xE4\xB8\xAD\xE6\x96\x87") << QString::fromUtf8("中文");
}

void TestCore::renderTextUntilZero()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, text);
    QCOMPARE(core::renderTextUntilZero(input), text);
}

// A store adds the chunk and one line feed, and the rule counts once the total exceeds 3000. For
// 2999 + 1 the total is 3001: ChunkOnly takes 1 off and leaves 3000, ChunkAndLineFeed takes 2 off
// and leaves 2999, None cuts back to 3000.
void TestCore::storeChunk_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("chunkSize");
    QTest::addColumn<core::TrimRule>("rule");
    QTest::addColumn<int>("after");

    using R = core::TrimRule;
    QTest::newRow("below limit, no trim") << 100 << 10 << R::ChunkOnly << 111;
    QTest::newRow("exactly at limit, no trim") << 2990 << 9 << R::ChunkAndLineFeed << 3000;
    QTest::newRow("tcp client 2999 + 1") << 2999 << 1 << R::ChunkOnly << 3000;
    QTest::newRow("tcp server client 2999 + 1") << 2999 << 1 << R::ChunkAndLineFeed << 2999;
    QTest::newRow("udp client 2999 + 1") << 2999 << 1 << R::ChunkOnly << 3000;
    QTest::newRow("udp server 2999 + 1") << 2999 << 1 << R::None << 3000;
    QTest::newRow("udp server at limit + 10") << 3000 << 10 << R::None << 3000;
    QTest::newRow("tcp server client at limit + 10") << 3000 << 10 << R::ChunkAndLineFeed << 3000;
    // The total is 5001, yet 2001 stay and not 1: the amount taken off fits a cap of 3000.
    QTest::newRow("tcp client 5000 into empty") << 0 << 5000 << R::ChunkOnly << 2001;
    QTest::newRow("tcp server client 5000 into empty") << 0 << 5000 << R::ChunkAndLineFeed << 2001;
    // Taking 3000 off a megabyte still leaves far too much, so a final cut to 3000 has to follow.
    QTest::newRow("tcp client 1 MB burst") << 0 << (1 << 20) << R::ChunkOnly << 3000;
    QTest::newRow("tcp server client 1 MB burst") << 2500 << (1 << 20) << R::ChunkAndLineFeed << 3000;
    QTest::newRow("udp server 1 MB burst") << 0 << (1 << 20) << R::None << 3000;
    // The line feed is stored even for an empty chunk, which makes the size 1.
    QTest::newRow("empty chunk into empty") << 0 << 0 << R::ChunkOnly << 1;
}

void TestCore::storeChunk()
{
    QFETCH(int, before);
    QFETCH(int, chunkSize);
    QFETCH(core::TrimRule, rule);
    QFETCH(int, after);

    QByteArray buffer = pattern(before);
    const QByteArray chunk = pattern(chunkSize, 7);
    // Built before the call, since storeChunk() changes the buffer in place.
    const QByteArray stream = buffer + chunk + '\n';
    core::storeChunk(buffer, chunk, rule);
    QCOMPARE(buffer.size(), after);
    // Only the front is ever removed: what stays is the end of everything stored.
    QVERIFY(buffer == stream.right(after));
}

void TestCore::storeChunkStreamStaysBounded_data()
{
    QTest::addColumn<core::TrimRule>("rule");
    QTest::newRow("tcp server client") << core::TrimRule::ChunkAndLineFeed;
    QTest::newRow("tcp or udp client") << core::TrimRule::ChunkOnly;
    QTest::newRow("udp server") << core::TrimRule::None;
}

void TestCore::storeChunkStreamStaysBounded()
{
    QFETCH(core::TrimRule, rule);
    QByteArray buffer;
    QByteArray stream;
    for (int i = 0; i < 20000; ++i) {
        // Sizes run from 1 to 13, and the seed moves the first letter from chunk to chunk, so a
        // lost or repeated piece shows in the comparison at the end.
        const QByteArray chunk = pattern(1 + i % 13, i);
        core::storeChunk(buffer, chunk, rule);
        stream += chunk + '\n';
        if (buffer.size() > core::kReceiveBufferLimit)
            QFAIL(qPrintable(QStringLiteral("chunk %1 left %2 bytes").arg(i).arg(buffer.size())));
    }
    // The buffer must not be trimmed too far either. The largest cut is 13 + 1 bytes from a total
    // of at least 3001, which leaves 2987, above the bound of 2980.
    QVERIFY(buffer.size() > core::kReceiveBufferLimit - 20);
    QVERIFY(buffer == stream.right(buffer.size()));
}

// After a clear the next chunk stands alone: nothing of the old 3000 bytes and no leading line
// feed comes back.
void TestCore::storeChunkAfterClear()
{
    QByteArray buffer = pattern(3000);
    buffer.clear();
    core::storeChunk(buffer, QByteArray("abc"), core::TrimRule::ChunkAndLineFeed);
    QCOMPARE(buffer, QByteArray("abc\n"));
}

// The rows fit a cost that adds up the squares of the runs longer than 64 characters and is too
// high above 4096 squared, 16,777,216. Two hundred runs of 300 give 18,000,000 and are costly; 150
// of them give 13,500,000 and are not.
void TestCore::wordWrapIsCostly_data()
{
    QTest::addColumn<QString>("paragraph");
    QTest::addColumn<bool>("costly");

    const QString run4096(4096, QLatin1Char('A'));
    const QString run2000(2000, QLatin1Char('B'));
    const QString run300(300, QLatin1Char('F'));
    QTest::newRow("empty") << QString() << false;
    // Length alone does not count: this text is close to a megabyte, but its runs are short.
    QTest::newRow("words") << QStringLiteral("The quick brown fox, 01 A4 FF. ").repeated(30000) << false;
    QTest::newRow("a megabyte of short runs")
        << QStringLiteral("0123456789ABCDEF0123456789ABCDEF ").repeated(32000) << false;
    QTest::newRow("a run of 4096") << QStringLiteral("01 ") + run4096 + QStringLiteral(" 02") << false;
    QTest::newRow("a run of 4097") << QStringLiteral("01 ") + run4096 + QStringLiteral("A 02") << true;
    QTest::newRow("a megabyte without blanks") << QString(1024 * 1024, QLatin1Char('7')) << true;
    // Runs of 64 are left out of the sum, however many there are. One character more and 4000 runs
    // give 4000 x 4225 = 16,900,000, just over the bound.
    QTest::newRow("runs of 64 never add up")
        << (QString(64, QLatin1Char('C')) + QLatin1Char(' ')).repeated(20000) << false;
    QTest::newRow("runs of 65 adding up")
        << (QString(65, QLatin1Char('D')) + QLatin1Char(' ')).repeated(4000) << true;
    QTest::newRow("runs of 300 adding up") << (run300 + QLatin1Char(' ')).repeated(200) << true;
    QTest::newRow("runs of 300, fewer") << (run300 + QLatin1Char(' ')).repeated(150) << false;
    // Three separate runs of 2000 give 12,000,000 and stay below the bound. Joined by no-break
    // spaces, as in the next row, they are a single run of 6002.
    QTest::newRow("tabs and line separators break")
        << (run2000 + QLatin1Char('\t') + run2000 + QChar(0x2028) + run2000) << false;
    QTest::newRow("no-break spaces do not")
        << (run2000 + QChar(0x00A0) + run2000 + QChar(0x00A0) + run2000) << true;
}

void TestCore::wordWrapIsCostly()
{
    QFETCH(QString, paragraph);
    QFETCH(bool, costly);
    QCOMPARE(core::wordWrapIsCostly(paragraph), costly);
}

// This main creates a QCoreApplication and no QApplication, so the tests need no display; a test
// that uses widgets cannot be added here.
QTEST_GUILESS_MAIN(TestCore)
#include "tst_core.moc"
