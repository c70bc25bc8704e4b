#ifndef CORE_WRAPCOST_H
#define CORE_WRAPCOST_H

#include <QStringView>

namespace core {

// Whether wrapping this paragraph at word boundaries costs far more than wrapping it
// anywhere. For every line it fills, Qt's word wrapping first measures the rest of the
// unbroken run it is in, so a run costs about the square of its length: a paragraph
// counts as costly once its runs, longer than a line, cost more than one run of 4096
// characters would.
bool wordWrapIsCostly(QStringView paragraph);

} // namespace core

#endif // CORE_WRAPCOST_H
