// The receive feed on a real view: the hold that paces its updates, the batch limits,
// the view's bounds and the following of the newest text.
#include "displayhold.h"
#include "receivefeed.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QtTest>

#include <memory>

namespace {

// A paragraph as the hexadecimal mode renders a full read of the port (4 KB): blanks
// between the pairs, 12 K characters.
QString hexParagraph(int seed)
{
    const QString pair = QStringLiteral("%1 ").arg(seed % 256, 2, 16, QLatin1Char('0')).toUpper();
    return pair.repeated(4096);
}

QString numbered(int i)
{
    return QStringLiteral("chunk %1").arg(i);
}

QByteArray chunkOf(const QSignalSpy &spy, int i)
{
    return spy.at(i).at(0).toByteArray();
}

} // namespace

class TestReceiveFeed : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void holdShowsFirstAtOnceAndTheRestAtItsEnd();
    void holdFlushAndDiscard();
    void holdPacesAStream();
    void firstChunkAtOnceBurstTogether();
    void emptyReadIsAParagraph();
    void batchLimit_data();
    void batchLimit();
    void boundsKeepTheNewest_data();
    void boundsKeepTheNewest();
    void followsTheNewestUntilScrolledAway();
    void discardHeldKeepsTheCount();

private:
    // True when the bottom of the view shows its last paragraph.
    bool bottomShowsLast() const;

    std::unique_ptr<QPlainTextEdit> view;
    std::unique_ptr<ReceiveFeed> feed;
};

void TestReceiveFeed::init()
{
    view.reset(new QPlainTextEdit);
    view->resize(400, 300);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    feed.reset(new ReceiveFeed(view.get()));
}

void TestReceiveFeed::cleanup()
{
    feed.reset();
    view.reset();
}

bool TestReceiveFeed::bottomShowsLast() const
{
    const QPoint bottom(10, view->viewport()->height() - 10);
    return view->cursorForPosition(bottom).block().blockNumber() ==
           view->document()->lastBlock().blockNumber();
}

void TestReceiveFeed::holdShowsFirstAtOnceAndTheRestAtItsEnd()
{
    DisplayHold hold(50);
    QSignalSpy due(&hold, &DisplayHold::due);

    hold.request();
    QCOMPARE(due.count(), 1); // the view was quiet
    QVERIFY(!hold.isHolding());
    hold.request();
    hold.request();
    QCOMPARE(due.count(), 1);
    QVERIFY(hold.isHolding());
    QTRY_COMPARE_WITH_TIMEOUT(due.count(), 2, 2000); // both at the hold's end, together
    QVERIFY(!hold.isHolding());

    // A quiet hold ends the holding: what comes after it is shown at once.
    QTest::qWait(4 * 50);
    QCOMPARE(due.count(), 2);
    hold.request();
    QCOMPARE(due.count(), 3);
}

void TestReceiveFeed::holdFlushAndDiscard()
{
    DisplayHold hold(1000);
    QSignalSpy due(&hold, &DisplayHold::due);

    hold.flush(); // nothing held
    QCOMPARE(due.count(), 0);
    hold.request();
    hold.request();
    QVERIFY(hold.isHolding());
    hold.flush();
    QCOMPARE(due.count(), 2);
    QVERIFY(!hold.isHolding());

    hold.request(); // still within the hold
    QVERIFY(hold.isHolding());
    hold.discard();
    QVERIFY(!hold.isHolding());
    hold.flush();
    QCOMPARE(due.count(), 2);
}

void TestReceiveFeed::holdPacesAStream()
{
    const int holdMs = 50;
    DisplayHold hold(holdMs);
    QSignalSpy due(&hold, &DisplayHold::due);
    QElapsedTimer clock;
    clock.start();
    int requests = 0;
    while (clock.elapsed() < 400) {
        hold.request();
        ++requests;
        QTest::qWait(5);
    }
    QTRY_VERIFY(!hold.isHolding()); // the last one shown at the hold's end
    const qint64 elapsed = clock.elapsed();
    // At most one update per hold (a timer may fire a little early), and more than the
    // first alone.
    QVERIFY2(due.count() >= 2 && due.count() <= elapsed * 11 / (10 * holdMs) + 1,
             qPrintable(QStringLiteral("%1 updates for %2 requests in %3 ms")
                            .arg(due.count())
                            .arg(requests)
                            .arg(elapsed)));
}

void TestReceiveFeed::firstChunkAtOnceBurstTogether()
{
    QSignalSpy shown(feed.get(), &ReceiveFeed::batchShown);
    feed->append(QStringLiteral("a"), QByteArray("A"));
    QCOMPARE(view->toPlainText(), QStringLiteral("a"));
    QCOMPARE(shown.count(), 1);
    QCOMPARE(chunkOf(shown, 0), QByteArray("A"));

    feed->append(QStringLiteral("b"), QByteArray("B"));
    feed->append(QStringLiteral("c"), QByteArray("C"));
    QVERIFY(feed->isHolding());
    QCOMPARE(view->toPlainText(), QStringLiteral("a"));
    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 2, 2000);
    QCOMPARE(view->toPlainText(), QStringLiteral("a\nb\nc"));
    QCOMPARE(chunkOf(shown, 1), QByteArray("C")); // the newest chunk of the batch

    // A save takes what is held at once.
    feed->append(QStringLiteral("d"), QByteArray("D"));
    QVERIFY(feed->isHolding());
    feed->flush();
    QCOMPARE(view->toPlainText(), QStringLiteral("a\nb\nc\nd"));
    QCOMPARE(shown.count(), 3);
}

void TestReceiveFeed::emptyReadIsAParagraph()
{
    view->setPlainText(QStringLiteral("x"));
    feed->append(QString(), QByteArray());
    QCOMPARE(view->document()->blockCount(), 2);
    QCOMPARE(view->toPlainText(), QStringLiteral("x\n"));
}

void TestReceiveFeed::batchLimit_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("hex");

    QTest::newRow("paragraphs") << ReceiveFeed::kMaxBatchParagraphs << false;
    // 4 KB reads in hexadecimal, until they pass the characters' limit.
    QTest::newRow("characters") << (ReceiveFeed::kMaxBatchChars + 12287) / 12288 << true;
}

void TestReceiveFeed::batchLimit()
{
    QFETCH(int, count);
    QFETCH(bool, hex);

    QSignalSpy shown(feed.get(), &ReceiveFeed::batchShown);
    feed->append(QStringLiteral("first"), QByteArray());
    // Without a turn of the event loop, so nothing ends the hold but the limit.
    for (int i = 0; i < count - 1; ++i)
        feed->append(hex ? hexParagraph(i) : numbered(i), QByteArray());
    QCOMPARE(shown.count(), 1);
    QVERIFY(feed->isHolding());
    const QString last = hex ? hexParagraph(255) : QStringLiteral("limit");
    feed->append(last, QByteArray("L"));
    QCOMPARE(shown.count(), 2);
    QVERIFY(!feed->isHolding());
    QCOMPARE(view->document()->lastBlock().text(), last);
    QCOMPARE(chunkOf(shown, 1), QByteArray("L"));
}

void TestReceiveFeed::boundsKeepTheNewest_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("hex");

    QTest::newRow("paragraphs") << 1500 << false;
    QTest::newRow("characters") << 400 << true;
}

void TestReceiveFeed::boundsKeepTheNewest()
{
    QFETCH(int, count);
    QFETCH(bool, hex);

    const auto paragraph = [&](int i) { return hex ? hexParagraph(i) : numbered(i); };
    // In batches of different sizes, as bursts come.
    for (int i = 0; i < count; ++i) {
        feed->append(paragraph(i), QByteArray());
        if (i % 97 == 0)
            feed->flush();
    }
    feed->flush();

    QTextDocument *doc = view->document();
    QVERIFY2(doc->blockCount() <= ReceiveFeed::kMaxBlocks, qPrintable(QString::number(doc->blockCount())));
    QVERIFY2(doc->characterCount() <= ReceiveFeed::kMaxChars,
             qPrintable(QString::number(doc->characterCount())));
    // Only what was beyond a bound went: one more paragraph would pass it.
    QVERIFY(doc->blockCount() == ReceiveFeed::kMaxBlocks ||
            doc->characterCount() + paragraph(0).size() + 1 > ReceiveFeed::kMaxChars);
    // The newest paragraphs, in order.
    int i = count - 1;
    for (QTextBlock b = doc->lastBlock(); b.isValid(); b = b.previous(), --i)
        QCOMPARE(b.text(), paragraph(i));
    QVERIFY(i >= 0);
}

void TestReceiveFeed::followsTheNewestUntilScrolledAway()
{
    QScrollBar *bar = view->verticalScrollBar();
    int next = 0;
    const auto batch = [&](int size) {
        for (int i = 0; i < size; ++i)
            feed->append(numbered(next++), QByteArray());
        feed->flush();
        // Painting lays out the text it shows, which makes the view taller.
        view->viewport()->repaint();
    };

    for (int round = 0; round < 5; ++round) {
        batch(60);
        QVERIFY2(bottomShowsLast(), qPrintable(QString::number(round)));
    }

    // Scrolled away by the user: the view stays where it is.
    bar->setValue(0);
    batch(60);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(view->cursorForPosition(QPoint(10, 10)).block().blockNumber(), 0);

    // Back at the end: following again.
    bar->setValue(bar->maximum());
    batch(60);
    QVERIFY(bottomShowsLast());
    batch(60);
    QVERIFY(bottomShowsLast());
}

void TestReceiveFeed::discardHeldKeepsTheCount()
{
    QSignalSpy shown(feed.get(), &ReceiveFeed::batchShown);
    feed->append(QStringLiteral("a"), QByteArray("A"));
    feed->append(QStringLiteral("b"), QByteArray("B"));
    QVERIFY(feed->isHolding());

    feed->discardHeld();
    view->clear();
    // The held chunk still ends its hold, for the label and the chart; the view stays empty.
    QVERIFY(feed->isHolding());
    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 2, 2000);
    QCOMPARE(chunkOf(shown, 1), QByteArray("B"));
    QCOMPARE(view->toPlainText(), QString());

    feed->append(QStringLiteral("c"), QByteArray("C"));
    QTRY_COMPARE_WITH_TIMEOUT(view->toPlainText(), QStringLiteral("c"), 2000);
    QCOMPARE(view->document()->blockCount(), 1);
}

QTEST_MAIN(TestReceiveFeed)
#include "tst_receivefeed.moc"
