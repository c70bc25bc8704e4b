#include "mainwindow.h"
#include "ui_mainwindow.h"

void MainWindow::SerialPortDataAnalysis(QByteArray Data) { Q_UNUSED(Data); }
QByteArray MainWindow::CreatCRC(QByteArray Data) { Q_UNUSED(Data); return QByteArray(); }
void MainWindow::RefreshModbusView() {}
void MainWindow::on_checkBox_IsAnalyzeModbus_clicked(bool checked) { Q_UNUSED(checked); }
