// The cheque-book forms for real: the entry form's proposals, modes and keys, and the
// operator's whole road from the list through storing, printing and voiding a book.
#include "app/ModGlobal.h"
#include "chequebooks/BonosImpresion.h"
#include "chequebooks/FrmBONOSGrid.h"
#include "chequebooks/FrmPrintChequeras.h"
#include "chequebooks/frmV_MV_BONOS.h"
#include "controls/UtilMarq.h"
#include "controls/ZbDbGrid.h"
#include "data/DataGlobals.h"
#include "platform/AppFiles.h"
#include "platform/ui/ImpresorReportes.h"
#include "platform/Prompter.h"
#include "tests/chequebooks/BonosFixture.h"
#include "tests/chequebooks/FormsFixture.h"
#include "tests/support/OtraEstacion.h"
#include "tests/support/Teclado.h"
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

using fixture::Filas;
using fixture::Valor;

using bonosfx::FormsTest;

// A file that lacks any of the program's tables is another program's, whatever it holds
// or carries in its header, the voided-voucher program's store without the cheque books
// included: one box naming the path and the missing tables from either startup form, the
// program ends, and the file is left byte for byte, with nothing beside it.
TEST_F(FormsTest, AStoreLackingTheProgramsTablesIsRefusedOnceAndLeftAsItWas)
{
    const QString sinBonos = testing_support::TestStore::schemaSql()
        + QStringLiteral("DROP TABLE V_MV_BONOS_DETALLE; DROP TABLE V_MV_BONOS;");
    const struct {
        const char* nombre;
        QString sql;   // the file's whole contents
        const char* faltan;
    } casos[] = {
        {"another program's database", QStringLiteral("CREATE TABLE other(x); INSERT INTO other VALUES (1);"),
         "TA_USUARIOS, TA_CONFIGURACION"},
        {"only TA_MENU", QStringLiteral("CREATE TABLE TA_MENU (Clave VARCHAR(10), Proceso VARCHAR(50), Nombre VARCHAR(50));"),
         "TA_USUARIOS, TA_CONFIGURACION, CONTROL_ACCESO y "},
        {"only AUX_ERR", QStringLiteral("CREATE TABLE AUX_ERR (x);"), "TA_USUARIOS, TA_CONFIGURACION, CONTROL_ACCESO y "},
        {"another program's database with the program's mark",
         QStringLiteral("CREATE TABLE other(x); INSERT INTO other VALUES (1); PRAGMA user_version = 1146246705;"),
         "TA_USUARIOS"},
        {"the store without the cheque books' two tables", sinBonos, "le faltan 2 de sus "},
    };
    for (const auto& c : casos) {
        ASSERT_TRUE(QFile::remove(store->file()));
        store->exec(c.sql);
        const auto antes = testing_support::FileState::of(store->file());
        finales = 0;
        for (const bool lista : {true, false}) {
            SCOPED_TRACE(std::string(c.nombre) + (lista ? ", list" : ", entry"));
            prompts.shown.clear();
            prompts.answerMsgBox(plat::mb::IdNo);
            if (lista) {
                FrmBONOSGrid f;
                f.Form_Load(bonosfx::LineaComando(*store));
            } else {
                frmV_MV_BONOS f;
                f.Form_Load(bonosfx::LineaComando(*store));
            }
            ASSERT_EQ(prompts.shown.size(), 1u) << qPrintable(titulos().join(QLatin1Char('|')));
            EXPECT_EQ(prompts.shown[0].title, QStringLiteral(" Error de Conexion a Base de Datos"));
            const QString& texto = prompts.shown[0].prompt;
            EXPECT_TRUE(texto.contains(QStringLiteral("No se puede abrir la base de datos \"") + store->file()
                                       + QStringLiteral("\": el archivo no es una base de datos de este sistema (le falt")))
                << qPrintable(texto);
            EXPECT_TRUE(texto.contains(QString::fromUtf8(c.faltan))) << qPrintable(texto);
        }
        EXPECT_EQ(finales, 2) << c.nombre;
        EXPECT_TRUE(testing_support::FileState::of(store->file()) == antes) << c.nombre;
    }
}

// A NUL pasted or typed into a box is dropped like the other control characters: the
// account is found, and no statement is cut short.
TEST_F(FormsTest, NulsNeverReachTheBoxes)
{
    using testing_support::ConNul;
    frmV_MV_BONOS f;
    f.Form_Load(bonosfx::LineaComando(*store));
    Activar(f);
    Entrar(f, "IDBONO", QStringLiteral("8"));
    QLineEdit* cuenta = f.Campo(QStringLiteral("CUENTA"));
    cuenta->setFocus();
    cuenta->clear();
    testing_support::Pegar(cuenta, ConNul(QStringLiteral("1135001"), 4));
    testing_support::TeclaConTexto(cuenta, QString(QChar(0)));
    EXPECT_EQ(cuenta->text(), QStringLiteral("1135001"));
    QTest::keyClick(cuenta, Qt::Key_Return);
    EXPECT_EQ(f.lbldesc[2]->text(), QStringLiteral("CLIENTE BONOS SA"));
    EXPECT_TRUE(prompts.shown.empty()) << qPrintable(titulos().join(QLatin1Char('|')));

    FrmPrintChequeras impresion;
    for (QLineEdit* caja : impresion.txtFields) {
        testing_support::Pegar(caja, ConNul(QStringLiteral("78"), 1));
        testing_support::TeclaConTexto(caja, QString(QChar(0)));
        EXPECT_EQ(caja->text(), QStringLiteral("78"));
    }
}

TEST_F(FormsTest, EntryFormProposesAndSwitchesModesByTheBookNumber)
{
    store->exec(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = 'si' WHERE CLAVE = 'PermiteCambiarCuentas'"));
    frmV_MV_BONOS f;
    f.Form_Load(bonosfx::LineaComando(*store));
    Activar(f);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Emisión de bonos (Chequeras)"));
    EXPECT_EQ(Caja(f, "IDBONO"), QStringLiteral("00000008"));
    EXPECT_EQ(Caja(f, "DESDE"), QStringLiteral("501"));
    EXPECT_EQ(f.lblHasta->text(), QStringLiteral("501"));
    EXPECT_EQ(Caja(f, "diasvencimiento"), QStringLiteral("30"));
    for (size_t i = 1; i < f.txtFields.size(); ++i)
        EXPECT_FALSE(f.txtFields[i]->isEnabled());
    EXPECT_TRUE(f.UtilMarq1->NuevoEnabled());
    EXPECT_FALSE(f.UtilMarq1->GrabarEnabled());
    EXPECT_FALSE(f.UtilMarq1->BorrarEnabled());

    // A number of no stored book: a new book, shown as typed in eight digits.
    Entrar(f, "IDBONO", QStringLiteral("12"));
    EXPECT_TRUE(f.bNuevo);
    EXPECT_EQ(Caja(f, "IDBONO"), QStringLiteral("00000012"));
    EXPECT_EQ(Caja(f, "CUENTADEBITO"), QStringLiteral("1135999"));
    EXPECT_EQ(Caja(f, "CUENTACREDITO"), QStringLiteral("2150001"));
    EXPECT_TRUE(f.frmCuentas->isEnabled());
    EXPECT_TRUE(f.UtilMarq1->GrabarEnabled());
    EXPECT_TRUE(f.UtilMarq1->CancelarEnabled());
    EXPECT_FALSE(f.UtilMarq1->CerrarEnabled());

    // Esc in a new book asks; No keeps the entry. F6 does nothing.
    prompts.answerMsgBox(plat::mb::IdNo);
    QTest::keyClick(f.Campo(QStringLiteral("UNITARIO")), Qt::Key_Escape);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].prompt, QStringLiteral("¿Realmente desea abandonar la carga de datos?"));
    EXPECT_TRUE(f.bNuevo);
    QTest::keyClick(f.Campo(QStringLiteral("UNITARIO")), Qt::Key_F6);
    EXPECT_EQ(prompts.shown.size(), 1u);

    // Book 7 is stored: shown locked, with Borrar and Reporte. Leaving the blank account
    // box for the number box checks the account first.
    prompts.answerMsgBox(plat::mb::IdOK);
    Entrar(f, "IDBONO", QStringLiteral("7"));
    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_EQ(prompts.shown[1].prompt, QStringLiteral("Debe informar la Cuenta"));
    EXPECT_FALSE(f.bNuevo);
    EXPECT_TRUE(f.lEsModificacion);
    EXPECT_EQ(Caja(f, "IDBONO"), QStringLiteral("00000007"));
    EXPECT_EQ(Caja(f, "CUENTA"), QStringLiteral("1135001"));
    EXPECT_EQ(f.lblHasta->text(), QStringLiteral("500"));
    EXPECT_EQ(f.lblCantidad->text(), QStringLiteral("500"));
    EXPECT_EQ(f.lbldesc[2]->text(), QStringLiteral("CLIENTE BONOS SA"));
    EXPECT_FALSE(f.Campo(QStringLiteral("CUENTA"))->isEnabled());
    EXPECT_TRUE(f.UtilMarq1->BorrarEnabled());
    EXPECT_TRUE(f.UtilMarq1->ReporteEnabled());

    // Esc on a stored book closes (hides) the form; closing a top-level form ends the run.
    QTest::keyClick(f.txtFields[0], Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    f.show();
    f.close();
    EXPECT_EQ(finales, 1);
    EXPECT_FALSE(Valor(*store, QStringLiteral("SELECT EGRESO FROM CONTROL_ACCESO ORDER BY ID DESC")).toString().isEmpty());
}

TEST_F(FormsTest, FieldChecksShowOneMessageAndKeepTheFocus)
{
    frmV_MV_BONOS f;
    f.Form_Load(bonosfx::LineaComando(*store));
    Activar(f);
    Entrar(f, "IDBONO", QStringLiteral("8"));
    struct Caso {
        const char* campo;
        const char* valor;
        const char* mensaje;
        const char* valido;
    };
    const Caso casos[] = {
        {"CUENTA", "1110001", "No puede ingresar un medio de pago.", "2110001"},
        {"CUENTA", "", "Debe informar la Cuenta", "2110001"},
        // A book number past the column stays in its box, the entry with it.
        {"IDBONO", "3000000000", "El Número de Chequera no puede superar 2.147.483.647", "00000008"},
        {"UNITARIO", "", "Debe informar el Precio Unitario", "100"},
        {"Fechacarga", "31/02/2024", "Debe ingresar un formato de fecha valido.", "15/03/2024"},
        {"Fechacarga", "", "Debe informar la Fecha Carga", "15/03/2024"},
        // Amounts and numbers within their types, each named by its limit.
        {"UNITARIO", "1e17", "El Precio Unitario no puede superar 922.337.203.685.477,58", "100"},
        {"TOTAL", "1e19", "El Total no puede superar 922.337.203.685.477,58", ""},
        {"TOTAL", "1e305", "El Total no puede superar 922.337.203.685.477,58", ""},
        {"TOTAL", "922.337.203.685.477,59", "El Total no puede superar 922.337.203.685.477,58", ""},
        {"DESDE", "3000000000", "El Número Desde no puede superar 2.147.483.647", "501"},
        {"DESDE", "1e308", "El Número Desde no puede superar 2.147.483.647", "501"},
        {"diasvencimiento", "abc", "Los Días de Vencimiento deben ser un número entero mayor o igual a cero", "30"},
        {"diasvencimiento", "-5", "Los Días de Vencimiento deben ser un número entero mayor o igual a cero", "30"},
        {"diasvencimiento", "1e308", "Los Días de Vencimiento deben ser un número entero mayor o igual a cero", "30"},
        {"diasvencimiento", "1.5", "Los Días de Vencimiento deben ser un número entero mayor o igual a cero", "30"},
        {"diasvencimiento", "'; DROP TABLE V_MV_BONOS;--", "Los Días de Vencimiento deben ser un número entero mayor o igual a cero", "30"},
        {"diasvencimiento", "", "Debe informar los Días de Vencimiento", "30"},
        {"diasvencimiento", "2147483648", "Los Días de Vencimiento no pueden superar 2.147.483.647", "0"},
    };
    for (const Caso& c : casos) {
        prompts.shown.clear();
        prompts.answerMsgBox(plat::mb::IdOK);
        Entrar(f, c.campo, QString::fromLatin1(c.valor));
        ASSERT_EQ(prompts.shown.size(), 1u) << c.campo << " " << c.valor;
        EXPECT_EQ(prompts.shown[0].prompt, QString::fromUtf8(c.mensaje));
        EXPECT_EQ(prompts.shown[0].title, QStringLiteral("Aviso al operador..."));
        EXPECT_EQ(QApplication::focusWidget(), f.Campo(QString::fromLatin1(c.campo)));
        EXPECT_EQ(Caja(f, c.campo), QString::fromUtf8(c.valor));
        // A valid text again, so that leaving the box later shows nothing.
        f.Campo(QString::fromLatin1(c.campo))->setText(QString::fromLatin1(c.valido));
    }
    EXPECT_EQ(Valor(*store, QStringLiteral("SELECT COUNT(*) FROM V_MV_BONOS")).toInt(), 1);
    // The range: labels follow, an overlap with book 7 names it.
    prompts.shown.clear();
    Entrar(f, "TOTAL", QStringLiteral("1000"));
    Entrar(f, "DESDE", QStringLiteral("501"));
    EXPECT_EQ(f.lblHasta->text(), QStringLiteral("510"));
    EXPECT_EQ(f.lblCantidad->text(), QStringLiteral("10"));
    EXPECT_TRUE(prompts.shown.empty());
    prompts.answerMsgBox(plat::mb::IdOK);
    Entrar(f, "DESDE", QStringLiteral("491"));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].prompt, QStringLiteral("El rango de numeración se superpone con la chequera: 7"));
    f.Campo(QStringLiteral("DESDE"))->setText(QStringLiteral("501"));
    prompts.shown.clear();
    prompts.answerMsgBox(plat::mb::IdOK);
    Entrar(f, "UNITARIO", QStringLiteral("300"));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_TRUE(prompts.shown[0].prompt.startsWith(QStringLiteral("La División entre total y unitario no es entera ")));
    EXPECT_EQ(f.lblHasta->text(), QStringLiteral("500"));   // unchanged by the refused quotient
}

TEST_F(FormsTest, EscInTheDatePickerLeavesTheBoxAsItWas)
{
    frmV_MV_BONOS f;
    f.Form_Load(bonosfx::LineaComando(*store));
    Activar(f);
    Entrar(f, "IDBONO", QStringLiteral("8"));
    f.Campo(QStringLiteral("CUENTA"))->setText(QStringLiteral("2110001"));   // leaving it shows nothing
    QLineEdit* fecha = f.Campo(QStringLiteral("Fechacarga"));
    // A date picked before is not what Esc leaves in the box either.
    fecha->setFocus();
    prompts.answerDate(QDate(2024, 1, 2));
    QTest::keyClick(fecha, Qt::Key_F5);
    ASSERT_EQ(fecha->text(), QStringLiteral("02/01/2024"));
    for (const char* antes : {"15/03/2024", ""}) {
        SCOPED_TRACE(antes);
        fecha->setFocus();
        fecha->setText(QString::fromLatin1(antes));
        prompts.shown.clear();
        prompts.answerDate(std::nullopt);
        QTest::keyClick(fecha, Qt::Key_F5);
        ASSERT_EQ(prompts.shown.size(), 1u) << prompts.shown.back().prompt.toStdString();
        EXPECT_EQ(prompts.shown[0].kind, QStringLiteral("date"));
        EXPECT_EQ(fecha->text(), QString::fromLatin1(antes));
        EXPECT_EQ(QApplication::focusWidget(), fecha);
    }
}

TEST_F(FormsTest, StoringRefusesAFirstNumberOfZeroAndABookOverTheLimit)
{
    // A first number that reads as 0 would overlap book 7 (1-500): the save asks for it.
    // A book over the limit is refused when its range is computed. Each refusal is one
    // message, whichever box had the focus.
    struct Caso {
        const char *desde, *unitario, *total, *mensaje;
    };
    const Caso casos[] = {
        {"491", "100", "1000", "El rango de numeración se superpone con la chequera: 7"},
        {"0", "100", "1000", "Debe informar el Número Desde"},
        {"abc", "100", "1000", "Debe informar el Número Desde"},
        {"501", "10", "100000000", "La cantidad de bonos de una chequera no puede superar los 100.000"},
        {"501", "1e-9", "1000", "El Precio Unitario debe ser mayor que cero"},
        // Numbers past the INT columns and amounts past the money type, named by their limit.
        {"3000000000", "100", "1000", "El Número Desde no puede superar 2.147.483.647"},
        {"2147483600", "1", "100",
         "La chequera terminaría en el número 2.147.483.699: la numeración no puede superar 2.147.483.647"},
        {"501", "1e17", "1e19", "El Precio Unitario no puede superar 922.337.203.685.477,58"},
        {"501", "100", "1e305", "El Total no puede superar 922.337.203.685.477,58"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.desde) + " " + c.unitario + " " + c.total);
        frmV_MV_BONOS f;
        f.Form_Load(bonosfx::LineaComando(*store));
        Activar(f);
        Entrar(f, "IDBONO", QStringLiteral("8"));
        f.Campo(QStringLiteral("CUENTA"))->setText(QStringLiteral("2110001"));
        f.Campo(QStringLiteral("DESDE"))->setText(QString::fromLatin1(c.desde));
        f.Campo(QStringLiteral("UNITARIO"))->setText(QString::fromLatin1(c.unitario));
        f.Campo(QStringLiteral("TOTAL"))->setText(QString::fromLatin1(c.total));
        f.Campo(QStringLiteral("diasvencimiento"))->setFocus();
        prompts.shown.clear();
        prompts.answerMsgBox(plat::mb::IdOK);
        QTest::keyClick(f.Campo(QStringLiteral("diasvencimiento")), Qt::Key_F2);
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(prompts.shown[0].prompt, QString::fromUtf8(c.mensaje));
        EXPECT_EQ(prompts.shown[0].title, QStringLiteral("Aviso al operador..."));
        EXPECT_TRUE(f.bNuevo);
        EXPECT_EQ(cuenta("SELECT COUNT(*) FROM V_MV_BONOS"), 1);
        f.hide();
    }
}

TEST_F(FormsTest, ListShowsEveryGridButtonAtItsOwnSize)
{
    // No button of the grid's bars is pushed into an overflow menu at the list's size.
    FrmBONOSGrid lista;
    lista.Form_Load(bonosfx::LineaComando(*store));
    Activar(lista);
    QToolBar* barra = lista.ZbDbGrid1->Toolbar1;
    for (QAction* a : barra->actions()) {
        QWidget* boton = barra->widgetForAction(a);
        ASSERT_NE(boton, nullptr) << a->text().toStdString();
        EXPECT_TRUE(boton->isVisible()) << a->text().toStdString();
        EXPECT_TRUE(barra->rect().contains(boton->geometry())) << a->text().toStdString();
    }
}

TEST_F(FormsTest, StoringFromAnyBoxShowsNoCheckOfTheClearedForm)
{
    // After a store the form is cleared and locked; the box that had the focus (and the
    // boxes the focus passes on the way out) are not checked again.
    for (const char* foco : {"DESDE", "Fechacarga", "UNITARIO", "diasvencimiento"}) {
        SCOPED_TRACE(foco);
        frmV_MV_BONOS f;
        f.Form_Load(bonosfx::LineaComando(*store));
        Activar(f);
        const QString libro = Caja(f, "IDBONO");
        Entrar(f, "IDBONO", libro);
        Entrar(f, "CUENTA", QStringLiteral("1135001"));
        Entrar(f, "UNITARIO", QStringLiteral("10"));
        Entrar(f, "TOTAL", QStringLiteral("100"));
        Entrar(f, "Fechacarga", QStringLiteral("15/03/2024"));
        f.Campo(QString::fromLatin1(foco))->setFocus();
        prompts.shown.clear();
        QTest::keyClick(f.Campo(QString::fromLatin1(foco)), Qt::Key_F2);
        EXPECT_TRUE(prompts.shown.empty());
        EXPECT_EQ(Valor(*store, QStringLiteral("SELECT COUNT(*) FROM V_MV_BONOS_DETALLE WHERE IDBONO = %1").arg(libro.toInt())).toInt(), 10);
        EXPECT_NE(Caja(f, "IDBONO"), libro);
        f.hide();
    }
}

TEST_F(FormsTest, OperatorsWholeRoad)
{
    int paso = 0;
    FrmBONOSGrid lista;
    lista.Form_Load(bonosfx::LineaComando(*store));
    Activar(lista);
    plat::FlexGrid* g = lista.ZbDbGrid1->MsFlexGrid;
    ASSERT_EQ(g->rows(), 2);
    EXPECT_EQ(g->text(1, 1), QStringLiteral("7"));
    EXPECT_FALSE(lista.chkAnuladas->isChecked());
    const int accesos = cuenta("SELECT COUNT(*) FROM CONTROL_ACCESO");

    auto filaDe = [&](const QString& libro) {
        for (int r = 1; r < g->rows(); ++r)
            if (g->text(r, 1) == libro)
                return r;
        return -1;
    };
    FrmBONOSGrid::SetAbridor([&](QDialog& d) {
        ++paso;
        Activar(d);
        if (paso == 1) {
            auto& f = dynamic_cast<frmV_MV_BONOS&>(d);
            // Opened on book 7: its number only, no first-number proposal.
            EXPECT_EQ(Caja(f, "IDBONO"), QStringLiteral("7"));
            EXPECT_TRUE(f.lEsModificacion);
            EXPECT_EQ(Caja(f, "DESDE"), QString());
            QTest::keyClick(f.txtFields[0], Qt::Key_F3);
            EXPECT_EQ(Caja(f, "IDBONO"), QStringLiteral("00000008"));
            Entrar(f, "IDBONO", QStringLiteral("8"));
            EXPECT_FALSE(f.frmCuentas->isEnabled());
            EXPECT_EQ(Caja(f, "CUENTADEBITO"), QStringLiteral("1135999"));
            EXPECT_EQ(Caja(f, "DESDE"), QStringLiteral("501"));
            Entrar(f, "CUENTA", QStringLiteral("1135001"));
            EXPECT_EQ(f.lbldesc[2]->text(), QStringLiteral("CLIENTE BONOS SA"));
            EXPECT_EQ(f.lblMsn->text(), QStringLiteral("Se generará un asiento por la emisión de esta chequera"));
            Entrar(f, "UNITARIO", QStringLiteral("100"));
            prompts.answerMsgBox(plat::mb::IdOK);
            Entrar(f, "TOTAL", QStringLiteral("1000"));
            EXPECT_EQ(titulos(), QStringList{QStringLiteral("ATENCIóN!!!")});
            EXPECT_EQ(f.lblHasta->text(), QStringLiteral("510"));
            Entrar(f, "Fechacarga", QStringLiteral("15/03/2024"));
            prompts.shown.clear();
            prompts.answerMsgBoxes(plat::mb::IdOK, 2);
            QTest::keyClick(f.Campo(QStringLiteral("diasvencimiento")), Qt::Key_F2);
            EXPECT_EQ(titulos(), (QStringList{QStringLiteral("ATENCIóN!!!"), QStringLiteral("ATENCIóN!!!")}));
            EXPECT_EQ(cuenta("SELECT COUNT(*) FROM V_MV_BONOS_DETALLE WHERE IDBONO = 8"), 10);
            EXPECT_EQ(Caja(f, "IDBONO"), QStringLiteral("00000009"));
            EXPECT_EQ(Caja(f, "DESDE"), QStringLiteral("511"));
            // The stored book, printed once.
            prompts.shown.clear();
            Entrar(f, "IDBONO", QStringLiteral("8"));
            EXPECT_EQ(f.lblHasta->text(), QStringLiteral("510"));
            EXPECT_EQ(f.lblCantidad->text(), QStringLiteral("10"));
            prompts.answerMsgBox(plat::mb::IdOK);
            QTest::keyClick(f.txtFields[0], Qt::Key_F4);
            EXPECT_EQ(titulos(), QStringList{QStringLiteral("AVISO AL OPERADOR")});
            prompts.shown.clear();
            EXPECT_EQ(reportes, QStringList{QStringLiteral("V_MV_BONOS_DETALLES")});
            EXPECT_EQ(codigos.size(), 10);
            EXPECT_EQ(cuenta("SELECT IMPRESO FROM V_MV_BONOS WHERE IDBONO = 8"), 1);
            prompts.answerMsgBox(plat::mb::IdOK);
            QTest::keyClick(f.txtFields[0], Qt::Key_F4);
            ASSERT_EQ(prompts.shown.size(), 1u);
            EXPECT_EQ(prompts.shown[0].title, QStringLiteral("AVISO AL OPERADOR"));
            EXPECT_EQ(reportes.size(), 1);
            QTest::keyClick(f.txtFields[0], Qt::Key_Escape);
            EXPECT_FALSE(f.isVisible());
        } else if (paso == 2) {
            auto& p = dynamic_cast<FrmPrintChequeras&>(d);
            prompts.shown.clear();
            p.txtFields[0]->setText(QStringLiteral("8"));
            p.txtFields[1]->setText(QStringLiteral("8"));
            prompts.answerMsgBox(plat::mb::IdOK);
            QTest::keyClick(p.txtFields[1], Qt::Key_F3);
            ASSERT_EQ(prompts.shown.size(), 1u);
            p.optCertificados->setChecked(true);
            prompts.answerMsgBox(plat::mb::IdOK);
            QTest::keyClick(p.txtFields[1], Qt::Key_F3);
            EXPECT_EQ(reportes.last(), QStringLiteral("V_MV_BONOS_CONSTANCIA"));
            QTest::keyClick(p.txtFields[1], Qt::Key_Escape);
            EXPECT_FALSE(p.isVisible());
        } else if (paso == 3 || paso == 4) {
            auto& f = dynamic_cast<frmV_MV_BONOS&>(d);
            EXPECT_EQ(Caja(f, "IDBONO"), QStringLiteral("8"));
            QTest::keyClick(f.txtFields[0], Qt::Key_Return);
            prompts.shown.clear();
            if (paso == 3) {
                prompts.answerMsgBox(plat::mb::IdYes);
                QTest::keyClick(f.txtFields[0], Qt::Key_F10);
                EXPECT_EQ(titulos(), QStringList{QStringLiteral("Atención!")});
                EXPECT_EQ(Caja(f, "IDBONO"), QStringLiteral("00000009"));
            } else {
                gUsuarioLogeado = QStringLiteral("LUIS");
                prompts.answerMsgBox(plat::mb::IdOK);
                QTest::keyClick(f.txtFields[0], Qt::Key_F10);
                EXPECT_EQ(titulos(), QStringList{QStringLiteral("Atencion")});
                EXPECT_TRUE(f.lblanulada->isVisibleTo(&f));
            }
            QTest::keyClick(f.txtFields[0], Qt::Key_Escape);
        }
    });

    QTest::keyClick(lista.ZbDbGrid1->MsFlexGrid, Qt::Key_F2);
    ASSERT_EQ(paso, 1);
    ASSERT_GE(filaDe(QStringLiteral("8")), 1);   // the list reloaded
    const auto libro = Filas(*store, QStringLiteral("SELECT DESDE, HASTA, TC, IDCOMPROBANTE, ANULADO FROM V_MV_BONOS WHERE IDBONO = 8"));
    EXPECT_EQ(libro, (QList<QVariantList>{{501, 510, QStringLiteral("  CH"), QStringLiteral("000100000001X"), 0}}));
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM MV_ASIENTOS WHERE Importe = 1000"), 2);
    EXPECT_EQ(cuenta("SELECT X_ULTIMO_NRO FROM V_TA_CPTE"), 2);

    QTest::keyClick(lista.ZbDbGrid1->MsFlexGrid, Qt::Key_F3);
    ASSERT_EQ(paso, 2);

    for (int vez = 0; vez < 2; ++vez) {
        lista.ZbDbGrid1->setRowCol(filaDe(vez == 0 ? QStringLiteral("8") : QStringLiteral("7")), 1);
        if (vez == 1) {
            lista.chkAnuladas->setChecked(true);
            QTest::keyClick(lista.ZbDbGrid1->MsFlexGrid, Qt::Key_F1);
            lista.ZbDbGrid1->setRowCol(filaDe(QStringLiteral("8")), 1);
        }
        QTest::keyClick(lista.ZbDbGrid1->MsFlexGrid, Qt::Key_F2);
    }
    ASSERT_EQ(paso, 4);
    EXPECT_EQ(cuenta("SELECT ANULADO FROM V_MV_BONOS WHERE IDBONO = 8"), 1);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM V_MV_BONOS_DETALLE WHERE IDBONO = 8 AND ANULADO = 1"), 10);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM MV_ASIENTOS WHERE Importe = 0 AND CabImporte = 0 AND Detalle LIKE "
                     "'Anulado ***Por emisión de Chequera Nro 00000008 Importe Anterior: 1000%'"),
              2);
    // The list reloaded with "Ver Anuladas": book 8 grey, book 7 white, column 0 untouched.
    const int r8 = filaDe(QStringLiteral("8")), r7 = filaDe(QStringLiteral("7"));
    ASSERT_GE(r8, 1);
    ASSERT_GE(r7, 1);
    EXPECT_EQ(lista.ZbDbGrid1->CellBackColor(r8, 1), QColor(0xE0, 0xE0, 0xE0));
    EXPECT_EQ(lista.ZbDbGrid1->CellBackColor(r8, g->cols() - 1), QColor(0xE0, 0xE0, 0xE0));
    EXPECT_EQ(lista.ZbDbGrid1->CellBackColor(r7, 1), QColor(Qt::white));
    lista.chkAnuladas->setChecked(false);
    QTest::keyClick(lista.ZbDbGrid1->MsFlexGrid, Qt::Key_F1);
    EXPECT_EQ(filaDe(QStringLiteral("8")), -1);

    // Opening the entry form from the list did not start the run again; Esc ends it.
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM CONTROL_ACCESO"), accesos);
    EXPECT_EQ(finales, 0);
    QTest::keyClick(lista.ZbDbGrid1->MsFlexGrid, Qt::Key_Escape);
    EXPECT_EQ(finales, 1);
    EXPECT_FALSE(Valor(*store, QStringLiteral("SELECT EGRESO FROM CONTROL_ACCESO ORDER BY ID DESC")).toString().isEmpty());
}

TEST_F(FormsTest, CreditWarningLetsTheTotalBoxGoOn)
{
    frmV_MV_BONOS f;
    f.Form_Load(bonosfx::LineaComando(*store));
    Activar(f);
    Entrar(f, "IDBONO", QStringLiteral("8"));
    Entrar(f, "CUENTA", QStringLiteral("1135001"));
    Entrar(f, "UNITARIO", QStringLiteral("100"));
    QLineEdit* total = f.Campo(QStringLiteral("TOTAL"));
    total->setFocus();
    total->setText(QStringLiteral("1000"));
    // The warning is a real modal window: it takes the focus, and the form is active again
    // only after the box's key handling is over, as the window system gives it back.
    prompts.onShow = [&f](const plat::ScriptedPrompter::Shown&) {
        QDialog aviso;
        QTimer::singleShot(0, &aviso, &QDialog::accept);
        aviso.exec();
        QTimer::singleShot(0, &f, [&f] { f.activateWindow(); });
    };
    for (int tecla : {int(Qt::Key_Return), int(Qt::Key_Tab)}) {
        SCOPED_TRACE(tecla);
        total->setFocus();
        QApplication::processEvents();
        prompts.shown.clear();
        prompts.answerMsgBox(plat::mb::IdOK);
        QTest::keyClick(total, Qt::Key(tecla));
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f, 2000));
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(prompts.shown[0].title, QStringLiteral("ATENCIóN!!!"));
        EXPECT_EQ(QApplication::focusWidget(), f.Campo(QStringLiteral("DESDE")));
    }
}

// A read a field check needs fails: after the data layer's one report the check says in
// Spanish what it could not read, whatever the operator answered there. A check that
// refuses (the book, the account, the overlap) refuses for that and keeps the focus; the
// credit check, a warning, says the credit was not checked and the box goes on, its range
// and description done.
TEST_F(FormsTest, AFieldCheckWhoseReadFailsSaysSoAndNeverPassesAsChecked)
{
    store->exec(QStringLiteral("UPDATE VT_CLIENTES SET LIMITE_CREDITO = 1000000"));
    struct Caso {
        const char* campo;
        const char* valor;
        const char* lectura;   // what the statement that fails reads
        const char* mensaje;
        bool aviso;            // the credit warning's notice, not a refusal
    };
    const Caso casos[] = {
        {"TOTAL", "1000", "Ve_SaldosCta", "No se verificó el crédito de la cuenta 1135001: no se pudo leer su saldo.", true},
        {"TOTAL", "1000", "vt_clientes",
         "No se verificó el crédito de la cuenta 1135001: no se pudo leer su límite de crédito.", true},
        {"CUENTA", "CB1", "Ve_SaldosCta", "No se verificó el crédito de la cuenta 1135001: no se pudo leer su saldo.", true},
        {"CUENTA", "1135001", "MA_CUENTAS", "No se pudo leer la cuenta ingresada.", false},
        {"DESDE", "501", "desde,hasta", "No se pudo verificar que el rango de numeración no se superponga con otra chequera.",
         false},
        {"IDBONO", "9", "RTRIM(idbono)", "No se pudo verificar si la chequera 00000009 está grabada.", false},
    };
    for (const Caso& c : casos) {
        for (const int respuesta : {plat::mb::IdAbort, plat::mb::IdIgnore}) {
            SCOPED_TRACE(std::string(c.campo) + " " + c.lectura + " " + std::to_string(respuesta));
            frmV_MV_BONOS f;
            f.Form_Load(bonosfx::LineaComando(*store));
            Activar(f);
            Entrar(f, "IDBONO", QStringLiteral("8"));
            Entrar(f, "CUENTA", QStringLiteral("1135001"));
            Entrar(f, "UNITARIO", QStringLiteral("100"));
            Entrar(f, "TOTAL", QStringLiteral("1000"));
            QLineEdit* caja = f.Campo(QString::fromLatin1(c.campo));
            caja->setFocus();
            f.lblCantidad->clear();
            f.lbldesc[2]->setText(QStringLiteral("..."));
            ASSERT_TRUE(prompts.shown.empty());
            {
                testing_support::SentenciasObservadas sentencias([&](const QString& texto) {
                    if (texto.contains(QLatin1String(c.lectura), Qt::CaseInsensitive))
                        testing_support::SentenciasObservadas::Fallar();
                });
                prompts.answerMsgBox(respuesta);
                prompts.answerMsgBox(plat::mb::IdOK);
                Entrar(f, c.campo, QString::fromLatin1(c.valor));
            }
            ASSERT_EQ(prompts.shown.size(), 2u) << qPrintable(prompts.shown.back().prompt);
            EXPECT_EQ(prompts.shown[1].prompt, QString::fromUtf8(c.mensaje));
            EXPECT_EQ(prompts.shown[1].title, c.aviso ? QStringLiteral("ATENCIóN!!!") : QStringLiteral("Aviso al operador..."));
            EXPECT_EQ(QApplication::focusWidget() == caja, !c.aviso);
            if (!c.aviso) {
                EXPECT_EQ(caja->text(), QString::fromLatin1(c.valor));
            } else if (c.campo == std::string("TOTAL")) {
                EXPECT_EQ(f.lblCantidad->text(), QStringLiteral("10"));
            } else {
                EXPECT_EQ(caja->text(), QStringLiteral("1135001"));
                EXPECT_NE(f.lbldesc[2]->text(), QStringLiteral("..."));
            }
            // a book not read is no new book: the entry of book 8 stays
            EXPECT_EQ(Caja(f, "UNITARIO"), QStringLiteral("100"));
            prompts.shown.clear();
        }
    }
    EXPECT_EQ(Valor(*store, QStringLiteral("SELECT COUNT(*) FROM V_MV_BONOS")).toInt(), 1);
}

TEST_F(FormsTest, CreditWarningComparesExactlyUpToTheLargestAmount)
{
    // One voucher of the book's whole total each time, so only the credit check speaks.
    struct Caso {
        const char *limite, *saldo, *importe;
        bool aviso;
    };
    const Caso casos[] = {
        {"900000000000000", "0", "900000000000000.01", true},
        {"900000000000000", "0", "900000000000000", false},
        {"922337203685477", "1", "922337203685477", true},   // the sum passes 64 bits of ten-thousandths
        {"922337203685477", "0", "922337203685477", false},
        {"1000", "900", "100.01", true},
    };
    frmV_MV_BONOS f;
    f.Form_Load(bonosfx::LineaComando(*store));
    Activar(f);
    Entrar(f, "IDBONO", QStringLiteral("8"));
    Entrar(f, "CUENTA", QStringLiteral("1135001"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.importe);
        store->exec(QStringLiteral("UPDATE VT_CLIENTES SET LIMITE_CREDITO = %1; UPDATE Ve_SaldosCta SET Saldo = %2")
                        .arg(QLatin1String(c.limite), QLatin1String(c.saldo)));
        f.Campo(QStringLiteral("TOTAL"))->clear();
        Entrar(f, "UNITARIO", QString::fromLatin1(c.importe));
        prompts.shown.clear();
        if (c.aviso)
            prompts.answerMsgBox(plat::mb::IdOK);
        Entrar(f, "TOTAL", QString::fromLatin1(c.importe));
        ASSERT_EQ(prompts.shown.size(), c.aviso ? 1u : 0u);
        EXPECT_EQ(f.lblCantidad->text(), QStringLiteral("1"));
        if (c.aviso) {
            EXPECT_EQ(prompts.shown[0].title, QStringLiteral("ATENCIóN!!!"));
            // amounts as a Spanish desktop writes them: a decimal comma
            auto coma = [](const char* importe) { return QString::fromLatin1(importe).replace(QLatin1Char('.'), QLatin1Char(',')); };
            EXPECT_EQ(prompts.shown[0].prompt, QStringLiteral("Credito Excedido, Limite establecido: %1\r Saldo Actual: %2\r "
                                                              "Total Bonos: %3")
                                                   .arg(coma(c.limite), coma(c.saldo), coma(c.importe)));
        }
    }
}

TEST_F(FormsTest, PrintAndVoidActOnlyOnTheBookOnShow)
{
    store->exec(QStringLiteral("INSERT INTO V_MV_BONOS (IDBONO, IDTIPOBONO, CUENTA, DESDE, HASTA, UNITARIO, TOTAL, ANULADO, IMPRESO) "
                               "VALUES (8, '   1', '1135001', 501, 510, 100, 1000, 0, 0)"));
    frmV_MV_BONOS f;
    f.Form_Load(bonosfx::LineaComando(*store));
    Activar(f);
    QLineEdit* libro = f.txtFields[0];
    auto teclear = [&](const char* texto) {
        libro->setFocus();
        libro->selectAll();
        QTest::keyClicks(libro, QString::fromLatin1(texto));
    };
    auto estado = [&](const char* columna) {
        return Filas(*store, QStringLiteral("SELECT %1 FROM V_MV_BONOS WHERE IDBONO IN (7, 8) ORDER BY IDBONO").arg(QString::fromLatin1(columna)));
    };
    const QList<QVariantList> ninguno{{0}, {0}};
    Entrar(f, "IDBONO", QStringLiteral("7"));
    ASSERT_EQ(f.lblHasta->text(), QStringLiteral("500"));

    // Book 7 on show, 8 typed over it: F4 shows book 8 and prints nothing; F10 the same.
    for (auto [tecla, columna] : {std::pair{Qt::Key_F4, "IMPRESO"}, std::pair{Qt::Key_F10, "ANULADO"}}) {
        SCOPED_TRACE(columna);
        Entrar(f, "IDBONO", QStringLiteral("7"));
        teclear("8");
        prompts.shown.clear();
        QTest::keyClick(libro, tecla);
        EXPECT_TRUE(prompts.shown.empty());
        EXPECT_EQ(libro->text(), QStringLiteral("00000008"));
        EXPECT_EQ(f.lblHasta->text(), QStringLiteral("510"));
        EXPECT_TRUE(reportes.isEmpty());
        EXPECT_EQ(estado(columna), ninguno);
    }
    // The next press acts on the book on show, however its number is written.
    teclear("0008");
    prompts.answerMsgBox(plat::mb::IdOK);
    QTest::keyClick(libro, Qt::Key_F4);
    EXPECT_EQ(reportes, QStringList{QStringLiteral("V_MV_BONOS_DETALLES")});
    EXPECT_EQ(estado("IMPRESO"), (QList<QVariantList>{{0}, {1}}));
    prompts.shown.clear();
    prompts.answerMsgBox(plat::mb::IdYes);
    QTest::keyClick(libro, Qt::Key_F10);
    EXPECT_EQ(titulos(), QStringList{QStringLiteral("Atención!")});
    EXPECT_EQ(estado("ANULADO"), (QList<QVariantList>{{0}, {1}}));

    // A typed number of no stored book starts a new book, as Enter would. In a new book F4
    // and F10 ask for it to be stored or cancelled first, also with a stored book's number
    // typed over its own; the entry stays and no book is printed or voided.
    Entrar(f, "IDBONO", QStringLiteral("7"));
    teclear("99");
    prompts.shown.clear();
    QTest::keyClick(libro, Qt::Key_F4);
    EXPECT_TRUE(prompts.shown.empty());
    ASSERT_TRUE(f.bNuevo);
    ASSERT_EQ(QApplication::focusWidget(), f.Campo(QStringLiteral("CUENTA")));
    Entrar(f, "CUENTA", QStringLiteral("1135001"));
    auto pulsar = [&] {
        for (Qt::Key tecla : {Qt::Key_F4, Qt::Key_F10}) {
            prompts.answerMsgBox(plat::mb::IdOK);
            QTest::keyClick(QApplication::focusWidget(), tecla);
        }
    };
    pulsar();
    EXPECT_EQ(libro->text(), QStringLiteral("00000099"));
    Entrar(f, "UNITARIO", QStringLiteral("10"));
    Entrar(f, "TOTAL", QStringLiteral("100"));
    teclear("7");
    pulsar();
    ASSERT_EQ(prompts.shown.size(), 4u);
    for (const auto& m : prompts.shown)
        EXPECT_EQ(m.prompt, QStringLiteral("Esta chequera todavía no está grabada: debe grabarla o cancelarla antes de "
                                           "imprimirla o anularla."));
    EXPECT_TRUE(f.bNuevo);
    EXPECT_EQ(Caja(f, "CUENTA"), QStringLiteral("1135001"));
    EXPECT_EQ(Caja(f, "TOTAL"), QStringLiteral("100"));
    EXPECT_EQ(reportes.size(), 1);
    EXPECT_EQ(estado("IMPRESO"), (QList<QVariantList>{{0}, {1}}));
    EXPECT_EQ(estado("ANULADO"), (QList<QVariantList>{{0}, {1}}));
}

// Whichever road shows a book (Enter on its number from any mode, F4 or F10 on a number
// typed over the book on show, after a store, after a void), the number box keeps the
// focus with its text selected: the next number typed replaces it and Enter shows it.
TEST_F(FormsTest, AShownBookLeavesTheFocusInTheNumberBoxForTheNextNumber)
{
    store->exec(QStringLiteral("INSERT INTO V_MV_BONOS (IDBONO, IDTIPOBONO, CUENTA, DESDE, HASTA, UNITARIO, TOTAL, ANULADO, IMPRESO) "
                               "VALUES (8, '   1', '1135001', 501, 510, 100, 1000, 0, 0)"));
    frmV_MV_BONOS f;
    f.Form_Load(bonosfx::LineaComando(*store));
    Activar(f);
    QLineEdit* libro = f.txtFields[0];
    // The clerk types into whatever has the focus.
    auto teclear = [&](const char* numero, Qt::Key tecla) {
        QWidget* foco = QApplication::focusWidget();
        ASSERT_NE(foco, nullptr);
        QTest::keyClicks(foco, QString::fromLatin1(numero));
        QTest::keyClick(foco, tecla);
    };
    auto enElNumero = [&](const char* libroEnPantalla, const char* hasta) {
        EXPECT_EQ(libro->text().toStdString(), libroEnPantalla);
        EXPECT_EQ(f.lblHasta->text().toStdString(), hasta);
        EXPECT_EQ(QApplication::focusWidget(), libro);
        EXPECT_EQ(libro->selectedText().toStdString(), libro->text().toStdString());
    };
    ASSERT_EQ(QApplication::focusWidget(), libro);
    teclear("7", Qt::Key_Return);
    enElNumero("00000007", "500");
    teclear("8", Qt::Key_Return);
    enElNumero("00000008", "510");
    teclear("7", Qt::Key_F4);
    enElNumero("00000007", "500");
    teclear("8", Qt::Key_F10);
    enElNumero("00000008", "510");

    // From a new book, and after storing it.
    teclear("12", Qt::Key_Return);
    ASSERT_TRUE(f.bNuevo);
    f.Campo(QStringLiteral("CUENTA"))->setText(QStringLiteral("2110001"));
    libro->setFocus();
    teclear("7", Qt::Key_Return);
    enElNumero("00000007", "500");
    teclear("12", Qt::Key_Return);
    ASSERT_TRUE(f.bNuevo);
    for (auto [campo, valor] : {std::pair{"CUENTA", "2110001"}, std::pair{"DESDE", "511"}, std::pair{"UNITARIO", "100"},
                                std::pair{"TOTAL", "1000"}, std::pair{"Fechacarga", "15/03/2024"}})
        f.Campo(QString::fromLatin1(campo))->setText(QString::fromLatin1(valor));
    f.Campo(QStringLiteral("diasvencimiento"))->setFocus();
    teclear("", Qt::Key_F2);
    ASSERT_EQ(cuenta("SELECT COUNT(*) FROM V_MV_BONOS WHERE IDBONO = 12"), 1);
    teclear("12", Qt::Key_Return);
    enElNumero("00000012", "520");

    // After a void.
    prompts.answerMsgBox(plat::mb::IdYes);
    teclear("", Qt::Key_F10);
    ASSERT_EQ(cuenta("SELECT ANULADO FROM V_MV_BONOS WHERE IDBONO = 12"), 1);
    teclear("7", Qt::Key_Return);
    enElNumero("00000007", "500");
    EXPECT_EQ(prompts.shown.size(), 1u) << qPrintable(titulos().join(QLatin1Char('|')));
}

// F4 and F10 on a book being entered give one refusal, under the title of the form's
// other refusals, speaking of this book; the entry stays as it was.
TEST_F(FormsTest, PrintOrVoidOnABookNotYetStoredIsOneRefusal)
{
    frmV_MV_BONOS f;
    f.Form_Load(bonosfx::LineaComando(*store));
    Activar(f);
    Entrar(f, "IDBONO", QStringLiteral("12"));
    ASSERT_TRUE(f.bNuevo);
    f.Campo(QStringLiteral("CUENTA"))->setText(QStringLiteral("2110001"));
    for (Qt::Key tecla : {Qt::Key_F4, Qt::Key_F10}) {
        SCOPED_TRACE(tecla);
        prompts.shown.clear();
        prompts.answerMsgBox(plat::mb::IdOK);
        QTest::keyClick(f.Campo(QStringLiteral("CUENTA")), tecla);
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(prompts.shown[0].prompt, QStringLiteral("Esta chequera todavía no está grabada: debe grabarla o cancelarla "
                                                          "antes de imprimirla o anularla."));
        EXPECT_EQ(prompts.shown[0].title, QStringLiteral("Aviso al operador..."));
        EXPECT_EQ(prompts.shown[0].buttons, plat::mb::Information);
        EXPECT_TRUE(f.bNuevo);
        EXPECT_EQ(Caja(f, "CUENTA"), QStringLiteral("2110001"));
    }
    EXPECT_TRUE(reportes.isEmpty());
}

// F4 and F10 on a voided book on show give its one refusal under one title, the title of
// the form's other refusals; nothing is printed or voided.
TEST_F(FormsTest, PrintOrVoidOnAVoidedBookIsOneRefusalUnderOneTitle)
{
    store->exec(QStringLiteral("UPDATE V_MV_BONOS SET ANULADO = 1 WHERE IDBONO = 7"));
    frmV_MV_BONOS f;
    f.Form_Load(bonosfx::LineaComando(*store));
    Activar(f);
    Entrar(f, "IDBONO", QStringLiteral("7"));
    ASSERT_TRUE(f.lblanulada->isVisibleTo(&f));
    for (Qt::Key tecla : {Qt::Key_F4, Qt::Key_F10}) {
        SCOPED_TRACE(tecla);
        prompts.shown.clear();
        prompts.answerMsgBox(plat::mb::IdOK);
        QTest::keyClick(f.txtFields[0], tecla);
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(prompts.shown[0].prompt, QStringLiteral("La chequera está anulada."));
        EXPECT_EQ(prompts.shown[0].title, QStringLiteral("Aviso al operador..."));
        EXPECT_EQ(prompts.shown[0].buttons, plat::mb::Information);
    }
    EXPECT_TRUE(reportes.isEmpty());
    EXPECT_EQ(cuenta("SELECT IMPRESO FROM V_MV_BONOS WHERE IDBONO = 7"), 0);
}
