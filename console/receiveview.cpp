#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "receivefeed.h"
#include "styles.h"

#include <QColor>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QSaveFile>
#include <QTextDocument>

void MainWindow::on_pushButton_ReceiveTextColor_clicked()
{
    // The initial colour's name names no colour, so the dialog starts from an invalid one.
    const QColor color = QColorDialog::getColor(QColor(QString::fromUtf8("选择颜色")), nullptr, QString(),
                                                QColorDialog::ColorDialogOptions());
    // A cancelled dialog returns an invalid colour: keep the one already chosen.
    if (!color.isValid())
        return;

    ReceiveColorStyle = colorStylePart(color);
    ui->pushButton_ReceiveTextColor->setStyleSheet(swatchStyle(QStringLiteral("QPushButton"), color));
    ui->plainTextEdit_Receive_SerialPort->setStyleSheet(textBoxStyle(ReceiveFontStyle + ReceiveColorStyle));
}

void MainWindow::on_spinBox_TextSize_valueChanged(int arg1)
{
    Q_UNUSED(arg1);
    ReceiveFontStyle = fontStylePart(ui->spinBox_TextSize->value());
    ui->plainTextEdit_Receive_SerialPort->setStyleSheet(textBoxStyle(ReceiveFontStyle + ReceiveColorStyle));
}

void MainWindow::on_pushButton_SaveText_clicked()
{
    const QString fileName =
        QFileDialog::getSaveFileName(this, QString::fromUtf8("选择保存位置"), QStringLiteral("C:/Document"),
                                     QString::fromUtf8("文本(*.txt *.doc);; 所有文件(*.*)"));
    if (fileName.isEmpty())
        return;

    // A save file replaces the target only once everything is written, so a failed
    // save leaves an existing file as it was; a successful one holds just the new
    // text. In a folder that takes no new files it writes the file in place.
    QSaveFile file(fileName);
    file.setDirectWriteFallback(true);
    bool saved = file.open(QIODevice::WriteOnly);
    if (saved) {
        SerialFeed->flush(); // chunks of a burst still held back belong to the text
        const QByteArray text = ui->plainTextEdit_Receive_SerialPort->document()->toPlainText().toUtf8();
        if (file.write(text) != text.size())
            file.cancelWriting();
        saved = file.commit();
    }
    if (!saved) {
        QMessageBox::warning(this, QString::fromUtf8("保存失败"),
                             QString::fromUtf8("无法保存到文件 %1：%2")
                                 .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    }
}
