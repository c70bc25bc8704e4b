#include "sendwidget.h"

SendWidget::SendWidget(QWidget *parent) : QWidget(parent) {}
SendWidget::~SendWidget() = default;

QByteArray SendWidget::ChoseChars(QString Text) { Q_UNUSED(Text); return QByteArray(); }
QByteArray SendWidget::GetTextValue(QByteArray Chars) { Q_UNUSED(Chars); return QByteArray(); }
void SendWidget::on_pushButton_CRC_clicked() {}
void SendWidget::on_verticalSlider_Font_valueChanged(int) {}
void SendWidget::on_pushButton_Send_clicked() {}
void SendWidget::on_spinBox_CycleTime_valueChanged(int) {}
void SendWidget::on_checkBox_stateChanged(int) {}
void SendWidget::on_comboBox_SendMode_currentIndexChanged(int) {}
void SendWidget::on_radioButton_LH_toggled(bool) {}
void SendWidget::on_plainTextEdit_Send_textChanged() {}
void SendWidget::on_pushButton_TextColor_clicked() {}
void SendWidget::ConfigReadSlot_Send(int, int, bool, QString, int) {}
void SendWidget::TextReSet(QByteArray) {}
QByteArray SendWidget::CreatCRC(QByteArray) { return QByteArray(); }
void SendWidget::FontSet(int) {}
void SendWidget::ConfigWrite() {}
void SendWidget::StartUp() {}
