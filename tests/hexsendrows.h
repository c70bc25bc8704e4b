// The rows of a hexadecimal send, shared by the codec's test and the send panel's, so the
// two roads through the same conversion see the same cases.
#ifndef TESTS_HEXSENDROWS_H
#define TESTS_HEXSENDROWS_H

#include <QByteArray>
#include <QString>
#include <QtTest>

#include <initializer_list>

inline QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int v : values)
        out.append(char(v));
    return out;
}

// Columns: the typed text, the bytes it sends and the text the box then shows.
inline void addHexSendRows()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QString>("boxAfter");

    QTest::newRow("0a bc") << "0a bc" << bytes({0x0A, 0xBC}) << "0A BC";
    QTest::newRow("abc") << "abc" << bytes({0x0A, 0xBC}) << "0A BC";
    QTest::newRow("12 3") << "12 3" << bytes({0x01, 0x23}) << "01 23";
    QTest::newRow("line feed between digits") << "1\n2" << bytes({0x12}) << "12";
    QTest::newRow("hello") << "hello" << bytes({0x00, 0x00, 0x00}) << "00 00 00";
    QTest::newRow("-1") << "-1" << bytes({0xFF}) << "FF";
    QTest::newRow("+F") << "+F" << bytes({0x0F}) << "0F";
    QTest::newRow("tab") << "2\t" << bytes({0x02}) << "02";
    QTest::newRow("only blanks") << "    " << QByteArray() << QString();
    QTest::newRow("odd number of blanks") << "   " << QByteArray() << QString();
    QTest::newRow("only blanks and line feeds") << " \n \n" << QByteArray() << QString();
}

#endif // TESTS_HEXSENDROWS_H
