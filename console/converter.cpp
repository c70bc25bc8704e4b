#include "mainwindow.h"
#include "ui_mainwindow.h"

void MainWindow::on_lineEdit_Bin_textChanged(const QString &) {}
void MainWindow::on_lineEdit_Dec_textChanged(const QString &) {}
void MainWindow::on_lineEdit_Hex_textChanged(const QString &) {}
