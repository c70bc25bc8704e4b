#include "styles.h"

QString buttonStyle(int borderPx, int fontPt, int paddingPx)
{
    return QString::fromUtf8(" QPushButton {\n"
                             "color: #009d9d;\n"
                             "border: %1px solid #004159;\n"
                             "font: %2pt \"微软雅黑\";\n"
                             "border-radius: 8px;\n"
                             "padding: %3px;\n"
                             "background: qradialgradient(cx: 0.3, cy: -0.4,\n"
                             "fx: 0.3, fy: -0.4,\n"
                             "radius: 1.51, stop: 0 #003636, stop: 1 #00364a);\n"
                             "min-width: 80px;\n"
                             "}\n"
                             "\n"
                             "QPushButton:hover {\n"
                             "background: qradialgradient(cx: 0.3, cy: -0.4,\n"
                             "fx: 0.3, fy: -0.4,\n"
                             "radius: 1.51, stop: 0 #003636, stop: 1 #0ca3a6);\n"
                             "}\n"
                             "\n"
                             " QPushButton:pressed {\n"
                             "background: qradialgradient(cx: 0.4, cy: -0.1,\n"
                             "fx: 0.4, fy: -0.1,\n"
                             "radius: 1.51, stop: 0 #003636, stop: 1 #38454a);\n"
                             "}")
        .arg(borderPx)
        .arg(fontPt)
        .arg(paddingPx);
}

const char *const kTextBoxBaseStyle = "border: 1px solid #555;\n"
                                      "border-radius: 8px;\n"
                                      "padding: 6px;\n"
                                      "background-color: rgb(0, 50, 63);\n"
                                      "border-color: rgb(0, 148, 146);\n";

QString fontStylePart(int pointSize)
{
    return QString::asprintf("font: %dpt \"", pointSize) + QString::fromUtf8("微软雅黑") +
           QStringLiteral("\";\n");
}

QString colorStylePart(int red, int green, int blue)
{
    return QString::asprintf("color: rgb(%d, %d, %d);", red, green, blue);
}
