/*
 * Uses a running single-shot timer as the hold and a flag to remember requests that arrive during
 * it.
 */
#include "displayhold.h"

DisplayHold::DisplayHold(int holdMs, QObject *parent) : QObject(parent)
{
    timer.setSingleShot(true);
    timer.setInterval(holdMs);
    connect(&timer, &QTimer::timeout, this, [this] {
        // Keep holding while updates keep coming; a quiet hold ends it.
        if (pending) {
            fire();
            // With a hold of 100 ms, requests at 0, 30 and 60 redraw at 0 and 100, and the hold
            // runs on to 200.
            timer.start();
        }
    });
}

void DisplayHold::request()
{
    if (timer.isActive()) {
        pending = true;
        return;
    }
    fire();
    timer.start();
}

void DisplayHold::flush()
{
    // The timer is left running, so later requests still wait for its end.
    if (pending)
        fire();
}

void DisplayHold::discard()
{
    pending = false;
}

void DisplayHold::fire()
{
    pending = false;
    emit due();
}
