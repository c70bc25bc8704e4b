/*
 * Declares a dialog whose slot setupUi connects by name, so it must keep matching pushButton_Pay
 * in the form.
 */
#ifndef DIALOGABOUT_H
#define DIALOGABOUT_H

#include <QDialog>

class Ui_DialogAbout;

class DialogAbout : public QDialog
{
    Q_OBJECT

public:
    explicit DialogAbout(QWidget *parent = nullptr);
    ~DialogAbout() override;

private slots:
    void on_pushButton_Pay_clicked();

private:
    Ui_DialogAbout *ui = nullptr;
};

#endif // DIALOGABOUT_H
