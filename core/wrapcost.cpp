#include "wrapcost.h"

#include <QChar>

namespace core {

namespace {
// Runs up to this long fit a line at any font size the boxes offer, and are measured once.
constexpr int kShortRun = 64;
constexpr qint64 kCheapestCostlyRun = 4096;
constexpr qint64 kBudget = kCheapestCostlyRun * kCheapestCostlyRun;

// Where the text layout may break a line: a blank that is not a no-break space (none of
// which is ASCII, so the common case needs no table).
bool breaksHere(QChar c)
{
    if (c.unicode() < 0x80)
        return c.isSpace();
    return c.isSpace() && c.decompositionTag() != QChar::NoBreak;
}
} // namespace

bool wordWrapIsCostly(QStringView paragraph)
{
    // The runs' squares add up to no more than the square of the whole.
    const int size = int(paragraph.size());
    if (size <= kCheapestCostlyRun)
        return false;
    qint64 cost = 0;
    // Any run that starts at `from` or later and is longer than a short one covers the
    // character kShortRun further on, so most text is passed over in steps of that size.
    int from = 0;
    while (from + kShortRun < size) {
        const int probe = from + kShortRun;
        if (breaksHere(paragraph[probe])) {
            from = probe + 1;
            continue;
        }
        int start = probe;
        while (start > from && !breaksHere(paragraph[start - 1]))
            --start;
        int end = probe + 1;
        while (end < size && !breaksHere(paragraph[end]))
            ++end;
        const qint64 run = end - start;
        if (run > kShortRun) {
            cost += run * run;
            if (cost > kBudget)
                return true;
        }
        from = end + 1;
    }
    return false;
}

} // namespace core
