/*
 * Forwards reads and calls from test code to the private widgets, counters, lists and methods of
 * the MainWindow passed in. It keeps no state, so a result reflects that window's members at the
 * moment of the call. Accessors that return a reference let the caller replace the member itself;
 * those that return a pointer only reach the object behind it.
 */
#ifndef PROBE_H
#define PROBE_H

// White-box access to MainWindow's private members for the tests, the benchmarks and
// the soak programs; MainWindow declares this class its friend.
#include "mainwindow.h"

#include <QByteArray>
#include <QVector>

// Friendship goes by name and scope: renaming this class or moving it into a namespace without
// changing MainWindow's friend declaration stops these bodies compiling.
class MainWindowProbe
{
public:
    // Serial side and status bar.
    static QSerialPort *port(MainWindow &w) { return w.SerialPort; }
    static QLabel *sentLabel(MainWindow &w) { return w.label_SendBytes; }
    static QLabel *receivedLabel(MainWindow &w) { return w.label_ReceiveBytes; }
    static QPushButton *clearCount(MainWindow &w) { return w.pushButton_ClearCount; }
    // Being a reference, received(w) = 0 writes the window's own counter; the assignment alone
    // does not touch the label's text.
    static qint64 &received(MainWindow &w) { return w.ReceiveBytes; }
    static qint64 &sent(MainWindow &w) { return w.SendBytes; }
    static QMovie *serialMovie(MainWindow &w) { return w.SerialMovie; }
    static QTimer *serialMovieTimer(MainWindow &w) { return w.SerialMovieTimer; }

    // Modbus analysis.
    static QVector<ModbusText *> &entries(MainWindow &w) { return w.ModbusTextList; }
    static QTimer *modbusTimer(MainWindow &w) { return w.ModbusRefreshTimer; }
    static void refresh(MainWindow &w) { w.RefreshModbusView(); }
    static QByteArray crc(MainWindow &w, const QByteArray &data) { return w.CreatCRC(data); }
    // The caller supplies the chunk, so no bytes have to arrive on the port first.
    static void analyse(MainWindow &w, const QByteArray &chunk) { w.SerialPortDataAnalysis(chunk); }

    // Chart.
    static void plot(MainWindow &w, const QByteArray &chunk) { w.Graphics_Chart(chunk); }
    static QtCharts::QSplineSeries *series(MainWindow &w) { return w.ChartSeries; }
    static QtCharts::QValueAxis *axisX(MainWindow &w) { return w.AxisX; }
    static QtCharts::QValueAxis *axisY(MainWindow &w) { return w.AxisY; }
    static QtCharts::QChart *chart(MainWindow &w) { return w.Chart; }
    static QGraphicsScene *scene(MainWindow &w) { return w.ChartScene; }

    // Ethernet page.
    static QVector<EthernetConnect *> &links(MainWindow &w) { return w.EthernetConnectList; }
    static QMovie *ethernetMovie(MainWindow &w) { return w.EthernetMovie; }
    static QTimer *ethernetMovieTimer(MainWindow &w) { return w.EthernetMovieTimer; }
};

#endif // PROBE_H
