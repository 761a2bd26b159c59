// The column chooser's button and the saved column choice (TA_CONFIG_FORM, one row
// per program and user).
#include "controls/FrmCampos.h"
#include "controls/ZbDbGrid.h"
#include "app/ModGlobal.h"
#include "data/DataGlobals.h"
#include "platform/Prompter.h"
#include "platform/ui/CursorEspera.h"
#include "platform/Vb.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPushButton>

namespace controls {

namespace {

// A function-local static holds the installed column chooser; while it is empty, cmdColumnas_Click
// uses the FrmCampos dialog.
ZbDbGrid::Selector& selector()
{
    static ZbDbGrid::Selector s;
    return s;
}

// Copies the three inputs into the dialog, runs Form_Load before exec, then copies back Cancelar,
// the chosen columns, the ordinal and gCamposOrden.
void elegirConDialogo(ZbDbGrid::EleccionColumnas& e)
{
    FrmCampos dlg;
    dlg.gCampos = e.gCampos;
    dlg.gOrdinalSel = e.gOrdinalSel;
    dlg.gCamposSel = e.gCamposSel;
    dlg.Form_Load();
    dlg.exec();
    e.Cancelar = dlg.Cancelar;
    e.gCamposSel = dlg.gCamposSel;
    e.gOrdinalSel = dlg.gOrdinalSel;
    e.gCamposOrden = dlg.gCamposOrden;
}

// The executable's file name without its directory and last suffix.
QString programa() { return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(); }

// The three keys of the stored row, ready for a literal.
struct ClavesFila {
    QString F, U, N;
};
// F is the form key from the program and its command line, and U is the user name cut to 50
// characters, both escaped for a quoted literal. N is the fixed name @ZBDBGRID.
ClavesFila claves()
{
    return {vb::SqlEscape(ClaveFormulario(programa(), LineaComandoProceso())),
            vb::SqlEscape(gDB().gUsuario.left(50)), QStringLiteral("@ZBDBGRID")};
}

// LeerCampos and GrabaCampos both use this condition, so the row that is read is the same row that
// is replaced.
QString condicionFila(const ClavesFila& c)
{
    return QStringLiteral(" WHERE FORMULARIO = '") + c.F + QStringLiteral("' AND USUARIO= '") + c.U
        + QStringLiteral("' and Nombre = '") + c.N + QLatin1Char('\'');
}

} // namespace

void ZbDbGrid::SetSelectorColumnas(Selector s) { selector() = std::move(s); }

void ZbDbGrid::cmdColumnas_Click()
{
    if (cargando_)
        return;
    EleccionColumnas e;
    // Each item of CamposTodos is joined with '|' and a trailing '|' is added; items A and B give
    // "A|B|".
    e.gCampos = ItemsLista(q_.CamposTodos).join(QLatin1Char('|')) + QLatin1Char('|');
    e.gOrdinalSel = ordinalSel_;
    e.gCamposSel = q_.CamposSelNombres;
    if (selector())
        selector()(e);
    else
        elegirConDialogo(e);
    // A cancelled choice leaves CamposSel, the stored row and the grid unchanged.
    if (e.Cancelar)
        return;
    // Both lists restart empty; when nothing is checked they stay empty.
    q_.CamposSel.clear();
    q_.CamposSelNombres.clear();
    // Nothing checked means every column.
    if (!e.gCamposSel.trimmed().isEmpty()) {
        // The table with the alias the statement gives it: the chosen expressions may
        // read their columns through that alias.
        ado::Recordset rs;
        // Reads at most one row, only to learn the names and types of the chosen expressions.
        QString probe = QStringLiteral("SELECT TOP 1 ") + q_.AplicarAlias(e.gCamposSel) + QStringLiteral(" FROM ")
            + q_.OrigenSQL();
        gDB().AbrirRecordset(probe, rs);
        if (rs.State() == ado::adStateOpen) {
            const QString fmt = QString::number(q_.FormatDate);
            for (int i = 0; i + 1 < rs.FieldCount(); ++i) {
                const QString n = EntreCorchetes(rs.Fields(i).Name).mid(1).chopped(1);
                const bool vacio = q_.CamposSel.isEmpty();
                if (EsTipoFecha(rs.Fields(i).Type)) {
                    q_.CamposSelNombres += (vacio ? QStringLiteral("[") : QStringLiteral(",[")) + n + QLatin1Char(']');
                    // A date column is converted to text with FormatDate as the style and keeps
                    // its name as alias. For example, column FECHA becomes
                    // CONVERT(NVARCHAR,[FECHA],fmt) AS [FECHA].
                    q_.CamposSel += (vacio ? QStringLiteral(" CONVERT(NVARCHAR,[") : QStringLiteral(", CONVERT(NVARCHAR,["))
                        + n + QStringLiteral("],") + fmt + QStringLiteral(") AS [") + n + QLatin1Char(']');
                } else {
                    q_.CamposSelNombres += (vacio ? QStringLiteral("[") : QStringLiteral(", [")) + n + QLatin1Char(']');
                    q_.CamposSel += (vacio ? QStringLiteral("[") : QStringLiteral(", [")) + n + QLatin1Char(']');
                }
            }
            gDB().CierraRecordset(rs);
        }
        // The key is appended after the chosen columns in both lists, so it is present even when
        // the probe failed to open.
        const QString k = q_.Clave();
        q_.CamposSel += (q_.CamposSel.isEmpty() ? QString() : QStringLiteral(", ")) + k;
        q_.CamposSelNombres += (q_.CamposSelNombres.isEmpty() ? QString() : QStringLiteral(", ")) + k;
    }
    ordinalSel_ = e.gOrdinalSel;
    q_.Campos = e.gCamposOrden;
    // Refreshes the search-field list, which CargarCampos builds from the new CamposSel.
    CargarCampos();
    // The choice is stored only while the columns button is shown.
    if (!cmdColumnas->isHidden())
        GrabaCampos();
    // Clearing the sort state means CargarGrid does not look up a sorted column among the new
    // columns.
    q_.OrdenSent = 0;
    CargarGrid();
}

// Loads the stored column choice. A recordset that does not open, an empty result or a value that
// fails ValorValido leaves CamposSel as it was.
void ZbDbGrid::LeerCampos()
{
    const ClavesFila c = claves();
    ado::Recordset rs;
    gDB().AbrirRecordset(QStringLiteral("SELECT * FROM TA_CONFIG_FORM") + condicionFila(c), rs);
    if (rs.State() != ado::adStateOpen)
        return;
    if (!rs.BOF()) {
        rs.MoveFirst();
        QString valor = vb::NZ(rs.Fields(QStringLiteral("Valor")).Value);
        // The stored value separates columns with '|'; turning those into ',' gives a column list.
        valor.replace(QLatin1Char('|'), QLatin1Char(','));
        // A stored value becomes part of every page statement: only columns of this
        // query (or the key) are taken.
        QStringList nombres;
        for (const QString& item : ItemsLista(q_.CamposTodos))
            nombres << item;
        if (ValorValido(valor, nombres, q_.Clave()))
            q_.CamposSel = valor;
    }
    gDB().CierraRecordset(rs);
}

void ZbDbGrid::GrabaCampos()
{
    const ClavesFila c = claves();
    // CamposSel goes through ValorGuardado and is escaped before being placed in the quoted
    // literal.
    const QString v = vb::SqlEscape(ValorGuardado(q_.CamposSel));
    const QString marca = QStringLiteral("@ZbDbGrid");
    QString borrar = QStringLiteral("DELETE TA_CONFIG_FORM") + condicionFila(c);
    QString insertar = QStringLiteral("INSERT INTO TA_CONFIG_FORM (FORMULARIO,USUARIO,TIPOOBJETO,NOMBRE,PROPIEDAD,DATAFIELD,VALOR) VALUES ('")
        + c.F + QStringLiteral("','") + c.U + QStringLiteral("','") + marca + QStringLiteral("','") + c.N
        + QStringLiteral("','CamposSel','") + marca + QStringLiteral("','") + v + QStringLiteral("')");
    // One unit: a failed INSERT keeps the previous choice; a transaction that did not
    // begin (another station kept the store) writes nothing.
    QString motivo;
    {
        // It may wait on another station for the whole time-out.
        plat::CursorEspera cursor;
        ado::Transaccion t(gDB());
        // The && chain stops at the first failing step, so a failed DELETE never runs the INSERT,
        // and any failure falls through to Deshacer.
        if (t.Ejecutar(borrar) && t.Ejecutar(insertar) && t.Confirmar())
            return;
        t.Deshacer();
        motivo = t.resultado().motivo;
    }
    // The message is shown after the wait cursor's scope has ended.
    plat::MsgBox(QStringLiteral("No se pudieron guardar las columnas elegidas.") + vb::CRLF + motivo,
                 plat::mb::Exclamation, QStringLiteral("Aviso al Usuario"));
}

} // namespace controls
