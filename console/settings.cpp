#include "mainwindow.h"
#include "ui_mainwindow.h"

void MainWindow::ConfigSetRead() {}
void MainWindow::ConfigSetWrite() {}
void MainWindow::ConfigSetWriteSendWidget1(int, int, bool, QString, int) {}
void MainWindow::ConfigSetWriteSendWidget2(int, int, bool, QString, int) {}
