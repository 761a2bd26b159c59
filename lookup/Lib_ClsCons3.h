#pragma once
// The lookup driver: the one object through which a form opens a lookup. The caller
// sets CampoDevuelto (and Checks / UsaCantidades), calls ConsultaSearch with a table
// name or a full SELECT, and reads ValorDevuelto, Valores and Cantidades. The driver
// builds the statement, shows the list or tree dialog modally, keeps the choice and
// resets the settings that hold for one call only.
//
// One instance serves the run: gConsultas (app/ConsultasDriver.h), reached as this
// class with Lib_ClsCons3::Global().
#include "app/ConsultasDriver.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class Lib_ClsCons3 : public ConsultasDriver {
public:
    // Reads its configuration: MostrarStockenConsultas, Stk_Nivel1..4, UsaConsultaLike.
    Lib_ClsCons3();
    ~Lib_ClsCons3() override;

    // Start-up hand-over (gConnString, gUsarMascarasConsultas, gRutaMascaraConsultas).
    void Configurar(const QString& connString, bool usarMascarasConsultas,
                    const QString& rutaMascaraConsultas) override;

    // ---- public members --------------------------------------------------------------------
    QVariant StkNivel1, StkNivel2, StkNivel3, StkNivel4;
    QString MuestraStock;
    std::shared_ptr<QStringList> CmpsDevueltos;   // the suite's member; lookups take the argument of this name
    std::shared_ptr<QStringList> Valores;         // last lookup: checked values or the chosen row's columns
    std::shared_ptr<QList<double>> Cantidades;    // last list lookup: quantities of the checked rows
    bool Checks = false;                          // next lookup offers check boxes
    QVariant ValorDevuelto;                       // CampoDevuelto of the chosen row ("" on cancel)
    QString gConnString;
    QString gRutaMascaraConsultas;
    bool gUsarMascarasConsultas = false;
    bool UsaCantidades = false;
    QString CampoDevuelto;                        // column returned by the next lookup

    // ---- operations ------------------------------------------------------------------------
    // Lets the operator check options; each option's first character "1" pre-checks it.
    // Leaves the checked texts in Valores (no collection on cancel); returns "".
    QString CheckOpciones(const QString& Titulo, const std::shared_ptr<QStringList>& CmpsDevueltos,
                          const QStringList& Opc);
    // Lets the operator pick one option; returns its text ("" on cancel).
    QString MenuOpciones(const QString& Titulo, const QStringList& Opc);

    // SQL: a table or view name, or a complete SELECT statement.
    // CmpsDevueltos: names of the columns put into Valores for the chosen row; emptied
    //   and the caller's pointer cleared afterwards.
    // Clave: text put into the first search box. CampoBusqueda (in/out): search and
    //   ORDER BY column. Where (in/out): extra condition, rewritten.
    // SentenciaOpcional: statement used instead of one built from the columns.
    // TreeView: the tree dialog. ValoresDefault: pre-checked values ("@10" widens columns).
    void ConsultaSearch(const QString& SQL, std::shared_ptr<QStringList>* CmpsDevueltos = nullptr,
                        const QString& Clave = {}, QString* CampoBusqueda = nullptr, QString* Where = nullptr,
                        const QString& SentenciaOpcional = {}, bool TreeView = false,
                        const QString& ValoresDefault = {});

    // Lets the operator pick one line of a text file; returns it as stored ("" on cancel
    // or when the file is missing, after a message).
    QString ConsultaDesdeArchivo(const QString& Titulo, const QString& QueArchivo, const QString& Separador = {});

    // ---- ours -------------------------------------------------------------------------------
    // The statement the last ConsultaSearch handed to a dialog ("" when it ended early).
    QString UltimaSentencia() const { return ultimaSentencia_; }
    bool UsaConsultaLike() const { return usaConsultaLike_; }

    // The process-wide driver (gConsultas) as this class; registers the factory when no
    // driver is registered yet.
    static Lib_ClsCons3& Global();

private:
    QString opciones(const QString& Titulo, const QStringList& filas, const QStringList& anchos, bool casillas,
                     const QList<bool>& marcadas, bool devolverValores);

    bool usaConsultaLike_ = false;
    QString ultimaSentencia_;
};

// Installs the lookup driver's factory for gConsultas (the program's main may call it;
// linking this library installs it too).
void RegistrarConsultas();
