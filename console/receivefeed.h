#ifndef RECEIVEFEED_H
#define RECEIVEFEED_H

#include "displayhold.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QPlainTextEdit;

// Feeds received chunks, one paragraph each, into a receive view. A chunk that follows
// another within the hold waits, with any others, for one common update: laying out the
// view (and relabelling and plotting, which batchShown drives) for each chunk of a flood
// alone would cost far more than reading it. The view keeps only the recent paragraphs,
// so hours of traffic cannot fill memory, and it keeps following the newest text while
// the user has not scrolled away from it.
class ReceiveFeed : public QObject
{
    Q_OBJECT

public:
    static constexpr int kHoldMs = 50;
    // The view's bounds (the newest paragraph always stays).
    static constexpr int kMaxBlocks = 1000;
    static constexpr int kMaxChars = 2 * 1024 * 1024;
    // A hold ends early once this much has gathered.
    static constexpr int kMaxBatchParagraphs = 1000;
    static constexpr int kMaxBatchChars = 2 * 1024 * 1024;

    explicit ReceiveFeed(QPlainTextEdit *view, QObject *parent = nullptr);

    // One chunk, rendered as the view shows it; the chunk itself goes with batchShown.
    void append(const QString &paragraph, const QByteArray &chunk);
    // Shows what is held now (a save must not wait for the hold).
    void flush();
    // Drops the held paragraphs, for a view that is being cleared. The held chunks
    // still count: batchShown still comes at the hold's end.
    void discardHeld();
    bool isHolding() const { return hold.isHolding(); }

signals:
    // A batch reached the view; newestChunk is the last chunk appended before it.
    void batchShown(const QByteArray &newestChunk);

private:
    void show();

    QPlainTextEdit *view = nullptr;
    DisplayHold hold{kHoldMs};
    QStringList heldParagraphs;
    int heldChars = 0;
    QByteArray newestChunk;
    // The scroll bar's value where the last batch left a view that follows, or -1.
    int followValue = -1;
};

#endif // RECEIVEFEED_H
