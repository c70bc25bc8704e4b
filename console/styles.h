#ifndef STYLES_H
#define STYLES_H

#include <QString>

// The push-button style sheet shared by the forms and the status bar, with its
// border width (px), font size (pt) and padding (px) filled in.
QString buttonStyle(int borderPx, int fontPt, int paddingPx);

// Fixed first part of the style sheets that the receive view and the send
// panels rebuild when their font size or text colour changes.
extern const char *const kTextBoxBaseStyle;

// "font: %dpt \"微软雅黑\";\n" and "color: rgb(%d, %d, %d);"
QString fontStylePart(int pointSize);
QString colorStylePart(int red, int green, int blue);

#endif // STYLES_H
