// The operator's side: pages, page size, search, sort, the toolbars and their
// menus, the grid keys, and the work on the grid after each page load.
#include "controls/ZbDbGrid.h"
#include "controls/ModExportarExcel.h"
#include "platform/Prompter.h"
#include "platform/ui/Twips.h"
#include "platform/Vb.h"

#include <QComboBox>
#include <algorithm>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QSignalBlocker>

namespace controls {

namespace {
// Function-local static, so the hook starts empty and lasts for the whole program. SetExportador
// replaces it, and the Excel button uses it when it is set and ExportarExcel when it is not.
ZbDbGrid::Exportador& exportador()
{
    static ZbDbGrid::Exportador e;
    return e;
}
const QString kAviso = QStringLiteral("Aviso al Usuario");
} // namespace

void ZbDbGrid::SetExportador(Exportador e) { exportador() = std::move(e); }

// Width in twips of a run of letter X in the grid's font, so columns can be sized by a count of
// characters. A negative count is taken as zero.
int ZbDbGrid::anchoX(int letras) const
{
    const int px = QFontMetrics(MSFlexGrid1->font()).horizontalAdvance(QString(std::max(letras, 0), QLatin1Char('X')));
    return plat::twips::FromPixels(px, MSFlexGrid1);
}

// ---------------------------------------------------------------------------------
// Pages

void ZbDbGrid::MostrarPagina()
{
    // A zero page number or page count is shown as 1, so an empty result still reads "Página 1 de
    // 1" and the combo index below is never -1.
    if (paginaActual_ == 0)
        paginaActual_ = 1;
    if (ultimaPagina_ == 0)
        ultimaPagina_ = 1;
    lblPaginas->setText(QStringLiteral("        Página        ") + QString::number(paginaActual_) + QStringLiteral(" de ")
                        + QString::number(ultimaPagina_));
    // mostrando_ is raised while the combo is moved, so cboPagSelect_Click gets past its cargando_
    // guard if it runs from this change during a load. The earlier value is put back instead of
    // false because cboPagSelect_Click itself calls this method.
    const bool antes = mostrando_;
    mostrando_ = true;
    // The index is the page minus one, so the combo's entries are expected to be pages 1, 2, 3 and
    // so on, in that order.
    cboPagSelect->setCurrentIndex(paginaActual_ - 1);
    mostrando_ = antes;
}

void ZbDbGrid::cmdPrimero_Click()
{
    // This is ignored while a load runs and on page 1. Like the other three buttons, it only moves
    // the counter and the display and never calls a grid load itself.
    if (cargando_ || paginaActual_ < 2)
        return;
    paginaActual_ = 1;
    MostrarPagina();
}

void ZbDbGrid::cmdAnterior_Click()
{
    if (cargando_ || paginaActual_ < 2)
        return;
    --paginaActual_;
    MostrarPagina();
}

void ZbDbGrid::cmdSiguiente_Click()
{
    // Stops at the last page: with paginaActual_ 5 and ultimaPagina_ 5, nothing happens.
    if (cargando_ || paginaActual_ >= ultimaPagina_)
        return;
    ++paginaActual_;
    MostrarPagina();
}

void ZbDbGrid::cmdUltimo_Click()
{
    if (cargando_ || paginaActual_ >= ultimaPagina_)
        return;
    paginaActual_ = ultimaPagina_;
    MostrarPagina();
}

void ZbDbGrid::cboPagSelect_Click()
{
    // With no selection (index -1) nothing happens. During a load, only the change made by
    // MostrarPagina gets through.
    if (cboPagSelect->currentIndex() < 0 || (cargando_ && !mostrando_))
        return;
    // The page number comes from the entry's text, not from its index.
    paginaActual_ = cboPagSelect->currentText().toInt();
    MostrarPagina();
    // While SincronizarControles is setting the page-size list, the page is shown here but not
    // loaded.
    if (!cargandoLista_)
        CargarGrid();
}

void ZbDbGrid::CboRegistros_Click()
{
    // During a load, only the call that SincronizarControles makes with cargandoLista_ raised gets
    // through.
    if (cargando_ && !cargandoLista_)
        return;
    bool ok = false;
    const long v = CboRegistros->currentText().toLong(&ok);
    // Text that is not a whole number leaves PageSize as it was, but the pages are still rebuilt.
    if (ok)
        q_.PageSize = v;
    cancelarCarga_ = false;
    CargarPaginas();
}

void ZbDbGrid::CboRegistros_KeyDown()
{
    if (cargando_)
        return;
    // The typed size is kept within 1..2000, with a message at either edge: "0" gives 1, "2500"
    // gives 2000, and 37.9 becomes 37 through the long conversion.
    const double v = vb::Val(CboRegistros->currentText());
    if (v < 1) {
        plat::MsgBox(QStringLiteral("El tamaño de la página en registos no puede ser menor a 1 por página."),
                     plat::mb::Information, kAviso);
        q_.PageSize = 1;
    } else if (v > 2000) {
        plat::MsgBox(QStringLiteral("El tamaño de la página en registros no puede superar los 2000 por página."),
                     plat::mb::Information, kAviso);
        q_.PageSize = 2000;
    } else {
        q_.PageSize = long(v);
    }
    cancelarCarga_ = false;
    CargarPaginas();
    MSFlexGrid1->setFocus();
}

// ---------------------------------------------------------------------------------
// Sort

void ZbDbGrid::ImgOrdenAsc_Click() { ordenar(1); }

void ZbDbGrid::ImgOrdenDesc_Click() { ordenar(2); }

// sentido is 1 for ascending and 2 for descending, as the two image buttons pass it.
void ZbDbGrid::ordenar(int sentido)
{
    if (cargando_)
        return;
    // From the row-number column (where a load leaves the cursor) the first shown
    // column is sorted.
    const int c = columna_ >= 1 && columna_ < MSFlexGrid1->cols() ? columna_ : primeraColumnaVisible();
    // The sort is named by the column's header caption, read from row 0.
    const QString nombre = MSFlexGrid1->text(0, c);
    // A statement shown whole is sorted around it; one that cannot be keeps its rows and
    // the order the panel reads.
    if (c < 1 || nombre.trimmed().isEmpty() || (!q_.Paginable() && !q_.Envolvible()))
        return;
    // The direction, column, caption and occurrence are all recorded before the reload, so
    // SincronizarControles can color the sorted header afterwards.
    q_.OrdenSent = sentido;
    columnaOrden_ = c;
    nombreOrden_ = nombre;
    vezOrden_ = vezColumna(c);
    CargarGrid();
}

// Counts the columns to the left of c, starting at column 1, whose caption equals c's caption
// ignoring case. With captions Fecha, Importe and fecha in columns 1 to 3, column 3 gives 1.
int ZbDbGrid::vezColumna(int c) const
{
    const QString titulo = MSFlexGrid1->text(0, c);
    int vez = 0;
    for (int i = 1; i < c; ++i)
        vez += MSFlexGrid1->text(0, i).compare(titulo, Qt::CaseInsensitive) == 0 ? 1 : 0;
    return vez;
}

// The inverse of vezColumna: returns the column of the (vez+1)-th caption equal to titulo. vez
// only counts down on a match because && stops first. With the captions above, ("FECHA", 1) gives
// 3, and a caption that is not found gives cols(), one past the last column.
int ZbDbGrid::columnaDe(const QString& titulo, int vez) const
{
    for (int c = 1; c < MSFlexGrid1->cols(); ++c)
        if (MSFlexGrid1->text(0, c).compare(titulo, Qt::CaseInsensitive) == 0 && vez-- == 0)
            return c;
    return MSFlexGrid1->cols();
}

void ZbDbGrid::ImgOrdenN_Click()
{
    if (cargando_)
        return;
    // Order 0 drops the sort, but the sorted column and its caption are kept.
    q_.OrdenSent = 0;
    CargarGrid();
}

// ---------------------------------------------------------------------------------
// Search

void ZbDbGrid::Buscar()
{
    if (cargando_)
        return;
    // Columns that a search around the statement cannot tell apart or name: no filter
    // rather than one on another column.
    if (q_.Find != 1) {
        if (const QString motivo = q_.MotivoSinBusqueda(); !motivo.isEmpty()) {
            plat::MsgBox(motivo, plat::mb::Information, kAviso);
            return;
        }
    }
    QString t = txtBuscar->text().trimmed();
    const QString campo = CboFiltroCampo->currentText();
    // When the box is empty, the text is asked for instead.
    if (t.isEmpty()) {
        const auto r = plat::Prompts().InputBox(
            QStringLiteral("Campo seleccionado: ") + campo + vb::CRLF
            + QStringLiteral("Ingrese el texto que desea buscar para el campo seleccionado: "));
        t = r.value_or(QString());
    }
    // An empty or cancelled answer searches nothing.
    if (t.trimmed().isEmpty())
        return;
    const bool todos = campo.compare(QLatin1String("Todos"), Qt::CaseInsensitive) == 0;
    // A caption given twice: the entry chosen tells which of its columns.
    int vezCampo = 0;
    for (int i = 1; i < CboFiltroCampo->currentIndex(); ++i)
        vezCampo += CboFiltroCampo->itemText(i).compare(campo, Qt::CaseInsensitive) == 0 ? 1 : 0;
    // Find 1 marks matches in the loaded page only. Any other mode adds a filter to the query and
    // rebuilds the pages.
    if (q_.Find == 1) {
        const QColor marca(192, 232, 232);
        int desde = 1, hasta = MSFlexGrid1->cols() - 1;
        if (!todos) {
            // An unknown caption gives cols(), which is turned into -1 so nothing is marked.
            desde = hasta = columnaDe(campo, vezCampo);
            if (desde >= MSFlexGrid1->cols())
                desde = -1;
        }
        if (desde > 0) {
            // Every matching cell is colored and the cursor is moved onto it, so the cursor ends
            // on the last match in row-then-column order.
            for (int r = 1; r < MSFlexGrid1->rows(); ++r)
                for (int c = desde; c <= hasta; ++c)
                    if (MSFlexGrid1->text(r, c).contains(t, Qt::CaseInsensitive)) {
                        setRowCol(r, c);
                        setCellBackColor(r, c, marca);
                    }
        }
    } else {
        const DialectoGrid d = dialecto();
        QString condicion;
        // An amount is searched in the text the list shows it with.
        auto decimales = [this](int c) { return c >= 0 && size_t(c) < decimales_.size() ? decimales_[size_t(c)] : -1; };
        if (todos) {
            QStringList expresiones;
            QList<ClaseBusqueda> clases;
            QList<int> fijos;
            for (int c = 1; c < MSFlexGrid1->cols(); ++c) {
                expresiones << q_.ExpresionColumna(MSFlexGrid1->text(0, c), vezColumna(c));
                clases << q_.ClaseCampo(MSFlexGrid1->text(0, c));
                fijos << decimales(c);
            }
            condicion = GridQuery::CondicionTodos(expresiones, clases, t, d, fijos);
        } else {
            const QString e = q_.ExpresionColumna(campo, vezCampo);
            condicion =
                GridQuery::CondicionColumna(e, t, q_.ClaseCampo(campo), d, decimales(columnaDe(campo, vezCampo)));
            // An empty condition from CondicionColumna is reported as an invalid date, and no
            // filter is added.
            if (condicion.isEmpty()) {
                plat::MsgBox(QStringLiteral("Debe Ingresar un Formato de Fecha Válido."), plat::mb::Information, kAviso);
                return;
            }
        }
        // The filter is added to the query, and the count and the cancel flag are cleared before
        // the pages are rebuilt.
        q_.AgregarFiltro(condicion);
        totalRegistros_ = 0;
        cancelarCarga_ = false;
        CargarPaginas();
    }
    // This is only reached after a search has run; the early returns above keep the typed text.
    txtBuscar->clear();
}

// ---------------------------------------------------------------------------------
// Toolbars and menus

void ZbDbGrid::Toolbar1_ButtonClick(const QString& clave)
{
    // Button keys are compared ignoring case.
    if (clave.compare(QLatin1String("BUSCAR"), Qt::CaseInsensitive) == 0) {
        Buscar();
    } else if (clave.compare(QLatin1String("ACTUALIZAR"), Qt::CaseInsensitive) == 0) {
        if (cargando_)
            return;
        // Refresh removes any search filter and then rebuilds the pages.
        q_.FiltroBusqueda.clear();
        totalRegistros_ = 0;
        cancelarCarga_ = false;
        CargarPaginas();
    } else if (clave.compare(QLatin1String("AJUSTACOL"), Qt::CaseInsensitive) == 0) {
        // Unlike the other buttons, column fitting runs even while a load is in progress.
        AjustarColumnas();
        emit ColumnasAjustadas();
    } else if (clave.compare(QLatin1String("Excel"), Qt::CaseInsensitive) == 0) {
        if (cargando_)
            return;
        QString sql = q_.UltimaConsulta;
        // A hook set through SetExportador takes the place of the default export. In both cases
        // the query is stored back into UltimaConsulta afterwards.
        if (exportador())
            exportador()(sql);
        else
            ExportarExcel(sql, true, QString(), QString(), QString(), nullptr, 0, QString());
        q_.UltimaConsulta = sql;
    }
}

// indice is 1-based over a two-entry menu. The chosen entry gets the "» " mark, and the other
// entry's mark becomes two spaces so the captions stay aligned.
void ZbDbGrid::clickMenu(QMenu* menu, int indice)
{
    const auto acciones = menu->actions();
    QAction* elegida = acciones[indice - 1];
    // An entry that is already marked is left alone.
    if (elegida->text().contains(QStringLiteral("»")))
        return;
    elegida->setText(QStringLiteral("» ") + elegida->text().trimmed());
    QAction* otra = acciones[indice == 1 ? 1 : 0];
    otra->setText(QString(otra->text()).replace(QStringLiteral("» "), QStringLiteral("  ")));
}

void ZbDbGrid::Toolbar1_ButtonMenuClick(int indice)
{
    // Only entries 1 and 2 count, and choosing the entry that is already marked changes nothing.
    if (indice < 1 || indice > 2 || menuBuscar->actions()[indice - 1]->text().contains(QStringLiteral("»")))
        return;
    clickMenu(menuBuscar, indice);
    // Find 1 is Buscar's in-grid search; Find 2 is its filtered reload.
    q_.Find = indice;
}

void ZbDbGrid::Toolbar2_ButtonMenuClick(int indice)
{
    if (indice < 1 || indice > 2 || menuOrden->actions()[indice - 1]->text().contains(QStringLiteral("»")))
        return;
    clickMenu(menuOrden, indice);
    q_.Order = indice;
}

// ---------------------------------------------------------------------------------
// After each page load

void ZbDbGrid::AsignarOrdinal()
{
    // Ordinals continue across pages: page 3 with a PageSize of 50 numbers its rows 101 to 150.
    const long base = long(paginaActual_ - 1) * q_.PageSize;
    const QColor boton = palette().color(QPalette::Button);
    const int filas = MSFlexGrid1->rows();
    const int cols = MSFlexGrid1->cols();
    for (int r = 1; r < filas; ++r) {
        MSFlexGrid1->setText(r, 0, QString::number(base + r));
        // When pColorIntercalado is set, even data rows take the button color; column 0 keeps its
        // own color.
        if (pColorIntercalado && r % 2 == 0)
            for (int c = 1; c < cols; ++c)
                setCellBackColor(r, c, boton);
    }
    // The width fits the digits of base plus row count, plus one. Base 100 with 51 rows (header
    // included) gives "151", so four X widths.
    MSFlexGrid1->setColWidthTwips(0, anchoX(int(QString::number(base + filas).size()) + 1));
    // With no current row, the cursor goes to the first data row in the current column.
    if (fila_ == 0)
        setRowCol(1, columna_);
    MSFlexGrid1->setFocus();
}

// Fits each column to its longest text, header included, counted in characters.
void ZbDbGrid::AjustarColumnas()
{
    const int filas = MSFlexGrid1->rows();
    for (int c = 1; c < MSFlexGrid1->cols(); ++c) {
        qsizetype n = MSFlexGrid1->text(0, c).size();
        for (int r = 0; r < filas; ++r)
            n = std::max(n, MSFlexGrid1->text(r, c).size());
        // Above 19 characters, a column is made 600 twips narrower than that many X; at 19 or
        // fewer, 500 twips wider. For example, 10 characters give the width of ten X plus 500.
        MSFlexGrid1->setColWidthTwips(c, n > 19 ? anchoX(int(n)) - 600 : anchoX(int(n)) + 500);
    }
}

void ZbDbGrid::SincronizarControles()
{
    // If the page-size list has no text and PageSize is 0, the first entry is selected with
    // signals blocked. CboRegistros_Click is then called directly with cargandoLista_ raised, so
    // it passes its load guard.
    if (CboRegistros->currentText().isEmpty() && q_.PageSize == 0) {
        cargandoLista_ = true;
        {
            const QSignalBlocker bloqueo(CboRegistros);
            CboRegistros->setCurrentIndex(0);
        }
        CboRegistros_Click();
        cargandoLista_ = false;
    } else {
        // Otherwise the list simply shows the current page size.
        CboRegistros->setEditText(QString::number(q_.PageSize));
    }
    if (cboPagSelect->currentText().isEmpty()) {
        const QSignalBlocker bloqueo(cboPagSelect);
        // If the current page lies past the last one, the last page is selected instead.
        cboPagSelect->setCurrentIndex(ultimaPagina_ < paginaActual_ ? ultimaPagina_ - 1 : paginaActual_ - 1);
    }
    if (CboFiltroCampo->currentText().isEmpty())
        CboFiltroCampo->setCurrentIndex(0);
    // A columnaOrden_ at or past cols(), like columnaDe's not-found value, skips the header
    // coloring.
    if (columnaOrden_ < MSFlexGrid1->cols()) {
        setRowCol(0, columnaOrden_);
        // The header turns green for ascending and mauve for descending; OrdenSent 0 leaves it
        // uncolored.
        if (q_.OrdenSent == 1)
            setCellBackColor(0, columnaOrden_, QColor(217, 246, 210));
        else if (q_.OrdenSent == 2)
            setCellBackColor(0, columnaOrden_, QColor(238, 214, 238));
    }
    // Any zero-width column, column 0 included, is given twice its caption length in X widths.
    for (int c = 0; c < MSFlexGrid1->cols(); ++c)
        if (MSFlexGrid1->colWidthTwips(c) == 0)
            MSFlexGrid1->setColWidthTwips(c, anchoX(2 * int(MSFlexGrid1->text(0, c).size())));
}

// ---------------------------------------------------------------------------------
// Grid keys, after the host's KeyDown with the code it left

void ZbDbGrid::MSFlexGrid1_KeyDown(int keyCode)
{
    const int ultimaFila = MSFlexGrid1->rows() - 1;
    // These are Windows virtual-key codes: 33 and 34 are Page Up and Page Down, and 37 to 40 are
    // the arrow keys.
    switch (keyCode) {
    case 34:
        cmdSiguiente_Click();
        break;
    case 33:
        cmdAnterior_Click();
        break;
    case 40:
        pulsosArriba_ = 0;
        // Down on the last row needs two presses in a row to move to the next page; the first
        // press is only counted. Up on row 1 works the same way towards the previous page, and
        // each key resets the other's count.
        if (fila_ == ultimaFila) {
            if (pulsosAbajo_ == 1) {
                cmdSiguiente_Click();
                pulsosAbajo_ = 0;
            } else {
                ++pulsosAbajo_;
            }
        }
        break;
    case 38:
        pulsosAbajo_ = 0;
        if (fila_ == 1) {
            if (pulsosArriba_ == 1) {
                cmdAnterior_Click();
                pulsosArriba_ = 0;
            } else {
                ++pulsosArriba_;
            }
        }
        break;
    case 39:
    case 37: {
        const int paso = keyCode == 39 ? 1 : -1;
        const int cols = MSFlexGrid1->cols();
        // The walk starts at the current column, clamped to the grid, and moves in the arrow's
        // direction to the first column wider than 20 twips. A visible current column stays where
        // it is, and if no such column is found the cursor does not move.
        for (int c = std::clamp(columna_, 0, std::max(cols - 1, 0)); c >= 0 && c < cols; c += paso)
            if (MSFlexGrid1->colWidthTwips(c) > 20) {
                setRowCol(fila_, c);
                break;
            }
        if (pPintaFilaSel)
            resaltarCelda(fila_, columna_, true);
        emit MsFlexGridEnterCell();
        break;
    }
    default:
        break;
    }
}

} // namespace controls
