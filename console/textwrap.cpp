#include "textwrap.h"

#include "wrapcost.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

namespace {

bool anyCostly(QTextBlock block, const QTextBlock &last)
{
    for (; block.isValid(); block = block.next()) {
        if (core::wordWrapIsCostly(block.text()))
            return true;
        if (block == last)
            break;
    }
    return false;
}

} // namespace

void keepWrappingCheap(QPlainTextEdit *box)
{
    QTextDocument *doc = box->document();
    // The document tells of a change before its layout hears of it, so the mode chosen
    // here is the one that lays out the new text.
    QObject::connect(doc, &QTextDocument::contentsChange, box, [box, doc](int from, int, int added) {
        const QTextBlock last = doc->findBlock(qMin(from + added, doc->characterCount() - 1));
        bool costly = anyCostly(doc->findBlock(from), last);
        if (!costly && box->wordWrapMode() == QTextOption::WrapAnywhere) {
            // A box emptied on its way to new text (as a redraw does) keeps its mode, so
            // that a text like the last is laid out once, not again after a switch.
            if (doc->isEmpty())
                return;
            costly = anyCostly(doc->begin(), doc->lastBlock());
        }
        box->setWordWrapMode(costly ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
    });
}
