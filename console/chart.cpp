/*
 * Draws the bytes of a chunk as a curve, with the position in the chunk along x and the byte value
 * along y. The setup makes the series, axes, chart and scene; it has to run before the first paint
 * and the first chunk, because the other two functions use those objects unchecked. A chunk
 * replaces the curve before it, and painting the window refits the chart to its view.
 */
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "styles.h"

#include <QGraphicsScene>
#include <QPen>
#include <QPointF>
#include <QVector>
#include <QtCharts/QChart>
#include <QtCharts/QSplineSeries>
#include <QtCharts/QValueAxis>

using namespace QtCharts;

void MainWindow::ChartSerialDataInitialize()
{
    ChartSeries = new QSplineSeries(this);
    QPen seriesPen;
    seriesPen.setWidth(1);
    seriesPen.setColor(QColor(0, 255, 204));
    ChartSeries->setPen(seriesPen);

    const QColor gridColor(23, 44, 11);
    const QPen axisPen(accentColor());

    AxisX = new QValueAxis(this);
    AxisX->setRange(0, 10);
    AxisX->setGridLineColor(gridColor);
    AxisX->setMinorGridLineColor(gridColor);
    AxisX->setTickCount(11);
    AxisX->setMinorTickCount(1);
    AxisX->setLabelFormat(QStringLiteral("%d"));
    AxisX->setLinePen(axisPen);

    AxisY = new QValueAxis(this);
    AxisY->setRange(0, 255);
    AxisY->setGridLineColor(gridColor);
    AxisY->setMinorGridLineColor(gridColor);
    // Six ticks cut 0 to 255 into steps of 51, so the labels read 0, 33, 66, 99, CC and FF.
    AxisY->setTickCount(6);
    AxisY->setMinorTickCount(2);
    AxisY->setLabelFormat(QStringLiteral("%X"));
    AxisY->setLinePen(axisPen);

    Chart = new QChart(nullptr, Qt::WindowFlags());
    Chart->setBackgroundVisible(false);
    Chart->legend()->hide();
    Chart->setWindowFrameMargins(0, 0, 0, 0);

    // addAxis + attachAxis is what the deprecated setAxisX/setAxisY do.
    Chart->addSeries(ChartSeries);
    // An axis must be in the series' chart before attachAxis accepts it.
    Chart->addAxis(AxisX, Qt::AlignBottom);
    ChartSeries->attachAxis(AxisX);
    Chart->addAxis(AxisY, Qt::AlignLeft);
    ChartSeries->attachAxis(AxisY);

    ChartScene = new QGraphicsScene(this);
    ChartScene->addItem(Chart);
    ui->graphicsView->setScene(ChartScene);
    ui->graphicsView->setContentsMargins(0, 0, 0, 0);
}

void MainWindow::Graphics_Chart(QByteArray Data)
{
    ChartSeries->clear();
    AxisX->setRange(0, 10);

    const int count = Data.size();
    QVector<QPointF> points;
    points.reserve(count);
    for (int i = 0; i < count; ++i)
        points.append(QPointF(i, static_cast<unsigned char>(Data.at(i))));

    // Ten bytes end at x = 9 and fit the default range; 25 bytes widen it to 0 to 25.
    if (count > 10)
        AxisX->setRange(0, count);
    // One replace per chunk: adding point by point redraws the curve each time.
    ChartSeries->replace(points);
}

void MainWindow::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    const int width = ui->graphicsView->width();
    const int height = ui->graphicsView->height();
    ChartScene->setSceneRect(30, 20, width - 4, height - 5);
    const QRectF sceneRect = ChartScene->sceneRect();
    // The chart reaches past the scene rectangle by 30 on the left, 36 on the right and 20 above
    // and below, which crops its outer margins.
    Chart->resize(sceneRect.width() + 66, sceneRect.height() + 40);
}
