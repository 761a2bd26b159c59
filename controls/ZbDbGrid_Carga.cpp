// Loading: the host's statement parsed and probed, the records counted, one page
// read into the inner grid.
#include "controls/ZbDbGrid.h"
#include "controls/ClavePaginas.h"
#include "controls/GridQueryTextos.h"
#include "controls/PaginaAlmacen.h"
#include "app/ModGlobal.h"
#include "data/DataGlobals.h"
#include "platform/Decimal.h"
#include "platform/SqlTokenizer.h"
#include "platform/Vb.h"
#include "platform/ui/CursorEspera.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <limits>
#include <optional>

namespace controls {

namespace {

// Runs one step of a load; an error goes to the error report, whose answer 4 runs
// the step again (once) and any other answer leaves the step.
template <typename F>
void paso(F&& f)
{
    for (int intento = 0; intento < 2; ++intento) {
        try {
            f();
            return;
        } catch (const plat::AppError& e) {
            if (gUtil().TratarError(e) != 4)
                return;
        }
    }
}

std::vector<CampoSondeo> camposDe(ado::Recordset& rs)
{
    std::vector<CampoSondeo> out;
    for (int i = 0; i < rs.FieldCount(); ++i)
        out.push_back({rs.Fields(i).Name, rs.Fields(i).Type});
    return out;
}

// The decimals the list shows a field's numbers with: a decimal field's scale; -1 for
// any other, shown as the number reads.
int decimalesDe(const ado::Field& f) { return EsTipoDecimal(f.Type) && f.NumericScale > 0 ? f.NumericScale : -1; }

QString textoCelda(const ado::Field& f)
{
    const QVariant& v = f.Value;
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        return dt.time() == QTime(0, 0) ? vb::FormatDate(dt.date()) : vb::FormatDateTime(dt);
    }
    // Numbers read as a Spanish desktop shows them: a decimal comma, no digit grouping (so a
    // page search for "1000" still finds 1000,00). The values behind stay numbers. An amount
    // is rounded as the store's statements round it; the store's search reads the same text.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return plat::TextoNumero(v.toDouble(), v.typeId() == QMetaType::Double ? decimalesDe(f) : -1)
            .replace(QLatin1Char('.'), QLatin1Char(','));
    return vb::Str(v);
}

bool abrir(QString sentencia, ado::Recordset& rs)
{
    gDB().AbrirRecordset(sentencia, rs);
    return rs.State() == ado::adStateOpen;
}

} // namespace

DialectoGrid ZbDbGrid::dialecto() const
{
    DB_Dll& db = gDB();
    if (db.gProveedor.contains(QLatin1String("ORACLE"), Qt::CaseInsensitive)
        || db.gCnn().backend() == ado::Backend::Oracle)
        return DialectoGrid::Oracle;
    if (db.gCnn().backend() == ado::Backend::Sqlite)
        return DialectoGrid::Sqlite;
    return DialectoGrid::SqlServer;
}

void ZbDbGrid::LoadZbDBGrid()
{
    if (cargando_)
        return;
    // A load reads the data again: the key is told again, unless the store says that
    // nothing it was told by has changed.
    q_.RevisarClave();
    ComprobarClave(q_);
    if (!q_.Paginable()) {
        // Statements that cannot be paged are neither re-sorted nor given other columns.
        columnas_ = false;
        ocultarOrdenar_ = true;
    }
    q_.ParsearAlias();
    setEnabled(true);
    cmdColumnas->setVisible(columnas_);
    for (QWidget* w : std::initializer_list<QWidget*>{ImgOrdenN, ImgOrdenDesc, ImgOrdenAsc, Toolbar2})
        w->setVisible(!ocultarOrdenar_);
    q_.SQL += QLatin1Char(' ');
    totalRegistros_ = 0;
    paginaActual_ = 1;
    ultimaPagina_ = 0;
    columnaOrden_ = 0;
    q_.FiltroBusqueda.clear();
    q_.ClausulaWhere.clear();
    q_.ColumnasFecha.clear();
    CargarCampos();
    cancelarCarga_ = false;
    if (!cmdColumnas->isHidden())
        LeerCampos();
    conservarOrden();
    claveAlDia_ = true;
    CargarPaginas();
    claveAlDia_ = false;
    alPrincipio();
}

void ZbDbGrid::conservarOrden()
{
    if (q_.OrdenSent != 1 && q_.OrdenSent != 2)
        return;
    // The statement's columns: each caption with the expression it shows.
    struct Columna {
        QString titulo, expresion;
        int vez = 0;   // a caption given twice: which of its columns
    };
    std::vector<Columna> columnas;
    QHash<QString, int> veces;
    for (const QString& item : ItemsLista(q_.CamposTodos)) {
        const QString nombre = item.startsWith(QLatin1Char('[')) ? item : EntreCorchetes(item);
        const QString titulo = textos::UltimoNombre(nombre);
        const int vez = veces[titulo.toLower()]++;
        columnas.push_back({titulo, NombreNormal(q_.ExpresionOrden(titulo, vez)), vez});
    }
    // The terms of the statement's own order are there too, shown or not.
    QSet<QString> propias;
    for (const TerminoOrden& t : LeerOrden(q_.OrdenDelHost()).terminos)
        propias.insert(NombreNormal(SinDireccion(t)));
    // Every term whose column is still there stays, in its place; the last one that is
    // a column is the sorted column.
    const OrdenGrid orden = LeerOrden(q_.OrderBy);
    const QStringList terminos = orden.Textos();
    QStringList quedan;
    QString titulo;
    int sentido = 0;
    for (size_t i = 0; i < orden.terminos.size(); ++i) {
        const QString e = NombreNormal(SinDireccion(orden.terminos[i]));
        const auto c =
            std::find_if(columnas.begin(), columnas.end(), [&](const Columna& x) { return x.expresion == e; });
        if (c != columnas.end()) {
            quedan << terminos[qsizetype(i)];
            titulo = c->titulo;
            vezOrden_ = c->vez;
            sentido = orden.terminos[i].desc ? 2 : 1;
        } else if (propias.contains(e)) {
            quedan << terminos[qsizetype(i)];
            titulo.clear();
        }
    }
    if (quedan.isEmpty()) {
        q_.OrdenSent = 0;
        q_.OrderBy.clear();
        nombreOrden_.clear();
        return;
    }
    if (quedan.size() != terminos.size())
        q_.OrderBy = textos::ConTerminos(q_.OrderBy, quedan);
    // Ending on a term of the statement's own order: the order stays as it is.
    q_.OrdenSent = titulo.isEmpty() ? 3 : sentido;
    nombreOrden_ = titulo;
}

int ZbDbGrid::primeraColumnaVisible() const
{
    const int cols = MSFlexGrid1->cols();
    for (int c = 1; c < cols; ++c)
        if (MSFlexGrid1->colWidthTwips(c) > 20)
            return c;
    return cols > 1 ? 1 : 0;
}

void ZbDbGrid::alPrincipio()
{
    if (MSFlexGrid1->rows() > 1)
        setRowCol(1, primeraColumnaVisible());
    MSFlexGrid1->horizontalScrollBar()->setValue(0);
}

void ZbDbGrid::CargarCampos()
{
    paso([this] {
        q_.CamposTodos.clear();
        const QSignalBlocker bloqueo(CboFiltroCampo);
        CboFiltroCampo->clear();
        CboFiltroCampo->addItem(QStringLiteral("Todos"));
        ado::Recordset rs;
        if (!abrir(q_.SentenciaSondeo(), rs))
            return;
        const std::vector<CampoSondeo> campos = camposDe(rs);
        gDB().CierraRecordset(rs);
        const QStringList combo = q_.CamposSel.trimmed().isEmpty() ? q_.ArmarCampos(campos)
                                                                  : q_.ArmarCamposElegidos(campos);
        CboFiltroCampo->addItems(combo);
    });
}

void ZbDbGrid::CargarPaginas()
{
    Pbar->setRange(0, 100);
    QCoreApplication::processEvents();
    Pbar->setValue(30);
    CmdCancel->show();
    if (cancelarCarga_)
        return;
    // Rows counted again may no longer hold each key once.
    if (totalRegistros_ == 0 && !claveAlDia_)
        q_.RevisarClave();
    ComprobarClave(q_);
    const bool antes = cargando_;
    cargando_ = true;
    bool cancelado = false;
    bool sinFilas = false;
    paso([&] {
        if (totalRegistros_ == 0) {
            const QString consulta = q_.ConsultaConteo();
            const QString conteo = q_.SentenciaConteo(consulta);
            auto espera = std::make_optional<plat::CursorEspera>();
            QCoreApplication::processEvents();
            // The same query on rows that have not changed since it was counted: known.
            const QString sello = SelloAlmacen();
            long n = q_.ConteoConocido(sello);
            ado::Recordset rs;
            if (n < 0 && !conteo.isEmpty() && abrir(conteo, rs)) {
                if (!rs.BOF())
                    n = long(rs.Fields(0).Value.toLongLong());
                gDB().CierraRecordset(rs);
            }
            ado::Recordset filas;
            const bool leer = n < 0 || n == 0;   // row by row, or the field names of an empty result
            const bool abierto = leer && abrir(n < 0 ? consulta : ConTop(consulta, 1), filas);
            if (n < 0 && abierto)
                n = filas.RecordCount();
            espera.reset();
            QCoreApplication::processEvents();
            totalRegistros_ = std::max(n, 0L);
            q_.RecordarConteo(sello, totalRegistros_);
            if (totalRegistros_ == 0) {
                // A search that found nothing keeps its filter for the page read next, so the
                // page shows the empty row, not the whole list; it is dropped after that read.
                sinFilas = abierto;
                if (!sinFilas)
                    q_.FiltroBusqueda.clear();
                if (abierto) {
                    MSFlexGrid1->setCols(2);
                    for (int i = 0; i < filas.FieldCount(); ++i) {
                        MSFlexGrid1->setCols(i + 3);
                        MSFlexGrid1->setText(0, i + 1, filas.Fields(i).Name);
                    }
                    MSFlexGrid1->setRows(2);
                    for (int c = 0; c < MSFlexGrid1->cols(); ++c)
                        MSFlexGrid1->setText(1, c, QString());
                }
            }
            if (abierto)
                gDB().CierraRecordset(filas);
            cancelado = cancelarCarga_;
        }
    });
    if (cancelado) {
        // Cancel pressed while counting: no page is loaded.
        if (sinFilas)
            q_.FiltroBusqueda.clear();
        cargando_ = antes;
        cancelarCarga_ = false;
        Pbar->setValue(0);
        CmdCancel->hide();
        return;
    }
    Pbar->setValue(70);
    const long s = std::max(q_.PageSize, 1L);
    long paginas = totalRegistros_ == 0 ? 0 : (q_.Paginable() ? GridQuery::Paginas(totalRegistros_, s) : 1);
    paginas = std::min(paginas, long(std::numeric_limits<int>::max()));
    actualizarPaginas(int(paginas));
    Pbar->setValue(90);
    if (paginaActual_ > paginas)
        paginaActual_ = int(paginas);
    ultimaPagina_ = int(paginas);
    QCoreApplication::processEvents();
    Pbar->setValue(100);
    MostrarPagina();
    if (sinFilas)
        q_.FiltroBusqueda.clear();
    QCoreApplication::processEvents();
    CmdCancel->hide();
    cargando_ = antes;
}

void ZbDbGrid::CargarPagina(int& Cual)
{
    if (Cual < 1 || Cual > ultimaPagina_)
        return;
    paginaActual_ = Cual;
    lblPaginas->setText(QStringLiteral("        Página        ") + QString::number(paginaActual_) + QStringLiteral(" de ")
                        + QString::number(ultimaPagina_));
    cboPagSelect->setCurrentIndex(paginaActual_ - 1);
    MostrarPagina();
}

void ZbDbGrid::CargarGrid()
{
    Pbar->setRange(0, 100);
    Pbar->setValue(10);
    ComprobarClave(q_);
    if ((q_.OrdenSent == 1 || q_.OrdenSent == 2) && nombreOrden_.trimmed().isEmpty())
        q_.OrdenSent = 0;   // a sort asked for without a column: the statement's own order
    q_.ArmarOrderBy(nombreOrden_, vezOrden_);
    if (!q_.Paginable() && q_.OrdenDelOperador() && !q_.Envolvible()) {
        // An order the statement shown whole cannot be sorted on is not claimed.
        q_.OrdenSent = 0;
        q_.ArmarOrderBy(nombreOrden_, vezOrden_);
    }
    actualizarEstado();
    Pbar->setValue(20);
    q_.ArmarWhere();
    Pbar->setValue(40);
    const DialectoGrid d = dialecto();
    QString sentencia;
    ado::Recordset rs;
    bool abierto = false;
    Pbar->setValue(50);
    if (d == DialectoGrid::Sqlite) {
        abierto = AbrirPaginaAlmacen(q_, paginaActual_, totalRegistros_, rs, sentencia);
    } else {
        sentencia = q_.SentenciaPagina(paginaActual_, d, totalRegistros_);
        abierto = abrir(sentencia, rs);
    }
    Pbar->setValue(60);
    ado::ErrorList& errores = gDB().gCnn().Errors();
    if (!abierto && errores.Count() > 0 && errores[0].NativeError == 207) {
        // A column the page asks for is missing: the host's statement, one page of it.
        sentencia = q_.SentenciaUnaPagina();
        errores.Clear();
        abierto = abrir(sentencia, rs);
    }
    ultimaSentencia_ = sentencia;
    if (!abierto) {
        // The data layer has reported it; the previous page stays.
        Pbar->setValue(0);
        return;
    }
    moviendoCelda_ = true;
    limpiarEstilos();
    decimales_.assign(size_t(rs.FieldCount()) + 1, -1);
    for (int c = 0; c < rs.FieldCount(); ++c)
        decimales_[size_t(c) + 1] = decimalesDe(rs.Fields(c));
    if (rs.BOF()) {
        q_.FiltroBusqueda.clear();
        totalRegistros_ = 0;
        MSFlexGrid1->setCols(rs.FieldCount() + 1);
        for (int i = 0; i < rs.FieldCount(); ++i)
            MSFlexGrid1->setText(0, i + 1, rs.Fields(i).Name);
        MSFlexGrid1->setRows(2);
        for (int c = 0; c < MSFlexGrid1->cols(); ++c)
            MSFlexGrid1->setText(1, c, QString());
    } else {
        llenarGrid(rs);
    }
    fila_ = 0;
    // The current cell stays inside the grid when a page has fewer columns.
    columna_ = std::clamp(columna_, 0, std::max(MSFlexGrid1->cols() - 1, 0));
    if (q_.OrdenSent == 1 || q_.OrdenSent == 2) {
        columnaOrden_ = columnaDe(nombreOrden_, vezOrden_);   // cols() when not on show: no caption is coloured
    }
    moviendoCelda_ = false;
    gDB().CierraRecordset(rs);
    Pbar->setValue(70);
    if (!anchoColFijo_)
        AjustarColumnas();
    Pbar->setValue(80);
    SincronizarControles();
    Pbar->setValue(90);
    AsignarOrdinal();
    Pbar->setValue(100);
    cancelarCarga_ = false;
    int pagina = paginaActual_;
    emit PaginaCargada(pagina);
    paginaActual_ = pagina;
    Pbar->setValue(0);
}

void ZbDbGrid::llenarGrid(ado::Recordset& rs)
{
    const int nf = rs.FieldCount();
    const int filas = int(rs.RecordCount());
    MSFlexGrid1->setUpdatesEnabled(false);
    MSFlexGrid1->clearTexts();
    MSFlexGrid1->setCols(nf + 1);
    MSFlexGrid1->setRows(filas + 1);
    MSFlexGrid1->setText(0, 0, QString());
    for (int c = 0; c < nf; ++c)
        MSFlexGrid1->setText(0, c + 1, rs.Fields(c).Name);
    rs.MoveFirst();
    for (int r = 1; r <= filas && !rs.EOF_(); ++r) {
        for (int c = 0; c < nf; ++c)
            MSFlexGrid1->setText(r, c + 1, textoCelda(rs.Fields(c)));
        rs.MoveNext();
    }
    MSFlexGrid1->setUpdatesEnabled(true);
}

void ZbDbGrid::actualizarEstado() { panelOrden->setText(QStringLiteral(" Orden: ") + q_.OrderBy); }

} // namespace controls
