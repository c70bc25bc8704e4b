/*
 * Sets up a dialog without a window frame, so the form's close button takes the title bar's place.
 */
#include "dialog_openfailed.h"
#include "ui_dialog_openfailed.h"

Dialog_OpenFailed::Dialog_OpenFailed(QWidget *parent) : QDialog(parent), ui(new Ui_Dialog_OpenFailed)
{
    ui->setupUi(this);
    connect(ui->pushButton_Close, &QPushButton::clicked, this, &QDialog::close);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
}

Dialog_OpenFailed::~Dialog_OpenFailed()
{
    delete ui;
}
