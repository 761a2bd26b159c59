// The voided-voucher form driven as the operator drives it, on a real store: keys and
// clicks through QTest, message boxes and the date picker answered by the scripted
// prompter, lookups answered through their dialogs.
#include "app/ModGlobal.h"
#include "app/PictureBox.h"
#include "lookup/Presentador.h"
#include "platform/AppFiles.h"
#include "platform/ui/FlexGrid.h"
#include "platform/Prompter.h"
#include "platform/Vb.h"
#include "tests/support/OtraEstacion.h"
#include "tests/support/Teclado.h"
#include "tests/vouchers/Fixture.h"
#include "vouchers/FrmQuelvani.h"
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace mb = plat::mb;
using testing_support::TestStore;

namespace {

// Each test builds its own store, and the form is opened only by Abrir. A test can therefore first
// add rows, drop tables or replace the file, and then see how the form loads on it.
class FormularioAnulados : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = fixture::CrearStore();
        plat::AppFiles::SetProgramFolder(store->folder());
        // fines counts each request to end the program, so a test can tell a run that ended from a
        // close that was refused.
        plat::SetEndProgramHandler([this](int) { ++fines; });
    }

    void Abrir()
    {
        // The form is rebuilt from scratch on each Abrir, replacing any earlier one.
        frm = std::make_unique<FrmQuelvani>();
        frm->Form_Load(fixture::LineaComando(*store));
        frm->show();
        frm->activateWindow();
        // Focus checks and key clicks need the window active, hence the wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
    }

    void TearDown() override
    {
        // The form is destroyed before the services stop. Dropping the handler releases the lambda
        // that captures this.
        frm.reset();
        fixture::Detener();
        plat::SetEndProgramHandler({});
    }

    QLineEdit* caja(const char* campo) const { return frm->Campo(QString::fromLatin1(campo)); }

    // Types into a box and accepts it with Enter, as the operator does.
    void Escribir(const char* campo, const QString& texto)
    {
        QLineEdit* c = caja(campo);
        c->setFocus();
        // Clearing before typing makes the box hold exactly the given text.
        c->clear();
        QTest::keyClicks(c, texto);
        // Enter runs the box's check and moves the focus on when the value passes.
        QTest::keyClick(c, Qt::Key_Return);
    }

    // The header filled directly (the validation runs on Ejecutar).
    void Cabecera(const QString& fecha, const QString& desde, const QString& hasta,
                  const QString& cuenta = QStringLiteral("C002"))
    {
        // setText does not run the box checks. Branch and letter are fixed, and the unit keeps
        // what it loaded with.
        caja("FECHA")->setText(fecha);
        caja("SUCURSAL")->setText(QStringLiteral("2"));
        caja("LETRA")->setText(QStringLiteral("A"));
        caja("NRO_DESDE")->setText(desde);
        caja("NRO_HASTA")->setText(hasta);
        caja("CUENTA")->setText(cuenta);
    }

    // Q and V read the store's file directly, not through the form.
    QList<QVariantList> Q(const QString& sql) const { return fixture::Filas(*store, sql); }
    QVariant V(const QString& sql) const { return fixture::Valor(*store, sql); }
    // The last recorded box. Callers check first that one was shown, since back() on an empty list
    // is undefined.
    const plat::ScriptedPrompter::Shown& Ultimo() const { return prompter.shown.back(); }

    plat::ScriptedPrompter prompter;
    plat::ScopedPrompter scoped{&prompter};
    std::unique_ptr<TestStore> store;
    std::unique_ptr<FrmQuelvani> frm;
    int fines = 0;
};

QColor Fondo(const QLineEdit* c) { return c->palette().color(QPalette::Base); }
QColor Letra(const QLineEdit* c) { return c->palette().color(QPalette::Text); }

} // namespace

TEST_F(FormularioAnulados, TheOperatorsWholeRoad)
{
    Abrir();
    // ---- start
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Dorvamex"));
    // Four types, the first one (FC) chosen. Its code sits from character 100 of the item text.
    ASSERT_EQ(frm->cboTCs->count(), 4);
    EXPECT_EQ(frm->cboTCs->currentIndex(), 0);
    EXPECT_EQ(frm->cboTCs->currentText().mid(99).trimmed(), QStringLiteral("FC"));
    // The unit comes from ana's row in TA_USUARIOS, spaces kept. The customer comes from the
    // final-consumer setting, CF0001, whose name fills the label.
    EXPECT_EQ(caja("UNEGOCIO")->text(), QStringLiteral("   1"));
    EXPECT_EQ(caja("CUENTA")->text(), QStringLiteral("CF0001"));
    EXPECT_EQ(frm->lblCuenta->text(), QStringLiteral("CONSUMIDOR FINAL"));
    // Two rows: the captions and one blank body row.
    EXPECT_EQ(frm->MSFlexGrid1->rows(), 2);
    EXPECT_EQ(frm->MSFlexGrid1->cols(), 8);
    const QStringList captions1{"Fecha", "TC", "Sucursal", "Número", "Letra", "Cliente", "Nombre", "UNegocio"};
    // Designed widths in twips, one per column, in the caption order above.
    const QList<int> anchos1{1000, 500, 1000, 1500, 400, 1500, 1500, 1000};
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(frm->MSFlexGrid1->text(0, c), captions1[c]);
        EXPECT_EQ(frm->MSFlexGrid1->colWidthTwips(c), anchos1[c]);
    }
    EXPECT_EQ(frm->MSFlexGrid2->rows(), 2);
    ASSERT_EQ(frm->MSFlexGrid2->cols(), 4);
    EXPECT_EQ(frm->MSFlexGrid2->text(0, 3), QStringLiteral("Error"));
    // The error grid has a wide last column for the reason text.
    EXPECT_EQ(frm->MSFlexGrid2->colWidthTwips(3), 6500);
    EXPECT_TRUE(frm->cmdEjecutar->isEnabled());
    EXPECT_FALSE(frm->cmdGrabar->isEnabled());
    EXPECT_FALSE(frm->cmdEliminar->isEnabled());
    // Loading the form wrote one access row. The Esc step at the end checks its EGRESO.
    EXPECT_EQ(V("SELECT COUNT(*) FROM CONTROL_ACCESO").toInt(), 1);
    EXPECT_TRUE(prompter.shown.empty());

    // ---- Enter in the type list goes to the date; the focused box takes the focus colours
    frm->cboTCs->setFocus();
    // Enter in the type list sends the focus to the date box.
    QTest::keyClick(frm->cboTCs, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), caja("FECHA"));
    EXPECT_EQ(Fondo(caja("FECHA")), QColor(0, 255, 255));   // CFondo missing: cyan
    EXPECT_EQ(Letra(caja("FECHA")), QColor(Qt::black));

    // ---- F5 in the date opens the picker
    prompter.answerDate(QDate(2024, 3, 5));
    QTest::keyClick(caja("FECHA"), Qt::Key_F5);
    // The picked date is written day-first, and the focus moves to the unit box.
    EXPECT_EQ(caja("FECHA")->text(), QStringLiteral("05/03/2024"));
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].kind, QStringLiteral("date"));
    prompter.shown.clear();
    EXPECT_EQ(QApplication::focusWidget(), caja("UNEGOCIO"));
    EXPECT_EQ(Fondo(caja("FECHA")), QColor(Qt::white)) << "a box that lost the focus is black on white";
    EXPECT_EQ(Fondo(caja("UNEGOCIO")), QColor(0, 255, 255));

    // ---- the other boxes with their normalisations
    Escribir("UNEGOCIO", QStringLiteral("1"));
    EXPECT_EQ(caja("UNEGOCIO")->text(), QStringLiteral("1"));
    EXPECT_EQ(QApplication::focusWidget(), caja("SUCURSAL"));
    Escribir("SUCURSAL", QStringLiteral("2"));
    // Branch "2" is padded to four digits.
    EXPECT_EQ(caja("SUCURSAL")->text(), QStringLiteral("0002"));
    EXPECT_EQ(QApplication::focusWidget(), caja("LETRA"));
    Escribir("LETRA", QStringLiteral("a"));
    EXPECT_EQ(caja("LETRA")->text(), QStringLiteral("A"));
    // Number 1 of this type, branch and letter is a real sale: the range starts after it.
    Escribir("NRO_DESDE", QStringLiteral("2"));
    EXPECT_EQ(caja("NRO_DESDE")->text(), QStringLiteral("00000002"));
    Escribir("NRO_HASTA", QStringLiteral("4"));
    EXPECT_EQ(caja("NRO_HASTA")->text(), QStringLiteral("00000004"));
    // A valid last number sends the focus to the customer box.
    EXPECT_EQ(QApplication::focusWidget(), caja("CUENTA"));
    EXPECT_TRUE(prompter.shown.empty());

    // ---- F5 in the customer: the lookup dialog, row C002 chosen
    {
        QString sentencia;
        // While elegir lives, the lookup dialog is answered by choosing row C002, and sentencia
        // receives the statement the lookup ran.
        lookup::ScopedPresentador elegir(lookup::ElegirFila(QStringLiteral("C002"), &sentencia));
        QTest::keyClick(caja("CUENTA"), Qt::Key_F5);
        EXPECT_TRUE(sentencia.contains(QStringLiteral("VT_CLIENTES"), Qt::CaseInsensitive)) << sentencia.toStdString();
    }
    EXPECT_EQ(caja("CUENTA")->text(), QStringLiteral("C002"));
    EXPECT_EQ(frm->lblCuenta->text(), QStringLiteral("CLIENTE DOS"));
    // A customer that passes sends the focus to Ejecutar.
    EXPECT_EQ(frm->focusWidget(), frm->cmdEjecutar);

    // ---- Ejecutar, pressed with Enter where the focus landed
    QTest::keyClick(frm->cmdEjecutar, Qt::Key_Return);
    ASSERT_EQ(frm->MSFlexGrid1->rows(), 5);
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(frm->MSFlexGrid1->bodyTexts()[r - 1],
                  (QStringList{"05/03/2024", "FC", "0002", QStringLiteral("0000000%1").arg(r + 1), "A", "C002",
                               "CLIENTE DOS", "1"}));
    EXPECT_EQ(frm->MSFlexGrid1->bodyTexts()[3], QStringList(8, QString()));
    // The grid's view holds every row once the listing is over, and paints again as usual.
    EXPECT_EQ(frm->MSFlexGrid1->model()->rowCount(), 4);
    EXPECT_TRUE(frm->MSFlexGrid1->updatesEnabled());
    EXPECT_TRUE(frm->picProgress->updatesEnabled());
    // The last progress text and percentage drawn, at the end of the listing.
    EXPECT_EQ(frm->UltimoTextoProgreso(), QStringLiteral("Cargando Comprobantes a la Grilla - Finalizado!!!"));
    EXPECT_EQ(frm->UltimoPorcentaje(), 100);
    EXPECT_TRUE(frm->cmdEjecutar->isEnabled());
    EXPECT_TRUE(frm->cmdGrabar->isEnabled());
    EXPECT_TRUE(frm->cmdEliminar->isEnabled());

    // ---- Grabar
    prompter.answerMsgBox(mb::IdOK);
    QTest::mouseClick(frm->cmdGrabar, Qt::LeftButton);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(Ultimo().title, QStringLiteral("Aviso al Usuario"));
    // & 0x70 keeps only the icon part of the box style.
    EXPECT_EQ(Ultimo().buttons & 0x70, mb::Information);
    EXPECT_EQ(Ultimo().prompt, QStringLiteral("Proceso Finalizado!!!\r\nGrabación con éxito!!!"));

    const auto cptes = Q("SELECT TC, IdComprobante, IdComplemento, Cuenta, Nombre, Observaciones, CondicionIva, Importe, "
                         "Importe_S_IVA, AlicIva, ImporteIVA, NetoGravado, NetoNoGravado, USUARIO, UNEGOCIO, SUCURSAL, "
                         "NUMERO, LETRA, ANULADA, substr(FECHA, 1, 10) FROM V_MV_CPTE WHERE Observaciones = 'Dorvamex' "
                         "AND ANULADA = 1 ORDER BY IdComprobante");
    // One voucher row per number, 2, 3 and 4, in key order.
    ASSERT_EQ(cptes.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QVariantList& f = cptes[i];
        const QString numero = QStringLiteral("0000000%1").arg(i + 2);
        EXPECT_EQ(f[0].toString(), "FC");
        EXPECT_EQ(f[1].toString(), "0002" + numero + "A");
        EXPECT_EQ(f[2].toString(), "0");
        EXPECT_EQ(f[3].toString(), "C002");
        EXPECT_EQ(f[4].toString(), "** Anulado **");
        // The condition keeps its leading spaces. Amounts are 0 and the rate is 21, as in the
        // golden insert.
        EXPECT_EQ(f[6].toString(), "   3");
        for (int c : {7, 8, 10, 11, 12})
            EXPECT_EQ(f[c].toDouble(), 0.0);
        EXPECT_EQ(f[9].toDouble(), 21.0);
        EXPECT_EQ(f[13].toString(), "ana");
        EXPECT_EQ(f[14].toString(), "   1");
        EXPECT_EQ(f[15].toString(), "0002");
        EXPECT_EQ(f[16].toString(), numero);
        EXPECT_EQ(f[17].toString(), "A");
        EXPECT_EQ(f[18].toInt(), 1);
        // The stored date starts in ISO form: 05/03/2024 becomes 2024-03-05.
        EXPECT_EQ(f[19].toString(), "2024-03-05");
    }
    const auto lineas = Q("SELECT [NUMERO ASIENTO], Mes_Operativo, Periodo, TIPO_REG, CabCuit, LIVA_TIPO, Moneda, "
                          "Cotizacion, Numero, TC, Unegocio, Secuencia, [Debe-Haber], CabNombre, LIVA_ALICIVA, "
                          "USUARIO_LOGEADO, FechaHora_Grabacion, substr(Fecha, 1, 10) FROM MV_ASIENTOS "
                          "WHERE Detalle = 'Dorvamex' ORDER BY [NUMERO ASIENTO]");
    ASSERT_EQ(lineas.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QVariantList& f = lineas[i];
        // Entry numbers go on from the fixture's highest, 41, giving 42, 43 and 44 in number
        // order.
        EXPECT_EQ(f[0].toInt(), 42 + i);
        EXPECT_EQ(f[1].toInt(), 3);
        EXPECT_EQ(f[2].toInt(), 2024);
        EXPECT_EQ(f[3].toString(), "VT");
        // CabCuit is C002's document from VT_CLIENTES.
        EXPECT_EQ(f[4].toString(), "20-12345678-9");
        EXPECT_EQ(f[5].toString(), "Ventas");
        EXPECT_EQ(f[6].toString(), "   1");
        EXPECT_EQ(f[7].toDouble(), 1.0);
        EXPECT_EQ(f[8].toString(), QStringLiteral("0000000%1").arg(i + 2));
        EXPECT_EQ(f[9].toString(), "FC");
        EXPECT_EQ(f[10].toString(), "   1");
        EXPECT_EQ(f[11].toInt(), 1);
        EXPECT_EQ(f[12].toString(), "D");
        EXPECT_EQ(f[13].toString(), "** Anulado **");
        EXPECT_EQ(f[14].toDouble(), 21.0);
        EXPECT_EQ(f[15].toString(), "ana");
        // The recording time is stored starting with today's date in ISO form.
        EXPECT_EQ(f[16].toString().left(10), QDate::currentDate().toString(Qt::ISODate))
            << "recording time stored as a date: " << f[16].toString().toStdString();
        EXPECT_EQ(f[17].toString(), "2024-03-05");
    }
    // reset
    EXPECT_EQ(caja("FECHA")->text(), QString());
    EXPECT_EQ(caja("SUCURSAL")->text(), QString());
    EXPECT_EQ(caja("UNEGOCIO")->text(), QStringLiteral("   1"));
    EXPECT_EQ(caja("CUENTA")->text(), QStringLiteral("CF0001"));
    EXPECT_EQ(frm->MSFlexGrid1->rows(), 2);
    EXPECT_FALSE(frm->cmdGrabar->isEnabled());
    EXPECT_FALSE(frm->cmdEliminar->isEnabled());

    // ---- Eliminar the range with the real sale's number in it
    Cabecera(QStringLiteral("05/03/2024"), QStringLiteral("1"), QStringLiteral("4"));
    QTest::mouseClick(frm->cmdEjecutar, Qt::LeftButton);
    // Captions, four numbers and a blank row make 6.
    ASSERT_EQ(frm->MSFlexGrid1->rows(), 6);
    // Yes to the question, then OK to the closing message.
    prompter.answerMsgBox(mb::IdYes);
    prompter.answerMsgBox(mb::IdOK);
    QTest::mouseClick(frm->cmdEliminar, Qt::LeftButton);
    // Three boxes, since shown was not cleared: the store's closing message, the question, and the
    // deletion's closing message.
    ASSERT_EQ(prompter.shown.size(), 3u);
    EXPECT_EQ(prompter.shown[1].prompt,
              QStringLiteral("Está seguro que desea eliminar los comprobantes anulados informados?"));
    EXPECT_EQ(prompter.shown[1].title, QStringLiteral("Atención"));
    EXPECT_EQ(prompter.shown[1].buttons, mb::Question + mb::YesNo);
    EXPECT_EQ(Ultimo().prompt, QStringLiteral("Proceso Finalizado!!!\r\nEliminación con éxito!!!"));
    // Every voided row is gone, the three stored above included.
    EXPECT_EQ(V("SELECT COUNT(*) FROM V_MV_CPTE WHERE ANULADA = 1").toInt(), 0);
    EXPECT_EQ(V("SELECT COUNT(*) FROM MV_ASIENTOS WHERE Detalle = 'Dorvamex'").toInt(), 0);
    // The real sale with the same key stays: its two entry lines and its vouchers.
    EXPECT_EQ(V("SELECT COUNT(*) FROM MV_ASIENTOS WHERE Detalle = 'VENTA' AND [NUMERO ASIENTO] = 41").toInt(), 2);
    EXPECT_EQ(V("SELECT COUNT(*) FROM V_MV_CPTE WHERE IdComprobante = '000200000001A'").toInt(), 2);
    EXPECT_EQ(frm->MSFlexGrid1->rows(), 2);
    EXPECT_FALSE(frm->cmdGrabar->isEnabled());

    // ---- Esc ends the run
    const long id = gIdAcceso;
    // Esc ends the program: the handler is called once, the form hides, and the access row gets
    // its EGRESO.
    QTest::keyClick(frm.get(), Qt::Key_Escape);
    EXPECT_EQ(fines, 1);
    EXPECT_FALSE(frm->isVisible());
    EXPECT_FALSE(V(QStringLiteral("SELECT EGRESO FROM CONTROL_ACCESO WHERE ID = %1").arg(id)).toString().isEmpty());
}

TEST_F(FormularioAnulados, TheMiddleOfThreeFailsAndTheOthersAreStored)
{
    // A non-voided row already under 000200000003A, so number 3 of 2 to 4 cannot be stored.
    store->exec(QStringLiteral("INSERT INTO V_MV_CPTE (TC, IdComprobante, IdComplemento, Observaciones, ANULADA) "
                               "VALUES ('FC', '000200000003A', '0', 'OTRO', 0)"));
    Abrir();
    Cabecera(QStringLiteral("05/03/2024"), QStringLiteral("2"), QStringLiteral("4"));
    QTest::mouseClick(frm->cmdEjecutar, Qt::LeftButton);
    prompter.answerMsgBox(mb::IdOK);
    // One OK for the closing message, which reports errors.
    QTest::mouseClick(frm->cmdGrabar, Qt::LeftButton);

    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(Ultimo().prompt,
              QStringLiteral("Proceso Finalizado con Errores!!!\r\nAlgunos comprobantes no fueron grabados!!!"));
    const auto lineas = Q("SELECT Numero, [NUMERO ASIENTO] FROM MV_ASIENTOS WHERE Detalle = 'Dorvamex' ORDER BY Numero");
    // Only numbers 2 and 4 have entry lines. Number 4 gets 44, not 43, so the failed number 3
    // leaves a gap.
    ASSERT_EQ(lineas.size(), 2);
    EXPECT_EQ(lineas[0], (QVariantList{"00000002", 42}));
    EXPECT_EQ(lineas[1], (QVariantList{"00000004", 44}));
    // Two voided vouchers, the numbers that were stored.
    EXPECT_EQ(V("SELECT COUNT(*) FROM V_MV_CPTE WHERE ANULADA = 1").toInt(), 2);

    // The error grid holds captions and one row for the failed voucher, with its type, key and
    // reason.
    ASSERT_EQ(frm->MSFlexGrid2->rows(), 2);
    EXPECT_EQ(frm->MSFlexGrid2->text(1, 0), QStringLiteral("1"));
    EXPECT_EQ(frm->MSFlexGrid2->text(1, 1), QStringLiteral("FC"));
    EXPECT_EQ(frm->MSFlexGrid2->text(1, 2), QStringLiteral("000200000003A"));
    EXPECT_EQ(frm->MSFlexGrid2->text(1, 3), QStringLiteral("El comprobante ya existe, no se grabó!!!"));
    // No reset: the list stays for another try.
    EXPECT_EQ(frm->MSFlexGrid1->rows(), 5);
    EXPECT_TRUE(frm->cmdGrabar->isEnabled());
    EXPECT_TRUE(frm->cmdEliminar->isEnabled());
    EXPECT_TRUE(frm->cmdEjecutar->isEnabled());
}

TEST_F(FormularioAnulados, HeaderKeysAndLookups)
{
    Abrir();
    // Number boxes take digits only; the letter box turns letters to upper case.
    caja("SUCURSAL")->setFocus();
    // Only digits reach the number boxes: "1a-2." leaves "12".
    QTest::keyClicks(caja("SUCURSAL"), QStringLiteral("1a-2."));
    EXPECT_EQ(caja("SUCURSAL")->text(), QStringLiteral("12"));
    caja("LETRA")->setFocus();
    QTest::keyClicks(caja("LETRA"), QStringLiteral("b"));
    EXPECT_EQ(caja("LETRA")->text(), QStringLiteral("B"));

    // An empty required box: its message, and the focus stays.
    prompter.answerMsgBox(mb::IdOK);
    // An empty required box, accepted with Enter, gives a critical box. The focus stays, and
    // HayError is set.
    Escribir("NRO_DESDE", QString());
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(Ultimo().prompt, QStringLiteral("Debe Informar el Numero Desde de los Comprobantes!!!"));
    EXPECT_EQ(Ultimo().title, QStringLiteral("Aviso al Operador!!!"));
    EXPECT_EQ(Ultimo().buttons & 0x70, mb::Critical);
    EXPECT_EQ(QApplication::focusWidget(), caja("NRO_DESDE"));
    EXPECT_NE(frm->HayError, 0);

    // F5 in a box without lookup opens nothing.
    prompter.shown.clear();
    caja("SUCURSAL")->setFocus();
    // F5 in a box without a lookup opens nothing and leaves the text.
    QTest::keyClick(caja("SUCURSAL"), Qt::Key_F5);
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(caja("SUCURSAL")->text(), QStringLiteral("12"));

    // A customer typed wrong, then the business-unit lookup answered and cancelled.
    prompter.answerMsgBox(mb::IdOK);
    // An unknown customer gives its message and resets the label to "...".
    Escribir("CUENTA", QStringLiteral("ZZZ"));
    EXPECT_EQ(Ultimo().prompt, QStringLiteral("El cliente informado es incorrecto!!!"));
    EXPECT_EQ(frm->lblCuenta->text(), QStringLiteral("..."));
    {
        QString sentencia;
        // The unit lookup is answered with row "2", and sentencia receives its statement.
        lookup::ScopedPresentador elegir(lookup::ElegirFila(QStringLiteral("2"), &sentencia));
        caja("UNEGOCIO")->setFocus();
        QTest::keyClick(caja("UNEGOCIO"), Qt::Key_F5);
        EXPECT_TRUE(sentencia.contains(QStringLiteral("V_TA_UnidadNegocio"), Qt::CaseInsensitive));
    }
    // Compared trimmed, so spaces around the code do not matter.
    EXPECT_EQ(caja("UNEGOCIO")->text().trimmed(), QStringLiteral("2"));
    // A chosen unit sends the focus to the branch box, the one after it.
    EXPECT_EQ(frm->focusWidget(), caja("SUCURSAL"));
    prompter.shown.clear();
    prompter.answerMsgBox(mb::IdOK);
    {
        // Responder with an empty answer cancels the lookup. The box is emptied and checked as
        // required, and the focus stays.
        lookup::ScopedPresentador cancelar(lookup::Responder(QString()));
        caja("UNEGOCIO")->setFocus();
        QTest::keyClick(caja("UNEGOCIO"), Qt::Key_F5);
    }
    EXPECT_EQ(caja("UNEGOCIO")->text(), QString());
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(Ultimo().prompt, QStringLiteral("Debe informar el campo Unidad de Negocio!!!"));
    EXPECT_EQ(frm->focusWidget(), caja("UNEGOCIO"));
}

TEST_F(FormularioAnulados, F5BeforeAnyBoxHadTheFocusPicksTheDate)
{
    Abrir();
    frm->cboTCs->setFocus();
    prompter.answerDate(QDate(2024, 12, 31));
    // F5 while the type list has the focus, before any box had it, still opens the date picker for
    // the date box.
    QTest::keyClick(frm->cboTCs, Qt::Key_F5);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].kind, QStringLiteral("date"));
    EXPECT_EQ(caja("FECHA")->text(), QStringLiteral("31/12/2024"));
}

TEST_F(FormularioAnulados, EscInTheDatePickerLeavesTheBoxAsItWas)
{
    Abrir();
    // Three starting texts: a valid date, an empty box and an impossible date.
    for (const char* antes : {"05/03/2024", "", "31/02/2024"}) {
        SCOPED_TRACE(antes);
        caja("FECHA")->setFocus();
        caja("FECHA")->setText(QString::fromLatin1(antes));
        prompter.shown.clear();
        // A nullopt answer is the operator pressing Esc in the picker.
        prompter.answerDate(std::nullopt);
        QTest::keyClick(caja("FECHA"), Qt::Key_F5);
        ASSERT_EQ(prompter.shown.size(), 1u) << Ultimo().prompt.toStdString();
        EXPECT_EQ(prompter.shown[0].kind, QStringLiteral("date"));
        // The box keeps its text, even an invalid one, and the focus stays in it.
        EXPECT_EQ(caja("FECHA")->text(), QString::fromLatin1(antes));
        EXPECT_EQ(QApplication::focusWidget(), caja("FECHA"));
    }
}

// A value taken once from the first row cannot be read: the run stores nothing, whatever
// the operator answered to the reader's report, and says in Spanish which value it could
// not read; the list stays.
TEST_F(FormularioAnulados, AFirstRowValueThatCannotBeReadStoresNothing)
{
    Abrir();
    // Range 1 to 2: captions, 2 rows and a blank row make 4.
    Cabecera(QStringLiteral("05/03/2024"), QStringLiteral("1"), QStringLiteral("2"));
    QTest::mouseClick(frm->cmdEjecutar, Qt::LeftButton);
    ASSERT_EQ(frm->MSFlexGrid1->rows(), 4);
    const struct {
        const char* lectura;   // what the statement that fails reads
        const char* motivo;
    } casos[] = {
        {"vt_clientes", "No se pudo leer el documento del cliente C002!!!"},
        {"MA_SUBDIARIOSCOMPROBANTES", "No se pudo obtener el tipo de registro contable del comprobante FC!!!"},
        {"MV_EJERCICIOS", "No se pudo obtener el período contable de la fecha 05/03/2024!!!"},
        {"MAX([NUMERO ASIENTO])", "No se pudo obtener el número de asiento contable!!!"},
    };
    // Each case fails one read taken once from the first row, under both answers to the reader's
    // report.
    for (const auto& c : casos) {
        for (int respuesta : {mb::IdAbort, mb::IdIgnore}) {
            SCOPED_TRACE(std::string(c.lectura) + " " + std::to_string(respuesta));
            // While sentencias lives, the statement naming the case's read is made to fail.
            testing_support::SentenciasObservadas sentencias([&](const QString& texto) {
                if (texto.contains(QLatin1String(c.lectura), Qt::CaseInsensitive))
                    testing_support::SentenciasObservadas::Fallar();
            });
            prompter.shown.clear();
            // Answers left over from the previous pass are dropped before queuing the two for this
            // one.
            prompter.msgAnswers.clear();
            // The first answer goes to the reader's report, the OK to the refusal.
            prompter.answerMsgBox(respuesta);
            prompter.answerMsgBox(mb::IdOK);
            QTest::mouseClick(frm->cmdGrabar, Qt::LeftButton);
            // the reader's report, then the one refusal
            ASSERT_EQ(prompter.shown.size(), 2u);
            // The refusal names the value that could not be read, then says on a new line that
            // nothing was stored.
            EXPECT_EQ(prompter.shown[1].prompt, QString::fromUtf8(c.motivo) + vb::CRLF
                                                    + QStringLiteral("No se grabó ningún comprobante."));
            EXPECT_EQ(V("SELECT COUNT(*) FROM V_MV_CPTE WHERE ANULADA = 1").toInt(), 0);
            EXPECT_EQ(V("SELECT COUNT(*) FROM MV_ASIENTOS WHERE Detalle = 'Dorvamex'").toInt(), 0);
            // The list and the Grabar button stay, so the next pass can press Grabar again.
            EXPECT_EQ(frm->MSFlexGrid1->rows(), 4);
            EXPECT_TRUE(frm->cmdGrabar->isEnabled());
        }
    }
}

TEST_F(FormularioAnulados, WholeHeaderCheckStopsAtTheFirstFailure)
{
    Abrir();
    // Invalid date and empty customer: only the date's message.
    Cabecera(QStringLiteral("31/02/2024"), QStringLiteral("1"), QStringLiteral("3"), QString());
    prompter.answerMsgBox(mb::IdOK);
    QTest::mouseClick(frm->cmdEjecutar, Qt::LeftButton);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(Ultimo().prompt, QStringLiteral("La fecha informada es incorrecta!!!"));
    // No list is built when the header fails.
    EXPECT_EQ(frm->MSFlexGrid1->rows(), 2);

    // A last number below the first is refused before any list is built.
    prompter.shown.clear();
    // A last number of 9... with 3 is refused by the header check, before any listing.
    Cabecera(QStringLiteral("05/03/2024"), QStringLiteral("9"), QStringLiteral("3"));
    prompter.answerMsgBox(mb::IdOK);
    QTest::mouseClick(frm->cmdEjecutar, Qt::LeftButton);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(Ultimo().prompt, QStringLiteral("El Numero Hasta no puede ser menor que el Numero Desde!!!"));
    EXPECT_EQ(frm->MSFlexGrid1->rows(), 2);
    EXPECT_FALSE(frm->cmdGrabar->isEnabled());
}

TEST_F(FormularioAnulados, RunsThatCannotBeDoneStoreNothingAndSaySo)
{
    Abrir();
    // Storing or deleting an empty list.
    frm->DetalleOn(-1);
    prompter.answerMsgBox(mb::IdOK);
    frm->cmdGrabar_Click();
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(Ultimo().prompt, QStringLiteral("No hay comprobantes en la lista para grabar!!!"));
    // Yes to the question, then OK to the refusal. Only the last box is checked.
    prompter.answerMsgBox(mb::IdYes);
    prompter.answerMsgBox(mb::IdOK);
    frm->cmdEliminar_Click();
    EXPECT_EQ(Ultimo().prompt, QStringLiteral("No hay comprobantes en la lista para eliminar!!!"));

    // A date in no fiscal year: nothing is written, the list stays.
    prompter.shown.clear();
    // A 2023 date, outside the fixture's only fiscal year, 2024.
    Cabecera(QStringLiteral("05/03/2023"), QStringLiteral("1"), QStringLiteral("2"));
    QTest::mouseClick(frm->cmdEjecutar, Qt::LeftButton);
    prompter.answerMsgBox(mb::IdOK);
    QTest::mouseClick(frm->cmdGrabar, Qt::LeftButton);
    ASSERT_EQ(prompter.shown.size(), 1u);
    // startsWith, since the message goes on after this sentence.
    EXPECT_TRUE(Ultimo().prompt.startsWith(QStringLiteral("La fecha 05/03/2023 no corresponde a ningún ejercicio contable!!!")));
    EXPECT_EQ(V("SELECT COUNT(*) FROM V_MV_CPTE WHERE ANULADA = 1").toInt(), 0);
    EXPECT_EQ(V("SELECT COUNT(*) FROM MV_ASIENTOS WHERE Detalle = 'Dorvamex'").toInt(), 0);
    // The list stays and both buttons work again.
    EXPECT_EQ(frm->MSFlexGrid1->rows(), 4);
    EXPECT_TRUE(frm->cmdGrabar->isEnabled());
    EXPECT_TRUE(frm->cmdEjecutar->isEnabled());

    // Answering No to the deletion question changes nothing.
    prompter.shown.clear();
    // No to the question: only that box is shown.
    prompter.answerMsgBox(mb::IdNo);
    QTest::mouseClick(frm->cmdEliminar, Qt::LeftButton);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(frm->MSFlexGrid1->rows(), 4);
    // Only the fixture's two lines of entry 41 remain in MV_ASIENTOS.
    EXPECT_EQ(V("SELECT COUNT(*) FROM MV_ASIENTOS").toInt(), 2);

    // A range wider than one list may hold is refused before anything is listed.
    prompter.shown.clear();
    prompter.answerMsgBox(mb::IdOK);
    // Numbers 1 to 99999999 are far more than 100.000, so the range is refused before listing.
    Cabecera(QStringLiteral("05/03/2024"), QStringLiteral("1"), QStringLiteral("99999999"));
    QTest::mouseClick(frm->cmdEjecutar, Qt::LeftButton);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(Ultimo().prompt, QStringLiteral("El rango informado no puede superar los 100.000 comprobantes!!!"));
    EXPECT_EQ(Ultimo().title, QStringLiteral("Aviso al Operador!!!"));
    EXPECT_EQ(Ultimo().buttons & 0x70, mb::Critical);
    // The grid keeps the rows of the earlier listing.
    EXPECT_EQ(frm->MSFlexGrid1->rows(), 4);
}

TEST_F(FormularioAnulados, ARunningStoreCannotBeStartedAgainNorClosed)
{
    Abrir();
    Cabecera(QStringLiteral("05/03/2024"), QStringLiteral("2"), QStringLiteral("4"));
    QTest::mouseClick(frm->cmdEjecutar, Qt::LeftButton);

    // Events that arrive while the rows are being stored: Esc, a window close and a
    // second click on Grabar. The buttons' states are read during the run too.
    bool ejecutar = true, grabar = false, eliminar = true;
    // singleShot(0) fires only once events are processed, which happens during the store run
    // started below. Inside it the buttons are read, and Esc, a close and a second Grabar click
    // arrive mid-run.
    QTimer::singleShot(0, frm.get(), [&] {
        ejecutar = frm->cmdEjecutar->isEnabled();
        grabar = frm->cmdGrabar->isEnabled();
        eliminar = frm->cmdEliminar->isEnabled();
        QTest::keyClick(frm.get(), Qt::Key_Escape);
        frm->close();
        frm->cmdGrabar->click();
    });
    prompter.answerMsgBox(mb::IdOK);
    QTest::mouseClick(frm->cmdGrabar, Qt::LeftButton);

    // Mid-run, Ejecutar and Eliminar are disabled and Grabar stays enabled.
    EXPECT_FALSE(ejecutar);
    EXPECT_TRUE(grabar);
    EXPECT_FALSE(eliminar);
    // The second click starts no second run. There is one message, no end request, the form stays
    // visible, and the three rows are stored once.
    EXPECT_EQ(fines, 0);
    EXPECT_TRUE(frm->isVisible());
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(Ultimo().prompt, QStringLiteral("Proceso Finalizado!!!\r\nGrabación con éxito!!!"));
    EXPECT_EQ(V("SELECT COUNT(*) FROM V_MV_CPTE WHERE ANULADA = 1").toInt(), 3);
}

TEST_F(FormularioAnulados, AMissingFinalConsumerSettingLeavesABlank)
{
    // Without the setting, the customer box holds one space and the label stays empty.
    store->exec(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE = 'CuentaConsunmidorFinal'"));
    Abrir();
    EXPECT_EQ(caja("CUENTA")->text(), QStringLiteral(" "));
    EXPECT_EQ(frm->lblCuenta->text(), QString());
}

// A file that lacks any of the program's tables is another program's, whatever it
// holds or carries in its header: one box naming the path and the missing tables, the
// program ends, and the file is left byte for byte, with nothing beside it.
TEST_F(FormularioAnulados, AStoreLackingTheProgramsTablesIsRefusedOnceAndLeftAsItWas)
{
    // Each case gives the file's whole contents and the missing tables the message must name.
    const struct {
        const char* nombre;
        const char* sql;   // the file's whole contents
        const char* faltan;
    } casos[] = {
        {"another program's database", "CREATE TABLE other(x); INSERT INTO other VALUES (1);", "TA_USUARIOS, TA_CONFIGURACION"},
        {"only TA_MENU", "CREATE TABLE TA_MENU (Clave VARCHAR(10), Proceso VARCHAR(50), Nombre VARCHAR(50));",
         "TA_USUARIOS, TA_CONFIGURACION, CONTROL_ACCESO y "},
        {"only AUX_ERR", "CREATE TABLE AUX_ERR (x);", "TA_USUARIOS, TA_CONFIGURACION, CONTROL_ACCESO y "},
        {"another program's database with the program's mark",
         "CREATE TABLE other(x); INSERT INTO other VALUES (1); PRAGMA user_version = 1146246705;", "TA_USUARIOS"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The fixture's file is removed, so exec makes a new file holding only the case's SQL.
        ASSERT_TRUE(QFile::remove(store->file()));
        store->exec(QString::fromUtf8(c.sql));
        // Bytes and folder listing are taken before loading, to be compared afterwards.
        const auto antes = testing_support::FileState::of(store->file());
        prompter.shown.clear();
        fines = 0;
        // The connection box is answered with No.
        prompter.answerMsgBox(mb::IdNo);
        frm = std::make_unique<FrmQuelvani>();
        frm->Form_Load(fixture::LineaComando(*store));
        ASSERT_EQ(prompter.shown.size(), 1u);
        EXPECT_EQ(prompter.shown[0].title, QStringLiteral(" Error de Conexion a Base de Datos"));
        EXPECT_TRUE(prompter.shown[0].prompt.contains(
            QStringLiteral("Descripcion: No se puede abrir la base de datos \"") + store->file()
            + QStringLiteral("\": el archivo no es una base de datos de este sistema (le faltan ")))
            << qPrintable(prompter.shown[0].prompt);
        EXPECT_TRUE(prompter.shown[0].prompt.contains(QString::fromUtf8(c.faltan))) << qPrintable(prompter.shown[0].prompt);
        // One end request per case, since fines is reset before each load.
        EXPECT_EQ(fines, 1);
        EXPECT_TRUE(testing_support::FileState::of(store->file()) == antes)
            << qPrintable(testing_support::FileState::of(store->file()).folder.join(QLatin1Char(' ')));
    }
}

// A store copied with its log but not the log's index is judged by the tables SQLite
// reads once the log is applied: every table dropped in the log is refused once, the
// file and its log left byte for byte with nothing beside them; tables made only in the
// log serve the program.
TEST_F(FormularioAnulados, AStoreIsJudgedWithTheLogCopiedBesideIt)
{
    QString quitar;
    // quitar drops every table the program needs.
    for (const QString& t : DB_Dll::TablasAnulados())
        quitar += QStringLiteral("DROP TABLE IF EXISTS %1;").arg(t);
    // false: a full store whose tables are dropped only in the log. true: an empty store whose
    // schema and fixture rows exist only in the log.
    for (const bool nuestras : {false, true}) {
        SCOPED_TRACE(nuestras ? "tables only in the log" : "tables dropped in the log");
        TestStore origen{QStringLiteral("ORIGEN"), nuestras ? TestStore::Empty : TestStore::Schema};
        // A connection opened outside the program makes the change in the log.
        sqlite3* estacion = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(origen.file()).constData(), &estacion), SQLITE_OK);
        // WAL mode with automatic checkpoints off keeps the change in the -wal file, and the main
        // file keeps its old tables.
        const QString cambio = QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;")
            + (nuestras ? TestStore::schemaSql() + QString::fromUtf8(fixture::kFilas) : quitar + QStringLiteral("CREATE TABLE other(x);"));
        ASSERT_EQ(sqlite3_exec(estacion, cambio.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        // The main file and its -wal are copied over the test's store. The -shm index is not
        // copied.
        for (const QString& sufijo : {QString(), QStringLiteral("-wal")}) {
            QFile::remove(store->file() + sufijo);
            ASSERT_TRUE(QFile::copy(origen.file() + sufijo, store->file() + sufijo));
        }
        // Closed only after the copy: closing the last connection checkpoints the log into the
        // main file.
        sqlite3_close(estacion);
        if (nuestras) {
            prompter.shown.clear();
            Abrir();
            // With the tables only in the log, the form loads without a box and reads the
            // fixture's customer.
            EXPECT_TRUE(prompter.shown.empty());
            EXPECT_EQ(frm->lblCuenta->text(), QStringLiteral("CONSUMIDOR FINAL"));
            continue;
        }
        const auto antes = testing_support::FileState::of(store->file());
        const auto registro = testing_support::FileState::of(store->file() + QStringLiteral("-wal"));
        prompter.answerMsgBox(mb::IdNo);
        frm = std::make_unique<FrmQuelvani>();
        frm->Form_Load(fixture::LineaComando(*store));
        ASSERT_EQ(prompter.shown.size(), 1u);
        // Every one of the program's tables is missing once the log is applied.
        EXPECT_TRUE(prompter.shown[0].prompt.contains(QStringLiteral("(le faltan %1 de sus %1 tablas")
                                                          .arg(DB_Dll::TablasAnulados().size())))
            << qPrintable(prompter.shown[0].prompt);
        EXPECT_EQ(fines, 1);
        EXPECT_TRUE(testing_support::FileState::of(store->file()) == antes)
            << qPrintable(testing_support::FileState::of(store->file()).folder.join(QLatin1Char(' ')));
        EXPECT_TRUE(testing_support::FileState::of(store->file() + QStringLiteral("-wal")) == registro);
        // Form and services are freed before the next iteration opens the form again.
        frm.reset();
        fixture::Detener();
    }
}

// A statistics file whose configuration table lacks what the program reads there is left
// as it was and counts as absent: the program starts without a box, on its own time-out.
TEST_F(FormularioAnulados, AStatisticsFileWithoutTheColumnsReadThereIsLeftAsItWas)
{
    store->createSibling(QStringLiteral("ZB_ESTADISTICAS"), false);
    const QString zb = store->folder() + QStringLiteral("/ZB_ESTADISTICAS.sqlite");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(zb).constData(), &db), SQLITE_OK);
    // The configuration table has CLAVE and x and no other column. Its TimeOut row is not taken:
    // gTimeOut stays at the program's own value.
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE TA_CONFIGURACION (CLAVE, x); INSERT INTO TA_CONFIGURACION VALUES ('TimeOut', 90);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const auto antes = testing_support::FileState::of(zb);
    Abrir();
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(gTimeOut, 360);
    // The statistics connection is left closed, as if the file were absent.
    EXPECT_FALSE(gDBEstadisticas().gOpenFlag);
    EXPECT_EQ(frm->lblCuenta->text(), QStringLiteral("CONSUMIDOR FINAL"));
    // the file byte for byte, and nothing of its own beside it (the program's store keeps its log)
    const auto despues = testing_support::FileState::of(zb);
    EXPECT_EQ(despues.bytes, antes.bytes);
    // Only the .sqlite file carries the name: no -wal or -shm was made beside it.
    EXPECT_EQ(despues.folder.filter(QStringLiteral("ZB_ESTADISTICAS")), QStringList{QStringLiteral("ZB_ESTADISTICAS.sqlite")});
}

// The cheque books' two tables are not this program's: a store without them serves it.
TEST_F(FormularioAnulados, AStoreWithoutTheChequeBookTablesServesTheProgram)
{
    // Dropping both cheque-book tables must not keep the form from loading.
    store->exec(QStringLiteral("DROP TABLE V_MV_BONOS_DETALLE; DROP TABLE V_MV_BONOS;"));
    Abrir();
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(fines, 0);
    EXPECT_EQ(frm->lblCuenta->text(), QStringLiteral("CONSUMIDOR FINAL"));
}

TEST_F(FormularioAnulados, TheDemoStoreCarriesTheWholeRoad)
{
    // The demo store replaces the fixture, and the program folder moves with it before Abrir.
    store = std::make_unique<TestStore>(QStringLiteral("DEMO"), TestStore::SchemaAndDemo);
    plat::AppFiles::SetProgramFolder(store->folder());
    Abrir();
    EXPECT_EQ(frm->lblCuenta->text(), QStringLiteral("CONSUMIDOR FINAL"));
    // Four types with numbers 100 and 101 each.
    for (int tipo = 0; tipo < 4; ++tipo) {
        SCOPED_TRACE(tipo);
        frm->cboTCs->setCurrentIndex(tipo);
        Cabecera(QStringLiteral("10/06/2025"), QStringLiteral("100"), QStringLiteral("101"));
        QTest::mouseClick(frm->cmdEjecutar, Qt::LeftButton);
        prompter.answerMsgBox(mb::IdOK);
        QTest::mouseClick(frm->cmdGrabar, Qt::LeftButton);
        EXPECT_EQ(Ultimo().prompt, QStringLiteral("Proceso Finalizado!!!\r\nGrabación con éxito!!!"));
    }
    // 4 types times 2 numbers.
    EXPECT_EQ(V("SELECT COUNT(*) FROM V_MV_CPTE WHERE ANULADA = 1").toInt(), 8);
    // TKFC has no journal: its lines carry four blanks and number on from their own 1.
    EXPECT_EQ(Q("SELECT TIPO_REG, MIN([NUMERO ASIENTO]), MAX([NUMERO ASIENTO]) FROM MV_ASIENTOS "
                "WHERE Detalle = 'Dorvamex' GROUP BY TIPO_REG ORDER BY TIPO_REG"),
              (QList<QVariantList>{{"    ", 1, 2}, {"VT", 1, 6}}));

    // Index 3 is TKFC. Deleting its two rows leaves the other six.
    frm->cboTCs->setCurrentIndex(3);
    Cabecera(QStringLiteral("10/06/2025"), QStringLiteral("100"), QStringLiteral("101"));
    QTest::mouseClick(frm->cmdEjecutar, Qt::LeftButton);
    prompter.answerMsgBox(mb::IdYes);
    prompter.answerMsgBox(mb::IdOK);
    QTest::mouseClick(frm->cmdEliminar, Qt::LeftButton);
    EXPECT_EQ(Ultimo().prompt, QStringLiteral("Proceso Finalizado!!!\r\nEliminación con éxito!!!"));
    EXPECT_EQ(V("SELECT COUNT(*) FROM V_MV_CPTE WHERE ANULADA = 1 AND TC = 'TKFC'").toInt(), 0);
    EXPECT_EQ(V("SELECT COUNT(*) FROM V_MV_CPTE WHERE ANULADA = 1").toInt(), 6);
}

TEST_F(FormularioAnulados, ADeleteThatFailsIsRolledBackAndReported)
{
    Abrir();
    Cabecera(QStringLiteral("05/03/2024"), QStringLiteral("1"), QStringLiteral("3"));
    QTest::mouseClick(frm->cmdEjecutar, Qt::LeftButton);
    prompter.answerMsgBox(mb::IdOK);
    QTest::mouseClick(frm->cmdGrabar, Qt::LeftButton);
    // The trigger refuses to delete number 2's voucher.
    store->exec(QStringLiteral("CREATE TRIGGER no_borrar BEFORE DELETE ON V_MV_CPTE WHEN OLD.IdComprobante = "
                               "'000200000002A' BEGIN SELECT RAISE(ABORT, 'comprobante protegido'); END;"));
    prompter.shown.clear();
    // The same range 1 to 3 is listed again for the deletion.
    Cabecera(QStringLiteral("05/03/2024"), QStringLiteral("1"), QStringLiteral("3"));
    QTest::mouseClick(frm->cmdEjecutar, Qt::LeftButton);
    prompter.answerMsgBox(mb::IdYes);
    prompter.answerMsgBoxes(mb::IdOK, 2);   // the failed row's report, then the summary
    QTest::mouseClick(frm->cmdEliminar, Qt::LeftButton);

    ASSERT_EQ(prompter.shown.size(), 3u);
    // shown[1] is the failed row's report and carries the trigger's text.
    EXPECT_TRUE(prompter.shown[1].prompt.contains(QStringLiteral("comprobante protegido")));
    EXPECT_EQ(prompter.shown[1].title, QStringLiteral("ATENCIÓN"));
    EXPECT_EQ(prompter.shown[1].buttons & 0x70, mb::Critical);
    EXPECT_EQ(Ultimo().prompt,
              QStringLiteral("Proceso Finalizado con Errores!!!\r\nAlgunos comprobantes no fueron eliminados!!!"));
    // Row 2 keeps both its voucher and its entry line; rows 1 and 3 are gone.
    EXPECT_EQ(Q("SELECT IdComprobante FROM V_MV_CPTE WHERE ANULADA = 1"), (QList<QVariantList>{{"000200000002A"}}));
    EXPECT_EQ(Q("SELECT Numero FROM MV_ASIENTOS WHERE Detalle = 'Dorvamex'"), (QList<QVariantList>{{"00000002"}}));
    // After errors the list and buttons stay for another try.
    EXPECT_EQ(frm->MSFlexGrid1->rows(), 5);
    EXPECT_TRUE(frm->cmdEjecutar->isEnabled());
    EXPECT_TRUE(frm->cmdGrabar->isEnabled());
}

TEST_F(FormularioAnulados, AStoreKeptByAnotherStationEndsTheRunWithOneMessage)
{
    // Another station takes the store once number 2 of 2 to 4 is done, just before
    // number 3 begins, and keeps it past the time-out: number 2 stays done, number 3 is
    // the one the store refused, number 4 is listed as not tried; one message says so.
    struct Caso {
        const char* nombre;
        bool eliminacion;
        const char* hecho;   // number 2's rows are done
        const char* cierre;
    };
    const Caso casos[] = {
        {"store", false, "AFTER INSERT ON V_MV_CPTE WHEN NEW.IdComprobante = '000200000002A'",
         "Proceso Finalizado con Errores!!!\r\nAlgunos comprobantes no fueron grabados!!!"},
        {"delete", true, "AFTER DELETE ON V_MV_CPTE WHEN OLD.IdComprobante = '000200000002A'",
         "Proceso Finalizado con Errores!!!\r\nAlgunos comprobantes no fueron eliminados!!!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Each case starts from a fresh store and form, with the prompter installed again before
        // loading.
        frm.reset();
        fixture::Detener();
        plat::SetPrompter(&prompter);
        store = fixture::CrearStore();
        plat::AppFiles::SetProgramFolder(store->folder());
        Abrir();
        // The delete case first stores 2 to 4, so there are voided rows to delete.
        if (c.eliminacion) {
            Cabecera(QStringLiteral("05/03/2024"), QStringLiteral("2"), QStringLiteral("4"));
            QTest::mouseClick(frm->cmdEjecutar, Qt::LeftButton);
            prompter.answerMsgBox(mb::IdOK);
            QTest::mouseClick(frm->cmdGrabar, Qt::LeftButton);
        }
        // The trigger changes nothing. It shows in the statement trace as "-- TRIGGER
        // numero2_hecho" once number 2's voucher is inserted or deleted.
        store->exec(QStringLiteral("CREATE TRIGGER numero2_hecho %1 BEGIN SELECT 1; END;").arg(QString::fromLatin1(c.hecho)));
        // A short command time-out, so the wait on the kept store ends quickly.
        gDB().gCnn().setCommandTimeout(1);
        // otra holds a second connection to the store's file.
        testing_support::OtraEstacion otra(store->file());
        prompter.shown.clear();
        Cabecera(QStringLiteral("05/03/2024"), QStringLiteral("2"), QStringLiteral("4"));
        QTest::mouseClick(frm->cmdEjecutar, Qt::LeftButton);
        int cursor = -1;
        int tomas = 0;
        bool hecho = false;
        // After the trigger's mark, the next statement starting with BEGIN is number 3's start.
        // There the other station takes the store and the cursor shape is noted.
        testing_support::SentenciasObservadas sentencias([&](const QString& texto) {
            if (texto == QStringLiteral("-- TRIGGER numero2_hecho")) {
                hecho = true;
            } else if (hecho && texto.startsWith(QStringLiteral("BEGIN"))) {
                hecho = false;
                cursor = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : -1;
                tomas += otra.Tomar() == SQLITE_OK;
            }
        });
        testing_support::EsperaObservada espera({}, testing_support::EsperaObservada::Pausa::Omitida);
        prompter.answerMsgBox(c.eliminacion ? mb::IdYes : mb::IdOK);
        if (c.eliminacion)
            prompter.answerMsgBox(mb::IdOK);
        QTest::mouseClick(c.eliminacion ? frm->cmdEliminar : frm->cmdGrabar, Qt::LeftButton);
        // No override cursor is left once the run ends.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        otra.Soltar();

        // The store was taken exactly once, and the wait cursor was on while it was.
        EXPECT_EQ(tomas, 1);
        EXPECT_EQ(cursor, int(Qt::WaitCursor));
        ASSERT_EQ(prompter.shown.size(), c.eliminacion ? 2u : 1u);
        // One message: the busy text, then the closing text on the next line.
        EXPECT_EQ(Ultimo().prompt, ado::BusyText() + QStringLiteral("\r\n") + QString::fromUtf8(c.cierre));
        // Storing leaves only number 2 stored. Deleting removes number 2, and 3 and 4 remain.
        const QList<QVariantList> quedan = c.eliminacion ? QList<QVariantList>{{"000200000003A"}, {"000200000004A"}}
                                                          : QList<QVariantList>{{"000200000002A"}};
        EXPECT_EQ(Q("SELECT IdComprobante FROM V_MV_CPTE WHERE ANULADA = 1 ORDER BY 1"), quedan);
        EXPECT_EQ(V("SELECT COUNT(*) FROM MV_ASIENTOS WHERE Detalle = 'Dorvamex'").toInt(), quedan.size());
        // Captions, number 3 with the busy text, and number 4 marked as not done.
        ASSERT_EQ(frm->MSFlexGrid2->rows(), 3);
        EXPECT_EQ(frm->MSFlexGrid2->text(1, 2), QStringLiteral("000200000003A"));
        EXPECT_EQ(frm->MSFlexGrid2->text(1, 3), ado::BusyText()) << frm->MSFlexGrid2->text(1, 3).toStdString();
        EXPECT_EQ(frm->MSFlexGrid2->text(2, 2), QStringLiteral("000200000004A"));
        EXPECT_TRUE(frm->MSFlexGrid2->text(2, 3).startsWith(c.eliminacion ? QStringLiteral("No se eliminó")
                                                                           : QStringLiteral("No se grabó")));
        EXPECT_TRUE(frm->cmdEjecutar->isEnabled());
    }
}

TEST_F(FormularioAnulados, AfterAStoreOrADeleteTheFocusIsOnTheVoucherTypes)
{
    Abrir();
    for (const bool eliminar : {false, true}) {
        SCOPED_TRACE(eliminar ? "delete" : "store");
        // number 1 is the fixture's real sale, which a voided row may not stand beside
        Cabecera(QStringLiteral("05/03/2024"), QStringLiteral("2"), QStringLiteral("3"));
        QTest::mouseClick(frm->cmdEjecutar, Qt::LeftButton);
        ASSERT_EQ(frm->MSFlexGrid1->rows(), 4);
        QPushButton* boton = eliminar ? frm->cmdEliminar : frm->cmdGrabar;
        if (eliminar)
            prompter.answerMsgBox(mb::IdYes);
        prompter.answerMsgBox(mb::IdOK);
        boton->setFocus();
        // Enter on the focused button runs it as a click would.
        QTest::keyClick(boton, Qt::Key_Return);
        EXPECT_EQ(Ultimo().prompt, eliminar ? QStringLiteral("Proceso Finalizado!!!\r\nEliminación con éxito!!!")
                                            : QStringLiteral("Proceso Finalizado!!!\r\nGrabación con éxito!!!"));
        // After a store or a delete the focus goes to the type list.
        EXPECT_EQ(QApplication::focusWidget(), frm->cboTCs);
        // the operator's next Enter moves on; it does not end the program
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(fines, 0);
        EXPECT_TRUE(frm->isVisible());
    }
}

TEST_F(FormularioAnulados, PastedControlCharactersNeverReachTheBoxes)
{
    Abrir();
    QLineEdit* cuenta = caja("CUENTA");
    cuenta->clear();
    // NUL, tab, CR, LF, DEL and U+0085 are dropped as they arrive, leaving C002.
    cuenta->insert(QStringLiteral("C0") + QChar(0) + QStringLiteral("0\t2\r\n") + QChar(0x7F) + QChar(0x85));
    EXPECT_EQ(cuenta->text(), QStringLiteral("C002"));
    // Enter checks the customer and fills its name in the label.
    QTest::keyClick(cuenta, Qt::Key_Return);
    EXPECT_EQ(frm->lblCuenta->text(), QStringLiteral("CLIENTE DOS"));
    // pasted with the keys, and a NUL typed: the number range still lists its rows
    QLineEdit* desde = caja("NRO_DESDE");
    // The first number is left empty, to be filled with the keys below.
    Cabecera(QStringLiteral("05/03/2024"), QString(), QStringLiteral("11"));
    desde->setFocus();
    // "10" is pasted with a NUL at index 1, then a key carrying a NUL is typed. The box still
    // reads "10".
    testing_support::Pegar(desde, testing_support::ConNul(QStringLiteral("10"), 1));
    testing_support::TeclaConTexto(desde, QString(QChar(0)));
    EXPECT_EQ(desde->text(), QStringLiteral("10"));
    QTest::mouseClick(frm->cmdEjecutar, Qt::LeftButton);
    ASSERT_EQ(frm->MSFlexGrid1->rows(), 4);   // two numbers, the titles and the blank row
    // The first listed number is 10, padded to eight digits.
    EXPECT_EQ(frm->MSFlexGrid1->bodyTexts()[0][3], QStringLiteral("00000010"));
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(FormularioAnulados, DesignedColumnWidthsHoldTheirTexts)
{
    Abrir();
    for (plat::FlexGrid* g : {frm->MSFlexGrid1, frm->MSFlexGrid2}) {
        // Captions are drawn with the header view's font, so they are measured with it.
        const QFontMetrics titulos(g->horizontalHeader()->font());
        // Each designed column is at least as wide as its caption.
        for (int c = 0; c < g->cols(); ++c)
            EXPECT_GE(g->columnWidth(c), titulos.horizontalAdvance(g->text(0, c))) << g->text(0, c).toStdString();
    }
    // a listed date and number fit their columns
    const QFontMetrics celdas(frm->MSFlexGrid1->font());
    // Body cells use the grid's own font.
    EXPECT_GE(frm->MSFlexGrid1->columnWidth(0), celdas.horizontalAdvance(QStringLiteral("05/03/2024")));
    EXPECT_GE(frm->MSFlexGrid2->columnWidth(2), celdas.horizontalAdvance(QStringLiteral("00000001")));
}
