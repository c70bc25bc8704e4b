/*
 * Declares the window whose members carry the state shared by the serial page, the Ethernet page
 * and the status bar. The object pointers start as null and are filled during construction or
 * later, so the order of the setup steps decides when a member may be used. Qt, Modbus and
 * Ethernet classes are only named here, which keeps their headers out of the files that include
 * this one.
 */
#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include "styles.h"

#include <QByteArray>
#include <QMainWindow>
#include <QString>
#include <QVector>
#include <QtCharts/QChartGlobal>

class QGraphicsScene;
class QLabel;
class QMovie;
class QPaintEvent;
class QPushButton;
class QSerialPort;
class QTimer;
class QTreeWidgetItem;

// These chart classes live in the QtCharts namespace; declared outside it, they would be different
// types.
QT_CHARTS_BEGIN_NAMESPACE
class QChart;
class QSplineSeries;
class QValueAxis;
QT_CHARTS_END_NAMESPACE

class DialogAbout;
class DisplayHold;
class Dialog_OpenFailed;
class EthernetConnect;
class ModbusText;
class ReceiveFeed;
class Ui_MainWindow;

// The one main window: serial page, Ethernet page and status bar. Its member
// functions live in files by topic (serial port, settings, Modbus, chart, ...).
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

public slots:
    void ReadSerialPortData();
    void SerialPortDataAnalysis(QByteArray Data);
    void CloseSeriaoPort();
    void SendSerialPortData(QByteArray SData);
    void ConfigSetWriteSendWidget1(int Model, int Time, bool Hl, QString Text, int Pointsize);
    void ConfigSetWriteSendWidget2(int Model, int Time, bool Hl, QString Text, int Pointsize);
    void TcpServerNewConnected(QString EthernetTieele, QString AddressAndPort);
    void TcpServerDisconnected(QString EthernetTieele, QString AddressAndPort);
    void TcpClientConnected(QString EthernetTieele);
    void TcpReadData(QString EthernetTieele, QByteArray TcpClientData);
    void RedisplayEthernetData();

private slots:
    // The slots named on_object_signal are connected by name in setupUi. Renaming a slot here or
    // its widget in the form breaks the link without a compile error.
    void on_checkBox_IsAnalyzeModbus_clicked(bool checked);
    void on_pushButton_Open_clicked();
    void on_pushButton_ReceiveTextColor_clicked();
    void on_spinBox_TextSize_valueChanged(int arg1);
    // Each of the three number fields rewrites the other two: FF in Hex gives 11111111 and 255.
    // Text that is not a number in its base, or is too large for an int, counts as 0.
    void on_lineEdit_Bin_textChanged(const QString &arg1);
    void on_lineEdit_Dec_textChanged(const QString &arg1);
    void on_lineEdit_Hex_textChanged(const QString &arg1);
    void on_pushButton_SaveText_clicked();
    void on_pushButton_BuildEthernet_clicked();
    void on_pushButton_RemoveEthernet_clicked();
    void on_pushButton_SendEthernetData_clicked();
    // Either item can be null: current when nothing is left to select, previous at the first
    // selection.
    void on_treeWidget_EthernetList_currentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void on_comboBox_EthernetModel_currentIndexChanged(int index);
    void on_pushButton_ClearEthernetData_clicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Meant to run once, from the constructor; a second call would build another chart and another
    // set of status bar widgets.
    void Initialize();
    void StatusBarSet();
    void SerialPortInitialize();
    // The steps of SerialPortInitialize.
    void CreateActivityAnimations();
    void CreateSerialPort();
    void ConnectSendPanels();
    void CreateCountersAndTimers();
    void ConnectCloseOnChange();
    void ChartSerialDataInitialize();
    void ConfigSetRead();
    void ConfigSetWrite();
    void Graphics_Chart(QByteArray Data);
    QByteArray CreatCRC(QByteArray Data);

    // Helpers of the topic files.
    void RefreshModbusView();
    void ShowSerialCounters();
    void RenderEthernetBuffer(const QByteArray &buffer, int mode);
    void ShowHeldEthernetData();
    void DropHeldEthernetData();
    void DeleteEthernetLinks();

    // 64 bits wide, because a 32-bit count would overflow past 2147483647 bytes.
    qint64 SendBytes = 0;
    qint64 ReceiveBytes = 0;
    QLabel *label_SendBytes = nullptr;
    QLabel *label_ReceiveBytes = nullptr;
    QPushButton *pushButton_ClearCount = nullptr;
    QPushButton *pushButton_SerialPage = nullptr;
    QPushButton *pushButton_EthernetPage = nullptr;
    QPushButton *pushButton_About = nullptr;
    QString ReceiveFontStyle;
    // Starts from the accent colour, while the font part above starts empty.
    QString ReceiveColorStyle = colorStylePart(accentColor());
    // The window owns the scene, the scene owns the chart, and the chart owns its series and axes
    // once they are added, so none of them is deleted by hand.
    QGraphicsScene *ChartScene = nullptr;
    QtCharts::QChart *Chart = nullptr;
    QtCharts::QValueAxis *AxisX = nullptr;
    QtCharts::QValueAxis *AxisY = nullptr;
    QtCharts::QSplineSeries *ChartSeries = nullptr;
    QMovie *SerialMovie = nullptr;
    QSerialPort *SerialPort = nullptr;
    Dialog_OpenFailed *OpenFailedDialog = nullptr;
    // Kept between showings: a QR code the user has revealed stays visible the next time, as only
    // the dialog's constructor hides it.
    DialogAbout *AboutDialog = nullptr;
    QTimer *SerialMovieTimer = nullptr;
    // Owns its entries, which the destructor deletes; an entry deleted earlier must also leave the
    // list, or it would be freed twice.
    QVector<ModbusText *> ModbusTextList;
    QTimer *ModbusRefreshTimer = nullptr;
    QMovie *EthernetMovie = nullptr;
    QVector<EthernetConnect *> EthernetConnectList;
    QTimer *EthernetMovieTimer = nullptr;
    Ui_MainWindow *ui = nullptr;
    // Paces the receive view, the received counter's label and the chart (serialport.cpp).
    ReceiveFeed *SerialFeed = nullptr;
    // Ethernet receive view updates held back during a burst: the newest copy of the shown
    // buffer and the show mode it came in (ethernetpage.cpp).
    DisplayHold *EthernetDisplayHold = nullptr;
    // QByteArray shares its data until one side changes, so taking this copy is cheap by itself.
    QByteArray HeldEthernetBuffer;
    int HeldEthernetMode = 0;

    // The serial ingest bench goes through it too, for the port and the received total.
    friend class MainWindowProbe; // white-box access for the test suite
};

#endif // MAINWINDOW_H
