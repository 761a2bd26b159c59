#pragma once
// The cheque-book module's startup form: the stored books on the paged grid (voided
// ones shaded when asked), and the entry and print forms opened over it.
#include <QWidget>
#include <functional>

class QCheckBox;
class QDialog;
class QPushButton;
namespace controls { class ZbDbGrid; }

class FrmBONOSGrid : public QWidget {
    Q_OBJECT
public:
    explicit FrmBONOSGrid(QWidget* parent = nullptr);
    ~FrmBONOSGrid() override;

    // Starts the run from lineaComando (empty: the process's own command line), then
    // loads the list.
    void Form_Load(const QString& lineaComando = {});

    void cmdCargar_Click();
    void cmdEdit_Click();
    void cmdPrint_Click();
    void cmdSalir_Click();

    controls::ZbDbGrid* ZbDbGrid1 = nullptr;
    QCheckBox* chkAnuladas = nullptr;
    QPushButton* cmdCargar = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdSalir = nullptr;

    // How the child forms are shown modally; tests drive them through their own.
    // An empty function restores QDialog::exec.
    using Abridor = std::function<void(QDialog& formulario)>;
    static void SetAbridor(Abridor abridor);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool FormKeyDown(int key);
    void PintarAnuladas();
    bool descargado_ = false;
};
