#ifndef DISPLAYHOLD_H
#define DISPLAYHOLD_H

#include <QObject>
#include <QTimer>

// Paces a view's redraws: the first update after a quiet spell is shown at once, and
// those that follow within the hold are shown together at its end, so a burst costs
// one redraw per hold instead of one per chunk. The hold ends once a whole hold passes
// with nothing new.
class DisplayHold : public QObject
{
    Q_OBJECT

public:
    explicit DisplayHold(int holdMs, QObject *parent = nullptr);

    // Something new to show: at once when the view was quiet, else at the hold's end.
    void request();
    // Shows what is held now (a save or a switch of view must not wait for the hold).
    void flush();
    // Forgets what is held, so that nothing stale is shown at the hold's end.
    void discard();
    bool isHolding() const { return pending; }

signals:
    // Time to redraw.
    void due();

private:
    void fire();

    QTimer timer;
    bool pending = false;
};

#endif // DISPLAYHOLD_H
