#include "mainwindow.h"
#include "ui_mainwindow.h"

void MainWindow::on_pushButton_ReceiveTextColor_clicked() {}
void MainWindow::on_spinBox_TextSize_valueChanged(int) {}
void MainWindow::on_pushButton_SaveText_clicked() {}
