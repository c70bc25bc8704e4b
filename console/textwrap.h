#ifndef TEXTWRAP_H
#define TEXTWRAP_H

class QPlainTextEdit;

// Keeps the box wrapping its lines at word boundaries, as Qt does by default, while no
// paragraph in it makes that costly (core::wordWrapIsCostly); while one does, the whole
// box wraps anywhere, which lays out a long text without blanks in linear time.
void keepWrappingCheap(QPlainTextEdit *box);

#endif // TEXTWRAP_H
