// The three settings files: first start, what each write stores under which key, what a
// start restores from hand-edited, wrong or out-of-range values, and that a start itself
// writes nothing. Each test runs in its own temporary working directory.
#include "mainwindow.h"

#include "modal.h"
#include "probe.h"
#include "ptypair.h"
#include "sendwidget.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPort>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QString kMainIni = QStringLiteral("C:/Talvimora/MainWindow.ini");
const QString kPanel1Ini = QStringLiteral("C:/Talvimora/SendWidget1.ini");
const QString kPanel2Ini = QStringLiteral("C:/Talvimora/SendWidget2.ini");

template <typename T> T *child(QObject *parent, const char *name)
{
    T *found = parent->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no widget %s", name);
    return found;
}

QComboBox *combo(MainWindow &w, const char *name)
{
    return child<QComboBox>(&w, name);
}

SendWidget *panel(MainWindow &w, int number)
{
    return child<SendWidget>(&w, number == 1 ? "widget_Send1" : "widget_Send2");
}

// A panel's five widgets, as they show its restored settings.
struct PanelState
{
    int mode;
    int period;
    bool highFirst;
    QString text;
    int fontSize;
};

bool operator==(const PanelState &a, const PanelState &b)
{
    return a.mode == b.mode && a.period == b.period && a.highFirst == b.highFirst && a.text == b.text &&
           a.fontSize == b.fontSize;
}

// Found by QCOMPARE, so that a mismatch shows both states in full.
char *toString(const PanelState &s)
{
    return QTest::toString(QStringLiteral("mode %1, period %2, high first %3, text \"%4\", font size %5")
                               .arg(QString::number(s.mode), QString::number(s.period),
                                    QLatin1String(s.highFirst ? "yes" : "no"), s.text,
                                    QString::number(s.fontSize)));
}

PanelState stateOf(SendWidget *p)
{
    return {child<QComboBox>(p, "comboBox_SendMode")->currentIndex(),
            child<QSpinBox>(p, "spinBox_CycleTime")->value(),
            child<QRadioButton>(p, "radioButton_HL")->isChecked(),
            child<QPlainTextEdit>(p, "plainTextEdit_Send")->toPlainText(),
            child<QSlider>(p, "verticalSlider_Font")->value()};
}

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), qint64(content.size()));
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

QStringList keysOf(const QString &path)
{
    QSettings settings(path, QSettings::IniFormat);
    QStringList keys = settings.allKeys();
    keys.sort();
    return keys;
}

QVariant valueOf(const QString &path, const char *key)
{
    return QSettings(path, QSettings::IniFormat).value(QString::fromLatin1(key));
}

// Clicks the open button; an open-failure dialog that shows up is closed from a timer.
// Returns whether the dialog appeared.
bool clickOpen(MainWindow &w)
{
    return withModal([&] { child<QPushButton>(&w, "pushButton_Open")->click(); });
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstStartWithoutFiles();
    void openAttemptStoresTheSerialSide_data();
    void openAttemptStoresTheSerialSide();
    void panelReportsStoreAndRestore();
    void typingWritesThePanelFileEachTime();
    void handWrittenReceiveTextSurvivesWrites();
    void wrongKindValues();
    void outOfRangeValues();
    void outOfRangeSerialIndexesKeepPortDefaults();
    void closingAndChangingWriteNothing();
    void twoStartsLeaveFilesUnchanged();

private:
    std::unique_ptr<QTemporaryDir> workDir;
};

void TestSettings::init()
{
    workDir.reset(new QTemporaryDir);
    QVERIFY(workDir->isValid());
    QVERIFY(QDir::setCurrent(workDir->path()));
}

void TestSettings::cleanup()
{
    QDir::setCurrent(QDir::tempPath());
    workDir.reset();
}

void TestSettings::firstStartWithoutFiles()
{
    {
        MainWindow w;
        QCOMPARE(combo(w, "comboBox_PortName")->currentText(), QStringLiteral("COM1"));
        QCOMPARE(combo(w, "comboBox_Baud")->currentText(), QStringLiteral("1200"));
        QCOMPARE(combo(w, "comboBox_DataBit")->currentText(), QStringLiteral("5 Bits"));
        QCOMPARE(combo(w, "comboBox_Parity")->currentText(), QString::fromUtf8("无校验 NONE"));
        QCOMPARE(combo(w, "comboBox_StopBit")->currentText(), QStringLiteral("1 Bit"));
        QCOMPARE(combo(w, "comboBox_ReceiveModel")->currentText(), QString::fromUtf8("显示-字符串"));
        // The form's sample text is replaced by the (missing) stored text.
        QCOMPARE(child<QPlainTextEdit>(&w, "plainTextEdit_Receive_SerialPort")->toPlainText(), QString());
        for (int number : {1, 2})
            QCOMPARE(stateOf(panel(w, number)), (PanelState{0, 50, false, QString(), 5}));
    }
    // Neither the start nor the end of the program writes a file.
    QVERIFY(
        QDir(workDir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
}

void TestSettings::openAttemptStoresTheSerialSide_data()
{
    QTest::addColumn<QList<int>>("indexes"); // port, baud, data bits, parity, stop bits, receive mode

    QTest::newRow("COM3 9600 8N1 hex") << QList<int>{2, 3, 3, 0, 0, 1};
    QTest::newRow("COM10 115200 5M2 text") << QList<int>{9, 7, 0, 4, 2, 0};
    QTest::newRow("COM2 1200 7O1.5 hex") << QList<int>{1, 0, 2, 1, 1, 1};
}

void TestSettings::openAttemptStoresTheSerialSide()
{
    QFETCH(QList<int>, indexes);
    const char *widgets[] = {"comboBox_PortName", "comboBox_Baud",    "comboBox_DataBit",
                             "comboBox_Parity",   "comboBox_StopBit", "comboBox_ReceiveModel"};
    const char *keys[] = {"comboBox_PortName", "comboBox_Baud",     "comboBox_Databits",
                          "comboBox_Parity",   "comboBox_StopBits", "comboBox_ReveiveMode"};
    {
        MainWindow w;
        for (int i = 0; i < 6; ++i)
            combo(w, widgets[i])->setCurrentIndex(indexes[i]);
        QVERIFY(!QFile::exists(kMainIni));
        // No COMn exists here: the attempt fails, and is stored all the same.
        QVERIFY(clickOpen(w));
    }
    QStringList expectedKeys;
    for (const char *key : keys)
        expectedKeys << QString::fromLatin1(key);
    expectedKeys.sort();
    QCOMPARE(keysOf(kMainIni), expectedKeys);
    for (int i = 0; i < 6; ++i)
        QCOMPARE(valueOf(kMainIni, keys[i]).toInt(), indexes[i]);
    QVERIFY(readFile(kMainIni).startsWith("[General]"));
    QVERIFY(!QFile::exists(kPanel1Ini));
    QVERIFY(!QFile::exists(kPanel2Ini));

    MainWindow next;
    for (int i = 0; i < 6; ++i)
        QCOMPARE(combo(next, widgets[i])->currentIndex(), indexes[i]);
}

void TestSettings::panelReportsStoreAndRestore()
{
    const QString text = QString::fromUtf8("01 03, 02\n\n  中文 , end ");
    {
        MainWindow w;
        emit panel(w, 1)->ConfigWirteSignal(1, 777, true, text, 17);
        emit panel(w, 2)->ConfigWirteSignal(0, 50000, false, QString(), 50);
    }
    const QStringList keys = {"Hl", "Model", "Pointsize", "Text", "Time"};
    QCOMPARE(keysOf(kPanel1Ini), keys);
    QCOMPARE(keysOf(kPanel2Ini), keys);
    QCOMPARE(valueOf(kPanel1Ini, "Model").toInt(), 1);
    QCOMPARE(valueOf(kPanel1Ini, "Time").toInt(), 777);
    QCOMPARE(valueOf(kPanel1Ini, "Hl").toBool(), true);
    QCOMPARE(valueOf(kPanel1Ini, "Text").toString(), text);
    QCOMPARE(valueOf(kPanel1Ini, "Pointsize").toInt(), 17);
    QCOMPARE(valueOf(kPanel2Ini, "Time").toInt(), 50000);
    QVERIFY(!QFile::exists(kMainIni));

    MainWindow next;
    QCOMPARE(stateOf(panel(next, 1)), (PanelState{1, 777, true, text, 17}));
    QCOMPARE(stateOf(panel(next, 2)), (PanelState{0, 50000, false, QString(), 50}));
}

void TestSettings::typingWritesThePanelFileEachTime()
{
    MainWindow w;
    w.show();
    auto *box = child<QPlainTextEdit>(panel(w, 2), "plainTextEdit_Send");
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("ab"));
    QCOMPARE(valueOf(kPanel2Ini, "Text").toString(), QStringLiteral("ab"));
    QTest::keyClicks(box, QStringLiteral("c"));
    QCOMPARE(valueOf(kPanel2Ini, "Text").toString(), QStringLiteral("abc"));
    QVERIFY(!QFile::exists(kPanel1Ini));
}

void TestSettings::handWrittenReceiveTextSurvivesWrites()
{
    const QString text = QString::fromUtf8("written by hand\nsecond line, 第三");
    QSettings(kMainIni, QSettings::IniFormat).setValue(QStringLiteral("plainTextEdit_ReceiveData"), text);

    for (int start = 0; start < 2; ++start) {
        MainWindow w;
        QCOMPARE(child<QPlainTextEdit>(&w, "plainTextEdit_Receive_SerialPort")->toPlainText(), text);
        // A name that opens nothing on any machine (a user may well have linked a device at COM1).
        QComboBox *names = combo(w, "comboBox_PortName");
        names->addItem(QDir(workDir->path()).filePath(QStringLiteral("no-such-tty")));
        names->setCurrentIndex(names->count() - 1);
        QVERIFY(clickOpen(w));
        QCOMPARE(valueOf(kMainIni, "plainTextEdit_ReceiveData").toString(), text);
        QCOMPARE(valueOf(kMainIni, "comboBox_Baud").toInt(), 0);
    }
}

void TestSettings::wrongKindValues()
{
    writeFile(kMainIni, "[General]\ncomboBox_Baud=fast\ncomboBox_Parity=2\ncomboBox_Databits=3.0\n"
                        "comboBox_ReveiveMode=true\nplainTextEdit_ReceiveData=42\n");
    writeFile(kPanel1Ini, "[General]\nModel=one\nTime=slow\nHl=yes\nText=12\nPointsize=big\n");
    writeFile(kPanel2Ini, "[General]\nModel=1\nTime=300\nHl=0\nText=@Invalid()\nPointsize=20\n");

    MainWindow w;
    // QVariant's conversions: a string that is no whole number gives 0.
    QCOMPARE(combo(w, "comboBox_Baud")->currentIndex(), 0);
    QCOMPARE(combo(w, "comboBox_Parity")->currentIndex(), 2);
    QCOMPARE(combo(w, "comboBox_DataBit")->currentIndex(), 0);
    QCOMPARE(combo(w, "comboBox_ReceiveModel")->currentIndex(), 0);
    QCOMPARE(child<QPlainTextEdit>(&w, "plainTextEdit_Receive_SerialPort")->toPlainText(),
             QStringLiteral("42"));

    // High first: any text but "0", "false" or empty is true.
    QCOMPARE(stateOf(panel(w, 1)), (PanelState{0, 50, true, QStringLiteral("12"), 5}));
    QCOMPARE(stateOf(panel(w, 2)), (PanelState{1, 300, false, QString(), 20}));
}

void TestSettings::outOfRangeValues()
{
    QSettings(kMainIni, QSettings::IniFormat).setValue(QStringLiteral("comboBox_PortName"), 42);
    {
        QSettings p(kPanel1Ini, QSettings::IniFormat);
        p.setValue(QStringLiteral("Model"), 7);
        p.setValue(QStringLiteral("Time"), 20);
        p.setValue(QStringLiteral("Pointsize"), 80);
    }
    const QByteArray panelFile = readFile(kPanel1Ini);

    MainWindow w;
    QComboBox *names = combo(w, "comboBox_PortName");
    QCOMPARE(names->currentIndex(), -1);
    QCOMPARE(names->currentText(), QString());
    const PanelState one = stateOf(panel(w, 1));
    QCOMPARE(one.period, 50);
    QCOMPARE(one.fontSize, 50);
    QCOMPARE(one.mode, -1);
    // The widgets clamp; the file keeps what it held until the panel's next write.
    QCOMPARE(readFile(kPanel1Ini), panelFile);

    // An empty port name cannot open: the dialog shows, and -1 is stored.
    QVERIFY(clickOpen(w));
    QVERIFY(!MainWindowProbe::port(w)->isOpen());
    QCOMPARE(child<QPushButton>(&w, "pushButton_Open")->text(), QString::fromUtf8("打开串口"));
    QCOMPARE(valueOf(kMainIni, "comboBox_PortName").toInt(), -1);
}

void TestSettings::outOfRangeSerialIndexesKeepPortDefaults()
{
    {
        QSettings s(kMainIni, QSettings::IniFormat);
        s.setValue(QStringLiteral("comboBox_Baud"), 8);
        s.setValue(QStringLiteral("comboBox_Databits"), 4);
        s.setValue(QStringLiteral("comboBox_Parity"), -3);
        s.setValue(QStringLiteral("comboBox_StopBits"), 99);
    }
    PtyPair pty;
    QVERIFY(pty.isValid());
    MainWindow w;
    for (const char *name : {"comboBox_Baud", "comboBox_DataBit", "comboBox_Parity", "comboBox_StopBit"})
        QCOMPARE(combo(w, name)->currentIndex(), -1);

    QComboBox *names = combo(w, "comboBox_PortName");
    names->addItem(pty.slavePath());
    names->setCurrentIndex(names->count() - 1);
    QVERIFY(!clickOpen(w));
    QSerialPort *port = MainWindowProbe::port(w);
    QVERIFY(port->isOpen());
    QCOMPARE(port->baudRate(), 9600);
    QCOMPARE(port->dataBits(), QSerialPort::Data8);
    QCOMPARE(port->parity(), QSerialPort::NoParity);
    QCOMPARE(port->stopBits(), QSerialPort::OneStop);
    QCOMPARE(valueOf(kMainIni, "comboBox_Baud").toInt(), -1);
    QCOMPARE(valueOf(kMainIni, "comboBox_PortName").toInt(), 10);
}

void TestSettings::closingAndChangingWriteNothing()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    QByteArray stored;
    {
        MainWindow w;
        QComboBox *names = combo(w, "comboBox_PortName");
        names->addItem(pty.slavePath());
        names->setCurrentIndex(names->count() - 1);
        combo(w, "comboBox_Baud")->setCurrentIndex(5);
        QVERIFY(!clickOpen(w));
        QVERIFY(MainWindowProbe::port(w)->isOpen());
        stored = readFile(kMainIni);
        QCOMPARE(valueOf(kMainIni, "comboBox_Baud").toInt(), 5);

        child<QPushButton>(&w, "pushButton_Open")->click(); // close
        QVERIFY(!MainWindowProbe::port(w)->isOpen());
        combo(w, "comboBox_Baud")->setCurrentIndex(6);
        combo(w, "comboBox_ReceiveModel")->setCurrentIndex(1);
        QCOMPARE(readFile(kMainIni), stored);
    }
    QCOMPARE(readFile(kMainIni), stored);
    MainWindow next;
    QCOMPARE(combo(next, "comboBox_Baud")->currentIndex(), 5);
    QCOMPARE(combo(next, "comboBox_ReceiveModel")->currentIndex(), 0);
}

void TestSettings::twoStartsLeaveFilesUnchanged()
{
    // Hand-made layouts that QSettings would never write: any rewrite would show.
    writeFile(kMainIni, "; kept by hand\n[General]\ncomboBox_StopBits = 2\ncomboBox_Baud=7\n"
                        "comboBox_PortName=4\ncomboBox_Databits=3\ncomboBox_Parity=1\n"
                        "comboBox_ReveiveMode=1\nplainTextEdit_ReceiveData=\"a, b\"\n");
    writeFile(kPanel1Ini, "[General]\nText=@ByteArray(01 02)\nModel=0\nTime=1000\nHl=true\nPointsize=12\n\n");
    writeFile(kPanel2Ini,
              "[General]\r\nModel=1\r\nTime=60\r\nHl=false\r\nText=\"hi, there\"\r\nPointsize=9\r\n");
    const QByteArray files[] = {readFile(kMainIni), readFile(kPanel1Ini), readFile(kPanel2Ini)};

    for (int start = 0; start < 2; ++start) {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(combo(w, "comboBox_StopBit")->currentIndex(), 2);
        QCOMPARE(stateOf(panel(w, 1)).text, QStringLiteral("01 02"));
        QCOMPARE(stateOf(panel(w, 2)).text, QStringLiteral("hi, there"));
    }
    QCOMPARE(readFile(kMainIni), files[0]);
    QCOMPARE(readFile(kPanel1Ini), files[1]);
    QCOMPARE(readFile(kPanel2Ini), files[2]);
    QStringList all;
    QDirIterator it(workDir->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        all << QDir(workDir->path()).relativeFilePath(it.next());
    all.sort();
    QCOMPARE(all, QStringList({"C:/Talvimora/MainWindow.ini", "C:/Talvimora/SendWidget1.ini",
                               "C:/Talvimora/SendWidget2.ini"}));
}

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
