// Chart of the latest chunk, number base converter, receive view colour, font size and saving.
#include "mainwindow.h"

#include "modal.h"
#include "probe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtCharts/QChart>
#include <QtCharts/QSplineSeries>
#include <QtCharts/QValueAxis>
#include <QtTest>

#include <functional>
#include <memory>

using namespace QtCharts;

namespace {

// These helpers each build a DialogStep, a callback that receives an open modal window, checks its
// type or drives it, and queues the call that closes it. The tests line steps up in the order the
// windows should appear and pass them, through pickColor or save, to answerDialogs together with
// the button click that opens the first one. The number that comes back is compared with the count
// of windows expected. SeenBox carries what a message box showed out of its step, because the box
// is already closed when the test looks.
DialogStep chooseColor(const QColor &color)
{
    return [color](QWidget *modal) {
        auto *dialog = qobject_cast<QColorDialog *>(modal);
        QVERIFY2(dialog, "expected the colour dialog");
        dialog->setCurrentColor(color);
        // Queued, so the step returns first and the dialog closes on a later turn of the event
        // loop, not in the middle of the callback.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    };
}

// Takes any modal window without a type check, so it serves both the colour dialog and the save
// dialog.
DialogStep cancel()
{
    return [](QWidget *modal) { QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection); };
}

// The path is captured by value, so the step can run after the caller's string is gone.
DialogStep chooseFile(const QString &path)
{
    return [path](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY2(dialog, "expected the save dialog");
        // An open dialog has the same class as a save dialog, so the cast alone would not tell
        // them apart.
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        // selectFile leaves a focused name field alone.
        if (QWidget *focused = dialog->focusWidget())
            focused->clearFocus();
        dialog->selectFile(path);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    };
}

// The save dialog asks before it replaces an existing file.
DialogStep confirmReplace()
{
    return [](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY2(box, "expected the replace question");
        // Looked up by its role, so the check does not depend on the button's label or its
        // translation.
        QAbstractButton *yes = box->button(QMessageBox::Yes);
        QVERIFY(yes);
        QMetaObject::invokeMethod(yes, "click", Qt::QueuedConnection);
    };
}

// A copy of a message box's looks. The parent pointer is there to be compared, not to be followed.
struct SeenBox
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QWidget *parent = nullptr;
    QString title;
    QString text;
};

// The SeenBox must outlive the step, which writes through the pointer while the box is open. If
// the cast fails, the fields keep their defaults: NoIcon, a null parent and empty texts.
DialogStep readWarning(SeenBox *seen)
{
    return [seen](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY2(box, "expected a message box");
        seen->icon = box->icon();
        seen->parent = box->parentWidget();
        seen->title = box->windowTitle();
        seen->text = box->text();
        QMetaObject::invokeMethod(box, "accept", Qt::QueuedConnection);
    };
}

// A file that cannot be opened gives a marker text instead of an empty array, so it cannot pass
// for a file that was saved empty.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Opening with WriteOnly empties an existing file first. A partial write counts as failure, since
// the number of bytes written must equal the content's size.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The fixed start of the receive view's style sheet. The tests compare whole strings, so line
// breaks and the order matter: this part, then the font part if a size was set, then the colour.
const QString kBase = QStringLiteral("border: 1px solid #555;\nborder-radius: 8px;\npadding: 6px;\n"
                                     "background-color: rgb(0, 50, 63);\nborder-color: rgb(0, 148, 146);\n");

// The font line as the style sheet should hold it: size 14 gives "font: 14pt", the quoted family
// name, a semicolon and a line break.
QString fontPart(int size)
{
    return QStringLiteral("font: %1pt \"").arg(size) + QString::fromUtf8("微软雅黑") +
           QStringLiteral("\";\n");
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with init and cleanup around each
// test row. Thus a row starts with a new window, and no colour, size or converter text is carried
// over inside a window object.
class TestPeriphery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void chartFixedSettings();
    void chartPlotsChunk_data();
    void chartPlotsChunk();
    void chartShowsOnlyLatestChunk();
    void paintFitsSceneToView();

    void converter_data();
    void converter();

    void colorThenSize();
    void sizeThenColor();
    void cancelledColorKeepsLook();

    void saveWritesViewText_data();
    void saveWritesViewText();
    void cancelledSaveDoesNothing();
    void failedSaveWarns();

private:
    // Finds a descendant by class and object name; both must match. A miss ends the whole run
    // through qFatal, so callers can use the result without a null check.
    template <typename T> T *widget(const char *name)
    {
        T *found = window->findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("widget %s missing", name);
        return found;
    }
    // This is the text set on the widget itself, without anything inherited from a parent's style
    // sheet.
    QString viewStyle() { return widget<QPlainTextEdit>("plainTextEdit_Receive_SerialPort")->styleSheet(); }
    QString swatchStyle() { return widget<QPushButton>("pushButton_ReceiveTextColor")->styleSheet(); }
    // The click runs inside answerDialogs, so the steps can act while the dialog keeps the click
    // from returning. A result of 1 means that the colour dialog came alone.
    int pickColor(const QVector<DialogStep> &steps)
    {
        return answerDialogs([this] { widget<QPushButton>("pushButton_ReceiveTextColor")->click(); }, steps);
    }
    int save(const QVector<DialogStep> &steps)
    {
        return answerDialogs([this] { widget<QPushButton>("pushButton_SaveText")->click(); }, steps);
    }

    // Shared by all tests of the run, unlike the window. It is declared before the window, so it
    // is also destroyed after it.
    QTemporaryDir workDir;
    std::unique_ptr<MainWindow> window;
};

// If a check fails here, Qt Test skips the tests, so no window is built in the folder the program
// was started from.
void TestPeriphery::initTestCase()
{
    QVERIFY(workDir.isValid());
    // Done before the first window exists, so files it opens by a relative path land in the
    // temporary folder.
    QVERIFY(QDir::setCurrent(workDir.path()));
}

void TestPeriphery::init()
{
    window = std::make_unique<MainWindow>();
}

// Destroys the window while the application and the working folder still exist.
void TestPeriphery::cleanup()
{
    window.reset();
}

// Looks at a window that has plotted nothing yet: these are the values from construction.
void TestPeriphery::chartFixedSettings()
{
    MainWindow &w = *window;
    QSplineSeries *series = MainWindowProbe::series(w);
    QValueAxis *x = MainWindowProbe::axisX(w);
    QValueAxis *y = MainWindowProbe::axisY(w);
    QChart *chart = MainWindowProbe::chart(w);
    // The pointers are used directly below, so a null one must stop the test here.
    QVERIFY(series && x && y && chart);

    QCOMPARE(series->pen().color(), QColor(0, 255, 204));
    QCOMPARE(series->pen().width(), 1);
    QCOMPARE(series->pen().style(), Qt::SolidLine);
    QVERIFY(series->points().isEmpty());

    // Eleven ticks over 0 to 10 put one on each whole number, and one minor tick halves each step.
    QCOMPARE(x->min(), 0.0);
    QCOMPARE(x->max(), 10.0);
    QCOMPARE(x->tickCount(), 11);
    QCOMPARE(x->minorTickCount(), 1);
    QCOMPARE(x->labelFormat(), QStringLiteral("%d"));
    // Six ticks split 0 to 255 into steps of 51, which the %X format labels 0, 33, 66, 99, CC and
    // FF. Two minor ticks cut each step into parts of 17.
    QCOMPARE(y->min(), 0.0);
    QCOMPARE(y->max(), 255.0);
    QCOMPARE(y->tickCount(), 6);
    QCOMPARE(y->minorTickCount(), 2);
    QCOMPARE(y->labelFormat(), QStringLiteral("%X"));
    for (QValueAxis *axis : {x, y}) {
        QCOMPARE(axis->gridLineColor(), QColor(23, 44, 11));
        QCOMPARE(axis->minorGridLineColor(), QColor(23, 44, 11));
        QCOMPARE(axis->linePen().color(), QColor(0, 157, 157));
        QCOMPARE(axis->linePen().width(), 1);
        QCOMPARE(axis->linePen().style(), Qt::SolidLine);
    }

    // Comparing whole lists also catches a second series or axis, such as one added twice.
    QCOMPARE(chart->series(), QList<QAbstractSeries *>{series});
    QCOMPARE(chart->axes(Qt::Horizontal), QList<QAbstractAxis *>{x});
    QCOMPARE(chart->axes(Qt::Vertical), QList<QAbstractAxis *>{y});
    QCOMPARE(x->alignment(), Qt::AlignBottom);
    QCOMPARE(y->alignment(), Qt::AlignLeft);
    // Being in the chart is not enough: a series is scaled by an axis only when it is attached to
    // it.
    QCOMPARE(series->attachedAxes().size(), 2);
    QVERIFY(!chart->isBackgroundVisible());
    QVERIFY(!chart->legend()->isVisible());
    // Starts at -1, so margins that were never filled in cannot pass as 0.
    qreal left = -1, top = -1, right = -1, bottom = -1;
    chart->getWindowFrameMargins(&left, &top, &right, &bottom);
    // The rectangle only bundles four numbers for one comparison; right and bottom stand in the
    // places of width and height.
    QCOMPARE(QRectF(left, top, right, bottom), QRectF(0, 0, 0, 0));

    auto *view = widget<QGraphicsView>("graphicsView");
    QCOMPARE(view->scene(), MainWindowProbe::scene(w));
    QList<QGraphicsItem *> topLevel;
    // The scene also lists the chart's inner items, such as axes and labels. Those have a parent,
    // so keeping the parentless ones leaves what was added to the scene directly.
    for (QGraphicsItem *item : MainWindowProbe::scene(w)->items()) {
        if (!item->parentItem())
            topLevel << item;
    }
    QCOMPARE(topLevel, QList<QGraphicsItem *>{chart});
    QCOMPARE(view->contentsMargins(), QMargins(0, 0, 0, 0));
}

// The x range ends at 10 or at the number of bytes, whichever is larger.
void TestPeriphery::chartPlotsChunk_data()
{
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<qreal>("rangeEnd");

    // Eleven different values from 0 to 200 in steps of 20, so a swapped or shifted point shows.
    QByteArray ramp;
    for (int i = 0; i < 11; ++i)
        ramp.append(char(i * 20));
    QTest::newRow("empty") << QByteArray() << 10.0;
    QTest::newRow("10 bytes") << ramp.left(10) << 10.0;
    // The first size that widens the axis: the last point sits at x = 10, but the range ends at
    // the count, 11.
    QTest::newRow("11 bytes") << ramp << 11.0;
    // The points must be 255, 128, 127 and 0, not negative values from a signed char. The explicit
    // length 4 keeps the final zero byte, which would otherwise end the string.
    QTest::newRow("high bytes unsigned") << QByteArray("\xff\x80\x7f\x00", 4) << 10.0;
}

void TestPeriphery::chartPlotsChunk()
{
    QFETCH(QByteArray, chunk);
    QFETCH(qreal, rangeEnd);
    MainWindow &w = *window;

    MainWindowProbe::plot(w, chunk);

    const QVector<QPointF> points = MainWindowProbe::series(w)->pointsVector();
    // Checked before the loop, which would otherwise index past the end of a series that is too
    // short.
    QCOMPARE(points.size(), chunk.size());
    for (int i = 0; i < chunk.size(); ++i)
        QCOMPARE(points[i], QPointF(i, quint8(chunk[i])));
    QCOMPARE(MainWindowProbe::axisX(w)->min(), 0.0);
    QCOMPARE(MainWindowProbe::axisX(w)->max(), rangeEnd);
    QCOMPARE(MainWindowProbe::axisY(w)->min(), 0.0);
    QCOMPARE(MainWindowProbe::axisY(w)->max(), 255.0);
}

// A long chunk followed by a short one: the 500 old points must go, and the axis must shrink back
// from 500 to 10.
void TestPeriphery::chartShowsOnlyLatestChunk()
{
    MainWindow &w = *window;
    QSplineSeries *series = MainWindowProbe::series(w);

    MainWindowProbe::plot(w, QByteArray(500, '\x41'));
    QCOMPARE(series->count(), 500);
    QCOMPARE(MainWindowProbe::axisX(w)->max(), 500.0);

    // The spies are created after the first plot, so they count the signals of the second one
    // alone.
    QSignalSpy replaced(series, &QXYSeries::pointsReplaced);
    QSignalSpy added(series, &QXYSeries::pointAdded);
    MainWindowProbe::plot(w, QByteArray("\x01\xfe\x80", 3));

    QCOMPARE(series->pointsVector(), (QVector<QPointF>{{0, 1}, {1, 254}, {2, 128}}));
    QCOMPARE(MainWindowProbe::axisX(w)->min(), 0.0);
    QCOMPARE(MainWindowProbe::axisX(w)->max(), 10.0);
    // The curve is handed over in one piece, not point by point.
    QCOMPARE(replaced.count(), 1);
    QCOMPARE(added.count(), 0);
}

// The expected sizes follow from the view: the scene rectangle is 4 narrower and 5 lower than it,
// the chart 62 wider and 35 higher. For 400 x 200 this gives 396 x 195 and 462 x 235.
void TestPeriphery::paintFitsSceneToView()
{
    MainWindow &w = *window;
    auto *view = widget<QGraphicsView>("graphicsView");
    QGraphicsScene *scene = MainWindowProbe::scene(w);
    QChart *chart = MainWindowProbe::chart(w);

    view->setFixedSize(400, 200);
    w.show();
    // A window that is not exposed gets no paint events, and the fitting is expected to happen on
    // painting.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_COMPARE(view->size(), QSize(400, 200));
    // update only schedules a paint, so the checks that follow poll until the new sizes appear.
    w.update();
    QTRY_COMPARE(scene->sceneRect(), QRectF(30, 20, 396, 195));
    QTRY_COMPARE(chart->size(), QSizeF(462, 235));
    QCOMPARE(chart->pos(), QPointF(0, 0));

    // Follows the view when it changes size.
    view->setFixedSize(300, 100);
    QTRY_COMPARE(view->size(), QSize(300, 100));
    w.update();
    // The same offsets from 300 x 100: 296 x 95 here, and 362 x 135 for the chart.
    QTRY_COMPARE(scene->sceneRect(), QRectF(30, 20, 296, 95));
    QTRY_COMPARE(chart->size(), QSizeF(362, 135));
}

// A row names a field and the text put into it, then what all three fields must show afterwards.
// The edited field is included, since it is rewritten in normal form too.
void TestPeriphery::converter_data()
{
    QTest::addColumn<QString>("presetField"); // a field set before the edit, or empty
    QTest::addColumn<QString>("presetText");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("bin");
    QTest::addColumn<QString>("dec");
    QTest::addColumn<QString>("hex");

    const QString bin = QStringLiteral("lineEdit_Bin");
    const QString dec = QStringLiteral("lineEdit_Dec");
    const QString hex = QStringLiteral("lineEdit_Hex");
    // 31 ones are 2147483647, the largest positive 32-bit signed value; 32 ones are beyond it.
    const QString ones31(31, QLatin1Char('1'));
    const QString ones32(32, QLatin1Char('1'));

    QTest::newRow("binary 101") << ""
                                << "" << bin << "101"
                                << "101"
                                << "5"
                                << "5";
    QTest::newRow("hex ff upper-cased") << ""
                                        << "" << hex << "ff"
                                        << "11111111"
                                        << "255"
                                        << "FF";
    // 10 * 256 + 11 * 16 + 12 = 2748, and the typed letters come back in upper case.
    QTest::newRow("hex mixed case") << ""
                                    << "" << hex << "aBc"
                                    << "101010111100"
                                    << "2748"
                                    << "ABC";
    QTest::newRow("decimal to both") << ""
                                     << "" << dec << "1000"
                                     << "1111101000"
                                     << "1000"
                                     << "3E8";
    // The typed 0101 becomes 101, because the field is rewritten from the number.
    QTest::newRow("binary leading zeros") << ""
                                          << "" << bin << "0101"
                                          << "101"
                                          << "5"
                                          << "5";
    QTest::newRow("decimal leading zeros") << ""
                                           << "" << dec << "007"
                                           << "111"
                                           << "7"
                                           << "7";
    QTest::newRow("hex leading zero") << ""
                                      << "" << hex << "0F"
                                      << "1111"
                                      << "15"
                                      << "F";
    QTest::newRow("largest value") << ""
                                   << "" << bin << ones31 << ones31 << "2147483647"
                                   << "7FFFFFFF";

    // Texts that count as 0 pull every field to 0 once the others change.
    QTest::newRow("binary digit 2") << dec << "5" << bin << "2"
                                    << "0"
                                    << "0"
                                    << "0";
    // The preset and the edit use the same field. The 5 fills the others with 101 and 5, so there
    // is something to change when 5a counts as 0.
    QTest::newRow("decimal letter") << dec << "5" << dec << "5a"
                                    << "0"
                                    << "0"
                                    << "0";
    QTest::newRow("emptied field") << hex << "1F" << hex << ""
                                   << "0"
                                   << "0"
                                   << "0";
    QTest::newRow("minus alone") << dec << "5" << hex << "-"
                                 << "0"
                                 << "0"
                                 << "0";
    // 4294967295 does not fit a signed 32-bit number, so it counts as 0 instead of wrapping to -1.
    QTest::newRow("32 ones") << dec << "5" << bin << ones32 << "0"
                             << "0"
                             << "0";
    // 2147483648, one above the largest value accepted; the next row enters the same number in
    // decimal.
    QTest::newRow("hex 80000000") << dec << "5" << hex << "80000000"
                                  << "0"
                                  << "0"
                                  << "0";
    QTest::newRow("decimal 2147483648") << dec << "5" << dec << "2147483648"
                                        << "0"
                                        << "0"
                                        << "0";
    // ... but when the others already show 0 nothing changes, the typed text stays.
    QTest::newRow("zero already shown") << dec << "0" << bin << "2"
                                        << "2"
                                        << "0"
                                        << "0";

    // The 64-digit binary form does not parse back; the hex field keeps the
    // 64-bit two's complement written last by the outer slot.
    QTest::newRow("negative decimal") << ""
                                      << "" << dec << "-5"
                                      << "0"
                                      << "0"
                                      << "FFFFFFFFFFFFFFFB";
}

void TestPeriphery::converter()
{
    QFETCH(QString, presetField);
    QFETCH(QString, presetText);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, bin);
    QFETCH(QString, dec);
    QFETCH(QString, hex);

    // The rows without a preset rely on empty fields at the start.
    for (const char *name : {"lineEdit_Bin", "lineEdit_Dec", "lineEdit_Hex"})
        QVERIFY(widget<QLineEdit>(name)->text().isEmpty());
    if (!presetField.isEmpty())
        widget<QLineEdit>(presetField.toLatin1().constData())->setText(presetText);

    // setText emits textChanged, as typing does, but not textEdited. It emits nothing if the text
    // is the same as before.
    widget<QLineEdit>(field.toLatin1().constData())->setText(text);

    QCOMPARE(widget<QLineEdit>("lineEdit_Bin")->text(), bin);
    QCOMPARE(widget<QLineEdit>("lineEdit_Dec")->text(), dec);
    QCOMPARE(widget<QLineEdit>("lineEdit_Hex")->text(), hex);
}

void TestPeriphery::colorThenSize()
{
    QCOMPARE(pickColor({chooseColor(QColor(10, 20, 30))}), 1);
    // No font part yet: the size slot has not run.
    QCOMPARE(viewStyle(), kBase + QStringLiteral("color: rgb(10, 20, 30);"));
    // The swatch button shows the chosen colour through its own style sheet, separate from the
    // view's.
    QCOMPARE(swatchStyle(),
             QStringLiteral("QPushButton{border: 0px solid green;background-color: rgb(10, 20, 30)}"));

    // The spin box signals only a changed value, so the size must differ from the current one for
    // the slot to run.
    widget<QSpinBox>("spinBox_TextSize")->setValue(14);
    QCOMPARE(viewStyle(), kBase + fontPart(14) + QStringLiteral("color: rgb(10, 20, 30);"));

    // The spin box keeps the size inside 8 to 60.
    widget<QSpinBox>("spinBox_TextSize")->setValue(99);
    // 99 is cut to 60 before the style is built.
    QCOMPARE(viewStyle(), kBase + fontPart(60) + QStringLiteral("color: rgb(10, 20, 30);"));
}

// The reverse order of the test above: the colour choice must keep the font part that the size
// slot added.
void TestPeriphery::sizeThenColor()
{
    widget<QSpinBox>("spinBox_TextSize")->setValue(20);
    // No colour was chosen yet, so the size slot fills in the default one.
    QCOMPARE(viewStyle(), kBase + fontPart(20) + QStringLiteral("color: rgb(0, 157, 157);"));

    QCOMPARE(pickColor({chooseColor(QColor(255, 0, 128))}), 1);
    QCOMPARE(viewStyle(), kBase + fontPart(20) + QStringLiteral("color: rgb(255, 0, 128);"));
    QCOMPARE(swatchStyle(),
             QStringLiteral("QPushButton{border: 0px solid green;background-color: rgb(255, 0, 128)}"));
}

void TestPeriphery::cancelledColorKeepsLook()
{
    // Before any choice: the form's own looks stay.
    const QString formView = viewStyle();
    const QString formSwatch = swatchStyle();
    // The 1 shows that the dialog did open, so the unchanged looks come from cancelling and not
    // from a click that did nothing.
    QCOMPARE(pickColor({cancel()}), 1);
    QCOMPARE(viewStyle(), formView);
    QCOMPARE(swatchStyle(), formSwatch);

    // After a choice: that colour stays, also through a later size change.
    QCOMPARE(pickColor({chooseColor(QColor(1, 2, 3))}), 1);
    const QString chosenView = viewStyle();
    const QString chosenSwatch = swatchStyle();
    QCOMPARE(pickColor({cancel()}), 1);
    QCOMPARE(viewStyle(), chosenView);
    QCOMPARE(swatchStyle(), chosenSwatch);
    // The style is built anew here, which would reveal a cancelled dialog that had overwritten the
    // remembered colour.
    widget<QSpinBox>("spinBox_TextSize")->setValue(12);
    QCOMPARE(viewStyle(), kBase + fontPart(12) + QStringLiteral("color: rgb(1, 2, 3);"));
}

// An existing file brings a second dialog, the replace question. The longer old content would
// leave a tail behind if the save did not cut the file.
void TestPeriphery::saveWritesViewText_data()
{
    QTest::addColumn<QByteArray>("existing"); // empty: no file before the save
    QTest::addColumn<QString>("viewText");

    QTest::newRow("empty view") << QByteArray() << QString();
    QTest::newRow("shorter text over longer file")
        << QByteArray("an older and much longer content\nwith two lines\n") << QStringLiteral("short\ntext");
    // These characters take several bytes each in UTF-8, so a save in a local 8-bit encoding would
    // give other bytes.
    QTest::newRow("chinese text") << QByteArray() << QString::fromUtf8("串口数据：温度 23℃\n第二行");
    QTest::newRow("empty view over a file") << QByteArray("old") << QString();
}

void TestPeriphery::saveWritesViewText()
{
    QFETCH(QByteArray, existing);
    QFETCH(QString, viewText);

    // A folder of its own, so the listing at the end holds nothing but what the save made.
    QTemporaryDir target;
    QVERIFY(target.isValid());
    const QString path = target.filePath(QStringLiteral("received.txt"));
    QVector<DialogStep> steps{chooseFile(path)};
    // The old file must be on disk before the click, or the replace question would not come and
    // its step would have nothing to answer.
    if (!existing.isEmpty()) {
        QVERIFY(writeFile(path, existing));
        steps << confirmReplace();
    }
    widget<QPlainTextEdit>("plainTextEdit_Receive_SerialPort")->setPlainText(viewText);

    // One dialog for a new file, two for an existing one; a warning on top would make the count
    // too high.
    QCOMPARE(save(steps), steps.size());

    // An empty view must still produce a file, of zero length.
    QVERIFY(QFile::exists(path));
    QCOMPARE(readAll(path), viewText.toUtf8());
    // Hidden files are listed too, so a temporary file left beside the result would be noticed.
    QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"received.txt"});
}

void TestPeriphery::cancelledSaveDoesNothing()
{
    widget<QPlainTextEdit>("plainTextEdit_Receive_SerialPort")->setPlainText(QStringLiteral("text"));
    // Only the save dialog comes; a warning after it would count as a second one.
    QCOMPARE(save({cancel()}), 1);
}

void TestPeriphery::failedSaveWarns()
{
    QTemporaryDir target;
    QVERIFY(target.isValid());
    // The folder is only named, never created, so the file cannot be opened for writing.
    const QString missingFolder = target.filePath(QStringLiteral("no-such-folder"));
    const QString path = missingFolder + QStringLiteral("/received.txt");
    widget<QPlainTextEdit>("plainTextEdit_Receive_SerialPort")->setPlainText(QStringLiteral("text"));

    SeenBox warning;
    // The save dialog comes first and the warning second. The local SeenBox is filled by the time
    // save returns.
    QCOMPARE(save({chooseFile(path), readWarning(&warning)}), 2);

    QCOMPARE(warning.icon, QMessageBox::Warning);
    QCOMPARE(warning.parent, static_cast<QWidget *>(window.get()));
    QVERIFY(!warning.title.isEmpty());
    // The message is expected to show the path in the platform's own notation, so the path is
    // converted before the search.
    QVERIFY2(warning.text.contains(QDir::toNativeSeparators(path)), qPrintable(warning.text));
    // The reason follows the file name.
    QVERIFY2(warning.text.length() > QDir::toNativeSeparators(path).length() + 8, qPrintable(warning.text));
    // A failed save must not create the missing folder.
    QVERIFY(!QFileInfo::exists(missingFolder));
}

int main(int argc, char **argv)
{
    // The file dialog keeps its history in the user's settings: keep those out of the home folder.
    QTemporaryDir configHome;
    if (!configHome.isValid())
        return 1;
    // Set before the application object exists, so nothing in it can read the old value first. The
    // folder object is declared before the application and so is removed after it.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
    QApplication app(argc, argv);
    TestPeriphery test;
    // The number of failed tests becomes the exit code, so 0 means that none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_periphery.moc"
