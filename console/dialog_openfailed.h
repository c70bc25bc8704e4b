/*
 * Declares a dialog that owns its generated form, named here without the header that defines it.
 */
#ifndef DIALOG_OPENFAILED_H
#define DIALOG_OPENFAILED_H

#include <QDialog>

class Ui_Dialog_OpenFailed;

class Dialog_OpenFailed : public QDialog
{
    Q_OBJECT

public:
    explicit Dialog_OpenFailed(QWidget *parent = nullptr);
    ~Dialog_OpenFailed() override;

private:
    Ui_Dialog_OpenFailed *ui = nullptr;
};

#endif // DIALOG_OPENFAILED_H
