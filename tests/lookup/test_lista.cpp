// The list dialog on a real store: loading, widths, pre-checks, stock colours, F5
// searches, keys, quantities, sorting, results, the shortage report and "N&uevo".
#include "tests/lookup/LookupFixture.h"
#include "lookup/AnchosConsulta.h"
#include "platform/Vb.h"
#include "tests/support/Teclado.h"
#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

namespace {

// Fixture with five customers whose codes are text, so code order is 0, 1, 10, 2, 20; one name
// holds an apostrophe and two contacts are Null, which the quote-doubling and contains-mode
// searches rely on.
class ListaTest : public LookupFixture {
protected:
    void SetUp() override
    {
        LookupFixture::SetUp();
        store->exec(QStringLiteral(
            "INSERT INTO VT_CLIENTES (CODIGO, RAZON_SOCIAL, CONTACTO, LIMITE_CREDITO) VALUES "
            "('1','Perez Hnos','Ana',100),('10','Gomez SA',NULL,0),('2','O''Hara SRL','Luis',5),"
            "('20','Pereyra','Ana',0),('0','Acme',NULL,0);"));
        Conectar();
    }

    // A dialog loaded on a statement, shown as the operator sees it.
    std::unique_ptr<Lib_FrmCons3> Abrir(const QString& sql, const std::function<void(Lib_FrmCons3&)>& preparar = {})
    {
        return MostrarDialogo<Lib_FrmCons3>(sql, preparar);
    }

    // Header text of column c, which is the field name unless a setting renames it.
    static QString Encabezado(const Lib_FrmCons3& d, int c) { return d.ListView1->headerItem()->text(c); }

    // The customer list used by most tests; rows in it appear in the code order 0, 1, 10, 2, 20.
    const QString clientes = QStringLiteral("SELECT CODIGO, RAZON_SOCIAL, CONTACTO FROM VT_CLIENTES ORDER BY CODIGO");
};

TEST_F(ListaTest, CargaColumnasFilasYCajas)
{
    auto d = Abrir(QStringLiteral("SELECT CODIGO, RAZON_SOCIAL, LIMITE_CREDITO, Dada_De_Baja FROM VT_CLIENTES ORDER BY CODIGO"));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Consulta..."));
    ASSERT_EQ(d->Columnas(), 4);
    EXPECT_EQ(Encabezado(*d, 1), QStringLiteral("RAZON_SOCIAL"));
    // The table is taken from the statement's FROM.
    EXPECT_EQ(d->TablaConsulta(), QStringLiteral("VT_CLIENTES"));
    // The statement is kept with the one blank every load appends.
    EXPECT_EQ(d->SQL, QStringLiteral("SELECT CODIGO, RAZON_SOCIAL, LIMITE_CREDITO, Dada_De_Baja FROM VT_CLIENTES ORDER BY CODIGO "));
    EXPECT_EQ(d->SQLInicial(), d->SQL);
    // the first column trimmed, the others through the code formatter (right-aligned in 4)
    EXPECT_EQ(d->Celda(0, 0), QStringLiteral("0"));
    EXPECT_EQ(d->Celda(0, 2), QStringLiteral("   0"));
    EXPECT_EQ(d->Celda(1, 1), QStringLiteral("Perez Hnos"));
    EXPECT_EQ(d->Filas(), 5);
    EXPECT_EQ(d->FilaSeleccionada(), 0);

    // widths: declared size (20), capped at 60, currency 12, a bit 2
    const QFontMetrics fm(d->font());
    const auto ancho = [&](int x) { return fm.horizontalAdvance(QString(x, QLatin1Char('X'))); };
    QHeaderView* h = d->ListView1->header();
    // Each width comes from a number of 'X' characters in the dialog's font, with one pixel of
    // slack for rounding.
    EXPECT_NEAR(h->sectionSize(0), ancho(20), 1);
    EXPECT_NEAR(h->sectionSize(1), ancho(60), 1);
    EXPECT_NEAR(h->sectionSize(2), ancho(12), 1);
    // A bit column may be held at the header's minimum section size when two characters are
    // narrower than that.
    EXPECT_NEAR(h->sectionSize(3), std::max(ancho(2), h->minimumSectionSize()), 1);

    // one search box over each column, tagged with its field
    ASSERT_GE(d->CmbSearch.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(d->CmbSearch[i]->property("Tag").toString(), Encabezado(*d, i));
        // Each box lines up with the left edge of its column.
        EXPECT_EQ(d->CmbSearch[i]->x(), d->ListView1->x() + h->sectionPosition(i));
        EXPECT_EQ(d->CmbSearch[i]->toolTip(), QStringLiteral("F5 realiza nueva busqueda"));
    }

    // "@10" widens every column of a statement that is no article list
    auto w = Abrir(QStringLiteral("SELECT CODIGO, LIMITE_CREDITO FROM VT_CLIENTES"),
                   [](Lib_FrmCons3& x) { x.ValoresDefault = QStringLiteral("@10"); });
    // "@10" adds ten characters to each width: CODIGO goes from 20 to 30, LIMITE_CREDITO from 12
    // to 22.
    EXPECT_NEAR(w->ListView1->header()->sectionSize(0), ancho(30), 1);
    EXPECT_NEAR(w->ListView1->header()->sectionSize(1), ancho(22), 1);

    // an empty statement: no columns, no rows, no message
    auto vacio = Abrir(QString());
    EXPECT_EQ(vacio->Columnas(), 0);
    EXPECT_EQ(vacio->Filas(), 0);
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(ListaTest, PreciosConTitulosDeConfiguracion)
{
    // The NOM_PCLASE1 setting gives the header title for PRECIO1.
    store->exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES ('NOM_PCLASE1','Lista');"
                               "INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, PRECIO1, PRECIO2) VALUES ('A1','Tornillo',1,2);"));
    auto d = Abrir(QStringLiteral("SELECT IDARTICULO, PRECIO1, PRECIO2 FROM V_MA_ARTICULOS"));
    EXPECT_EQ(Encabezado(*d, 1), QStringLiteral("Lista"));
    // A price column with no title setting shows a single blank.
    EXPECT_EQ(Encabezado(*d, 2), QStringLiteral(" "));
    auto vt = Abrir(QStringLiteral("SELECT IDARTICULO, PRECIO1 FROM VT_MA_ARTICULOS"));
    // For VT_MA_ARTICULOS the headers keep the field names.
    EXPECT_EQ(Encabezado(*vt, 1), QStringLiteral("PRECIO1"));
}

TEST_F(ListaTest, PreMarcadasSoloPorValorEntero)
{
    auto marcadas = [](const Lib_FrmCons3& d) {
        QStringList m;
        for (int i = 0; i < d.Filas(); ++i)
            if (d.Marcada(i))
                m << d.Celda(i, 0);
        return m;
    };
    auto d = Abrir(clientes, [](Lib_FrmCons3& x) {
        x.CheckBoxes = true;
        x.ValoresDefault = QStringLiteral("10,20");
    });
    // "10,20" checks only the rows whose whole code is 10 or 20, not 1 or 2.
    EXPECT_EQ(marcadas(*d), (QStringList{QStringLiteral("10"), QStringLiteral("20")}));
    // Row 2 in code order is "10".
    EXPECT_EQ(d->ListView1->topLevelItem(2)->checkState(0), Qt::Checked);

    // a statement without the returned column checks nothing
    auto sin = Abrir(clientes, [](Lib_FrmCons3& x) {
        x.CheckBoxes = true;
        x.CampoDevuelto = QStringLiteral("NOHAY");
        x.ValoresDefault = QStringLiteral("10,20");
    });
    EXPECT_TRUE(marcadas(*sin).isEmpty());

    // "&Marcar" inverts every mark, shown or not
    sin->cmdTodos_Click();
    // "&Marcar" inverts every mark, so none marked becomes all five marked.
    EXPECT_EQ(marcadas(*sin).size(), 5);
    auto oculto = Abrir(clientes);
    QTest::mouseClick(oculto->cmdTodos, Qt::LeftButton);
    EXPECT_EQ(marcadas(*oculto).size(), 5);
    // Without CheckBoxes the marks change but the rows carry no check-state data.
    EXPECT_FALSE(oculto->ListView1->topLevelItem(0)->data(0, Qt::CheckStateRole).isValid());
}

TEST_F(ListaTest, ColoresDeStock)
{
    store->exec(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, PUNTOPEDIDO, Stock) VALUES "
                               "('A1','Uno',0,3),('A2','Dos',5,8),('A3','Tres',5,2),('A4','Cuatro',5,5);"));
    const auto preparar = [](Lib_FrmCons3& x) {
        x.MuestraStock = QStringLiteral("si");
        x.StkNivel1 = QStringLiteral("255");
        x.StkNivel2 = QStringLiteral("65280");
        x.StkNivel3 = QStringLiteral("&HFF0000");
        x.StkNivel4 = QStringLiteral(" ");
    };
    // The test expects rows A1 to A3 to take the colours of levels one to three in turn, and A4 to
    // stay in the normal colour.
    auto d = Abrir(QStringLiteral("SELECT IDARTICULO, DESCRIPCION, PUNTOPEDIDO, Stock FROM VT_MA_ARTICULOS ORDER BY IDARTICULO"),
                   preparar);
    const QColor esperados[] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};
    for (int i = 0; i < 3; ++i) {
        QTreeWidgetItem* f = d->ListView1->topLevelItem(i);
        EXPECT_EQ(f->foreground(0).color(), esperados[i]) << i;
        EXPECT_EQ(f->foreground(3).color(), esperados[i]) << i;
        // Each coloured row is also bold.
        EXPECT_TRUE(f->font(1).bold());
    }
    // a colour that is no number: bold in the normal colour
    QTreeWidgetItem* cuarta = d->ListView1->topLevelItem(3);
    EXPECT_TRUE(cuarta->font(0).bold());
    EXPECT_EQ(cuarta->foreground(0).style(), Qt::NoBrush);

    // without the stock fields, rows keep their normal look
    auto sin = Abrir(QStringLiteral("SELECT IDARTICULO, DESCRIPCION FROM VT_MA_ARTICULOS"), preparar);
    // The same settings leave rows plain when the statement lacks PUNTOPEDIDO and Stock.
    EXPECT_EQ(sin->ListView1->topLevelItem(0)->foreground(1).style(), Qt::NoBrush);
}

TEST_F(ListaTest, AnchosGuardadosSeLeenYSeGraban)
{
    // The test writes the widths file at the path the dialog itself reads.
    const QString ruta = consulta::AnchosConsulta::Ruta();
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Widths are stored per table as twips separated by "|"; of the two lines that differ only in
    // case, the later one (1500|3000|1200) is what the dialog loads.
    f.write("\"VT_CLIENTES\",\"1440|2880|900|\"\r\n\"VT_MA_ARTICULOS\",\"1500|\"\r\n\"vt_clientes\",\"1500|3000|1200|\"\r\n");
    f.close();

    auto d = Abrir(clientes, [](Lib_FrmCons3& x) { x.GrabarCfg = true; });
    // A saved width comes back as the form font's whole pixels hold it.
    auto enPixeles = [&d](long t) { return long(d->Twips(d->Pixeles(double(t)))); };
    // A saved width goes from twips to whole pixels and back, so 1500 is compared after that round
    // trip, not as 1500 itself.
    EXPECT_EQ(d->AnchosColumnas(), (QList<long>{enPixeles(1500), enPixeles(3000), enPixeles(1200)}));
    EXPECT_EQ(d->CmbSearch[1]->x(), d->ListView1->header()->sectionPosition(1));

    // Widens the first column before Descargar saves the widths.
    d->ListView1->header()->resizeSection(0, d->Pixeles(2100));
    d->Descargar();
    QByteArray texto;
    ASSERT_TRUE(plat::AppFiles::ReadWhole(ruta, &texto));
    // Saving keeps the other table's line and writes a single VT_CLIENTES line at the end, in
    // place of both case variants, with the new first width.
    EXPECT_EQ(texto, QStringLiteral("\"VT_MA_ARTICULOS\",\"1500|\"\r\n\"VT_CLIENTES\",\"%1|%2|%3|\"\r\n")
                         .arg(enPixeles(2100))
                         .arg(enPixeles(3000))
                         .arg(enPixeles(1200))
                         .toLatin1());

    // with the file present, the article list is kept under VT_MA_ARTICULOS
    store->exec(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION) VALUES ('A1','Uno');"));
    // A statement on Stk_ma_articulos reads and keeps its widths under VT_MA_ARTICULOS.
    auto stk = Abrir(QStringLiteral("SELECT IDARTICULO FROM Stk_ma_articulos"));
    EXPECT_EQ(stk->TablaConsulta(), QStringLiteral("VT_MA_ARTICULOS"));
    EXPECT_EQ(stk->AnchosColumnas(), QList<long>{enPixeles(1500)});
    // without GrabarCfg nothing is written
    stk->ListView1->header()->resizeSection(0, stk->Pixeles(3000));
    stk->Descargar();
    QByteArray despues;
    ASSERT_TRUE(plat::AppFiles::ReadWhole(ruta, &despues));
    EXPECT_EQ(despues, texto);
}

TEST_F(ListaTest, F5AcumulaCondicionesYNuevaBusquedaVuelve)
{
    auto d = Abrir(clientes);
    QLineEdit* razon = d->CmbSearch[1];
    razon->setText(QStringLiteral("Pe*"));
    QTest::keyClick(razon, Qt::Key_F5);
    // Each '*' becomes '%' and a final '%' is added, so "Pe*" gives 'Pe%%'; the condition goes
    // before ORDER BY, and the second trailing blank comes from the second load.
    EXPECT_EQ(d->SQL, QStringLiteral("SELECT CODIGO, RAZON_SOCIAL, CONTACTO FROM VT_CLIENTES  where RAZON_SOCIAL like 'Pe%%' "
                                     "ORDER BY CODIGO  "));
    EXPECT_EQ(FilasDe(*d), (QStringList{QStringLiteral("1|Perez Hnos|Ana"), QStringLiteral("20|Pereyra|Ana")}));
    // The box is emptied after its search.
    EXPECT_TRUE(razon->text().isEmpty());

    // a second box narrows the first result; its apostrophe is doubled
    QLineEdit* contacto = d->CmbSearch[2];
    contacto->setText(QStringLiteral("Ana"));
    QTest::keyClick(contacto, Qt::Key_F5);
    EXPECT_EQ(d->Filas(), 2);
    razon->setText(QStringLiteral("O'H"));
    QTest::keyClick(razon, Qt::Key_F5);
    // The apostrophe is doubled inside the literal.
    EXPECT_TRUE(d->SQL.contains(QStringLiteral("RAZON_SOCIAL like 'O''H%'")));
    // "O'H" on top of the Pe% and Ana conditions leaves no row.
    EXPECT_EQ(d->Filas(), 0);
    EXPECT_TRUE(prompts.shown.empty());

    QTest::mouseClick(d->CmdNueva, Qt::LeftButton);
    // Nueva Busqueda reloads the first statement, plus the blank of its load.
    EXPECT_EQ(d->SQL, d->SQLInicial() + QLatin1Char(' '));   // every load appends one blank
    EXPECT_EQ(d->Filas(), 5);

    // contains mode: words anywhere in the column; an empty box drops the Null rows
    d->CfgUsaConsultaLIKE = true;
    razon->setText(QStringLiteral("ara srl"));
    QTest::keyClick(razon, Qt::Key_F5);
    // In contains mode the words become '%ara%srl%', which matches "O'Hara SRL" anywhere in the
    // column.
    EXPECT_EQ(FilasDe(*d), QStringList{QStringLiteral("2|O'Hara SRL|Luis")});
    QTest::mouseClick(d->CmdNueva, Qt::LeftButton);
    QTest::keyClick(contacto, Qt::Key_F5);
    // An empty box in contains mode gives like '%%', which Null contacts fail, so the customers 10
    // and 0 drop out and three rows remain.
    EXPECT_EQ(d->Filas(), 3);
}

// A NUL pasted or typed into a search box is dropped: F5's condition is whole.
TEST_F(ListaTest, UnNulEnLaCajaDeBusquedaSeDescarta)
{
    auto d = Abrir(clientes);
    QLineEdit* razon = d->CmbSearch[1];
    razon->setFocus();
    testing_support::Pegar(razon, testing_support::ConNul(QStringLiteral("Pere"), 2));
    testing_support::TeclaConTexto(razon, QString(QChar(0)));
    // The paste and the typed NUL both leave only the four visible characters in the box.
    EXPECT_EQ(razon->text(), QStringLiteral("Pere"));
    QTest::keyClick(razon, Qt::Key_F5);
    EXPECT_TRUE(d->SQL.contains(QStringLiteral("RAZON_SOCIAL like 'Pere%'")));
    EXPECT_EQ(FilasDe(*d), (QStringList{QStringLiteral("1|Perez Hnos|Ana"), QStringLiteral("20|Pereyra|Ana")}));
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(ListaTest, F5FallidoQuedaHastaNuevaBusqueda)
{
    auto d = Abrir(QStringLiteral("SELECT CODIGO, RAZON_SOCIAL FROM VT_CLIENTES"));
    // Points the first box at a field the table lacks, so the F5 statement fails.
    d->CmbSearch[0]->setProperty("Tag", QStringLiteral("NOHAY"));
    // The answers are used in the order the prompts appear.
    prompts.answerMsgBox(plat::mb::IdIgnore);   // the statement's error
    prompts.answerMsgBox(plat::mb::IdAbort);    // then the rows of a recordset never opened
    QTest::keyClick(d->CmbSearch[0], Qt::Key_F5);
    EXPECT_FALSE(prompts.shown.empty());
    EXPECT_TRUE(d->SQL.contains(QStringLiteral("NOHAY like")));
    EXPECT_EQ(d->Filas(), 0);
    d->CmdNueva_Click();
    // Nueva Busqueda clears the failed condition and lists all five customers again.
    EXPECT_EQ(d->Filas(), 5);
}

TEST_F(ListaTest, TeclasDeLaLista)
{
    auto d = Abrir(clientes);
    // typing in the list goes to the last search box and positions on its column
    QTest::keyClick(d->ListView1, Qt::Key_G);
    // With no box chosen yet, the typed key goes to the first box.
    EXPECT_EQ(d->CmbSearch[0]->text(), QStringLiteral("G"));
    d->CmbSearch_GotFocus(1);
    QTest::keyClick(d->ListView1, Qt::Key_G);
    EXPECT_EQ(d->CmbSearch[1]->text(), QStringLiteral("G"));
    // Typing "G" in the RAZON_SOCIAL box moves the selection to the first name starting with G.
    EXPECT_EQ(d->Celda(d->FilaSeleccionada(), 1), QStringLiteral("Gomez SA"));
    EXPECT_TRUE(d->CmbSearch[1]->hasFocus());
    // The box in use is coloured cyan and the others white.
    EXPECT_EQ(d->CmbSearch[1]->palette().color(QPalette::Base), QColor(0, 255, 255));
    EXPECT_EQ(d->CmbSearch[0]->palette().color(QPalette::Base), QColor(255, 255, 255));
    QTest::keyClick(d->ListView1, Qt::Key_Space);
    EXPECT_EQ(d->CmbSearch[1]->text(), QStringLiteral("G "));
    QTest::keyClick(d->ListView1, Qt::Key_Backspace);
    EXPECT_EQ(d->CmbSearch[1]->text(), QStringLiteral("G"));
    d->CmbSearch[1]->clear();
    // Clearing the box puts the selection back on the first row.
    EXPECT_EQ(d->FilaSeleccionada(), 0);
    // Busqueda and IndiceColumna trim and ignore case and give one-based positions with 0 for none
    // found: " pere " finds Perez Hnos, row 1 counted from 0, as 2, and RAZON_SOCIAL, column 1, as
    // 2.
    EXPECT_EQ(d->Busqueda(1, QStringLiteral(" pere ")), 2);
    EXPECT_EQ(d->Busqueda(0, QStringLiteral("9")), 0);
    EXPECT_EQ(d->IndiceColumna(QStringLiteral(" razon_social ")), 2);
    EXPECT_EQ(d->IndiceColumna(QStringLiteral("XX")), 0);

    // Down in a box hands over to the list
    QTest::keyClick(d->CmbSearch[0], Qt::Key_Down);

    // Enter accepts the selected row
    d->Seleccionar(3);
    QTest::keyClick(d->ListView1, Qt::Key_Return);
    EXPECT_FALSE(d->isVisible());
    // Row 3 in code order is "2".
    EXPECT_EQ(d->ValorDevuelto.toString(), QStringLiteral("2"));
    ASSERT_TRUE(d->Valores);
    // Without check boxes Valores is an empty list, not released.
    EXPECT_TRUE(d->Valores->isEmpty());

    // Esc cancels
    auto e = Abrir(clientes);
    e->Valores = std::make_shared<QStringList>(QStringList{QStringLiteral("x")});
    e->CmpsDevueltos = std::make_shared<QStringList>();
    QTest::keyClick(e->ListView1, Qt::Key_Escape);
    EXPECT_FALSE(e->isVisible());
    EXPECT_EQ(e->ValorDevuelto.toString(), QString());
    EXPECT_FALSE(e->Valores);
    // Escape releases both lists it was given.
    EXPECT_FALSE(e->CmpsDevueltos);
}

TEST_F(ListaTest, AlAbrirLasTeclasVanALaPrimeraCaja)
{
    // The operator's keys, sent where the focus is: typing searches, Down goes to the list,
    // Enter accepts there.
    auto d = Abrir(clientes);
    // The first search box has the focus when the dialog opens.
    ASSERT_EQ(QApplication::focusWidget(), d->CmbSearch[0]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_2);
    EXPECT_EQ(d->CmbSearch[0]->text(), QStringLiteral("2"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), d->ListView1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(d->isVisible());
    EXPECT_FALSE(d->ValorDevuelto.toString().isEmpty());
}

TEST_F(ListaTest, OrdenPorColumna)
{
    // OrdenarPorLwv makes the list sort itself by the first column as text.
    auto d = Abrir(QStringLiteral("SELECT CODIGO, RAZON_SOCIAL FROM VT_CLIENTES"), [](Lib_FrmCons3& x) { x.OrdenarPorLwv = true; });
    auto primeros = [&] {
        QStringList c;
        for (int i = 0; i < d->Filas(); ++i)
            c << d->Celda(i, 0);
        return c.join(QLatin1Char(','));
    };
    EXPECT_EQ(primeros(), QStringLiteral("0,1,10,2,20"));   // text order
    // A second click on the sorted column flips it to descending.
    d->ListView1_ColumnClick(0);
    EXPECT_EQ(primeros(), QStringLiteral("20,2,10,1,0"));
    // one order for the whole list: another column now sorts ascending
    QTest::mouseClick(d->ListView1->header()->viewport(), Qt::LeftButton, {},
                      QPoint(d->ListView1->header()->sectionViewportPosition(1) + 5, 5));
    // One click on another header sorts by that column ascending.
    EXPECT_EQ(d->ClaveOrden(), 1);
    EXPECT_FALSE(d->OrdenDescendente());
    EXPECT_EQ(d->Celda(0, 1), QStringLiteral("Acme"));
    EXPECT_EQ(d->Celda(1, 1), QStringLiteral("Gomez SA"));
    // a re-query keeps the order the operator chose
    QTest::keyClick(d->CmbSearch[0], Qt::Key_F5);
    // A re-query with an empty box brings back every row, sorted as the operator chose.
    EXPECT_EQ(d->Celda(0, 1), QStringLiteral("Acme"));
    // Ascending by name puts "Pereyra" before "Perez Hnos", since 'y' comes before 'z'.
    EXPECT_EQ(d->Celda(4, 1), QStringLiteral("Perez Hnos"));
}

TEST_F(ListaTest, CantidadesYAceptacionConCasillas)
{
    // The column named **Cantidad** holds each row's quantity.
    const QString sql = QStringLiteral("SELECT CODIGO, RAZON_SOCIAL, '' AS [**Cantidad**] FROM VT_CLIENTES ORDER BY CODIGO");
    auto d = Abrir(sql, [](Lib_FrmCons3& x) {
        x.CheckBoxes = true;
        x.UsaCantidades = true;
    });
    d->Seleccionar(1);   // "1"
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(d->ListView1, Qt::Key_Insert);
    // Three Inserts give 3 and check the row; Delete takes one off but leaves it checked.
    EXPECT_EQ(d->Celda(1, 2), QStringLiteral("3.0"));
    EXPECT_TRUE(d->Marcada(1));
    QTest::keyClick(d->ListView1, Qt::Key_Delete);
    EXPECT_EQ(d->Celda(1, 2), QStringLiteral("2.0"));
    EXPECT_TRUE(d->Marcada(1));
    QTest::keyClick(d->ListView1, Qt::Key_Insert, Qt::ControlModifier);
    // Ctrl+Insert does not change the quantity.
    EXPECT_EQ(d->Celda(1, 2), QStringLiteral("2.0"));

    d->Seleccionar(3);   // "2"
    QTest::keyClick(d->ListView1, Qt::Key_Insert);
    QTest::keyClick(d->ListView1, Qt::Key_Delete);
    // Taking the quantity back to 0 shows it with two decimals and unchecks the row.
    EXPECT_EQ(d->Celda(3, 2), QStringLiteral("0.00"));
    EXPECT_FALSE(d->Marcada(3));

    d->Seleccionar(4);   // "20"
    prompts.answerInput(QStringLiteral("2.5"));
    // Shift+Insert asks for the quantity and stores what the operator enters.
    QTest::keyClick(d->ListView1, Qt::Key_Insert, Qt::ShiftModifier);
    ASSERT_FALSE(prompts.shown.empty());
    EXPECT_EQ(prompts.shown.back().prompt, QStringLiteral("Ingrese la Cantidad del Articulo..."));
    EXPECT_EQ(prompts.shown.back().title, QStringLiteral("Carga de Datos"));
    EXPECT_EQ(d->Celda(4, 2), QStringLiteral("2.50"));
    EXPECT_TRUE(d->Marcada(4));
    prompts.answerInput(std::nullopt);   // a cancelled entry leaves the row
    QTest::keyClick(d->ListView1, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(d->Celda(4, 2), QStringLiteral("2.50"));

    // Space toggles the check box itself
    d->Seleccionar(0);
    // Row 0 is checked with quantity 0.
    QTest::keyClick(d->ListView1, Qt::Key_Space);
    EXPECT_TRUE(d->Marcada(0));

    QTest::mouseClick(d->CmdAceptar, Qt::LeftButton);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(*d->Valores, (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("20")}));
    // The quantities follow the order of Valores: 0 for "0", 2 for "1", 2.5 for "20".
    EXPECT_EQ(*d->Cantidades, (QList<double>{0, 2, 2.5}));
    // With check boxes no single value is returned.
    EXPECT_FALSE(d->ValorDevuelto.isValid());

    // without UsaCantidades the keys change nothing
    auto sin = Abrir(sql, [](Lib_FrmCons3& x) { x.CheckBoxes = true; });
    QTest::keyClick(sin->ListView1, Qt::Key_Insert);
    // Without UsaCantidades the Insert key changes neither the quantity nor the mark.
    EXPECT_EQ(sin->Celda(0, 2).trimmed(), QString());
    EXPECT_FALSE(sin->Marcada(0));
}

TEST_F(ListaTest, AceptacionConColumnasDevueltas)
{
    auto d = Abrir(clientes, [](Lib_FrmCons3& x) {
        x.CmpsDevueltos = std::make_shared<QStringList>(
            QStringList{QStringLiteral("CODIGO"), QStringLiteral("XX"), QStringLiteral("razon_social")});
        x.CampoDevuelto = QStringLiteral("NOHAY");
    });
    d->Seleccionar(1);
    const QPoint punto = d->ListView1->visualItemRect(d->ListView1->topLevelItem(1)).center();
    QTest::mouseClick(d->ListView1->viewport(), Qt::LeftButton, {}, punto);
    // The click selects row 1 and the double click accepts it.
    QTest::mouseDClick(d->ListView1->viewport(), Qt::LeftButton, {}, punto);
    EXPECT_FALSE(d->isVisible());
    // a column the statement lacks gives an empty value in its place
    EXPECT_EQ(*d->Valores, (QStringList{QStringLiteral("1"), QString(), QStringLiteral("Perez Hnos")}));
    // A returned column the statement lacks gives an empty value.
    EXPECT_EQ(d->ValorDevuelto.toString(), QString());

    // with check boxes and no checked row: nothing returned, the dialog hides
    auto c = Abrir(clientes, [](Lib_FrmCons3& x) {
        x.CheckBoxes = true;
        x.CampoDevuelto.clear();
    });
    c->CmdAceptar_Click();
    EXPECT_TRUE(c->Valores->isEmpty());
    // An empty returned column is filled with CODIGO.
    EXPECT_EQ(c->CampoDevuelto, QStringLiteral("CODIGO"));
    EXPECT_FALSE(c->isVisible());
}

TEST_F(ListaTest, FaltanteDeStockConF12)
{
    // The description holds a double quote and an apostrophe, which must reach both the message
    // and the stored row intact.
    store->exec(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION) VALUES ('A1','Llave 1/2\" D''Angelo');"));
    auto d = Abrir(QStringLiteral("SELECT IDARTICULO, DESCRIPCION FROM VT_MA_ARTICULOS"));
    prompts.answerMsgBox(plat::mb::IdYes);
    QTest::keyClick(d->ListView1, Qt::Key_F12);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].prompt,
              QStringLiteral("Desea informar el articulo A1 Llave 1/2\" D'Angelo\r\ncomo un faltante de stock?"));
    EXPECT_EQ(prompts.shown[0].title, QString::fromUtf8("Atención!"));
    EXPECT_EQ(prompts.shown[0].buttons, plat::mb::YesNo + plat::mb::Question);
    EXPECT_EQ(Valor(QStringLiteral("SELECT IdArticulo || '|' || Descripcion || '|' || Usuario FROM V_MV_FALTANTES")),
              QString(23, QLatin1Char(' ')) + QStringLiteral("A1|Llave 1/2\" D'Angelo|sa"));
    const QString fecha = Valor(QStringLiteral("SELECT FechaHora FROM V_MV_FALTANTES"));
    EXPECT_TRUE(vb::IsDate(fecha)) << fecha.toStdString();
    // The stored time is a date with "/" as its third character.
    EXPECT_EQ(fecha.mid(2, 1), QStringLiteral("/"));

    // No: nothing stored; a failing insert is reported
    prompts.answerMsgBox(plat::mb::IdNo);
    QTest::keyClick(d->ListView1, Qt::Key_F12);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_FALTANTES")), QStringLiteral("1"));
    store->exec(QStringLiteral("DROP TABLE V_MV_FALTANTES;"));
    prompts.answerMsgBox(plat::mb::IdYes);
    prompts.answerMsgBox(plat::mb::IdOK);
    // After the table is dropped the insert fails; F12 also works from a search box, and the
    // fourth prompt is the error report.
    QTest::keyClick(d->CmbSearch[0], Qt::Key_F12);
    ASSERT_EQ(prompts.shown.size(), 4u);
    EXPECT_EQ(prompts.shown[3].title, QStringLiteral("Aviso al Operador"));

    // other lookups leave F12 alone
    auto otro = Abrir(clientes);
    QTest::keyClick(otro->ListView1, Qt::Key_F12);
    // F12 is for article lists only, so no prompt is added.
    EXPECT_EQ(prompts.shown.size(), 4u);
}

TEST_F(ListaTest, NuevoLanzaElProgramaDeLaTabla)
{
    QStringList lanzados;
    SetLanzadorProgramas([&](const QString& programa, const QStringList& argumentos, const QString&, qint64* pid) {
        lanzados << programa + QLatin1Char(' ') + argumentos.join(QLatin1Char(' '));
        *pid = 42;
        return true;
    });
    auto d = Abrir(clientes);
    QTest::mouseClick(d->CmdNuevo, Qt::LeftButton);
    ASSERT_EQ(lanzados.size(), 1);
    // "N&uevo" launches the program set for VT_CLIENTES with the extra parameter; the dialog stays
    // open.
    EXPECT_TRUE(lanzados[0].contains(QStringLiteral("Doltraneo"))) << lanzados[0].toStdString();
    EXPECT_TRUE(lanzados[0].contains(QStringLiteral("@ParametroAdicional=1;"))) << lanzados[0].toStdString();
    EXPECT_TRUE(d->isVisible());

    // nothing installed: the operator is told
    SetLanzadorProgramas([](const QString&, const QStringList&, const QString&, qint64*) { return false; });
    prompts.answerMsgBox(plat::mb::IdIgnore);
    prompts.answerMsgBox(plat::mb::IdOK);
    d->CmdNuevo_Click();
    ASSERT_FALSE(prompts.shown.empty());
    EXPECT_TRUE(prompts.shown.back().prompt.startsWith(QStringLiteral("Opcion no Implementada!")));
}

TEST_F(ListaTest, BotonesConservanSuAncho)
{
    auto d = Abrir(clientes);
    d->CmdNueva->hide();
    d->resize(d->minimumWidth(), d->height());
    QApplication::processEvents();
    // Aceptar and Cancelar keep 1695 twips of width at the narrowest size and do not overlap.
    EXPECT_EQ(d->CmdAceptar->width(), d->Pixeles(1695));
    EXPECT_EQ(d->CmdCancelar->width(), d->Pixeles(1695));
    EXPECT_LE(d->CmdAceptar->geometry().right(), d->CmdCancelar->x());
    d->resize(d->Pixeles(12000), d->height());
    EXPECT_EQ(d->CmdCancelar->width(), d->Pixeles(1695));
    // On a wide dialog Cancelar sits in the right half.
    EXPECT_GT(d->CmdCancelar->x(), d->width() / 2);
    EXPECT_GE(d->CmdNueva->width(), d->CmdNueva->fontMetrics().horizontalAdvance(QStringLiteral("Nueva Busqueda")));

    // the sideways bar moves the list and its boxes together
    ASSERT_GT(d->HScroll1->maximum(), 600);
    d->HScroll1->setValue(600);
    EXPECT_EQ(d->picFields->x(), -d->Pixeles(600));
    EXPECT_EQ(d->CmbSearch[0]->parentWidget(), d->picFields);
    EXPECT_EQ(d->ListView1->parentWidget(), d->picFields);
}

} // namespace
