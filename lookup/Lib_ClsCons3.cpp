/*
 * Runs a lookup for callers and keeps what the operator picked. A static object registers a
 * factory for this class at load time, and Global reaches the registered instance or a private
 * one. ConsultaSearch turns the caller's table or statement into a SELECT by one of the routes in
 * ArmadoConsulta. It then shows the tree or list dialog modally and copies the chosen value,
 * checked values and quantities into this instance's fields. opciones shows fixed rows with no
 * statement behind them and serves CheckOpciones, MenuOpciones and ConsultaDesdeArchivo, while the
 * connection text and definition-file settings are globals set by Configurar.
 */
#include "lookup/Lib_ClsCons3.h"
#include "app/ModGlobal.h"
#include "data/DataGlobals.h"
#include "lookup/ArmadoConsulta.h"
#include "lookup/Lib_FrmCons3.h"
#include "lookup/Lib_FrmCons3Tree.h"
#include "lookup/Presentador.h"
#include "platform/Ado.h"
#include "platform/AppFiles.h"
#include "platform/IniFile.h"
#include "platform/Prompter.h"
#include "platform/SqlClauses.h"
#include "platform/StepRunner.h"
#include "platform/Vb.h"
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

namespace mb = plat::mb;

namespace {

QWidget* ventanaActiva() { return QApplication::activeWindow(); }

// Message-box title; falls back to a fixed name when the application has none set.
QString tituloAplicacion()
{
    const QString t = QCoreApplication::applicationName();
    return t.isEmpty() ? QStringLiteral("Dorvamex") : t;
}

// Its constructor runs during this file's static initialisation; Global registers again if the
// factory is still missing when first asked.
struct Registro {
    Registro() { RegistrarConsultas(); }
};
const Registro registro;

} // namespace

void RegistrarConsultas()
{
    RegistrarFabricaConsultas([] { return std::make_unique<Lib_ClsCons3>(); });
}

Lib_ClsCons3& Lib_ClsCons3::Global()
{
    // Three cases: the registered driver is this class; nothing is registered yet, so the factory
    // is registered and asked again; or another driver is registered, and a private instance kept
    // by DriverPropio is created once and reused.
    if (auto* d = dynamic_cast<Lib_ClsCons3*>(gConsultas()))
        return *d;
    if (!gConsultas()) {
        RegistrarConsultas();
        if (auto* d = dynamic_cast<Lib_ClsCons3*>(gConsultas()))
            return *d;
    }
    // Another driver is registered (a test's): lookups of this class still work.
    std::unique_ptr<ConsultasDriver>& propio = lookup::detail::DriverPropio();
    if (!propio)
        propio = std::make_unique<Lib_ClsCons3>();
    return static_cast<Lib_ClsCons3&>(*propio);
}

Lib_ClsCons3::Lib_ClsCons3()
{
    // The setting reader reports its own errors and raises none.
    CmpsDevueltos = std::make_shared<QStringList>();
    Valores = std::make_shared<QStringList>();
    // Configuration is read once per instance: stock display, four row colour levels and the LIKE
    // switch, all passed on to each list dialog.
    MuestraStock = Cfg(QStringLiteral("MostrarStockenConsultas"));
    QVariant* niveles[] = {&StkNivel1, &StkNivel2, &StkNivel3, &StkNivel4};
    // An empty Stk_NivelN setting becomes the number 0; any other text is kept as it is.
    for (int i = 0; i < 4; ++i) {
        const QString v = Cfg(QStringLiteral("Stk_Nivel%1").arg(i + 1));
        *niveles[i] = v.isEmpty() ? QVariant(0) : QVariant(v);
    }
    usaConsultaLike_ = vb::Same(Cfg(QStringLiteral("UsaConsultaLike")), QStringLiteral("SI"));
}

Lib_ClsCons3::~Lib_ClsCons3()
{
    // Only this instance's references are dropped; a dialog or caller holding the same list keeps
    // it.
    CmpsDevueltos.reset();
    Valores.reset();
}

void Lib_ClsCons3::Configurar(const QString& connString, bool usarMascarasConsultas, const QString& rutaMascaraConsultas)
{
    // These are globals, not members, and ConsultaSearch reads them, so a call here affects every
    // instance.
    gConnString = connString;
    gUsarMascarasConsultas = usarMascarasConsultas;
    gRutaMascaraConsultas = rutaMascaraConsultas;
}

// ---- ConsultaSearch ----------------------------------------------------------------------------

void Lib_ClsCons3::ConsultaSearch(const QString& SQL, std::shared_ptr<QStringList>* CmpsDevueltosArg,
                                  const QString& Clave, QString* CampoBusquedaArg, QString* WhereArg,
                                  const QString& SentenciaOpcional, bool TreeView, const QString& ValoresDefault)
{
    QString campoBusqueda = CampoBusquedaArg ? *CampoBusquedaArg : QString();
    QString where = WhereArg ? *WhereArg : QString();
    // Both out-parameters are optional; devolver writes the working copies back, and it runs both
    // on the early return and before the dialog opens.
    auto devolver = [&] {
        if (CampoBusquedaArg)
            *CampoBusquedaArg = campoBusqueda;
        if (WhereArg)
            *WhereArg = where;
    };
    // Cleared first, so a lookup that ends at the definition message leaves no statement from an
    // earlier call.
    ultimaSentencia_.clear();

    QString sql = SQL;
    long limite = 1000;
    where = consulta::EnvolverWhere(where);
    limite = consulta::LimiteFilas(Cfg(QStringLiteral("TopConsArt")));

    // The statement route runs when SELECT appears outside literals and comments; if RutaSentencia
    // throws, the statement keeps its text and where keeps its wrapped form.
    if (plat::sql::ContainsInCode(sql, u"SELECT")) {
        // A statement no condition can safely be added to (an unclosed literal) goes as it is.
        plat::GoOnAfterError([&] { sql = consulta::RutaSentencia(sql, where); });
    } else {
        bool porColumnas = true;
        // Definitions are tried only when enabled and the file exists; a table without a
        // definition falls through to the column route.
        if (gUsarMascarasConsultas && QFileInfo(gRutaMascaraConsultas).isFile()) {
            std::optional<consulta::MascaraConsulta> m;
            m = consulta::BuscarMascara(gRutaMascaraConsultas, sql);
            if (m) {
                const std::optional<QString> s = consulta::RutaDefinicion(*m, limite, campoBusqueda, where);
                // nullopt means too few columns and no search column, so no dialog is shown.
                if (!s) {
                    plat::MsgBox(QStringLiteral("Debe configurar la consulta para esta tabla"), mb::Information,
                                 QStringLiteral("Aviso al operador"));
                    devolver();
                    return;
                }
                sql = *s;
                porColumnas = false;
            }
        }
        if (porColumnas) {
            std::optional<QStringList> campos;
            if (consulta::NecesitaColumnas(sql, SentenciaOpcional)) {
                // The table's columns are read when they can be; otherwise the route goes without them.
                plat::GoOnAfterError([&] {
                    ado::Recordset rs;
                    gDB().AbrirRecordset(consulta::ConsultaColumnas(sql), rs, nullptr, 0, 1, -1, true);
                    // A failed open leaves campos empty; RutaColumnas then lists no columns and
                    // selects everything.
                    if (rs.State() == ado::adStateOpen) {
                        QStringList nombres;
                        for (int i = 0; i < rs.FieldCount(); ++i)
                            nombres << rs.Fields(i).Name;
                        campos = nombres;
                    }
                    gDB().CierraRecordset(rs);
                });
            }
            sql = consulta::RutaColumnas(sql, campos, limite, campoBusqueda, where, SentenciaOpcional);
        }
    }
    ultimaSentencia_ = sql;
    devolver();

    std::unique_ptr<Lib_FrmCons3> lista;
    std::unique_ptr<Lib_FrmCons3Tree> arbol;
    // The tree dialog gets only the statement, the returned field and the checkbox switch. Checks
    // is reset after every search, so each call must set it again.
    if (TreeView) {
        arbol = std::make_unique<Lib_FrmCons3Tree>(ventanaActiva());
        arbol->SQL = sql;
        arbol->CampoDevuelto = CampoDevuelto;
        arbol->CheckBoxes = Checks;
        Valores.reset();
        lookup::MostrarModal(*arbol);
        ValorDevuelto = arbol->ValorDevuelto;
        Valores = arbol->Valores;
        Checks = false;
    } else {
        lista = std::make_unique<Lib_FrmCons3>(ventanaActiva());
        Lib_FrmCons3& d = *lista;
        d.StkNivel1 = StkNivel1;
        d.StkNivel2 = StkNivel2;
        d.StkNivel3 = StkNivel3;
        d.StkNivel4 = StkNivel4;
        d.MuestraStock = MuestraStock;
        d.CfgUsaConsultaLIKE = usaConsultaLike_;
        d.OrdenarPorLwv = !plat::sql::ContainsInCode(sql, u"ORDER BY");
        d.FiltroInicial = Clave;
        d.CampoBusqueda = campoBusqueda;
        // An empty connection text is filled from the database object and kept in the global for
        // later lookups.
        if (gConnString.isEmpty())
            gConnString = gDB().gConnString;
        d.SQL = sql;
        d.gConnString = gConnString;
        d.CampoDevuelto = CampoDevuelto;
        d.CheckBoxes = Checks;
        d.UsaCantidades = UsaCantidades;
        d.ValoresDefault = ValoresDefault;
        // The previous lookup's result lists are released before the dialog runs, and the dialog
        // gets the caller's list for the returned fields.
        Valores.reset();
        Cantidades.reset();
        d.CmpsDevueltos.reset();
        d.Valores.reset();
        d.Cantidades.reset();
        d.CmpsDevueltos = CmpsDevueltosArg ? *CmpsDevueltosArg : nullptr;
        // With checkboxes the rows are loaded before showing, so every row starts unchecked.
        if (Checks) {
            // Loading reports its own errors.
            d.Cargar();
            for (int i = 0; i < d.Filas(); ++i)
                d.Marcar(i, false);
        }
        lookup::MostrarModal(d);
        Checks = false;
        // The results are the dialog's shared lists, still valid after it closes.
        Valores = d.Valores;
        Cantidades = d.Cantidades;
        ValorDevuelto = d.ValorDevuelto;
        d.CampoDevuelto.clear();
    }

    CampoDevuelto.clear();
    // After the dialog closes, the caller's returned-field list is emptied and its pointer
    // released.
    if (CmpsDevueltosArg && *CmpsDevueltosArg) {
        while (!(*CmpsDevueltosArg)->isEmpty())
            (*CmpsDevueltosArg)->removeFirst();
        CmpsDevueltosArg->reset();
    }
    // The dialog's references are dropped before Descargar.
    if (lista) {
        lista->Valores.reset();
        lista->Cantidades.reset();
        lista->CmpsDevueltos.reset();
        lista->Descargar();
    }
    if (arbol)
        arbol->Descargar();
}

// ---- option lists and file lookups ---------------------------------------------------------------

QString Lib_ClsCons3::opciones(const QString& Titulo, const QStringList& filas, const QStringList& anchos,
                               bool casillas, const QList<bool>& marcadas, bool devolverValores)
{
    Lib_FrmCons3 d(ventanaActiva());
    d.Cargar();
    d.setWindowTitle(Titulo);
    d.CmdNueva->hide();
    d.OrdenarPorLwv = true;
    d.SQL.clear();
    d.gConnString.clear();
    d.CampoDevuelto = Titulo;
    d.CheckBoxes = casillas;
    d.MostrarCasillas(casillas);
    // The single column takes the list's full width in twips.
    const int anchoLista = d.Twips(d.ListView1->width());
    d.CmbSearch.value(0)->resize(d.ListView1->width(), d.CmbSearch.value(0)->height());
    d.QuitarColumnas();
    d.AgregarColumna(Titulo, anchoLista);
    qsizetype mayor = Titulo.size();
    for (int i = 0; i < filas.size(); ++i) {
        d.AgregarFila(filas[i]);
        if (casillas)
            d.Marcar(i, marcadas.value(i));
        // The width comes from the longest entry of anchos, not of filas, with the title's length
        // as the minimum.
        mayor = std::max(mayor, anchos.value(i).size());
    }
    int pantalla = 0;
    if (QScreen* s = QGuiApplication::primaryScreen())
        pantalla = d.Twips(s->availableGeometry().width());
    // At 120 twips per character a longest entry of 30 gives 3600 twips, used unless the screen's
    // width in twips is smaller. The window is then resized to that width less 120 twips, never
    // below its minimum width.
    const int ancho = int(mayor * 120);
    const int elegido = (pantalla <= 0 || ancho < pantalla) ? ancho : pantalla;
    d.setProperty("AnchoPedido", elegido);
    d.resize(std::max(d.minimumWidth(), d.Pixeles(elegido - 120)), d.height());
    d.update();
    lookup::MostrarModal(d);

    QString resultado;
    // Either the checked values are kept in Valores and the text is empty, or the chosen value is
    // returned as text.
    if (devolverValores)
        Valores = d.Valores;
    else
        resultado = d.ValorDevuelto.toString();
    d.Descargar();
    return resultado;
}

QString Lib_ClsCons3::CheckOpciones(const QString& Titulo, const std::shared_ptr<QStringList>&, const QStringList& Opc)
{
    QStringList filas;
    QList<bool> marcadas;
    // The first character marks the row: "1Rojo" shows Rojo checked and "0Azul" shows Azul
    // unchecked. Widths are measured on the marked text, one character longer.
    for (const QString& o : Opc) {
        filas << o.mid(1);
        marcadas << o.startsWith(QLatin1Char('1'));
    }
    // The checked values stay in Valores; the returned text is always empty.
    opciones(Titulo, filas, Opc, true, marcadas, true);
    return {};
}

QString Lib_ClsCons3::MenuOpciones(const QString& Titulo, const QStringList& Opc)
{
    return opciones(Titulo, Opc, Opc, false, {}, false);
}

QString Lib_ClsCons3::ConsultaDesdeArchivo(const QString& Titulo, const QString& QueArchivo, const QString&)
{
    // Existence is checked on the name as given; quotes are removed only for reading.
    if (!ExisteArchivo(QueArchivo)) {
        plat::MsgBox(QStringLiteral("No existe el archivo ") + QueArchivo + QStringLiteral(" que desea consultar consulta "),
                     mb::OKOnly, tituloAplicacion());
        return {};
    }
    QStringList lineas;
    QString ruta = QueArchivo;
    ruta.remove(QLatin1Char('"'));
    QByteArray bytes;
    // An unreadable file gives no rows, and the dialog is still shown with only its title column.
    if (plat::AppFiles::ReadWhole(ruta, &bytes))
        lineas = consulta::LineasDeTexto(plat::FromUtf8OrCp1252(bytes));
    return opciones(Titulo, lineas, lineas, false, {}, false);
}
