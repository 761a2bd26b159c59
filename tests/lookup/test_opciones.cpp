// Option lists and file lookups of the driver: rows from the caller, not the database.
#include "tests/lookup/LookupFixture.h"
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

// Fixture whose driver carries distinctive values before each test, so that EstadoIntacto can tell
// whether an option or file routine changed driver state that it has no business touching.
class OpcionesTest : public LookupFixture {
protected:
    void SetUp() override
    {
        LookupFixture::SetUp();
        // Conectar runs after the base SetUp, and Driver() is taken only after it, so c points at
        // the connected driver.
        Conectar();
        c = &Driver();
        c->CampoDevuelto = QStringLiteral("CODIGO");
        c->Checks = true;
        c->ValorDevuelto = QStringLiteral("antes");
        c->Cantidades = std::make_shared<QList<double>>(QList<double>{1});
    }

    // ASSERT_TRUE on Cantidades guards the dereference below, because a null shared_ptr would
    // crash; the assert leaves only this helper, not the test.
    void EstadoIntacto()
    {
        EXPECT_EQ(c->CampoDevuelto, QStringLiteral("CODIGO"));
        EXPECT_TRUE(c->Checks);
        EXPECT_EQ(c->ValorDevuelto.toString(), QStringLiteral("antes"));
        ASSERT_TRUE(c->Cantidades);
        EXPECT_EQ(*c->Cantidades, QList<double>{1});
    }

    // Non-owning pointer to the fixture's driver, set in SetUp.
    Lib_ClsCons3* c = nullptr;
};

TEST_F(OpcionesTest, CheckOpcionesMarcaPorBanderaYDevuelveLasMarcadas)
{
    QStringList filas;
    QString titulo, encabezado;
    bool casillas = false, nuevaVisible = true;
    int anchoPedido = 0;
    // The presenter is handed the dialog in place of a modal run. It records what the dialog
    // shows, then ticks row 1 and clicks accept.
    lookup::ScopedPresentador p([&](QDialog& d) {
        auto& l = dynamic_cast<Lib_FrmCons3&>(d);
        d.show();
        titulo = d.windowTitle();
        encabezado = l.ListView1->headerItem()->text(0);
        casillas = l.ListView1->topLevelItem(0)->data(0, Qt::CheckStateRole).isValid();
        nuevaVisible = l.CmdNueva->isVisible();
        anchoPedido = d.property("AnchoPedido").toInt();
        for (int i = 0; i < l.Filas(); ++i)
            filas << l.Celda(i, 0) + (l.Marcada(i) ? QStringLiteral("*") : QString());
        // Row 0 is already ticked by its flag, so after ticking row 1 the result is Activo and
        // Baja.
        l.Marcar(1, true);
        QTest::mouseClick(l.CmdAceptar, Qt::LeftButton);
    });
    // The first character of each option is a flag: '1' shows the row ticked, while '0' and 'x'
    // show it unticked. The row text drops that character.
    const QStringList opciones = {QStringLiteral("1Activo"), QStringLiteral("0Baja"),
                                  QStringLiteral("xSuspendido por deuda vencida...")};
    // CheckOpciones returns empty text; the ticked rows come back in c->Valores with their flags
    // stripped.
    EXPECT_EQ(c->CheckOpciones(QStringLiteral("Estado 123"), nullptr, opciones), QString());
    EXPECT_EQ(titulo, QStringLiteral("Estado 123"));
    EXPECT_EQ(encabezado, QStringLiteral("Estado 123"));
    EXPECT_TRUE(casillas);
    EXPECT_FALSE(nuevaVisible);
    EXPECT_EQ(filas, (QStringList{QStringLiteral("Activo*"), QStringLiteral("Baja"), QStringLiteral("Suspendido por deuda vencida...")}));
    // The longest option, "xSuspendido por deuda vencida...", is 32 characters, which gives 3840.
    EXPECT_EQ(anchoPedido, 32 * 120);   // the longest option, flag included
    ASSERT_TRUE(c->Valores);
    EXPECT_EQ(*c->Valores, (QStringList{QStringLiteral("Activo"), QStringLiteral("Baja")}));
    EstadoIntacto();

    // cancelled: no collection
    lookup::SetPresentador([](QDialog& d) { dynamic_cast<Lib_FrmCons3&>(d).CmdCancelar_Click(); });
    // A cancelled list leaves Valores null rather than an empty list.
    c->CheckOpciones(QStringLiteral("Estado"), nullptr, opciones);
    EXPECT_FALSE(c->Valores);
}

TEST_F(OpcionesTest, MenuOpcionesYArchivo)
{
    QStringList filas;
    // This presenter serves every dialog of the test. It selects the last row and presses Return,
    // so each call returns its last row.
    lookup::ScopedPresentador p([&](QDialog& d) {
        auto& l = dynamic_cast<Lib_FrmCons3&>(d);
        d.show();
        // The same presenter is reused for the file lookup, so rows from the previous dialog are
        // dropped first.
        filas.clear();
        for (int i = 0; i < l.Filas(); ++i)
            filas << l.Celda(i, 0);
        l.Seleccionar(l.Filas() - 1);
        QTest::keyClick(l.ListView1, Qt::Key_Return);
    });
    // Unlike CheckOpciones, MenuOpciones must neither replace nor clear Valores; the pointer kept
    // here proves it is the same object afterwards.
    c->Valores = std::make_shared<QStringList>(QStringList{QStringLiteral("v")});
    auto valores = c->Valores;
    EXPECT_EQ(c->MenuOpciones(QStringLiteral("Elegir"), {QStringLiteral("Uno"), QStringLiteral("Dos")}), QStringLiteral("Dos"));
    EXPECT_EQ(filas, (QStringList{QStringLiteral("Uno"), QStringLiteral("Dos")}));
    EXPECT_EQ(c->Valores, valores);
    EstadoIntacto();

    const QString ruta = store->folder() + QStringLiteral("/lista.txt");
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file mixes CR, CRLF and LF line ends. The 0xE1 byte comes back as á, the character that
    // byte stands for in Latin-1.
    f.write("A;1;x\rB;2\r\nC;3,\xe1\n");
    f.close();
    // The path may arrive wrapped in double quotes. The ";" separator does not split rows: each
    // line stays whole in column 0 and is returned whole.
    EXPECT_EQ(c->ConsultaDesdeArchivo(QStringLiteral("Archivo"), QLatin1Char('"') + ruta + QLatin1Char('"'), QStringLiteral(";")),
              QString::fromUtf8("C;3,á"));
    EXPECT_EQ(filas, (QStringList{QStringLiteral("A;1;x"), QStringLiteral("B;2"), QString::fromUtf8("C;3,á")}));
    EstadoIntacto();
    EXPECT_TRUE(prompts.shown.empty());

    // a missing file: the message and no dialog
    filas.clear();
    const QString falta = store->folder() + QStringLiteral("/falta.txt");
    // One OK answer is queued for the missing-file message.
    prompts.answerMsgBox(plat::mb::IdOK);
    EXPECT_EQ(c->ConsultaDesdeArchivo(QStringLiteral("Archivo"), falta), QString());
    EXPECT_TRUE(filas.isEmpty());
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].prompt, QStringLiteral("No existe el archivo ") + falta + QStringLiteral(" que desea consultar consulta "));
    EXPECT_EQ(prompts.shown[0].title, QStringLiteral("Dorvamex"));
}

} // namespace
