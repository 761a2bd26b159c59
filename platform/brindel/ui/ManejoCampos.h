#pragma once
// The suite's utility library, its field-box helpers: the entry forms' text boxes
// found by column, filled from a row, emptied, and filtered as keys are typed.
#include <QList>
#include <QString>
#include <span>

class QLineEdit;
class QObject;
class QWidget;

namespace ado { class Recordset; }

namespace brindel {

// The entry forms keep their fields in one array of text boxes. A box names its column
// in its dynamic property "DataField" and its lookup source in "Tag".
using CajasTexto = QList<QLineEdit*>;
using VistaCajas = std::span<QLineEdit* const>;   // a form's array, whichever container holds it

class ManejoCampos {
public:
    // The index of the box whose DataField equals nombre (case ignored); -1 when none.
    int IndiceCampo(const QString& nombre, VistaCajas campos) const;
    // The box whose DataField equals nombre (case ignored); nullptr when none.
    QLineEdit* Caja(const QString& nombre, VistaCajas campos) const;
    // The index of objeto among the boxes; -1 when it is none of them.
    int IndiceCaja(const QObject* objeto, VistaCajas campos) const;
    // True for keys that end the entry of a box: Enter (13, Qt's Return and Enter) and Tab.
    bool TeclaValida(int keyCode) const;
    // Moves the focus to the next box of the focused widget's window and swallows the key
    // (keyCode becomes 0). `desde` names the box to move on from, for a window that is
    // not active yet (a message box just closed): its next box gets the focus once it is.
    void SiguienteCampo(int& keyCode, QWidget* desde = nullptr) const;
    // Filters a typed character for the box: control characters other than Backspace
    // are dropped (keyAscii 0); a box whose property "Mayusculas" is true gets upper case;
    // a box whose property "Numerico" is true accepts digits, "-", "." and "," only.
    void FiltrarTecla(QLineEdit* caja, int& keyAscii) const;
    // Text that reaches the boxes by any road (pasted, dropped, set by the program)
    // loses its control characters, NUL included.
    void FiltrarControles(const CajasTexto& campos) const;
    // Copies each column of the current row into the box of the same DataField.
    void VolcarRegistro(const CajasTexto& campos, ado::Recordset& registro) const;
    // Empties the boxes and, when the table's columns can be read through the
    // connection text, limits each text box to its column's length. Never throws.
    void PrepararCampos(const CajasTexto& campos, const QString& tabla, const QString& cadenaConexion) const;
    // Every text box of the form left empty.
    void LimpiarCampos(QWidget* formulario) const;
};

} // namespace brindel
