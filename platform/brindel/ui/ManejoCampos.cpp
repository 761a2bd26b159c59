/*
 * Finds entry-form text boxes by the "DataField" property or by pointer, moves the focus on Enter
 * or Tab, filters typed characters, and fills boxes from a recordset row. PrepararCampos clears
 * the boxes, then reads column lengths from the table's schema and limits each box to the length
 * of its column. Every lookup matches names through IndiceCampo, so a box needs a DataField to
 * take part.
 */
#include "platform/brindel/ui/ManejoCampos.h"
#include "platform/Ado.h"
#include "platform/StepRunner.h"
#include "platform/Vb.h"
#include "platform/ui/ControlCharacters.h"
#include "platform/ui/KeyCodes.h"
#include <QApplication>
#include <QLineEdit>
#include <QWidget>

namespace brindel {

int ManejoCampos::IndiceCampo(const QString& nombre, VistaCajas campos) const
{
    // Null entries are skipped; with duplicate DataFields the first box wins.
    for (size_t i = 0; i < campos.size(); ++i)
        if (campos[i] && vb::Same(campos[i]->property("DataField").toString(), nombre))
            return int(i);
    return -1;
}

QLineEdit* ManejoCampos::Caja(const QString& nombre, VistaCajas campos) const
{
    const int i = IndiceCampo(nombre, campos);
    return i < 0 ? nullptr : campos[size_t(i)];
}

int ManejoCampos::IndiceCaja(const QObject* objeto, VistaCajas campos) const
{
    for (size_t i = 0; i < campos.size(); ++i)
        if (campos[i] == objeto)
            return int(i);
    return -1;
}

bool ManejoCampos::TeclaValida(int keyCode) const
{
    // Accepts both the plat::keys codes and Qt's key codes, so either source of key events works.
    return keyCode == plat::keys::Return || keyCode == plat::keys::Tab || keyCode == Qt::Key_Return
        || keyCode == Qt::Key_Enter || keyCode == Qt::Key_Tab;
}

void ManejoCampos::SiguienteCampo(int& keyCode, QWidget* desde) const
{
    QWidget* actual = desde ? desde : QApplication::focusWidget();
    // The key is swallowed even when no widget has the focus.
    keyCode = 0;
    if (!actual)
        return;
    QWidget* w = actual->nextInFocusChain();
    // The walk stops when the chain comes back round to the starting widget, so with no candidate
    // the focus stays where it was.
    while (w && w != actual) {
        if (w->window() == actual->window() && w->isEnabled() && w->isVisible()
            && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
        w = w->nextInFocusChain();
    }
}

void ManejoCampos::FiltrarTecla(QLineEdit* caja, int& keyAscii) const
{
    // Backspace and an already-swallowed key (0) pass through untouched.
    if (keyAscii == 8 || keyAscii == 0)
        return;
    if (keyAscii < 32 || keyAscii == 127) {
        keyAscii = 0;
        return;
    }
    if (!caja)
        return;
    QChar c(keyAscii);
    // The numeric check runs first, so in a box with both properties 'a' is dropped rather than
    // turned into 'A'.
    if (caja->property("Numerico").toBool()) {
        if (!(c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char(','))) {
            keyAscii = 0;
            return;
        }
    }
    if (caja->property("Mayusculas").toBool())
        keyAscii = c.toUpper().unicode();
}

void ManejoCampos::FiltrarControles(const CajasTexto& campos) const
{
    plat::DropControlCharacters(campos);
}

void ManejoCampos::VolcarRegistro(const CajasTexto& campos, ado::Recordset& registro) const
{
    for (QLineEdit* caja : campos) {
        if (!caja)
            continue;
        const QString campo = caja->property("DataField").toString();
        // Boxes without a DataField or without a matching field keep their current text.
        if (campo.isEmpty() || !registro.HasField(campo))
            continue;
        caja->setText(vb::NZ(registro.Fields(campo).Value));
    }
}

void ManejoCampos::PrepararCampos(const CajasTexto& campos, const QString& tabla, const QString& cadenaConexion) const
{
    // The boxes are cleared before the checks, so a blank table or connection still leaves them
    // empty.
    for (QLineEdit* caja : campos)
        if (caja)
            caja->clear();
    if (vb::Trim(tabla).isEmpty() || vb::Trim(cadenaConexion).isEmpty())
        return;
    // The boxes stay usable without limits when the columns cannot be read.
    plat::GoOnAfterError([&] {
        // A store is opened only when it holds the table read: a file without it is
        // left as it was.
        ado::Connection cn;
        cn.setStoreTables({vb::Trim(tabla)});
        cn.Open(cadenaConexion);
        auto rs = cn.OpenSchema(ado::adSchemaColumns, {QVariant(), QVariant(), vb::Trim(tabla)});
        while (rs && !rs->EOF_()) {
            const QString columna = vb::NZ(rs->Fields(QStringLiteral("COLUMN_NAME")).Value);
            const QVariant largo = rs->Fields(QStringLiteral("CHARACTER_MAXIMUM_LENGTH")).Value;
            const int n = IndiceCampo(columna, campos);
            // Only columns that have a box and a positive length set a limit, so VARCHAR(30) gives
            // 30. A Null length leaves the box as it is, and boxes with no matching column keep
            // any limit set earlier.
            if (n >= 0 && !largo.isNull() && largo.toInt() > 0)
                campos[n]->setMaxLength(largo.toInt());
            rs->MoveNext();
        }
        cn.Close();
    });
}

void ManejoCampos::LimpiarCampos(QWidget* formulario) const
{
    if (!formulario)
        return;
    // findChildren searches every level of nesting, so this also clears boxes that are not in the
    // form's field array.
    const auto cajas = formulario->findChildren<QLineEdit*>();
    for (QLineEdit* caja : cajas)
        caja->clear();
}

} // namespace brindel
