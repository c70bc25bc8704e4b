// Modal dialogs block the call that opens them, so a test answers them from a timer.
#ifndef TESTS_MODAL_H
#define TESTS_MODAL_H

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVector>
#include <QWidget>

#include <functional>

// Runs `trigger` while a 20 ms timer hands each new active modal widget to `answer`, once
// per widget (one that was answered may stay active for a moment after the next closes).
// Polling ends when `answer` returns false; after `timeoutMs` every modal still open is
// closed, so that a dialog nobody expected cannot hang the test.
inline void pollModals(const std::function<void()> &trigger, const std::function<bool(QWidget *)> &answer,
                       int timeoutMs)
{
    QVector<QPointer<QWidget>> answered;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || answered.contains(modal))
            return;
        answered.append(modal);
        if (!answer(modal))
            poll.stop();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&] {
        poll.stop();
        while (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    poll.start();
    deadline.start(timeoutMs);
    trigger();
}

// Runs `check` (if any) on the modal dialog that `trigger` opens, then closes it. Returns
// whether a dialog appeared.
inline bool withModal(const std::function<void()> &trigger,
                      const std::function<void(QWidget *)> &check = nullptr)
{
    bool seen = false;
    pollModals(
        trigger,
        [&](QWidget *modal) {
            seen = true;
            if (check)
                check(modal);
            modal->close();
            return false;
        },
        5000);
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
    pollModals(
        trigger,
        [&](QWidget *modal) {
            if (seen < steps.size())
                steps[seen](modal);
            else
                QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
            ++seen;
            return true;
        },
        10000);
    return seen;
}

#endif // TESTS_MODAL_H
