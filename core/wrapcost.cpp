#include "wrapcost.h"

#include <QChar>

namespace core {

namespace {
// Runs up to this long fit a line at any font size the boxes offer, and are measured once.
constexpr qint64 kShortRun = 64;
constexpr qint64 kBudget = qint64(4096) * 4096;

// Where the text layout may break a line: a blank that is not a no-break space.
bool breaksHere(QChar c)
{
    return c.isSpace() && c.decompositionTag() != QChar::NoBreak;
}
} // namespace

bool wordWrapIsCostly(QStringView paragraph)
{
    qint64 cost = 0;
    qint64 run = 0;
    for (const QChar c : paragraph) {
        if (!breaksHere(c)) {
            ++run;
            if (run > kShortRun && cost + run * run > kBudget)
                return true;
            continue;
        }
        if (run > kShortRun)
            cost += run * run;
        run = 0;
    }
    return false;
}

} // namespace core
