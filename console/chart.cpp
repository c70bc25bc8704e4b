#include "mainwindow.h"
#include "ui_mainwindow.h"

void MainWindow::ChartSerialDataInitialize() {}
void MainWindow::Graphics_Chart(QByteArray Data) { Q_UNUSED(Data); }
void MainWindow::paintEvent(QPaintEvent *event) { Q_UNUSED(event); }
