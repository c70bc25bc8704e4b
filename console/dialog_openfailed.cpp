#include "dialog_openfailed.h"

Dialog_OpenFailed::Dialog_OpenFailed(QWidget *parent) : QDialog(parent) {}
Dialog_OpenFailed::~Dialog_OpenFailed() = default;
