#include "sendwidget.h"

#include "crc16.h"
#include "hex.h"
#include "styles.h"
#include "textwrap.h"
#include "ui_sendwidget.h"

#include <QColor>
#include <QColorDialog>
#include <QScopedValueRollback>
#include <QTimer>

namespace {
const char kTextModeName[] = "字符串";
} // namespace

SendWidget::SendWidget(QWidget *parent) : QWidget(parent), ui(new Ui_SendWidget)
{
    ui->setupUi(this);
    keepWrappingCheap(ui->plainTextEdit_Send);
    connect(ui->pushButton_Clear, &QPushButton::clicked, ui->plainTextEdit_Send, &QPlainTextEdit::clear);
    StartUp();
}

SendWidget::~SendWidget()
{
    delete ui;
}

void SendWidget::StartUp()
{
    CycleTimer = new QTimer(this);
    connect(CycleTimer, &QTimer::timeout, this, [this] {
        // Emitting the signal runs the by-name send slot without animating the button.
        if (!ui->plainTextEdit_Send->toPlainText().isEmpty())
            emit ui->pushButton_Send->clicked(false);
    });
}

QByteArray SendWidget::ChoseChars(QString Text)
{
    return core::hexCharsFromText(Text);
}

QByteArray SendWidget::GetTextValue(QByteArray Chars)
{
    return core::bytesFromHexChars(Chars);
}

void SendWidget::TextReSet(QByteArray Bytes)
{
    ui->plainTextEdit_Send->setPlainText(core::hexPairs(Bytes, core::LetterCase::Upper));
}

QByteArray SendWidget::CreatCRC(QByteArray Bytes)
{
    if (ui->radioButton_LH->isChecked())
        return core::crc16ModbusBytes(Bytes, core::CrcOrder::LowFirst);
    if (ui->radioButton_HL->isChecked())
        return core::crc16ModbusBytes(Bytes, core::CrcOrder::HighFirst);
    return QByteArray();
}

void SendWidget::FontSet(int PointSize)
{
    FontStyle = fontStylePart(PointSize);
    ui->plainTextEdit_Send->setStyleSheet(textBoxStyle(ColorStyle + FontStyle));
}

void SendWidget::ConfigWrite()
{
    if (Restoring)
        return;
    emit ConfigWirteSignal(ui->comboBox_SendMode->currentIndex(), ui->spinBox_CycleTime->value(),
                           ui->radioButton_HL->isChecked(), ui->plainTextEdit_Send->toPlainText(),
                           ui->verticalSlider_Font->value());
}

void SendWidget::on_pushButton_CRC_clicked()
{
    const QString text = ui->plainTextEdit_Send->toPlainText();
    if (text.isEmpty() || ui->comboBox_SendMode->currentText() == QString::fromUtf8(kTextModeName))
        return;
    QByteArray bytes = GetTextValue(ChoseChars(text));
    bytes.append(CreatCRC(bytes));
    TextReSet(bytes);
}

void SendWidget::on_verticalSlider_Font_valueChanged(int value)
{
    FontSet(value);
}

void SendWidget::on_pushButton_Send_clicked()
{
    const QString text = ui->plainTextEdit_Send->toPlainText();
    if (text.isEmpty())
        return;
    QByteArray bytes;
    if (ui->comboBox_SendMode->currentText() == QString::fromUtf8(kTextModeName)) {
        bytes = text.toUtf8();
    } else {
        bytes = GetTextValue(ChoseChars(text));
        TextReSet(bytes);
    }
    emit SendWidget_SendData(bytes);
}

void SendWidget::on_spinBox_CycleTime_valueChanged(int)
{
    // A new period only takes effect when periodic sending is switched on again.
    ui->checkBox->setChecked(false);
    ConfigWrite();
}

void SendWidget::on_checkBox_stateChanged(int)
{
    if (ui->checkBox->isChecked())
        CycleTimer->start(ui->spinBox_CycleTime->value());
    else
        CycleTimer->stop();
}

void SendWidget::on_comboBox_SendMode_currentIndexChanged(int)
{
    ConfigWrite();
}

// Every switch between the two radio buttons toggles this one, so it covers both.
void SendWidget::on_radioButton_LH_toggled(bool)
{
    ConfigWrite();
}

void SendWidget::on_plainTextEdit_Send_textChanged()
{
    ConfigWrite();
}

void SendWidget::on_pushButton_TextColor_clicked()
{
    const QColor color = QColorDialog::getColor(QColor(QString::fromUtf8("选择颜色")), nullptr, QString(),
                                                QColorDialog::ColorDialogOptions());
    // A cancelled dialog returns an invalid colour: keep the text and the swatch as they are.
    if (!color.isValid())
        return;
    ui->pushButton_TextColor->setStyleSheet(swatchStyle(QStringLiteral("#pushButton_TextColor"), color));
    ColorStyle = colorStylePart(color);
    FontSet(10);
}

void SendWidget::ConfigReadSlot_Send(int Model, int Time, bool Hl, QString text, int pointsize)
{
    // The change slots still run, but what they would report is only being restored.
    const QScopedValueRollback<bool> holdReports(Restoring, true);
    ui->comboBox_SendMode->setCurrentIndex(Model);
    ui->spinBox_CycleTime->setValue(Time);
    if (Hl)
        ui->radioButton_HL->setChecked(true);
    ui->plainTextEdit_Send->setPlainText(text);
    ui->verticalSlider_Font->setValue(pointsize);
    ColorStyle = colorStylePart(accentColor());
}
