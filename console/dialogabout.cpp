#include "dialogabout.h"
#include "ui_dialogabout.h"

DialogAbout::DialogAbout(QWidget *parent) : QDialog(parent), ui(new Ui_DialogAbout)
{
    ui->setupUi(this);
    connect(ui->pushButton_Close, &QPushButton::clicked, this, &QDialog::close);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // The QR code appears only once the user asks for it.
    ui->label_QrCode->hide();
}

DialogAbout::~DialogAbout()
{
    delete ui;
}

void DialogAbout::on_pushButton_Pay_clicked()
{
    ui->label_QrCode->show();
}
