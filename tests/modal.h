// Modal dialogs block the call that opens them, so a test answers them from a timer.
#ifndef TESTS_MODAL_H
#define TESTS_MODAL_H

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVector>
#include <QWidget>

#include <functional>

// Generous: a dialog's first show on a loaded machine under the sanitizers takes seconds.
constexpr int kModalLimitMs = 60000;

// Runs `trigger` while a 20 ms timer hands each new active modal widget to `answer`, once
// per widget (one that was answered may stay active for a moment after the next closes).
// The timer looks until the dialog appears, however long the trigger takes to open it, and
// stays on while `trigger` runs: once `answer` returns false, or after `timeoutMs`, every
// modal still open or opened later is closed, so that no dialog can hang the test.
inline void pollModals(const std::function<void()> &trigger, const std::function<bool(QWidget *)> &answer,
                       int timeoutMs = kModalLimitMs)
{
    QVector<QPointer<QWidget>> answered;
    bool answering = true;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (!answering || clock.hasExpired(timeoutMs)) {
            answering = false;
            modal->close();
            return;
        }
        if (answered.contains(modal))
            return;
        answered.append(modal);
        answering = answer(modal);
    });
    poll.start();
    trigger();
}

// Runs `check` (if any) on the modal dialog that `trigger` opens, then closes it. Returns
// whether a dialog appeared.
inline bool withModal(const std::function<void()> &trigger,
                      const std::function<void(QWidget *)> &check = nullptr)
{
    bool seen = false;
    pollModals(trigger, [&](QWidget *modal) {
        seen = true;
        if (check)
            check(modal);
        modal->close();
        return false;
    });
    return seen;
}

// The texts of a dialog's labels, run together.
inline QString labelTexts(const QWidget *dialog)
{
    QString text;
    for (const QLabel *label : dialog->findChildren<QLabel *>())
        text += label->text();
    return text;
}

using DialogStep = std::function<void(QWidget *)>;

// Runs `trigger` and answers the modal dialogs it opens, one step per new dialog, in
// order. Steps act through queued calls, so that a dialog opened by the previous one's
// answer gets its own turn. Returns how many dialogs came; a dialog beyond the steps is
// rejected and counted too.
inline int answerDialogs(const std::function<void()> &trigger, const QVector<DialogStep> &steps)
{
    int seen = 0;
    pollModals(trigger, [&](QWidget *modal) {
        if (seen < steps.size())
            steps[seen](modal);
        else
            QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
        ++seen;
        return true;
    });
    return seen;
}

#endif // TESTS_MODAL_H
