/*
 * Shows the main window and runs Qt's event loop.
 */
#include "mainwindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Must be constructed before any widget.
    QApplication a(argc, argv);
    MainWindow w;
    w.show();
    return a.exec();
}
