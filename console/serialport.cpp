#include "mainwindow.h"
#include "ui_mainwindow.h"

void MainWindow::SerialPortInitialize() {}
void MainWindow::on_pushButton_Open_clicked() {}
void MainWindow::CloseSeriaoPort() {}
void MainWindow::ReadSerialPortData() {}
void MainWindow::SendSerialPortData(QByteArray SData) { Q_UNUSED(SData); }
