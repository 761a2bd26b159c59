#pragma once
// The print form of the cheque books: for a range of book numbers, the detail of the
// books (once per book) or the certificates of books already printed.
#include <QDialog>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class FrmPrintChequeras : public QDialog {
    Q_OBJECT
public:
    explicit FrmPrintChequeras(QWidget* parent = nullptr);

    void cmdReporte_Click();

    std::vector<QLineEdit*> txtFields;   // 0 "Desde", 1 "Hasta"
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QRadioButton* optChequeras = nullptr;
    QRadioButton* optCertificados = nullptr;
    QPushButton* cmdReporte = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool FormKeyDown(int key);
};
