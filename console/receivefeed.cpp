#include "receivefeed.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Drops the oldest paragraphs beyond the view's bounds, all in one edit. Inside an edit
// block the cursor does not lay out the text it passes, which moving by blocks (as the
// view's own block limit does) would do for every paragraph removed.
void trimToBounds(QPlainTextEdit *view)
{
    QTextDocument *doc = view->document();
    int extraBlocks = doc->blockCount() - ReceiveFeed::kMaxBlocks;
    int extraChars = doc->characterCount() - ReceiveFeed::kMaxChars;
    if (extraBlocks <= 0 && extraChars <= 0)
        return;
    const QTextBlock last = doc->lastBlock();
    QTextBlock keep = doc->firstBlock();
    while (keep != last && (extraBlocks > 0 || extraChars > 0)) {
        --extraBlocks;
        extraChars -= keep.length();
        keep = keep.next();
    }
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    cursor.setPosition(keep.position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
}

// The view lays out a batch of paragraphs only as it paints them, and grows taller then,
// which would leave a view that followed the newest text short of its end. Laying out
// what the bottom of the view shows, and scrolling there, keeps it following.
void followNewest(QPlainTextEdit *view)
{
    QAbstractTextDocumentLayout *layout = view->document()->documentLayout();
    qreal height = 0;
    for (QTextBlock b = view->document()->lastBlock(); b.isValid() && height < view->viewport()->height();
         b = b.previous())
        height += layout->blockBoundingRect(b).height(); // asking for the rectangle lays the block out
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
}

} // namespace

ReceiveFeed::ReceiveFeed(QPlainTextEdit *view, QObject *parent) : QObject(parent), view(view)
{
    // Bounded by the trim; no undo history either, which would keep every chunk.
    view->setUndoRedoEnabled(false);
    connect(&hold, &DisplayHold::due, this, &ReceiveFeed::show);
}

void ReceiveFeed::append(const QString &paragraph, const QByteArray &chunk)
{
    heldParagraphs.append(paragraph);
    heldChars += paragraph.size();
    newestChunk = chunk;
    hold.request();
    if (hold.isHolding() && (heldParagraphs.size() >= kMaxBatchParagraphs || heldChars >= kMaxBatchChars))
        hold.flush();
}

void ReceiveFeed::flush()
{
    hold.flush();
}

void ReceiveFeed::discardHeld()
{
    heldParagraphs.clear();
    heldChars = 0;
}

void ReceiveFeed::show()
{
    // Every chunk adds a paragraph (an empty read too), so an empty list means that the
    // held paragraphs were discarded: nothing to add to the view.
    if (!heldParagraphs.isEmpty()) {
        // One append for the whole batch: the view then lays out only what it paints,
        // where a single new paragraph would be laid out at once, and its predecessor again.
        const QString batch = heldParagraphs.join(QLatin1Char('\n'));
        heldParagraphs.clear();
        heldChars = 0;

        QScrollBar *bar = view->verticalScrollBar();
        // Following the newest text: at the end, or still where the last batch left it
        // (laying out older text above makes the view taller without moving its scroll bar).
        const bool following = bar->value() >= bar->maximum() || bar->value() == followValue;
        view->appendPlainText(batch);
        trimToBounds(view);
        if (following)
            followNewest(view);
        followValue = following ? bar->value() : -1;
    }
    const QByteArray chunk = newestChunk;
    newestChunk.clear();
    emit batchShown(chunk);
}
