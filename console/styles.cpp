#include "styles.h"

namespace {
const char kTextFontFamily[] = "微软雅黑";
} // namespace

QColor accentColor()
{
    return QColor(0, 157, 157);
}

QString buttonStyle(int borderPx, int fontPt, int paddingPx)
{
    return QStringLiteral(" QPushButton {\n"
                          "color: %1;\n"
                          "border: %2px solid #004159;\n")
               .arg(accentColor().name())
               .arg(borderPx) +
           fontStylePart(fontPt) +
           QStringLiteral("border-radius: 8px;\n"
                          "padding: %1px;\n"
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
               .arg(paddingPx);
}

QString statusBarStyle()
{
    return QStringLiteral("background-color: rgb(0, 54, 70); ") + colorStylePart(accentColor()) +
           QStringLiteral("font: 10pt");
}

const char *const kTextBoxBaseStyle = "border: 1px solid #555;\n"
                                      "border-radius: 8px;\n"
                                      "padding: 6px;\n"
                                      "background-color: rgb(0, 50, 63);\n"
                                      "border-color: rgb(0, 148, 146);\n";

QString textBoxStyle(const QString &parts)
{
    return QString::fromUtf8(kTextBoxBaseStyle) + parts;
}

QString fontStylePart(int pointSize)
{
    return QString::asprintf("font: %dpt \"", pointSize) + QString::fromUtf8(kTextFontFamily) +
           QStringLiteral("\";\n");
}

QString colorStylePart(const QColor &color)
{
    return QString::asprintf("color: rgb(%d, %d, %d);", color.red(), color.green(), color.blue());
}

QString swatchStyle(const QString &selector, const QColor &color)
{
    return selector + QString::asprintf("{border: 0px solid green;background-color: rgb(%d, %d, %d)}",
                                        color.red(), color.green(), color.blue());
}
