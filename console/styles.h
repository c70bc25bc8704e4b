#ifndef STYLES_H
#define STYLES_H

#include <QColor>
#include <QString>

// The accent colour of the window's own texts, button labels and chart axes (#009d9d).
QColor accentColor();

// The push-button style sheet shared by the forms and the status bar, with its
// border width (px), font size (pt) and padding (px) filled in.
QString buttonStyle(int borderPx, int fontPt, int paddingPx);

// The status bar's style sheet.
QString statusBarStyle();

// Fixed first part of the style sheets that the receive view and the send
// panels rebuild when their font size or text colour changes.
extern const char *const kTextBoxBaseStyle;

// kTextBoxBaseStyle followed by the box's own parts.
QString textBoxStyle(const QString &parts);

// "font: %dpt \"微软雅黑\";\n" and "color: rgb(%d, %d, %d);"
QString fontStylePart(int pointSize);
QString colorStylePart(const QColor &color);

// A colour button showing its colour: "SELECTOR{border: 0px solid green;background-color: rgb(r, g, b)}".
QString swatchStyle(const QString &selector, const QColor &color);

#endif // STYLES_H
