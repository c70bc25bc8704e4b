#ifndef SENDWIDGET_H
#define SENDWIDGET_H

#include "styles.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

class QTimer;
class Ui_SendWidget;

// A send panel: turns its text into bytes (UTF-8 text or hexadecimal pairs), sends
// them once or periodically, appends a CRC-16/MODBUS on request and reports its
// settings whenever one of them changes.
class SendWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SendWidget(QWidget *parent = nullptr);
    ~SendWidget() override;

    QByteArray ChoseChars(QString Text);
    QByteArray GetTextValue(QByteArray Chars);

signals:
    QString SendWidget_SendData(QByteArray SerialData);
    void ConfigWirteSignal(int Model, int Time, bool Hl, QString text, int pointsize);

private slots:
    void on_pushButton_CRC_clicked();
    void on_verticalSlider_Font_valueChanged(int value);
    void on_pushButton_Send_clicked();
    void on_spinBox_CycleTime_valueChanged(int arg1);
    void on_checkBox_stateChanged(int arg1);
    void on_comboBox_SendMode_currentIndexChanged(int index);
    void on_radioButton_LH_toggled(bool checked);
    void on_plainTextEdit_Send_textChanged();
    void on_pushButton_TextColor_clicked();

public slots:
    void ConfigReadSlot_Send(int Model, int Time, bool Hl, QString text, int pointsize);

private:
    void TextReSet(QByteArray Bytes);
    QByteArray CreatCRC(QByteArray Bytes);
    void FontSet(int PointSize);
    void ConfigWrite();
    void StartUp();

    QTimer *CycleTimer = nullptr;
    QString FontStyle;
    QString ColorStyle = colorStylePart(accentColor());
    Ui_SendWidget *ui = nullptr;
    bool Restoring = false; // holds back settings reports while a restore runs
};

#endif // SENDWIDGET_H
