// Saves a picture of each page of the main window, for the README:
//   talvimor_screenshots <output folder>
// Run it with QT_QPA_PLATFORM=offscreen from a scratch working directory, so that
// no settings files are read or written where they matter.
#include "mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(outDir);

    MainWindow window;
    window.resize(1100, 620);
    window.show();
    auto *stack = window.findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));

    int failures = 0;
    auto grabPage = [&](int index, const QString &name) {
        stack->setCurrentIndex(index);
        QCoreApplication::processEvents();
        if (!window.grab().save(QDir(outDir).filePath(name)))
            ++failures;
    };
    QTimer::singleShot(300, &app, [&] {
        grabPage(0, QStringLiteral("serial-page.png"));
        grabPage(1, QStringLiteral("ethernet-page.png"));
        app.quit();
    });
    app.exec();
    return failures == 0 ? 0 : 1;
}
