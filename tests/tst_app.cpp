// Start-up state of the main window, its status bar, page switching and dialogs.
#include "mainwindow.h"

#include "modal.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Generous bound on each wait: the machine may be loaded and the build sanitized.
constexpr int kLimitMs = 60000;

// The search also covers nested children and compares the whole caption, arrows included. With
// several matches the first in findChildren() order wins, and no match gives null. The root itself
// must not be null.
QPushButton *buttonWithText(QWidget *root, const QString &text)
{
    for (QPushButton *button : root->findChildren<QPushButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace

// The window tests build their own MainWindow, so clicks in one leave no widget state for the
// next. What they share is the working directory set by initTestCase(). programBindsEverySlot()
// differs: it starts the built program as a separate process.
class TestApp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startUpState();
    void statusBarOrder();
    void pageSwitching();
    void aboutDialogRevealsQrCode();
    void openFailureDialog();
    void programBindsEverySlot();
    void closingTheWindowEndsTheLoopWithZero();

private:
    // Held by the test object so that the directory outlives the test functions; QTemporaryDir
    // deletes it in its destructor.
    QTemporaryDir workDir;
};

void TestApp::initTestCase()
{
    QVERIFY(workDir.isValid());
    // The current directory belongs to the whole process, so relative paths used by a window from
    // here on resolve inside the temporary directory.
    QVERIFY(QDir::setCurrent(workDir.path()));
}

void TestApp::startUpState()
{
    MainWindow w;
    QCOMPARE(w.windowTitle(), QStringLiteral("SerialPort"));
    QCOMPARE(w.size(), QSize(786, 436));

    QStatusBar *bar = w.findChild<QStatusBar *>("statusbar");
    QVERIFY(bar);
    QStringList labels;
    // Labels nested in some other child of the bar are left out: the counters must sit in the bar
    // itself.
    for (QLabel *label : bar->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        labels << label->text();
    QVERIFY(labels.contains(QString::fromUtf8("已发送：[0 Byte]   ")));
    QVERIFY(labels.contains(QString::fromUtf8("已接收：[0 Byte]   ")));

    auto *stack = w.findChild<QStackedWidget *>("stackedWidget");
    QVERIFY(stack);
    QCOMPARE(stack->currentIndex(), 0);
    QCOMPARE(stack->contentsMargins(), QMargins(0, 0, 0, 0));
    QCOMPARE(w.palette().brush(QPalette::Window).gradient()->type(), QGradient::RadialGradient);

    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.findChild<QPlainTextEdit *>("plainTextEdit_ModbusData")->isHidden());
    QVERIFY(w.findChild<QLabel *>("label_OpenSuccessful")->isHidden());
    QCOMPARE(w.findChild<QPushButton *>("pushButton_Open")->text(), QString::fromUtf8("打开串口"));

    // The Ethernet page opens in the "Tcp Server" layout: only the local port group.
    QVERIFY(w.findChild<QGroupBox *>("groupBox_SideIp")->isHidden());
    QVERIFY(w.findChild<QGroupBox *>("groupBox_SidePort")->isHidden());
    // isHidden() reads the widget's own flag. isVisible() would be false here whatever the layout,
    // because page 0 is current and the Ethernet page is not on screen.
    QVERIFY(!w.findChild<QGroupBox *>("groupBox_LocalPort")->isHidden());
    QVERIFY(w.findChild<QLabel *>("label_EthernetAnimation")->isHidden());
}

void TestApp::statusBarOrder()
{
    MainWindow w;
    // The positions compared below come from the bar's layout, which is settled once the window
    // has been shown.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QStatusBar *bar = w.findChild<QStatusBar *>("statusbar");

    QList<QWidget *> expected;
    // Prepending one label and appending the other puts "sent" before "received", whichever order
    // findChildren() returns them in.
    for (QLabel *label : bar->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (label->text().startsWith(QString::fromUtf8("已发送")))
            expected.prepend(label);
        else if (label->text().startsWith(QString::fromUtf8("已接收")))
            expected.append(label);
    }
    QCOMPARE(expected.size(), 2);
    for (const char *text : {"清空统计", "←串口调试", "以太网调试→", "关于软件"}) {
        QPushButton *button = buttonWithText(bar, QString::fromUtf8(text));
        QVERIFY2(button, text);
        QCOMPARE(button->parentWidget(), bar);
        expected << button;
    }
    // Neighbours are compared by their left edges: two labels and four buttons make six items and
    // five comparisons. Equal positions fail too.
    for (int i = 1; i < expected.size(); ++i) {
        const int left = expected[i - 1]->mapTo(bar, QPoint(0, 0)).x();
        const int right = expected[i]->mapTo(bar, QPoint(0, 0)).x();
        QVERIFY2(left < right, qPrintable(QString("item %1 is not left of item %2").arg(i - 1).arg(i)));
    }
}

void TestApp::pageSwitching()
{
    MainWindow w;
    auto *stack = w.findChild<QStackedWidget *>("stackedWidget");
    QStatusBar *bar = w.findChild<QStatusBar *>("statusbar");
    QPushButton *serial = buttonWithText(bar, QString::fromUtf8("←串口调试"));
    QPushButton *ethernet = buttonWithText(bar, QString::fromUtf8("以太网调试→"));

    // Both buttons are also clicked while their own page is shown, because they must select a page
    // and not toggle it.
    serial->click();
    QCOMPARE(stack->currentIndex(), 0);
    ethernet->click();
    QCOMPARE(stack->currentIndex(), 1);
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("page_2"));
    ethernet->click();
    QCOMPARE(stack->currentIndex(), 1);
    serial->click();
    QCOMPARE(stack->currentIndex(), 0);
    QCOMPARE(w.windowTitle(), QStringLiteral("SerialPort"));
}

// The dialog is modal, so click() does not return while it is open. That is why withModal() takes
// two callables: one opens the dialog, the other receives the dialog widget and inspects it.
void TestApp::aboutDialogRevealsQrCode()
{
    MainWindow w;
    w.show();
    QPushButton *about =
        buttonWithText(w.findChild<QStatusBar *>("statusbar"), QString::fromUtf8("关于软件"));
    QVERIFY(about);

    // A failing QCOMPARE returns from the function it stands in, which inside the callable is just
    // the lambda. The findings are therefore copied to these flags and checked outside, where a
    // failure ends the test.
    bool hiddenFirst = false;
    bool shownAfterPay = false;
    QVERIFY(withModal([&] { about->click(); },
                      [&](QWidget *dialog) {
                          QCOMPARE(dialog->objectName(), QStringLiteral("DialogAbout"));
                          QVERIFY(dialog->windowFlags() & Qt::FramelessWindowHint);
                          auto *qr = dialog->findChild<QLabel *>("label_QrCode");
                          hiddenFirst = qr->isHidden();
                          dialog->findChild<QPushButton *>("pushButton_Pay")->click();
                          shownAfterPay = !qr->isHidden();
                      }));
    QVERIFY(hiddenFirst);
    QVERIFY(shownAfterPay);

    // The second dialog shows the code without a click on pushButton_Pay, so the choice outlasts
    // the first dialog.
    bool shownAtOnce = false;
    QVERIFY(withModal(
        [&] { about->click(); },
        [&](QWidget *dialog) { shownAtOnce = !dialog->findChild<QLabel *>("label_QrCode")->isHidden(); }));
    QVERIFY(shownAtOnce);
}

void TestApp::openFailureDialog()
{
    MainWindow w;
    w.show();
    auto *open = w.findChild<QPushButton *>("pushButton_Open");
    // A name that opens nothing on any machine (a user may well have linked a device at COM1).
    auto *names = w.findChild<QComboBox *>("comboBox_PortName");
    // The path lies in the test's own directory, where no file of that name is created. addItem()
    // appends, so the last index selects it.
    names->addItem(QDir(workDir.path()).filePath(QStringLiteral("no-such-tty")));
    names->setCurrentIndex(names->count() - 1);
    // The second round shows that a failed attempt leaves the button and the label ready for
    // another one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QString message;
        QSize size;
        QVERIFY(withModal([&] { open->click(); },
                          [&](QWidget *dialog) {
                              message = dialog->findChild<QLabel *>("label")->text();
                              size = dialog->size();
                          }));
        QCOMPARE(message, QString::fromUtf8("打开失败，串口不存在或被占用！"));
        // 469 x 78 as built; the layout may grow it to fit the font it finds.
        QCOMPARE(size.width(), 469);
        QVERIFY(size.height() >= 78);
        QCOMPARE(open->text(), QString::fromUtf8("打开串口"));
        QVERIFY(w.findChild<QLabel *>("label_OpenSuccessful")->isHidden());
    }
}

void TestApp::programBindsEverySlot()
{
    QProcess program;
    program.setWorkingDirectory(workDir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform needs no display, and its remark about size hints is what the wait
    // below looks for.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    program.start(TALVIMOR_APP_PATH, QStringList());
    QVERIFY(program.waitForStarted(kLimitMs));
    // Past start-up once the window is shown: the offscreen platform remarks on that.
    QByteArray stderrText;
    // Reading drains the channel, so the pieces are collected in stderrText; a marker split over
    // two reads is still found. The second condition ends the wait early when the program has
    // exited.
    QTRY_VERIFY_WITH_TIMEOUT((stderrText += program.readAllStandardError()).contains("propagateSizeHints") ||
                                 program.state() == QProcess::NotRunning,
                             kLimitMs);
    // Still running: it waits in its event loop.
    QCOMPARE(program.state(), QProcess::Running);
    program.kill();
    program.waitForFinished(kLimitMs);
    // Whatever was written between the last poll and the kill is added before the text is
    // searched.
    const QString errors = QString::fromUtf8(stderrText + program.readAllStandardError());
    // Qt prints this while connecting slots by name, when an on_object_signal slot finds no object
    // or signal to match. The program would run on with a dead slot, so the text is the evidence.
    QVERIFY2(!errors.contains("No matching signal"), qPrintable(errors));
    QVERIFY2(!errors.contains("Cannot open file"), qPrintable(errors));
}

void TestApp::closingTheWindowEndsTheLoopWithZero()
{
    auto *w = new MainWindow;
    // The window deletes itself on closing, so it has to live on the heap, and w must not be used
    // after exec().
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    // Closed from the loop's first turn; the guard ends with the test, not in a later loop.
    QTimer::singleShot(0, w, &QWidget::close);
    QTimer guard;
    guard.setSingleShot(true);
    // Exit code 99 cannot be mistaken for the expected 0, so a loop that closing fails to end
    // makes the test fail instead of hang.
    connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
    guard.start(kLimitMs);
    QCOMPARE(qApp->exec(), 0);
}

QTEST_MAIN(TestApp)
#include "tst_app.moc"
