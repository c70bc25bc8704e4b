#include "mainwindow.h"
#include "ui_mainwindow.h"

namespace {

// Printing goes through 64 bits, so a negative value shows as its 64-bit two's
// complement in bases 2 and 16.
QString printed(int value, int base)
{
    QString text;
    text.setNum(static_cast<qint64>(value), base);
    return text;
}

} // namespace

// Each write below that changes a field runs that field's own slot at once; the
// chain settles when no write changes a text any more.

void MainWindow::on_lineEdit_Bin_textChanged(const QString &arg1)
{
    const int value = arg1.toInt(nullptr, 2);
    ui->lineEdit_Dec->setText(printed(value, 10));
    ui->lineEdit_Hex->setText(printed(value, 16).toUpper());
}

void MainWindow::on_lineEdit_Dec_textChanged(const QString &arg1)
{
    const int value = arg1.toInt(nullptr, 10);
    ui->lineEdit_Bin->setText(printed(value, 2));
    ui->lineEdit_Hex->setText(printed(value, 16).toUpper());
}

void MainWindow::on_lineEdit_Hex_textChanged(const QString &arg1)
{
    const int value = arg1.toInt(nullptr, 16);
    ui->lineEdit_Bin->setText(printed(value, 2));
    ui->lineEdit_Dec->setText(printed(value, 10));
}
