// The send panel as the user meets it: its form, hexadecimal and text sends, the CRC button,
// periodic sending, font and colour, and its settings reports and restore.

#include "hexsendrows.h"
#include "mainwindow.h"
#include "sendwidget.h"
#include "styles.h"

#include <QtTest>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {

// Expected style sheets are compared character for character, so the tabs, the newlines and the
// missing semicolon in kS5 are part of the value. Tidying one of these strings breaks the
// comparison with the form.
const QString kS1 = QString::fromUtf8("border: 1px solid #555;\nfont: 13pt \"微软雅黑\";\nborder-radius: "
                                      "8px;\npadding: "
                                      "6px;\nbackground-color: rgb(0, 50, 63);\nborder-color: rgb(0, 148, "
                                      "146);\ncolor: rgb(0, 157, 157);");
const QString kS2 = QStringLiteral("QGroupBox{\ncolor: rgb(0, 170, 127);\n\tborder: 2px "
                                   "solid;\n\tborder-color: "
                                   "rgb(0, 50, 63);\n\tborder-radius: 14px;\n}");
const QString kS3 = QStringLiteral("\tcolor: green;\n\tborder: 0px solid green;\n\tborder-radius: 14px;\n");
const QString kS4 = QStringLiteral("padding: 3px;\ncolor: rgb(0, 157, 157);");
const QString kS5 = QStringLiteral("background-color: rgb(0, 157, 157)\n");
const QString kS6 = QString::fromUtf8("border: 1px solid #555;\nfont: 10pt \"微软雅黑\";\nborder-radius: "
                                      "5px;\npadding: "
                                      "1px;\nbackground-color: rgb(0, 50, 63);\nborder-color: rgb(0, 50, "
                                      "63);\ncolor: rgb(0, 157, 157);");
// Serves twice: as the whole sheet of the check box and radio buttons, and as the colour part
// passed to boxStyle() while no colour has been chosen.
const QString kS7 = QStringLiteral("color: rgb(0, 157, 157);");
const QString kYaHei = QString::fromUtf8("微软雅黑");
const QString kHeiTi = QString::fromUtf8("黑体");

// Builds the sheet the text box should carry once the slider or the colour dialog has rewritten
// it: base, then colour clause, then font clause. boxStyle(kS7, 30) thus ends in "color: rgb(0,
// 157, 157);" followed by "font: 30pt" and the family. The %1 is filled in the font clause alone,
// before the parts are joined.
QString boxStyle(const QString &color, int pointSize)
{
    return QString::fromUtf8(kTextBoxBaseStyle) + color +
           QString::fromUtf8("font: %1pt \"微软雅黑\";\n").arg(pointSize);
}

// Collects warnings while alive, to catch by-name slots that bind to nothing.
class WarningCatcher
{
public:
    // The handler is process-wide, so the one found here is kept and put back by the destructor.
    // Nested catchers must therefore be destroyed in reverse order of creation, which scoping
    // gives for free.
    WarningCatcher() { previous = qInstallMessageHandler(&WarningCatcher::handle); }
    ~WarningCatcher() { qInstallMessageHandler(previous); }
    // Static because a Qt message handler is a plain function with no object to reach. The list
    // outlives the catcher, so it can be read after the scope closes, and it must be cleared
    // before a new run.
    static QStringList messages;

private:
    // Replaces the previous handler without forwarding to it: while a catcher lives, warnings go
    // into the list and messages of other types are dropped.
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type == QtWarningMsg)
            messages << message;
    }
    QtMessageHandler previous = nullptr;
};
QStringList WarningCatcher::messages;

// Runs `act` on the next modal dialog that appears; gives up after a few seconds.
void onModalDialog(const std::function<void(QColorDialog *)> &act)
{
    // Call this before the click that opens the dialog. That click does not return until the
    // dialog closes, so the action has to run from a timer served by the dialog's own event loop.
    auto *poll = new QTimer;
    // On the heap because the lambda goes on counting after this function has returned. The same
    // branch that stops the timer deletes it.
    auto *waited = new int(0);
    QObject::connect(poll, &QTimer::timeout, [poll, waited, act] {
        // A modal widget of another type casts to null and is counted as still waiting.
        auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
        // Only polls that find no dialog are counted. At 20 ms each, the 251st empty one gives up,
        // after about 5 seconds.
        if (dialog || ++*waited > 250) {
            // Stopping first ensures that no further tick touches the deleted counter. The timer
            // is deleted with deleteLater() because this code runs inside its own timeout signal.
            poll->stop();
            poll->deleteLater();
            delete waited;
            if (dialog)
                act(dialog);
        }
    });
    poll->start(20);
}

} // namespace

// Qt Test runs init() before and cleanup() after each test function, and for each row of a
// data-driven one, so no test sees text, colour or timer state left by another. A slot ending in
// _data fills the table for the slot of the same name.
class TestSendPanel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void formTree();
    void formProperties_data();
    void formProperties();
    void formTextsAndInitialState();
    void slotsBindByName();

    void hexSend_data();
    void hexSend();
    void textSendLeavesBoxAlone();
    void emptyBoxSendsNothing();
    void conversionsIgnorePanelState();

    void crcButton_data();
    void crcButton();
    void crcButtonInTextModeDoesNothing();

    void reportsOnEveryChange();
    void clearButtonEmptiesAndReports();
    void radioButtonsStayExclusive();

    void periodicSending();
    void periodicSendingWaitsForText();
    void periodChangeStopsPeriodicSending();

    void fontSlider();
    void colourChosen();
    void colourCancelKeepsEverything();

    void restoreReportsNothing();
    void restoreClamps_data();
    void restoreClamps();
    void restoreStopsPeriodicSending();

    void panelsInTheSerialPage();

private:
    // Searches the whole tree below the panel by object name and type. A missing child aborts the
    // run: QVERIFY cannot be used in a function that returns a value, and a null result would only
    // crash later in the caller.
    template <typename T> T *child(const char *name) const
    {
        auto *w = panel->findChild<T *>(QLatin1String(name));
        if (!w)
            qFatal("no child %s", name);
        return w;
    }
    QPlainTextEdit *box() const { return child<QPlainTextEdit>("plainTextEdit_Send"); }
    QComboBox *mode() const { return child<QComboBox>("comboBox_SendMode"); }
    QPushButton *sendButton() const { return child<QPushButton>("pushButton_Send"); }
    QPushButton *crcButtonWidget() const { return child<QPushButton>("pushButton_CRC"); }
    QCheckBox *periodic() const { return child<QCheckBox>("checkBox"); }
    QSpinBox *period() const { return child<QSpinBox>("spinBox_CycleTime"); }
    QSlider *slider() const { return child<QSlider>("verticalSlider_Font"); }
    QPushButton *swatch() const { return child<QPushButton>("pushButton_TextColor"); }
    QRadioButton *lowFirst() const { return child<QRadioButton>("radioButton_LH"); }
    QRadioButton *highFirst() const { return child<QRadioButton>("radioButton_HL"); }
    // The timer is recognised as the panel's only direct QTimer child; timers deeper in the tree
    // are ignored. With none or several the result is null, so giving the panel a second timer of
    // its own breaks every periodic test.
    QTimer *cycleTimer() const
    {
        const auto timers = panel->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
        return timers.size() == 1 ? timers.first() : nullptr;
    }

    // Owned by the fixture: created in init(), deleted in cleanup(), and without a parent widget.
    SendWidget *panel = nullptr;
};

void TestSendPanel::init()
{
    panel = new SendWidget;
    panel->show();
    // Simulated mouse clicks and keys need a window that is shown and laid out, so the test body
    // starts only after exposure.
    QVERIFY(QTest::qWaitForWindowExposed(panel));
}

void TestSendPanel::cleanup()
{
    delete panel;
    panel = nullptr;
}

void TestSendPanel::formTree()
{
    QCOMPARE(panel->objectName(), QStringLiteral("SendWidget"));
    QCOMPARE(panel->size(), QSize(811, 192));

    auto *groupBox = child<QGroupBox>("groupBox");
    auto *inner = child<QWidget>("widget_2");
    QCOMPARE(box()->parentWidget(), panel);
    QCOMPARE(groupBox->parentWidget(), panel);
    QCOMPARE(inner->parentWidget(), groupBox);
    QCOMPARE(slider()->parentWidget(), inner);
    QCOMPARE(swatch()->parentWidget(), inner);
    // The casts give the braced list a single element type; with mixed pointer types the loop
    // would not compile.
    for (QWidget *w : {static_cast<QWidget *>(mode()), static_cast<QWidget *>(periodic()),
                       static_cast<QWidget *>(period()), static_cast<QWidget *>(crcButtonWidget()),
                       static_cast<QWidget *>(lowFirst()), static_cast<QWidget *>(highFirst()),
                       static_cast<QWidget *>(child<QPushButton>("pushButton_Clear")),
                       static_cast<QWidget *>(sendButton())})
        QCOMPARE(w->parentWidget(), groupBox);

    // Walks the layouts from the outside in: the text box at index 0, then a side column holding
    // the group box and a spacer. Index order is screen order, so swapping two items in the form
    // fails here even if all the names stay the same.
    auto *top = qobject_cast<QHBoxLayout *>(panel->layout());
    QVERIFY(top);
    QCOMPARE(top->objectName(), QStringLiteral("horizontalLayout_2"));
    QCOMPARE(top->spacing(), 3);
    QCOMPARE(top->contentsMargins(), QMargins(1, 1, 1, 1));
    QCOMPARE(top->count(), 2);
    QCOMPARE(top->itemAt(0)->widget(), box());
    auto *side = qobject_cast<QVBoxLayout *>(top->itemAt(1)->layout());
    QVERIFY(side);
    QCOMPARE(side->objectName(), QStringLiteral("verticalLayout_5"));
    QCOMPARE(side->count(), 2);
    QCOMPARE(side->itemAt(0)->widget(), groupBox);
    // The group box may be at most 100 pixels high, so the expanding spacer below it takes the
    // height that is left over.
    QSpacerItem *spacer = side->itemAt(1)->spacerItem();
    QVERIFY(spacer);
    QCOMPARE(spacer->sizeHint(), QSize(28, 36));
    QCOMPARE(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    QCOMPARE(spacer->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);

    auto *row = qobject_cast<QHBoxLayout *>(groupBox->layout());
    QVERIFY(row);
    QCOMPARE(row->objectName(), QStringLiteral("horizontalLayout"));
    QCOMPARE(row->spacing(), 3);
    QCOMPARE(row->contentsMargins(), QMargins(3, 3, 3, 3));
    QCOMPARE(row->count(), 4);
    QCOMPARE(row->itemAt(0)->widget(), inner);
    // Widgets of each column from top to bottom, with the columns from left to right.
    const QList<QList<QWidget *>> columns = {{mode(), periodic(), period()},
                                             {crcButtonWidget(), lowFirst(), highFirst()},
                                             {child<QPushButton>("pushButton_Clear"), sendButton()}};
    const QStringList columnNames = {"verticalLayout_3", "verticalLayout_2", "verticalLayout"};
    for (int c = 0; c < columns.size(); ++c) {
        // Item 0 of the row is the slider frame, so column c sits at index c + 1, and the three
        // columns fill indexes 1 to 3 of the 4 items.
        QLayout *column = row->itemAt(c + 1)->layout();
        QVERIFY(column);
        QCOMPARE(column->objectName(), columnNames[c]);
        QCOMPARE(column->count(), columns[c].size());
        for (int i = 0; i < columns[c].size(); ++i)
            QCOMPARE(column->itemAt(i)->widget(), columns[c][i]);
    }
    auto *sliderColumn = inner->layout();
    QCOMPARE(sliderColumn->objectName(), QStringLiteral("verticalLayout_4"));
    QCOMPARE(sliderColumn->spacing(), 1);
    QCOMPARE(sliderColumn->contentsMargins(), QMargins(1, 1, 1, 1));
    QCOMPARE(sliderColumn->itemAt(0)->widget(), slider());
    QCOMPARE(sliderColumn->itemAt(1)->widget(), swatch());
}

void TestSendPanel::formProperties_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("styleSheet");
    QTest::addColumn<QString>("family"); // empty: the form sets no font
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QSize>("maximum");

    // QWIDGETSIZE_MAX is the value Qt reports when no maximum was set, so "big" means unlimited in
    // that direction.
    const int big = QWIDGETSIZE_MAX;
    // One expected sheet serves the CRC, clear and send buttons, so they must keep the same look.
    const QString button = buttonStyle(2, 10, 1);
    QTest::newRow("text box") << "plainTextEdit_Send" << kS1 << kYaHei << 13 << QSize(0, 0)
                              << QSize(big, big);
    QTest::newRow("group box") << "groupBox" << kS2 << QString() << 0 << QSize(0, 0) << QSize(285, 100);
    QTest::newRow("slider frame") << "widget_2" << kS3 << QString() << 0 << QSize(0, 0) << QSize(big, big);
    QTest::newRow("slider") << "verticalSlider_Font" << kS4 << QString() << 0 << QSize(0, 0)
                            << QSize(10, big);
    QTest::newRow("swatch") << "pushButton_TextColor" << kS5 << QString() << 0 << QSize(10, 10)
                            << QSize(10, 10);
    QTest::newRow("mode") << "comboBox_SendMode" << kS6 << kYaHei << 10 << QSize(0, 22) << QSize(80, big);
    QTest::newRow("periodic") << "checkBox" << kS7 << kHeiTi << 10 << QSize(0, 0) << QSize(big, big);
    QTest::newRow("period") << "spinBox_CycleTime" << kS6 << kYaHei << 10 << QSize(0, 22) << QSize(80, big);
    QTest::newRow("crc") << "pushButton_CRC" << button << kYaHei << 10 << QSize(86, 28) << QSize(85, 28);
    QTest::newRow("low first") << "radioButton_LH" << kS7 << kHeiTi << 10 << QSize(0, 0) << QSize(big, 15);
    QTest::newRow("high first") << "radioButton_HL" << kS7 << kHeiTi << 10 << QSize(0, 0) << QSize(big, 16);
    QTest::newRow("clear") << "pushButton_Clear" << button << kYaHei << 10 << QSize(86, 28) << QSize(75, 28);
    QTest::newRow("send") << "pushButton_Send" << button << kYaHei << 10 << QSize(86, 38) << QSize(75, 38);
}

void TestSendPanel::formProperties()
{
    QFETCH(QString, name);
    QFETCH(QString, styleSheet);
    QFETCH(QString, family);
    QFETCH(int, pointSize);
    QFETCH(QSize, minimum);
    QFETCH(QSize, maximum);

    // Looked up here as a plain QWidget with QVERIFY, not through child(), so a missing widget
    // fails its own row and the other rows still run.
    auto *w = panel->findChild<QWidget *>(name);
    QVERIFY(w);
    QCOMPARE(w->styleSheet(), styleSheet);
    QCOMPARE(w->minimumSize(), minimum);
    QCOMPARE(w->maximumSize(), maximum);
    if (!family.isEmpty()) {
        // WA_SetFont tells a font set on the widget itself from one merely inherited. Without this
        // check, an inherited font that happened to match would pass.
        QVERIFY(w->testAttribute(Qt::WA_SetFont));
        QCOMPARE(w->font().family(), family);
        QCOMPARE(w->font().pointSize(), pointSize);
        // 50 is the normal weight on the 0 to 99 scale of Qt 5.
        QCOMPARE(w->font().weight(), 50);
        QVERIFY(!w->font().bold());
        QVERIFY(!w->font().italic());
    } else {
        QVERIFY(!w->testAttribute(Qt::WA_SetFont));
    }
}

void TestSendPanel::formTextsAndInitialState()
{
    QCOMPARE(panel->windowTitle(), QStringLiteral("Form"));
    QCOMPARE(mode()->count(), 2);
    QCOMPARE(mode()->itemText(0), QString::fromUtf8("16进制"));
    QCOMPARE(mode()->itemText(1), QString::fromUtf8("字符串"));
    QCOMPARE(periodic()->text(), QString::fromUtf8("周期发送"));
    QCOMPARE(period()->suffix(), QStringLiteral("ms"));
    // text() includes the suffix, so the starting value 50 reads as "50ms"; value() gives the bare
    // number.
    QCOMPARE(period()->text(), QStringLiteral("50ms"));
    QCOMPARE(crcButtonWidget()->text(), QString::fromUtf8("生成16CRC"));
    QCOMPARE(lowFirst()->text(), QString::fromUtf8("低字节在前"));
    QCOMPARE(highFirst()->text(), QString::fromUtf8("高字节在前"));
    QCOMPARE(child<QPushButton>("pushButton_Clear")->text(), QString::fromUtf8("清空发送区"));
    QCOMPARE(sendButton()->text(), QString::fromUtf8("发  送"));
    QVERIFY(swatch()->text().isEmpty());
    QVERIFY(child<QGroupBox>("groupBox")->title().isEmpty());

    QCOMPARE(slider()->minimum(), 5);
    QCOMPARE(slider()->maximum(), 50);
    QCOMPARE(slider()->singleStep(), 1);
    QCOMPARE(slider()->orientation(), Qt::Vertical);
    QCOMPARE(slider()->tickInterval(), 16);
    QCOMPARE(slider()->tickPosition(), QSlider::NoTicks);
    QVERIFY(slider()->hasTracking());
    QCOMPARE(period()->minimum(), 50);
    QCOMPARE(period()->maximum(), 50000);

    QCOMPARE(mode()->currentIndex(), 0);
    QVERIFY(!periodic()->isChecked());
    QCOMPARE(period()->value(), 50);
    // The slider starts at its minimum of 5 while the box shows the form's 13pt. The two agree
    // only after the slider has moved, which is why an untouched box still carries kS1.
    QCOMPARE(slider()->value(), 5);
    QVERIFY(lowFirst()->isChecked());
    QVERIFY(!highFirst()->isChecked());
    QVERIFY(box()->toPlainText().isEmpty());
    // cycleTimer() may return null. It is checked here once, while the periodic tests use the
    // result directly.
    QVERIFY(cycleTimer());
    QVERIFY(!cycleTimer()->isActive());
}

void TestSendPanel::slotsBindByName()
{
    // The list is static and keeps what earlier catchers collected.
    WarningCatcher::messages.clear();
    {
        // Declared before the panel, so the handler is already in place while the constructor
        // connects slots by name, and is removed only after the panel has gone.
        WarningCatcher catcher;
        SendWidget other;
        QSignalSpy reports(&other, &SendWidget::ConfigWirteSignal);
        QSignalSpy sends(&other, &SendWidget::SendWidget_SendData);
        QCOMPARE(reports.count(), 0); // building the panel reports nothing
    }
    // Qt names connectSlotsByName in the warning for an on_..._... slot without a matching object
    // or signal. Filtering on it keeps unrelated warnings, such as those about fonts, from failing
    // the test.
    const QStringList bindingWarnings = WarningCatcher::messages.filter(QStringLiteral("connectSlotsByName"));
    QVERIFY2(bindingWarnings.isEmpty(), qPrintable(bindingWarnings.join(QLatin1Char('\n'))));
}

void TestSendPanel::hexSend_data()
{
    // The rows come from a shared helper and have to supply the three columns that hexSend()
    // fetches: text, expected and boxAfter.
    addHexSendRows();
}

void TestSendPanel::hexSend()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    QFETCH(QString, boxAfter);

    box()->setPlainText(text);
    // Both spies are attached after the text is set, so the test's own edit is not counted among
    // the reports.
    QSignalSpy sends(panel, &SendWidget::SendWidget_SendData);
    QSignalSpy reports(panel, &SendWidget::ConfigWirteSignal);
    QTest::mouseClick(sendButton(), Qt::LeftButton);
    QCOMPARE(sends.count(), 1);
    QCOMPARE(sends.at(0).at(0).toByteArray(), expected);
    QCOMPARE(box()->toPlainText(), boxAfter);
    // The rewrite is a text change and so is reported, carrying the new text.
    QVERIFY(!reports.isEmpty());
    // Argument 3 of a report is the box text. The last report is the one that counts, because a
    // rewrite may reach the final text in more than one change.
    QCOMPARE(reports.last().at(3).toString(), boxAfter);
}

void TestSendPanel::textSendLeavesBoxAlone()
{
    // The mode switch and the text are both reported, so they come before the spies and the count
    // of 0 below covers the send alone.
    mode()->setCurrentIndex(1);
    const QString text = QString::fromUtf8("AB\nC 中");
    box()->setPlainText(text);
    QSignalSpy sends(panel, &SendWidget::SendWidget_SendData);
    QSignalSpy reports(panel, &SendWidget::ConfigWirteSignal);
    sendButton()->click();
    QCOMPARE(sends.count(), 1);
    // Text mode sends UTF-8 and keeps blanks and line breaks: the character U+4E2D becomes E4 B8
    // AD, and the newline stays a single byte.
    QCOMPARE(sends.at(0).at(0).toByteArray(), QByteArray("AB\nC \xE4\xB8\xAD"));
    QCOMPARE(box()->toPlainText(), text);
    QCOMPARE(reports.count(), 0);
}

void TestSendPanel::emptyBoxSendsNothing()
{
    QSignalSpy sends(panel, &SendWidget::SendWidget_SendData);
    QSignalSpy reports(panel, &SendWidget::ConfigWirteSignal);
    sendButton()->click();
    crcButtonWidget()->click();
    mode()->setCurrentIndex(1);
    // The mode switch just above is itself reported, so it is cleared to leave only the text-mode
    // click under test. The spy on sends is never cleared and covers all three clicks.
    reports.clear();
    sendButton()->click();
    QCOMPARE(sends.count(), 0);
    QCOMPARE(reports.count(), 0);
}

// The Ethernet page borrows these two on the first panel, whatever that panel shows.
void TestSendPanel::conversionsIgnorePanelState()
{
    const QString text = QStringLiteral("1 23 ab");
    // The blanks go first, leaving "123ab". Five digits are odd, so one zero is put in front:
    // "0123ab", which reads as 01 23 AB.
    const QByteArray expected = bytes({0x01, 0x23, 0xAB});
    QCOMPARE(panel->GetTextValue(panel->ChoseChars(text)), expected);
    mode()->setCurrentIndex(1);
    highFirst()->setChecked(true);
    box()->setPlainText(QStringLiteral("ff"));
    // ChoseChars() yields the normalised digits as text, with the letter case kept, and
    // GetTextValue() turns those digits into bytes. Text mode, high byte first and other box
    // content change neither step.
    QCOMPARE(panel->ChoseChars(text), QByteArray("0123ab"));
    QCOMPARE(panel->GetTextValue(panel->ChoseChars(text)), expected);
    QCOMPARE(box()->toPlainText(), QStringLiteral("ff"));
}

void TestSendPanel::crcButton_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("highFirst");
    // The number of clicks matters because each one computes the CRC over everything in the box,
    // including a CRC added earlier.
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QString>("boxAfter");

    // The CRC value is 0x0A84, so low byte first appends 84 0A and the next row appends 0A 84.
    QTest::newRow("request, low first") << "01 03 00 00 00 01" << false << 1 << "01 03 00 00 00 01 84 0A";
    QTest::newRow("request, high first") << "01 03 00 00 00 01" << true << 1 << "01 03 00 00 00 01 0A 84";
    // A CRC of this kind taken over a message plus its own CRC, low byte first, comes to zero;
    // hence 00 00. In the other byte order, as the next row shows, it does not cancel out.
    QTest::newRow("second click, low first")
        << "01 03 00 00 00 01" << false << 2 << "01 03 00 00 00 01 84 0A 00 00";
    QTest::newRow("second click, high first")
        << "01 03 00 00 00 01" << true << 2 << "01 03 00 00 00 01 0A 84 C4 E5";
    // Blanks and the line break are dropped before pairing, leaving the ASCII codes of
    // "123456789". Their CRC is 0x4B37, written low byte first as 37 4B.
    QTest::newRow("check string typed loosely")
        << "3132333435 3637\n3839" << false << 1 << "31 32 33 34 35 36 37 38 39 37 4B";
    // Three digits are padded at the front to 0103, and the CRC covers those two bytes. Padding at
    // the end would give 10 30 and another result.
    QTest::newRow("odd text normalised first") << "103" << false << 1 << "01 03 40 21";
    // With no digits left there is nothing to compute over, so no CRC is appended, and the send
    // that follows emits nothing.
    QTest::newRow("only blanks empties the box") << "  \n " << false << 1 << QString();
}

void TestSendPanel::crcButton()
{
    QFETCH(QString, text);
    QFETCH(bool, highFirst);
    QFETCH(int, clicks);
    QFETCH(QString, boxAfter);

    // The fetched local highFirst hides the member function of the same name, hence this->. Low
    // byte first needs no click, as the form starts with it.
    if (highFirst)
        this->highFirst()->click();
    box()->setPlainText(text);
    QSignalSpy sends(panel, &SendWidget::SendWidget_SendData);
    for (int i = 0; i < clicks; ++i)
        QTest::mouseClick(crcButtonWidget(), Qt::LeftButton);
    QCOMPARE(box()->toPlainText(), boxAfter);
    QCOMPARE(sends.count(), 0); // the CRC travels only with the next send

    // The box already holds normalised pairs, so sending must give exactly the bytes shown.
    // fromHex() skips the spaces between them.
    sendButton()->click();
    if (boxAfter.isEmpty()) {
        QCOMPARE(sends.count(), 0);
    } else {
        QCOMPARE(sends.count(), 1);
        QCOMPARE(sends.at(0).at(0).toByteArray(), QByteArray::fromHex(boxAfter.toLatin1()));
    }
}

void TestSendPanel::crcButtonInTextModeDoesNothing()
{
    mode()->setCurrentIndex(1);
    box()->setPlainText(QStringLiteral("AB\nC"));
    QSignalSpy reports(panel, &SendWidget::ConfigWirteSignal);
    // Writing the box again, even with the same text, would count as a change and be reported, so
    // zero reports shows that it was not touched.
    crcButtonWidget()->click();
    QCOMPARE(box()->toPlainText(), QStringLiteral("AB\nC"));
    QCOMPARE(reports.count(), 0);
}

void TestSendPanel::reportsOnEveryChange()
{
    QSignalSpy reports(panel, &SendWidget::ConfigWirteSignal);

    box()->setFocus();
    QTest::keyClicks(box(), QStringLiteral("12"));
    QCOMPARE(reports.count(), 2); // one per edit, each with the text so far
    QCOMPARE(reports.at(0).at(3).toString(), QStringLiteral("1"));
    QCOMPARE(reports.at(1).at(3).toString(), QStringLiteral("12"));

    reports.clear();
    mode()->setCurrentIndex(1);
    QCOMPARE(reports.count(), 1);
    QCOMPARE(reports.at(0).at(0).toInt(), 1);

    reports.clear();
    period()->setValue(1234);
    QCOMPARE(reports.count(), 1);
    QCOMPARE(reports.at(0).at(1).toInt(), 1234);

    reports.clear();
    // One click changes both radio buttons, one on and one off, but must give a single report.
    // Reporting from the toggling of each button would give two.
    highFirst()->click();
    QCOMPARE(reports.count(), 1);
    QCOMPARE(reports.at(0).at(2).toBool(), true);
    reports.clear();
    lowFirst()->click();
    QCOMPARE(reports.count(), 1);
    QCOMPARE(reports.at(0).at(2).toBool(), false);

    // Font, colour and the periodic box are not settings.
    reports.clear();
    // The slider value is still part of each report: a move is not announced, but the next report
    // carries the 30, as the last check below shows.
    slider()->setValue(30);
    // Switched on and off again without returning to the event loop, so no tick can fall in
    // between.
    periodic()->setChecked(true);
    periodic()->setChecked(false);
    QCOMPARE(reports.count(), 0);

    box()->setPlainText(QStringLiteral("x"));
    QCOMPARE(reports.count(), 1);
    // The arguments are, in order, mode index, period, high byte first, box text and slider value.
    // Only the text changed here; the others show what the earlier steps left behind.
    const QList<QVariant> last = reports.last();
    QCOMPARE(last.at(0).toInt(), 1);
    QCOMPARE(last.at(1).toInt(), 1234);
    QCOMPARE(last.at(2).toBool(), false);
    QCOMPARE(last.at(3).toString(), QStringLiteral("x"));
    QCOMPARE(last.at(4).toInt(), 30);
}

void TestSendPanel::clearButtonEmptiesAndReports()
{
    box()->setPlainText(QStringLiteral("01 02"));
    QSignalSpy reports(panel, &SendWidget::ConfigWirteSignal);
    QTest::mouseClick(child<QPushButton>("pushButton_Clear"), Qt::LeftButton);
    // An empty box is not enough: the last report must carry the empty text too, otherwise the old
    // text would come back with the next restore.
    QVERIFY(box()->toPlainText().isEmpty());
    QVERIFY(!reports.isEmpty());
    QVERIFY(reports.last().at(3).toString().isEmpty());
}

void TestSendPanel::radioButtonsStayExclusive()
{
    QTest::mouseClick(highFirst(), Qt::LeftButton);
    QVERIFY(highFirst()->isChecked());
    QVERIFY(!lowFirst()->isChecked());
    // A checked radio button does not uncheck itself.
    QTest::mouseClick(highFirst(), Qt::LeftButton);
    QVERIFY(highFirst()->isChecked());
    QTest::mouseClick(lowFirst(), Qt::LeftButton);
    QVERIFY(lowFirst()->isChecked());
    QVERIFY(!highFirst()->isChecked());
}

void TestSendPanel::periodicSending()
{
    // The digits are joined across the blank, so "1 2" is the single byte 0x12 and not 01 02. The
    // first tick rewrites the box as "12", and later ticks read that and send the same byte.
    box()->setPlainText(QStringLiteral("1 2"));
    QSignalSpy sends(panel, &SendWidget::SendWidget_SendData);
    QSignalSpy reports(panel, &SendWidget::ConfigWirteSignal);
    // Ticks must send without pressing the button, so that it does not flicker or stay down while
    // periodic sending runs.
    QSignalSpy pressed(sendButton(), &QPushButton::pressed);
    periodic()->setChecked(true);
    QVERIFY(cycleTimer()->isActive());
    QCOMPARE(cycleTimer()->interval(), 50);
    QTRY_VERIFY_WITH_TIMEOUT(sends.count() >= 3, 5000);
    // qAsConst keeps the loop from detaching the spy's list, which would copy it.
    for (const QList<QVariant> &send : qAsConst(sends))
        QCOMPARE(send.at(0).toByteArray(), bytes({0x12}));
    QCOMPARE(box()->toPlainText(), QStringLiteral("12"));
    QVERIFY(reports.count() >= sends.count()); // each hexadecimal tick rewrites the box
    QCOMPARE(pressed.count(), 0);
    QVERIFY(!sendButton()->isDown());

    // Each tick takes the mode and text of the moment.
    mode()->setCurrentIndex(1);
    // Mode and text change, and the spy is cleared, without returning to the event loop. No tick
    // can see the new mode with the old text, so all sends counted from here are "hi".
    box()->setPlainText(QStringLiteral("hi"));
    sends.clear();
    QTRY_VERIFY_WITH_TIMEOUT(sends.count() >= 2, 5000);
    QCOMPARE(sends.last().at(0).toByteArray(), QByteArray("hi"));

    periodic()->setChecked(false);
    QVERIFY(!cycleTimer()->isActive());
}

void TestSendPanel::periodicSendingWaitsForText()
{
    QSignalSpy sends(panel, &SendWidget::SendWidget_SendData);
    // Counting the timer's own ticks, not waiting a fixed time, shows that periods really passed.
    // Five take about 250 ms; the long limit is there only for slow machines.
    QSignalSpy ticks(cycleTimer(), &QTimer::timeout);
    periodic()->setChecked(true);
    // Several periods have come, each with nothing to send.
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 5, 60000);
    QCOMPARE(sends.count(), 0);
    // An empty box skips the send but must leave the timer running, otherwise the text typed next
    // would never go out.
    QVERIFY(cycleTimer()->isActive());
    box()->setFocus();
    QTest::keyClicks(box(), QStringLiteral("ab"));
    QTRY_VERIFY_WITH_TIMEOUT(sends.count() >= 1, 5000);
    QCOMPARE(sends.first().at(0).toByteArray(), bytes({0xAB}));
}

void TestSendPanel::periodChangeStopsPeriodicSending()
{
    // The period is set before periodic sending is switched on, since changing it afterwards
    // switches sending off.
    period()->setValue(200);
    box()->setPlainText(QStringLiteral("01"));
    periodic()->setChecked(true);
    QCOMPARE(cycleTimer()->interval(), 200);
    QSignalSpy sends(panel, &SendWidget::SendWidget_SendData);
    QTRY_VERIFY_WITH_TIMEOUT(sends.count() >= 1, 5000);

    period()->setValue(60);
    QVERIFY(!periodic()->isChecked());
    QVERIFY(!cycleTimer()->isActive());
    sends.clear();
    // 300 ms is longer than both the old period of 200 and the new one of 60, so a timer still
    // running at either would show up.
    QTest::qWait(300);
    QCOMPARE(sends.count(), 0);

    periodic()->setChecked(true); // the new period applies from the next switch-on
    QCOMPARE(cycleTimer()->interval(), 60);
}

void TestSendPanel::fontSlider()
{
    QSignalSpy reports(panel, &SendWidget::ConfigWirteSignal);
    slider()->setValue(30);
    // Moving the slider replaces the whole sheet of the box, so the form's border and padding from
    // kS1 give way to the base style.
    QCOMPARE(box()->styleSheet(), boxStyle(kS7, 30));
    // Values outside the slider's range are clamped before they reach the style: 100 becomes 50,
    // and -3 becomes 5.
    slider()->setValue(100);
    QCOMPARE(slider()->value(), 50);
    QCOMPARE(box()->styleSheet(), boxStyle(kS7, 50));
    slider()->setValue(-3);
    QCOMPARE(slider()->value(), 5);
    QCOMPARE(box()->styleSheet(), boxStyle(kS7, 5));
    QCOMPARE(reports.count(), 0);
}

void TestSendPanel::colourChosen()
{
    slider()->setValue(30);
    QSignalSpy reports(panel, &SendWidget::ConfigWirteSignal);
    // Armed before the click, because click() returns only once the dialog has closed.
    onModalDialog([](QColorDialog *dialog) {
        dialog->setCurrentColor(QColor(12, 34, 56));
        dialog->accept();
    });
    swatch()->click();
    // The selector with the object name limits the rule to the swatch itself.
    QCOMPARE(swatch()->styleSheet(), QStringLiteral("#pushButton_TextColor{border: 0px solid "
                                                    "green;background-color: rgb(12, 34, 56)}"));
    // Choosing a colour writes the box style at 10pt whatever the slider says. The slider stays at
    // 30, and its size takes effect again only with its next move.
    QCOMPARE(box()->styleSheet(), boxStyle(QStringLiteral("color: rgb(12, 34, 56);"), 10));
    QCOMPARE(slider()->value(), 30);
    QCOMPARE(reports.count(), 0);

    // The chosen colour stays with later font changes.
    slider()->setValue(20);
    QCOMPARE(box()->styleSheet(), boxStyle(QStringLiteral("color: rgb(12, 34, 56);"), 20));
}

void TestSendPanel::colourCancelKeepsEverything()
{
    // From the form's own look: a cancel must not turn anything black.
    onModalDialog([](QColorDialog *dialog) {
        // A colour other than the current one is picked first, so a panel that read the dialog's
        // colour after a cancel would turn red here.
        dialog->setCurrentColor(QColor(200, 0, 0));
        dialog->reject();
    });
    swatch()->click();
    QCOMPARE(swatch()->styleSheet(), kS5);
    QCOMPARE(box()->styleSheet(), kS1);

    // And after a colour was chosen, a cancel keeps that colour and the font size.
    onModalDialog([](QColorDialog *dialog) {
        dialog->setCurrentColor(QColor(1, 2, 3));
        dialog->accept();
    });
    swatch()->click();
    // Moved after the colour was chosen, because that choice sets 10pt. The size 25 then differs
    // from 10, so a cancel that reset the size would be noticed.
    slider()->setValue(25);
    const QString swatchStyle = swatch()->styleSheet();
    const QString style = box()->styleSheet();
    QCOMPARE(style, boxStyle(QStringLiteral("color: rgb(1, 2, 3);"), 25));
    onModalDialog([](QColorDialog *dialog) { dialog->reject(); });
    swatch()->click();
    QCOMPARE(swatch()->styleSheet(), swatchStyle);
    QCOMPARE(box()->styleSheet(), style);
    // An unchanged sheet does not prove that the remembered colour is intact. Moving the slider
    // rebuilds the sheet from it.
    slider()->setValue(26);
    QCOMPARE(box()->styleSheet(), boxStyle(QStringLiteral("color: rgb(1, 2, 3);"), 26));
}

void TestSendPanel::restoreReportsNothing()
{
    QSignalSpy reports(panel, &SendWidget::ConfigWirteSignal);
    // The arguments follow the order of a report: mode, period, high byte first, text, font size.
    // Each differs from the form's starting value, so a setting that was skipped would show.
    panel->ConfigReadSlot_Send(1, 1000, true, QStringLiteral("ab\ncd"), 30);
    QCOMPARE(reports.count(), 0);
    QCOMPARE(mode()->currentIndex(), 1);
    QCOMPARE(period()->value(), 1000);
    QVERIFY(highFirst()->isChecked());
    QVERIFY(!lowFirst()->isChecked());
    QCOMPARE(box()->toPlainText(), QStringLiteral("ab\ncd"));
    QCOMPARE(slider()->value(), 30);
    QCOMPARE(box()->styleSheet(), boxStyle(kS7, 30));

    // Hl false leaves the radio buttons as they are.
    panel->ConfigReadSlot_Send(0, 50, false, QString(), 30);
    // The spy has not been cleared, so this covers both restores.
    QCOMPARE(reports.count(), 0);
    QVERIFY(highFirst()->isChecked());

    // Reports come back once the restore is over.
    box()->setPlainText(QStringLiteral("01"));
    QCOMPARE(reports.count(), 1);
    QCOMPARE(reports.at(0).at(3).toString(), QStringLiteral("01"));
}

void TestSendPanel::restoreClamps_data()
{
    // The first three columns go into the restore; the other four are what the panel must show
    // afterwards.
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("time");
    QTest::addColumn<int>("pointsize");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("boxStyleAfter");

    // Time 0 is raised to 50 and size 0 to 5. The slider already stands at 5, so it does not move,
    // the box style is not rewritten and the form's 13pt stays.
    QTest::newRow("missing values read as 0") << 0 << 0 << 0 << 0 << 50 << 5 << kS1;
    QTest::newRow("size 5 keeps form font") << 0 << 50 << 5 << 0 << 50 << 5 << kS1;
    QTest::newRow("too large") << 1 << 100000 << 99 << 1 << 50000 << 50 << boxStyle(kS7, 50);
    QTest::newRow("negative") << 0 << -7 << -1 << 0 << 50 << 5 << kS1;
    // The combo box has items 0 and 1, so index 7 leaves it with no current item, index -1. The
    // period 51 and the size 6 are within range and pass unchanged.
    QTest::newRow("mode index past the items") << 7 << 51 << 6 << -1 << 51 << 6 << boxStyle(kS7, 6);
}

void TestSendPanel::restoreClamps()
{
    QFETCH(int, model);
    QFETCH(int, time);
    QFETCH(int, pointsize);
    QFETCH(int, index);
    QFETCH(int, period);
    QFETCH(int, size);
    QFETCH(QString, boxStyleAfter);

    QSignalSpy reports(panel, &SendWidget::ConfigWirteSignal);
    panel->ConfigReadSlot_Send(model, time, false, QStringLiteral("ab"), pointsize);
    QCOMPARE(reports.count(), 0);
    QCOMPARE(mode()->currentIndex(), index);
    // The fetched local period hides the member function, hence this->.
    QCOMPARE(this->period()->value(), period);
    QCOMPARE(slider()->value(), size);
    QCOMPARE(box()->styleSheet(), boxStyleAfter);

    // No current mode item still sends hexadecimal.
    if (index < 0) {
        QSignalSpy sends(panel, &SendWidget::SendWidget_SendData);
        sendButton()->click();
        QCOMPARE(sends.count(), 1);
        QCOMPARE(sends.at(0).at(0).toByteArray(), bytes({0xAB}));
    }
}

void TestSendPanel::restoreStopsPeriodicSending()
{
    periodic()->setChecked(true);
    QVERIFY(cycleTimer()->isActive());
    QSignalSpy reports(panel, &SendWidget::ConfigWirteSignal);
    panel->ConfigReadSlot_Send(0, 500, false, QString(), 5);
    // A restore ends periodic sending, so restored text does not go out until the user switches it
    // on again.
    QVERIFY(!periodic()->isChecked());
    QVERIFY(!cycleTimer()->isActive());
    QCOMPARE(reports.count(), 0);
}

// Both panels in the main window: where they stand, what start-up hands them, and that the
// start-up restore writes nothing back.
void TestSendPanel::panelsInTheSerialPage()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString previous = QDir::currentPath();
    // On systems without drive letters "C:/Talvimora" is a relative path. Moving into the
    // temporary directory keeps the files there and has them removed with it.
    QVERIFY(QDir::setCurrent(dir.path()));
    const QString ini1 = QStringLiteral("C:/Talvimora/SendWidget1.ini");
    const QString ini2 = QStringLiteral("C:/Talvimora/SendWidget2.ini");
    {
        // The inner scope matters: the QSettings destructor writes the file, so it is complete
        // before it is read below.
        QSettings settings(ini1, QSettings::IniFormat);
        settings.setValue(QStringLiteral("Model"), 1);
        // Above the maximum of 50000 on purpose of the check below: the restore clamps it, so a
        // report written back would store 50000 and change the file.
        settings.setValue(QStringLiteral("Time"), 70000);
        settings.setValue(QStringLiteral("Hl"), true);
        settings.setValue(QStringLiteral("Text"), QStringLiteral("hi"));
        settings.setValue(QStringLiteral("Pointsize"), 20);
    }
    QFile stored(ini1);
    QVERIFY(stored.open(QIODevice::ReadOnly));
    // The raw bytes are kept, not the parsed values, so a rewrite that changed only the layout of
    // the file would be caught as well.
    const QByteArray before = stored.readAll();
    stored.close();

    {
        // Created only after the first file exists, since start-up reads it. The second panel has
        // no file and must come up empty.
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *first = window.findChild<SendWidget *>(QStringLiteral("widget_Send1"));
        auto *second = window.findChild<SendWidget *>(QStringLiteral("widget_Send2"));
        QVERIFY(first && second && first != second);
        auto *sendGroup = window.findChild<QGroupBox *>(QStringLiteral("groupBox_Send"));
        QVERIFY(sendGroup);
        QCOMPARE(first->parentWidget(), sendGroup);
        QCOMPARE(second->parentWidget(), sendGroup);
        QCOMPARE(first->maximumHeight(), 300);
        QCOMPARE(second->maximumHeight(), 300);
        QVERIFY(first->geometry().bottom() <= second->geometry().top());

        auto *box1 = first->findChild<QPlainTextEdit *>(QStringLiteral("plainTextEdit_Send"));
        auto *box2 = second->findChild<QPlainTextEdit *>(QStringLiteral("plainTextEdit_Send"));
        QCOMPARE(box1->toPlainText(), QStringLiteral("hi"));
        QCOMPARE(first->findChild<QSpinBox *>(QStringLiteral("spinBox_CycleTime"))->value(), 50000);
        QVERIFY(first->findChild<QRadioButton *>(QStringLiteral("radioButton_HL"))->isChecked());
        QVERIFY(box2->toPlainText().isEmpty());
        // The second panel was also restored at start-up. A report from that restore would have
        // created this file.
        QVERIFY(!QFile::exists(ini2));

        // Each panel reports into its own file.
        box2->setPlainText(QStringLiteral("01"));
        // The file must exist as soon as setPlainText() returns; no event loop runs in between.
        QVERIFY(QFile::exists(ini2));
        QCOMPARE(QSettings(ini2, QSettings::IniFormat).value(QStringLiteral("Text")).toString(),
                 QStringLiteral("01"));
    }
    // Read only after the window has been destroyed, so anything written while closing is caught
    // too.
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QCOMPARE(stored.readAll(), before);
    stored.close();
    // Must happen before the temporary directory goes out of scope and is removed, because a
    // current directory can block removal and would leave later relative paths pointing nowhere.
    QVERIFY(QDir::setCurrent(previous));
}

// Creates the QApplication that widgets need and runs the test slots. The .moc include that
// follows is required because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestSendPanel)
#include "tst_sendpanel.moc"
