#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "sendwidget.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QSettings>
#include <QVariant>

namespace {

// The same strings on every platform; where they are not absolute (Linux) they are
// taken relative to the working directory.
const char kMainWindowIni[] = "C:/Talvimora/MainWindow.ini";
const char kSendWidget1Ini[] = "C:/Talvimora/SendWidget1.ini";
const char kSendWidget2Ini[] = "C:/Talvimora/SendWidget2.ini";

void restorePanel(const char *path, SendWidget *panel)
{
    const QSettings settings(QString::fromLatin1(path), QSettings::IniFormat);
    const int pointsize = settings.value(QStringLiteral("Pointsize"), QVariant()).toInt();
    const QString text = settings.value(QStringLiteral("Text"), QVariant()).toString();
    const bool hl = settings.value(QStringLiteral("Hl"), QVariant()).toBool();
    const int time = settings.value(QStringLiteral("Time"), QVariant()).toInt();
    const int model = settings.value(QStringLiteral("Model"), QVariant()).toInt();
    panel->ConfigReadSlot_Send(model, time, hl, text, pointsize);
}

void storePanel(const char *path, int model, int time, bool hl, const QString &text, int pointsize)
{
    QSettings settings(QString::fromLatin1(path), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Model"), model);
    settings.setValue(QStringLiteral("Time"), time);
    settings.setValue(QStringLiteral("Hl"), hl);
    settings.setValue(QStringLiteral("Text"), text);
    settings.setValue(QStringLiteral("Pointsize"), pointsize);
}

} // namespace

void MainWindow::ConfigSetRead()
{
    {
        const QSettings settings(QString::fromLatin1(kMainWindowIni), QSettings::IniFormat);
        const auto readInt = [&settings](const char *key) {
            return settings.value(QString::fromLatin1(key), QVariant()).toInt();
        };
        ui->plainTextEdit_Receive_SerialPort->setPlainText(
            settings.value(QStringLiteral("plainTextEdit_ReceiveData"), QVariant()).toString());
        ui->comboBox_ReceiveModel->setCurrentIndex(readInt("comboBox_ReveiveMode"));
        // Each index is applied right after it is read; the close-on-change handlers
        // that this runs find the port closed.
        ui->comboBox_PortName->setCurrentIndex(readInt("comboBox_PortName"));
        ui->comboBox_Baud->setCurrentIndex(readInt("comboBox_Baud"));
        ui->comboBox_DataBit->setCurrentIndex(readInt("comboBox_Databits"));
        ui->comboBox_Parity->setCurrentIndex(readInt("comboBox_Parity"));
        ui->comboBox_StopBit->setCurrentIndex(readInt("comboBox_StopBits"));
    }
    restorePanel(kSendWidget1Ini, ui->widget_Send1);
    restorePanel(kSendWidget2Ini, ui->widget_Send2);
}

void MainWindow::ConfigSetWrite()
{
    QSettings settings(QString::fromLatin1(kMainWindowIni), QSettings::IniFormat);
    settings.setValue(QStringLiteral("comboBox_PortName"), ui->comboBox_PortName->currentIndex());
    settings.setValue(QStringLiteral("comboBox_Baud"), ui->comboBox_Baud->currentIndex());
    settings.setValue(QStringLiteral("comboBox_Databits"), ui->comboBox_DataBit->currentIndex());
    settings.setValue(QStringLiteral("comboBox_Parity"), ui->comboBox_Parity->currentIndex());
    settings.setValue(QStringLiteral("comboBox_StopBits"), ui->comboBox_StopBit->currentIndex());
    settings.setValue(QStringLiteral("comboBox_ReveiveMode"), ui->comboBox_ReceiveModel->currentIndex());
}

void MainWindow::ConfigSetWriteSendWidget1(int Model, int Time, bool Hl, QString Text, int Pointsize)
{
    storePanel(kSendWidget1Ini, Model, Time, Hl, Text, Pointsize);
}

void MainWindow::ConfigSetWriteSendWidget2(int Model, int Time, bool Hl, QString Text, int Pointsize)
{
    storePanel(kSendWidget2Ini, Model, Time, Hl, Text, Pointsize);
}
