// The column chooser: its list logic, the dialog, and the choice stored per program
// and user.
#include "controls/FrmCampos.h"
#include "controls/ZbDbGrid.h"
#include "tests/controls/GridFixture.h"
#include "tests/support/OtraEstacion.h"

#include "data/DataGlobals.h"
#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QPushButton>
#include <sqlite3.h>

using namespace controls;

// Entries come out without brackets, the chosen ones first in the order of the third argument and
// the rest in their original order; the last field of the list becomes the hidden key.
TEST(FrmCampos, LoadOrdersChosenFirstAndTakesTheKeyOff)
{
    const QString campos = QStringLiteral("[Codigo]|[Nombre]|[Fecha]|[Importe]|ID|");
    ListaCampos l = CargarListaCampos(campos, QStringLiteral("1|2|"), QStringLiteral("[Fecha], [Codigo], ID"));
    EXPECT_EQ(l.entradas, (QStringList{"Fecha", "Codigo", "Nombre", "Importe"}));
    EXPECT_EQ(l.marcadas, (QList<bool>{true, true, false, false}));
    EXPECT_EQ(l.claveOculta, QStringLiteral("ID"));
    // No choice yet: every column unchecked; a query with its own ID gives up its last column.
    l = CargarListaCampos(QStringLiteral("[ID]|[A]|[B]|"), QString(), QString());
    EXPECT_EQ(l.entradas, (QStringList{"ID", "A"}));
    EXPECT_EQ(l.claveOculta, QStringLiteral("B"));
    // Lists broken by a host end too.
    l = CargarListaCampos(QStringLiteral("[A]|[B]"), QStringLiteral("1"), QStringLiteral("[A]"));
    EXPECT_EQ(l.entradas, (QStringList{"A"}));
}

// With A and C checked: the selection is the checked entries bracketed plus the key, the ordinals
// are their 1-based positions each followed by "|", and the order is every entry plus the key.
TEST(FrmCampos, ApplyAndMove)
{
    ListaCampos l{{"A", "B", "C"}, {true, false, true}, "ID"};
    QString sel, ord, orden;
    AplicarListaCampos(l, sel, ord, orden);
    EXPECT_EQ(sel, QStringLiteral("[A], [C], [ID]"));
    EXPECT_EQ(ord, QStringLiteral("1|3|"));
    EXPECT_EQ(orden, QStringLiteral("[A], [B], [C], [ID]"));
    l.marcadas = {false, false, false};
    QString orden2;
    // With nothing checked both selection and ordinals come out empty; the key is not added on its
    // own.
    AplicarListaCampos(l, sel, ord, orden2);
    EXPECT_TRUE(sel.isEmpty());
    EXPECT_TRUE(ord.isEmpty());
    // Moving the first entry up or the last one down returns false and changes nothing.
    int s = 0;
    EXPECT_FALSE(SubirCampo(l, s));
    l.marcadas = {true, true, true};
    s = 1;
    // The moved entry arrives unchecked while the entry it swaps with keeps its own mark: B moves
    // to 0 unchecked and A keeps its check.
    EXPECT_TRUE(SubirCampo(l, s));
    EXPECT_EQ(s, 0);
    EXPECT_EQ(l.entradas, (QStringList{"B", "A", "C"}));
    EXPECT_EQ(l.marcadas, (QList<bool>{false, true, true}));
    s = 2;
    EXPECT_FALSE(BajarCampo(l, s));
    s = 1;
    EXPECT_TRUE(BajarCampo(l, s));
    EXPECT_EQ(l.entradas, (QStringList{"B", "C", "A"}));
    EXPECT_EQ(l.marcadas, (QList<bool>{false, true, false}));
}

TEST(FrmCampos, StoredValueKeyAndChecks)
{
    // Each comma becomes "|" and the spaces around AS are removed, while spaces inside brackets
    // such as [Nro Chequera] are kept.
    EXPECT_EQ(ValorGuardado(QStringLiteral("[Nro Chequera], CONVERT(NVARCHAR,[FECHA DESDE],103) AS [FECHA DESDE], ID")),
              QStringLiteral("[Nro Chequera]|CONVERT(NVARCHAR|[FECHA DESDE]|103)AS[FECHA DESDE]|ID"));
    const QStringList nombres{"[Codigo]", "[FECHA DESDE]", "[Nro Chequera]"};
    // A value passes when each item is a known name, or a CONVERT of a known name aliased to that
    // same name, and the list ends with the key.
    EXPECT_TRUE(ValorValido(QStringLiteral("[Nro Chequera],CONVERT(NVARCHAR,[FECHA DESDE],103)AS[FECHA DESDE],ID"), nombres,
                            QStringLiteral("ID")));
    // Refused: a subquery, an unknown name, a CONVERT aliased to another name, a second statement
    // after a semicolon, and an empty value.
    for (const char* malo : {"[Codigo],(SELECT password FROM TA_USUARIOS) AS x,ID", "[Otra],ID",
                             "CONVERT(NVARCHAR,[Codigo],103)AS[FECHA DESDE],ID", "[Codigo]; DROP TABLE t", ""})
        EXPECT_FALSE(ValorValido(QString::fromUtf8(malo), nombres, QStringLiteral("ID"))) << malo;
    // The program name is followed by the connection string with the values of server, dbname,
    // usuario and Password emptied, while Caja and the rest are kept.
    EXPECT_EQ(ClaveFormulario(QStringLiteral("Dorvamex"),
                              QStringLiteral("@server=SRV;@dbname=BASE;@usuario=ana;@Password=s3cr3t;@Caja=2;brin@")),
              QStringLiteral("Dorvamex@server=;@dbname=;@usuario=;@Password=;@Caja=2;brin@"));
    // The key is cut to 100 characters.
    const QString largo = ClaveFormulario(QStringLiteral("P"), QStringLiteral("@Menu=") + QString(200, QLatin1Char('x')));
    EXPECT_EQ(largo.size(), 100);
}

TEST(FrmCampos, DialogDrivenByClicks)
{
    FrmCampos f;
    f.gCampos = QStringLiteral("[A]|[B]|[C]|ID|");
    // Loading consumes gCampos, lists the three columns and keeps ID off the list.
    f.Form_Load();
    EXPECT_TRUE(f.gCampos.isEmpty());
    ASSERT_EQ(f.LstLista->count(), 3);
    EXPECT_EQ(f.Label1->text(), QStringLiteral("Seleccionar Columnas"));
    f.LstLista->item(2)->setCheckState(Qt::Checked);
    f.LstLista->setCurrentRow(2);
    // Moving C up leaves it at row 1 unchecked, as in SubirCampo.
    f.ImgSube->click();
    EXPECT_EQ(f.LstLista->item(1)->text(), QStringLiteral("C"));
    EXPECT_EQ(f.LstLista->item(1)->checkState(), Qt::Unchecked);
    // CmdAll ends with every entry chosen in list order A, C, B plus the key, and no cancel.
    f.CmdAll->click();
    EXPECT_FALSE(f.Cancelar);
    EXPECT_EQ(f.gCamposSel, QStringLiteral("[A], [C], [B], [ID]"));
    EXPECT_EQ(f.gOrdinalSel, QStringLiteral("1|2|3|"));
    FrmCampos cerrar;
    cerrar.gCampos = QStringLiteral("[A]|ID|");
    cerrar.Form_Load();
    // Closing through ImgCancelar reports a cancel.
    cerrar.ImgCancelar->click();
    EXPECT_TRUE(cerrar.Cancelar);
}

class ColumnasFixture : public GridFixture {
protected:
    // The chooser answered by clicking in a real dialog: check the named entries, apply.
    // `vistas` gets the entries the list showed, checked ones marked with "*".
    static void Elegir(const QStringList& marcar, QStringList* vistas = nullptr)
    {
        // Replaces the grid's chooser with a real FrmCampos loaded from the grid's state; it
        // records the list as shown, sets each check by name, applies, and copies the outcome
        // back. vistas must outlive the clicks that use this selector.
        ZbDbGrid::SetSelectorColumnas([marcar, vistas](ZbDbGrid::EleccionColumnas& e) {
            FrmCampos f;
            f.gCampos = e.gCampos;
            f.gOrdinalSel = e.gOrdinalSel;
            f.gCamposSel = e.gCamposSel;
            f.Form_Load();
            if (vistas) {
                vistas->clear();
                for (int i = 0; i < f.LstLista->count(); ++i)
                    *vistas << f.LstLista->item(i)->text()
                            + (f.LstLista->item(i)->checkState() == Qt::Checked ? QStringLiteral("*") : QString());
            }
            for (int i = 0; i < f.LstLista->count(); ++i)
                f.LstLista->item(i)->setCheckState(marcar.contains(f.LstLista->item(i)->text()) ? Qt::Checked
                                                                                                : Qt::Unchecked);
            f.CmdAplica->click();
            e.Cancelar = f.Cancelar;
            e.gCamposSel = f.gCamposSel;
            e.gOrdinalSel = f.gOrdinalSel;
            e.gCamposOrden = f.gCamposOrden;
        });
    }

    // The chooser's grid with "Nombre" stored as the choice, and a store that refuses any
    // choice holding "Codigo".
    std::unique_ptr<ZbDbGrid> NombreElegidoYCodigoRechazado()
    {
        // Stores "Nombre" as the choice first, then adds a trigger so any later insert whose value
        // holds "Codigo" is aborted.
        auto g = GridColumnas();
        Elegir({"Nombre"});
        g->cmdColumnas->click();
        Ejecutar(QStringLiteral("CREATE TRIGGER no_codigo BEFORE INSERT ON TA_CONFIG_FORM WHEN NEW.VALOR LIKE '%Codigo%' "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
        return g;
    }
};

TEST_F(ColumnasFixture, ChoiceIsStoredAndReadBack)
{
    // Sets a password so the test can show it never reaches the stored row.
    gDB().gUserPassWord = QStringLiteral("clave-secreta");
    auto g = GridColumnas();
    ASSERT_FALSE(g->cmdColumnas->isHidden());
    Elegir({"Fecha", "Nombre"});
    g->cmdColumnas->click();
    // The grid follows list order, not the click order, and wraps the date in CONVERT style 103,
    // shown as 02/01/2024; four columns are row number, Nombre, Fecha and ID.
    EXPECT_EQ(g->CamposSel(), QStringLiteral("[Nombre], CONVERT(NVARCHAR,[Fecha],103) AS [Fecha], ID"));
    EXPECT_EQ(g->MsFlexGrid->cols(), 4);
    EXPECT_EQ(g->MsFlexGrid->text(0, 2), QStringLiteral("Fecha"));
    EXPECT_EQ(g->MsFlexGrid->text(1, 2), QStringLiteral("02/01/2024"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TA_CONFIG_FORM")), QStringLiteral("1"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT VALOR FROM TA_CONFIG_FORM")),
              QStringLiteral("[Nombre]|CONVERT(NVARCHAR|[Fecha]|103)AS[Fecha]|ID"));
    // The stored row is keyed by user, object type, object name, property and field.
    EXPECT_EQ(Valor(QStringLiteral("SELECT USUARIO || '/' || TIPOOBJETO || '/' || NOMBRE || '/' || PROPIEDAD || '/' || DATAFIELD "
                                   "FROM TA_CONFIG_FORM")),
              QStringLiteral("sa/@ZbDbGrid/@ZBDBGRID/CamposSel/@ZbDbGrid"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TA_CONFIG_FORM WHERE FORMULARIO LIKE '%clave-secreta%' "
                                   "OR VALOR LIKE '%clave-secreta%'")),
              QStringLiteral("0"));
    // A second choice replaces the row; a new grid reads it back and still pages.
    Elegir({"Codigo", "Fecha"});
    // A second choice replaces the stored row instead of adding one.
    g->cmdColumnas->click();
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TA_CONFIG_FORM")), QStringLiteral("1"));
    auto otra = GridColumnas();
    // A new grid reads the stored value back, joined with commas.
    EXPECT_EQ(otra->CamposSel(), QStringLiteral("CONVERT(NVARCHAR,[Fecha],103)AS[Fecha],[Codigo],ID"));
    EXPECT_EQ(otra->MsFlexGrid->cols(), 4);
    EXPECT_EQ(Recorrer(*otra).size(), 31);
    SinMensajes();
}

TEST_F(ColumnasFixture, CaptionHoldingABracketIsListedAsShownAndChosenByIt)
{
    // The alias [A]]B] escapes a bracket, and the grid shows it as A]B; the chooser must list and
    // apply it by that shown text.
    const QString sql = QStringLiteral("SELECT Codigo AS [A]]B], Nombre FROM GRID_PRUEBA");
    auto abrir = [&] {
        auto g = std::make_unique<ZbDbGrid>();
        g->setPageSize(10);
        g->setColumnas(true);
        g->setSQL(sql);
        g->show();
        g->LoadZbDBGrid();
        return g;
    };
    auto titulos = [](const ZbDbGrid& g) {
        QStringList out;
        for (int c = 1; c < g.MsFlexGrid->cols(); ++c)
            out << g.MsFlexGrid->text(0, c);
        return out;
    };
    auto g = abrir();
    ASSERT_EQ(titulos(*g), (QStringList{"A]B", "Nombre", "ID"}));
    QStringList vistas;
    Elegir({"A]B"}, &vistas);
    g->cmdColumnas->click();
    EXPECT_EQ(vistas, (QStringList{"A]B", "Nombre"}));
    EXPECT_EQ(titulos(*g), (QStringList{"A]B", "ID"}));
    // Row 1's value must be the Codigo of the record whose ID sits in column 2.
    EXPECT_EQ(g->MsFlexGrid->text(1, 1), Valor(QStringLiteral("SELECT Codigo FROM GRID_PRUEBA WHERE ID = ") + g->MsFlexGrid->text(1, 2)));
    // The stored choice is read back by the next grid.
    EXPECT_EQ(titulos(*abrir()), (QStringList{"A]B", "ID"}));
    // Listed checked when the chooser opens again, and given up for another.
    Elegir({"Nombre"}, &vistas);
    g->cmdColumnas->click();
    // Reopening lists A]B as checked, marked by "*".
    EXPECT_EQ(vistas, (QStringList{"A]B*", "Nombre"}));
    EXPECT_EQ(titulos(*g), (QStringList{"Nombre", "ID"}));
    // Choosing nothing brings back every column.
    Elegir({}, &vistas);
    g->cmdColumnas->click();
    EXPECT_EQ(titulos(*g), (QStringList{"A]B", "Nombre", "ID"}));
    SinMensajes();
}

TEST_F(ColumnasFixture, ColumnsOfAStatementGivingItsTableAnAliasAreChosenAsShown)
{
    // The chosen columns read through the table's alias, in the list and in a correlated subquery.
    const std::pair<const char*, const char*> casos[] = {
        {"SELECT x.Codigo AS Cod, x.Nombre FROM GRID_PRUEBA x WHERE x.Importe >= 3 ORDER BY x.Codigo", "Codigo"},
        {"SELECT Codigo, (SELECT COUNT(*) FROM GRID_PRUEBA y WHERE y.Nombre = x.Nombre) AS Cod FROM GRID_PRUEBA AS x",
         "(SELECT COUNT(*) FROM GRID_PRUEBA y WHERE y.Nombre = x.Nombre)"},
    };
    // Each statement names its table x; the chosen Cod column must still show x.Codigo or the
    // correlated subquery, checked on the first and last rows by recomputing it for the row's ID.
    for (const auto& [sql, expresion] : casos) {
        SCOPED_TRACE(sql);
        // Clears stored choices so each case starts without one.
        Ejecutar(QStringLiteral("DELETE FROM TA_CONFIG_FORM"));
        auto g = std::make_unique<ZbDbGrid>();
        g->setPageSize(40);
        g->setColumnas(true);
        g->setSQL(QString::fromUtf8(sql));
        g->show();
        g->LoadZbDBGrid();
        const int filas = g->MsFlexGrid->rows();
        ASSERT_GT(filas, 2);
        Elegir({"Cod"});
        g->cmdColumnas->click();
        ASSERT_EQ(g->MsFlexGrid->cols(), 3);
        EXPECT_EQ(g->MsFlexGrid->text(0, 1), QStringLiteral("Cod"));
        EXPECT_EQ(g->MsFlexGrid->rows(), filas);
        for (int r : {1, filas - 1})
            EXPECT_EQ(g->MsFlexGrid->text(r, 1),
                      Valor(QStringLiteral("SELECT ") + QString::fromUtf8(expresion)
                            + QStringLiteral(" FROM GRID_PRUEBA x WHERE x.ID = ") + g->MsFlexGrid->text(r, 2)));
        SinMensajes();
    }
}

TEST_F(ColumnasFixture, StoredValueThatIsNotAColumnListIsIgnored)
{
    auto g = GridColumnas();
    Elegir({"Nombre"});
    g->cmdColumnas->click();
    // Stores a value holding a subquery, which the next grid must ignore, showing all six columns.
    Ejecutar(QStringLiteral("UPDATE TA_CONFIG_FORM SET VALOR = '[Nombre]|(SELECT Nombre FROM TA_USUARIOS) AS x|ID'"));
    auto otra = GridColumnas();
    EXPECT_TRUE(otra->CamposSel().isEmpty());
    EXPECT_EQ(otra->MsFlexGrid->cols(), 6);
    SinMensajes();
}

TEST_F(ColumnasFixture, NothingCheckedShowsEveryColumnAndCloseChangesNothing)
{
    auto g = GridColumnas();
    Elegir({});
    g->cmdColumnas->click();
    EXPECT_TRUE(g->CamposSel().isEmpty());
    EXPECT_EQ(g->MsFlexGrid->cols(), 6);   // row numbers, four columns, the key
    // A chooser that always cancels, with the stored rows cleared, must leave the table empty.
    ZbDbGrid::SetSelectorColumnas([](ZbDbGrid::EleccionColumnas& e) { e.Cancelar = true; });
    Ejecutar(QStringLiteral("DELETE FROM TA_CONFIG_FORM"));
    g->cmdColumnas->click();
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TA_CONFIG_FORM")), QStringLiteral("0"));
    SinMensajes();
}

TEST_F(ColumnasFixture, FailedSaveKeepsThePreviousChoiceAndSaysSo)
{
    // The saved "Nombre" row stays and one message starting with the save-failure text is shown.
    auto g = NombreElegidoYCodigoRechazado();
    prompter.answerMsgBox(plat::mb::IdOK);
    Elegir({"Codigo"});
    g->cmdColumnas->click();
    EXPECT_EQ(Valor(QStringLiteral("SELECT VALOR FROM TA_CONFIG_FORM")), QStringLiteral("[Nombre]|ID"));
    ASSERT_FALSE(prompter.shown.empty());
    EXPECT_TRUE(prompter.shown.back().prompt.startsWith(QStringLiteral("No se pudieron guardar las columnas elegidas.")));
}

// Another station keeps the store past the wait for the transaction and lets go as soon
// as the save runs anything after it: nothing is written outside the transaction, so a
// refused INSERT still keeps the previous choice, and the operator is told once.
TEST_F(ColumnasFixture, SaveThatCouldNotBeginWritesNothing)
{
    auto g = NombreElegidoYCodigoRechazado();
    // Another connection holds the store so the save has to wait for its transaction.
    testing_support::OtraEstacion otra(store->file());
    ASSERT_EQ(otra.Tomar(), SQLITE_OK);
    prompter.answerMsgBox(plat::mb::IdOK);
    Elegir({"Codigo"});
    {
        bool comenzada = false;
        // Releases the other station on the first statement after the one starting with BEGIN; the
        // check comes before the flag is set, so BEGIN itself does not release it.
        testing_support::SentenciasObservadas sentencias([&](const QString& texto) {
            if (comenzada)
                otra.Soltar();
            comenzada = comenzada || texto.startsWith(QStringLiteral("BEGIN"));
        });
        // Counts the waits without actually pausing; at least one must happen.
        testing_support::EsperaObservada espera({}, testing_support::EsperaObservada::Pausa::Omitida);
        g->cmdColumnas->click();
        EXPECT_TRUE(comenzada);
        EXPECT_GT(espera.pausas(), 0);
    }
    // Releases the other station in case it was never released, so the checks below can read the
    // store.
    otra.Soltar();
    EXPECT_EQ(Valor(QStringLiteral("SELECT VALOR FROM TA_CONFIG_FORM")), QStringLiteral("[Nombre]|ID"));
    // Exactly one message: the save-failure text followed by the store's busy text.
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown.back().prompt.toStdString(),
              (QStringLiteral("No se pudieron guardar las columnas elegidas.\r\n") + ado::BusyText()).toStdString());
}
