#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "crc16.h"
#include "modbusreply.h"
#include "modbustext.h"

namespace {
// Refresh ticks an entry stays in the view after its last reply.
constexpr int EntryLife = 80;
} // namespace

void MainWindow::SerialPortDataAnalysis(QByteArray Data)
{
    const std::optional<core::ModbusReply> reply = core::decodeModbusReply(Data);
    if (!reply)
        return;

    for (ModbusText *entry : qAsConst(ModbusTextList)) {
        if (*entry->Key == reply->key) {
            *entry->Display = reply->display;
            *entry->Life = EntryLife;
            return;
        }
    }

    auto *entry = new ModbusText;
    *entry->Key = reply->key;
    *entry->Display = reply->display;
    *entry->Life = EntryLife;
    ModbusTextList.append(entry);
}

QByteArray MainWindow::CreatCRC(QByteArray Data)
{
    return core::crc16ModbusBytes(Data, core::CrcOrder::LowFirst);
}

void MainWindow::RefreshModbusView()
{
    QString text;
    for (ModbusText *entry : qAsConst(ModbusTextList)) {
        if (*entry->Life > 1) {
            --*entry->Life;
            text += *entry->Display;
            text += QLatin1Char('\n');
        }
    }
    // Rewritten on every tick, shown or hidden, so that faded entries leave the view.
    ui->plainTextEdit_ModbusData->setPlainText(text);
}

void MainWindow::on_checkBox_IsAnalyzeModbus_clicked(bool checked)
{
    ui->plainTextEdit_ModbusData->setVisible(checked);
}
