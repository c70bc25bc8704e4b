#include "mainwindow.h"
#include "ui_mainwindow.h"

void MainWindow::on_comboBox_EthernetModel_currentIndexChanged(int) {}
void MainWindow::on_pushButton_BuildEthernet_clicked() {}
void MainWindow::on_pushButton_RemoveEthernet_clicked() {}
void MainWindow::TcpServerNewConnected(QString, QString) {}
void MainWindow::TcpServerDisconnected(QString, QString) {}
void MainWindow::TcpClientConnected(QString) {}
void MainWindow::TcpReadData(QString, QByteArray) {}
void MainWindow::RedisplayEthernetData() {}
void MainWindow::RenderEthernetBuffer(const QByteArray &) {}
void MainWindow::on_treeWidget_EthernetList_currentItemChanged(QTreeWidgetItem *, QTreeWidgetItem *) {}
void MainWindow::on_pushButton_SendEthernetData_clicked() {}
void MainWindow::on_pushButton_ClearEthernetData_clicked() {}
