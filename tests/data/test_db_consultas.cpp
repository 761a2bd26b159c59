/*
 * Tests DB_Dll's query helpers. They cover SQLValue literals; name and type utilities; the
 * existence and value lookups ExisteEnTabla, ExisteEnTablaST and DatosTabla; the greatest, least
 * and last code searches; and schema checks that can add a column. A lookup builds its SQL from
 * the table, column, value, type code and optional condition, then opens a recordset on the
 * object's own connection, and Recordset::Source keeps that text for comparison. Failures raise an
 * Abort/Retry/Ignore box unless the trailing arguments ask for silence. Results distinguish a null
 * QVariant, meaning no value at all, from empty text.
 */
#include "tests/data/DataFixture.h"
#include "platform/Vb.h"

namespace mb = plat::mb;

using Consultas = DataFixture;

// The second argument picks the rendering: "'" quotes text, "@" formats a number, and anything
// else passes the value through. A null or valueless typed text becomes NULL, or 0 under "@". A
// plain empty string under "'" becomes ''.
TEST(SQLValue, Literales)
{
    DB_Dll db;
    struct Caso { QVariant valor; QString tipo, salida; };
    const Caso casos[] = {
        {QVariant(), QStringLiteral("'"), QStringLiteral("NULL")},
        {QVariant(), QStringLiteral("@"), QStringLiteral("0")},
        {QVariant(), QStringLiteral("x"), QStringLiteral("NULL")},
        {QString(), QStringLiteral("'"), QStringLiteral("''")},
        // a database NULL as Qt's ODBC driver gives it for a text column: typed, no value
        {QVariant(QMetaType::fromType<QString>()), QStringLiteral("'"), QStringLiteral("NULL")},
        {QVariant(QMetaType::fromType<QString>()), QStringLiteral("@"), QStringLiteral("0")},
        {QStringLiteral("D'Angelo"), QStringLiteral("'"), QStringLiteral("'D''Angelo'")},
        {QStringLiteral("x'); DROP TABLE T;--"), QStringLiteral("'"), QStringLiteral("'x''); DROP TABLE T;--'")},
        {QStringLiteral("1.5"), QStringLiteral("@"), QStringLiteral("1.5")},
        {QStringLiteral("1,5"), QStringLiteral("@"), QStringLiteral("1.5")},
        {QStringLiteral("abc"), QStringLiteral("@"), QStringLiteral("0")},
        {QStringLiteral("2.50000"), QStringLiteral("@"), QStringLiteral("2.5")},
        {QStringLiteral("1234567.891"), QStringLiteral("@"), QStringLiteral("1234567.891")},
        {QStringLiteral("0.00004"), QStringLiteral("@"), QStringLiteral("0")},
        // the largest amounts of the money type, exactly as typed
        {QStringLiteral("922337203685477.58"), QStringLiteral("@"), QStringLiteral("922337203685477.58")},
        {QStringLiteral("922.337.203.685.477,58"), QStringLiteral("@"), QStringLiteral("922337203685477.58")},
        {QStringLiteral("900000000000000.01"), QStringLiteral("@"), QStringLiteral("900000000000000.01")},
        {QStringLiteral("-7"), QStringLiteral("@"), QStringLiteral("-7")},
        {QStringLiteral("0"), QStringLiteral("@"), QStringLiteral("0")},
        {QStringLiteral("007"), QStringLiteral("@"), QStringLiteral("7")},
        {QStringLiteral("000"), QStringLiteral("@"), QStringLiteral("0")},
        {12, QStringLiteral("@"), QStringLiteral("12")},
        {QStringLiteral("abc"), QStringLiteral("x"), QStringLiteral("abc")},
        {QDate(2024, 3, 5), QStringLiteral("'"), QStringLiteral("'05/03/2024'")},
    };
    for (const auto& c : casos)
        EXPECT_EQ(db.SQLValue(c.valor, c.tipo), c.salida) << c.valor.toString().toStdString();
    // The default rendering quotes.
    EXPECT_EQ(db.SQLValue(QStringLiteral("a")), QStringLiteral("'a'"));
}

TEST(NombresYTipos, Tabla)
{
    DB_Dll db;
    QString n = QStringLiteral("srv.dbo.tabla");
    // stSTF takes the name by reference: part 1 drops the first dotted segment and also writes the
    // result back into n.
    EXPECT_EQ(db.stSTF(n, 1), QStringLiteral("dbo.tabla"));
    EXPECT_EQ(n, QStringLiteral("dbo.tabla"));
    n = QStringLiteral("dbo.tabla");
    EXPECT_EQ(db.stSTF(n, 1), QStringLiteral("tabla"));
    EXPECT_EQ(db.stSTF(n, 0), QStringLiteral("dbo"));
    n = QStringLiteral("tabla");
    EXPECT_EQ(db.stSTF(n, 1), QStringLiteral("tabla"));
    // A name without a dot has no part 0, and asking for it throws AppError.
    EXPECT_THROW(db.stSTF(n, 0), plat::AppError);
    // Brackets are added only when the name needs them, and never doubled.
    EXPECT_EQ(db.AddBrackets(QStringLiteral("mi tabla")), QStringLiteral("[mi tabla]"));
    EXPECT_EQ(db.AddBrackets(QStringLiteral("[mi tabla]")), QStringLiteral("[mi tabla]"));
    EXPECT_EQ(db.AddBrackets(QStringLiteral("tabla")), QStringLiteral("tabla"));
    EXPECT_EQ(db.StripConnect(QStringLiteral("tabla ->otra")), QStringLiteral("tabla"));
    EXPECT_EQ(db.StripConnect(QStringLiteral("tabla")), QStringLiteral("tabla"));
    // A name that is only the " ->" link throws instead of returning empty text.
    EXPECT_THROW(db.StripConnect(QStringLiteral("->x")), plat::AppError);
    EXPECT_EQ(db.StripBrackets(QStringLiteral("[a b]")), QStringLiteral("a b"));
    EXPECT_THROW(db.StripBrackets(QStringLiteral("[")), plat::AppError);
    QString o = QStringLiteral("dbo.T");
    // StripOwner also rewrites its argument.
    EXPECT_EQ(db.StripOwner(o), QStringLiteral("T"));
    EXPECT_EQ(o, QStringLiteral("T"));
    // Both "\\" and "/" separators are recognised, and a bare file name yields empty text.
    EXPECT_EQ(db.StripFileName(QStringLiteral("C:\\datos\\a.mdb")), QStringLiteral("C:\\datos"));
    EXPECT_EQ(db.StripFileName(QStringLiteral("/opt/datos/a.mdb")), QStringLiteral("/opt/datos"));
    EXPECT_EQ(db.StripFileName(QStringLiteral("a.mdb")), QString());

    EXPECT_TRUE(db.adodate(135));
    EXPECT_TRUE(db.ADOText(202));
    EXPECT_TRUE(db.ADONumeric(131));
    EXPECT_TRUE(db.ADOCurrency(6));
    EXPECT_TRUE(db.ADOBoolean(11));
    EXPECT_FALSE(db.ADONumeric(6));
    // An empty QVariant is not a date type.
    EXPECT_FALSE(db.adodate(QVariant()));
    EXPECT_EQ(db.ADOComilla(7), QStringLiteral("'"));
    EXPECT_EQ(db.ADOComilla(129), QStringLiteral("'"));
    EXPECT_EQ(db.ADOComilla(3), QString());
}

TEST_F(Consultas, ExisteEnTablaYDatosTabla)
{
    // The first code is stored with blanks and an apostrophe, and its TipoVista is NULL. The dates
    // are stored with and without a time.
    store->exec(QStringLiteral(
        "INSERT INTO MA_CUENTAS (Codigo, Descripcion, TipoVista) VALUES ('  O''1 ', 'Con apostrofo', NULL), ('2', 'Dos', 'X');"
        "INSERT INTO TA_USUARIOS (Nombre, Administrador) VALUES ('JEFE', 1);"
        "CREATE TABLE T_FECHAS (Codigo VARCHAR(5), Fecha DATETIME);"
        "INSERT INTO T_FECHAS VALUES ('F1', '2024-03-05 00:00:00'), ('F2', '2024-03-06 10:30:00');"));
    DB_Dll& db = abrirMain();

    // ExisteEnTabla trims both sides, so " O'1" matches the padded stored code.
    EXPECT_TRUE(db.ExisteEnTabla(QStringLiteral("MA_CUENTAS"), QStringLiteral(" O'1")));
    // The value is quoted and compared literally, so the OR text finds nothing.
    EXPECT_FALSE(db.ExisteEnTabla(QStringLiteral("MA_CUENTAS"), QStringLiteral("x' OR '1'='1")));
    EXPECT_TRUE(db.ExisteEnTablaST(QStringLiteral("MA_CUENTAS"), QStringLiteral("2")));
    // ExisteEnTablaST compares against the untrimmed column, so the padded code does not match.
    EXPECT_FALSE(db.ExisteEnTablaST(QStringLiteral("MA_CUENTAS"), QStringLiteral("O'1")));   // untrimmed column
    EXPECT_TRUE(db.ExisteEnTabla(QStringLiteral("TA_USUARIOS"), QStringLiteral("1"), QStringLiteral("Administrador"), nullptr, 3));
    // Type 7 turns "05/03/2024" into a date literal that matches the midnight row.
    EXPECT_TRUE(db.ExisteEnTabla(QStringLiteral("T_FECHAS"), QStringLiteral("05/03/2024"), QStringLiteral("Fecha"), nullptr, 7));
    EXPECT_TRUE(db.ExisteEnTablaST(QStringLiteral("T_FECHAS"), QStringLiteral("06/03/2024 10:30:00"), QStringLiteral("Fecha"),
                                   nullptr, 7));
    EXPECT_FALSE(db.ExisteEnTabla(QStringLiteral("T_FECHAS"), QStringLiteral("07/03/2024"), QStringLiteral("Fecha"), nullptr, 7));
    // A condition that starts with " where" is used as written; one without it gets WHERE added,
    // as the next test shows.
    EXPECT_TRUE(db.ExisteEnTabla(QStringLiteral("MA_CUENTAS"), QString(), QStringLiteral("Codigo"), nullptr, 8,
                                 QStringLiteral(" where Codigo = '2'")));
    EXPECT_TRUE(db.ExisteEnTabla(QStringLiteral("MA_CUENTAS"), QString(), QStringLiteral("Codigo"), nullptr, 8,
                                 QStringLiteral("Descripcion = 'Dos'")));

    ado::Recordset rs;
    // A recordset passed in is left open on the matching row.
    EXPECT_TRUE(db.ExisteEnTabla(QStringLiteral("MA_CUENTAS"), QStringLiteral("2"), QStringLiteral("Codigo"), &rs));
    ASSERT_EQ(rs.State(), ado::adStateOpen);
    EXPECT_EQ(rs.Fields(QStringLiteral("Descripcion")).Value.toString(), QStringLiteral("Dos"));

    EXPECT_EQ(db.DatosTabla(QStringLiteral("MA_CUENTAS"), QStringLiteral("O'1"), QStringLiteral("Descripcion")).toString(),
              QStringLiteral("Con apostrofo"));
    // A NULL column and a missing row both come back as non-null empty text, so the caller cannot
    // tell them apart.
    const QVariant nulo = db.DatosTabla(QStringLiteral("MA_CUENTAS"), QStringLiteral("O'1"), QStringLiteral("TipoVista"));
    EXPECT_FALSE(nulo.isNull());
    EXPECT_EQ(nulo.toString(), QString());
    const QVariant ninguno = db.DatosTabla(QStringLiteral("MA_CUENTAS"), QStringLiteral("nada"), QStringLiteral("Descripcion"));
    EXPECT_FALSE(ninguno.isNull());
    EXPECT_EQ(ninguno.toString(), QString());
    // The extra condition narrows the match; when it fails, the result is empty text.
    EXPECT_EQ(db.DatosTabla(QStringLiteral("MA_CUENTAS"), QStringLiteral("2"), QStringLiteral("Descripcion"),
                            QStringLiteral("Codigo"), 8, QStringLiteral("TipoVista = 'X'"))
                  .toString(),
              QStringLiteral("Dos"));
    EXPECT_EQ(db.DatosTabla(QStringLiteral("MA_CUENTAS"), QStringLiteral("2"), QStringLiteral("Descripcion"),
                            QStringLiteral("Codigo"), 8, QStringLiteral("TipoVista = 'Y'"))
                  .toString(),
              QString());
    // "5/3/2024" is normalised to the same date as the stored midnight row.
    EXPECT_EQ(db.DatosTabla(QStringLiteral("T_FECHAS"), QStringLiteral("5/3/2024"), QStringLiteral("Codigo"),
                            QStringLiteral("Fecha"), 7)
                  .toString(),
              QStringLiteral("F1"));
    // Type 3 keeps only the leading number of "1abc", so 1 finds JEFE.
    EXPECT_EQ(db.DatosTabla(QStringLiteral("TA_USUARIOS"), QStringLiteral("1abc"), QStringLiteral("Nombre"),
                            QStringLiteral("Administrador"), 3)
                  .toString(),
              QStringLiteral("JEFE"));
    EXPECT_TRUE(prompts.shown.empty());
}

// The exact statements of the existence tests, as a given recordset keeps them.
TEST_F(Consultas, TextosDeLasBusquedas)
{
    store->exec(QStringLiteral("INSERT INTO MA_CUENTAS (Codigo, Descripcion) VALUES ('2', 'Dos')"));
    DB_Dll& db = abrirMain();
    struct Caso { bool sinVistas; int tipo; QString valor, condicion, sql; };
    // Type 8 wraps the column in LTRIM(RTRIM()) and trims the value. Type 7 writes the date as
    // dd/MM/yyyy, type 3 reads " 12abc" as 12, type 5 renders 2.50 as 2.5, and type 11 inserts the
    // value unquoted. With an empty value, only the condition forms the WHERE. The ST rows drop
    // TOP 1 and keep the value untrimmed, trailing blank included.
    const Caso casos[] = {
        {false, 8, QStringLiteral(" 2 "), QString(),
         QStringLiteral("SELECT TOP 1  * FROM MA_CUENTAS with(nolock)  WHERE LTRIM(RTRIM(Codigo)) ='2'")},
        {false, 8, QStringLiteral("O'1"), QString(),
         QStringLiteral("SELECT TOP 1  * FROM MA_CUENTAS with(nolock)  WHERE LTRIM(RTRIM(Codigo)) ='O''1'")},
        {false, 7, QStringLiteral(" 5/3/2024 "), QString(),
         QStringLiteral("SELECT TOP 1 * FROM MA_CUENTAS with(nolock)  WHERE Codigo = '05/03/2024' ")},
        {false, 3, QStringLiteral(" 12abc"), QString(), QStringLiteral("SELECT TOP 1 * FROM MA_CUENTAS with(nolock)  WHERE Codigo = 12")},
        {false, 5, QStringLiteral("2.50"), QString(), QStringLiteral("SELECT TOP 1 * FROM MA_CUENTAS with(nolock)  WHERE Codigo = 2.5")},
        {false, 11, QStringLiteral("Codigo"), QString(), QStringLiteral("SELECT TOP 1 * FROM MA_CUENTAS with(nolock)  WHERE Codigo = Codigo")},
        {false, 8, QString(), QStringLiteral(" where Codigo = '2'"),
         QStringLiteral("SELECT TOP 1 * FROM MA_CUENTAS with(nolock)   where Codigo = '2'")},
        {false, 8, QString(), QStringLiteral("Descripcion = 'Dos'"),
         QStringLiteral("SELECT TOP 1 * FROM MA_CUENTAS with(nolock)  WHERE Descripcion = 'Dos'")},
        {true, 8, QStringLiteral("O'1 "), QString(), QStringLiteral("SELECT * FROM MA_CUENTAS with(nolock)   WHERE Codigo ='O''1 '")},
        {true, 3, QStringLiteral("2"), QString(), QStringLiteral("SELECT * FROM MA_CUENTAS with(nolock)   WHERE Codigo = 2")},
        {true, 8, QString(), QStringLiteral("Codigo = '2'"), QStringLiteral("SELECT * FROM MA_CUENTAS with(nolock)   WHERE Codigo = '2'")},
    };
    for (const auto& c : casos) {
        ado::Recordset rs;
        if (c.sinVistas)
            db.ExisteEnTablaST(QStringLiteral("MA_CUENTAS"), c.valor, QStringLiteral("Codigo"), &rs, c.tipo, c.condicion, true);
        else
            db.ExisteEnTabla(QStringLiteral("MA_CUENTAS"), c.valor, QStringLiteral("Codigo"), &rs, c.tipo, c.condicion, true);
        EXPECT_EQ(rs.Source(), c.sql);
    }
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(Consultas, ErroresDeLasBusquedas)
{
    DB_Dll& db = abrirMain();
    // An unknown field: the box; Abort leaves without a value.
    prompts.answerMsgBox(mb::IdAbort);
    store->exec(QStringLiteral("INSERT INTO MA_CUENTAS (Codigo) VALUES ('1')"));
    const QVariant v = db.DatosTabla(QStringLiteral("MA_CUENTAS"), QStringLiteral("1"), QStringLiteral("NoHay"));
    EXPECT_TRUE(v.isNull());
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].title, QStringLiteral("Aviso al Operador"));
    EXPECT_EQ(prompts.shown[0].buttons, mb::AbortRetryIgnore + mb::Critical);
    // With IgnoraError: no box, the empty text.
    const QVariant ignorado = db.DatosTabla(QStringLiteral("MA_CUENTAS"), QStringLiteral("1"), QStringLiteral("NoHay"),
                                            QStringLiteral("Codigo"), 8, QString(), true, true);
    EXPECT_FALSE(ignorado.isNull());
    EXPECT_EQ(ignorado.toString(), QString());
    EXPECT_EQ(prompts.shown.size(), 1u);
    // An unknown table in the existence test: the box, Ignore goes on, the answer is false.
    prompts.answerMsgBox(mb::IdIgnore);
    EXPECT_FALSE(db.ExisteEnTabla(QStringLiteral("NOEXISTE"), QStringLiteral("1")));
    EXPECT_EQ(prompts.shown.size(), 2u);
}

TEST_F(Consultas, DatosTablaSinConexionNoDaValor)
{
    // Never opened, and opened then closed by the program: no value, no box, no
    // reconnection and no program end.
    for (bool abierta : {false, true}) {
        SCOPED_TRACE(abierta);
        DB_Dll& db = gDB();
        if (abierta) {
            abrirMain();
            // The connection is closed by the program itself, so no reconnection may be tried.
            db.CerrarConexion();
        }
        const QVariant v = db.DatosTabla(QStringLiteral("MA_CUENTAS"), QStringLiteral("1"), QStringLiteral("Descripcion"));
        EXPECT_TRUE(v.isNull());
        EXPECT_TRUE(prompts.shown.empty());
        // No program end may be requested in either state.
        EXPECT_EQ(finales(), 0);
        EXPECT_FALSE(db.gOpenFlag);
        EXPECT_EQ(db.gCnn().State(), ado::adStateClosed);
        // IgnoraError: the empty text, still without a word
        const QVariant ignorado = db.DatosTabla(QStringLiteral("MA_CUENTAS"), QStringLiteral("1"),
                                                QStringLiteral("Descripcion"), QStringLiteral("Codigo"), 8, QString(),
                                                true, true);
        EXPECT_FALSE(ignorado.isNull());
        EXPECT_EQ(ignorado.toString(), QString());
        EXPECT_TRUE(prompts.shown.empty());
        // Releasing gives the next iteration a fresh, never-opened gDB().
        ReleaseGDB();
    }
}

TEST_F(Consultas, UnaInstanciaUsaSuPropiaConexion)
{
    // gDB stays unopened: a second connection object reads, checks and reports on its own
    store->exec(QStringLiteral("INSERT INTO MA_CUENTAS (Codigo, Descripcion) VALUES ('1', 'Caja')"));
    DB_Dll otra;
    // OTRA is a separate sibling file, so rows inserted through otra are not in the main store,
    // and the main store's '1' is not in OTRA.
    abrirOtra(otra);
    ASSERT_TRUE(otra.gOpenFlag);
    otra.gCnn().Execute(QStringLiteral("INSERT INTO MA_CUENTAS (Codigo, Descripcion) VALUES ('2', 'Banco')"));
    EXPECT_TRUE(otra.ExisteEnTablaST(QStringLiteral("MA_CUENTAS"), QStringLiteral("2")));
    EXPECT_FALSE(otra.ExisteEnTablaST(QStringLiteral("MA_CUENTAS"), QStringLiteral("1")));
    EXPECT_TRUE(otra.ExisteTablaDB(QStringLiteral("MA_CUENTAS")));
    EXPECT_TRUE(prompts.shown.empty());
    // The global object must not have been opened as a side effect of otra's work.
    EXPECT_FALSE(GDBExists() && gDB().gCnn().State() == ado::adStateOpen);

    // its lost connection names its own database when it cannot come back
    otra.gCnn().Close();
    // Deleting the sibling's file makes the automatic reconnection in AbrirRecordset fail.
    QFile::remove(store->folder() + QStringLiteral("/OTRA.sqlite"));
    prompts.answerMsgBox(mb::IdNo);
    ado::Recordset rs;
    // The box names otra's own database and server, and the No answer is followed by exactly one
    // program end.
    otra.AbrirRecordset(QStringLiteral("SELECT * FROM MA_CUENTAS"), rs);
    EXPECT_EQ(finales(), 1);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_TRUE(prompts.shown[0].prompt.contains(QStringLiteral("base de datos OTRA\r\n Servidor ") + store->server()));
}

TEST_F(Consultas, DatosTablaIgnoraErrorNoMuestraNada)
{
    DB_Dll& db = abrirMain();
    // a statement the store refuses (the opening's own report included) and a missing column
    for (const char* tabla : {"NOEXISTE", "MA_CUENTAS"}) {
        SCOPED_TRACE(tabla);
        const QVariant v = db.DatosTabla(QString::fromLatin1(tabla), QStringLiteral("1"), QStringLiteral("NoHay"),
                                         QStringLiteral("Codigo"), 8, QString(), true, true);
        EXPECT_FALSE(v.isNull());
        EXPECT_EQ(v.toString(), QString());
    }
    EXPECT_TRUE(prompts.shown.empty());
    // without IgnoraError the opening's failure is reported once, by the opening, whatever
    // the answer, and the lookup gives no value: the closed recordset is not read
    for (const int respuesta : {mb::IdAbort, mb::IdIgnore}) {
        SCOPED_TRACE(respuesta);
        prompts.shown.clear();
        prompts.answerMsgBox(respuesta);
        const QVariant sinValor = db.DatosTabla(QStringLiteral("NOEXISTE"), QStringLiteral("1"), QStringLiteral("NoHay"));
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_TRUE(prompts.shown[0].title.contains(QStringLiteral("AbrirRecordset")));
        EXPECT_TRUE(sinValor.isNull());
    }
}

TEST_F(Consultas, MaximosYMinimos)
{
    DB_Dll& db = abrirMain();
    // On an empty table the numeric searches give 0, and with type 7 the greatest value is empty
    // text.
    EXPECT_EQ(db.BuscaMaximo(QStringLiteral("V_MA_ARTICULOS"), QStringLiteral("IDARTICULO")).toDouble(), 0.0);
    EXPECT_EQ(db.BuscaMaximo(QStringLiteral("V_MA_ARTICULOS"), QStringLiteral("IDARTICULO"), 7).toString(), QString());
    EXPECT_EQ(db.BuscaMinimo(QStringLiteral("V_MA_ARTICULOS"), QStringLiteral("IDARTICULO")).toDouble(), 0.0);
    EXPECT_EQ(db.BuscaUltimoCodigo(QStringLiteral("V_MA_ARTICULOS"), QStringLiteral("IDARTICULO")).toDouble(), 0.0);

    // Stored codes are blank-padded: "0..." codes can be the greatest text.
    store->exec(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO) VALUES ('0999'), ('0500'), (' 123'), (' 45')"));
    QString cond;
    // cond is an output as well: the exclusion of codes that start with '0' is appended to it,
    // leaving " 45", which reads as 45.
    EXPECT_EQ(db.BuscaMaximo(QStringLiteral("V_MA_ARTICULOS"), QStringLiteral("IDARTICULO"), QVariant(), cond).toDouble(), 45.0);
    EXPECT_EQ(cond, QStringLiteral(" substring(ltrim(idarticulo),1,1)<>'0'"));
    // An existing condition is joined to the exclusion with " and ".
    cond = QStringLiteral("IDARTICULO <> ' 45'");
    // Type 7 returns the stored text unconverted, blank included.
    EXPECT_EQ(db.BuscaMaximo(QStringLiteral("V_MA_ARTICULOS"), QStringLiteral("IDARTICULO"), 7, cond).toString(),
              QStringLiteral(" 123"));
    EXPECT_EQ(cond, QStringLiteral("IDARTICULO <> ' 45' and substring(ltrim(idarticulo),1,1)<>'0'"));
    EXPECT_EQ(db.BuscaMinimo(QStringLiteral("V_MA_ARTICULOS"), QStringLiteral("IDARTICULO")).toDouble(), 123.0);
    // Here the condition keeps only the '0' codes: '0999' is greatest, giving 999.
    EXPECT_EQ(db.BuscaUltimoCodigo(QStringLiteral("V_MA_ARTICULOS"), QStringLiteral("IDARTICULO"), 8,
                                   QStringLiteral("IDARTICULO LIKE '0%'"))
                  .toDouble(),
              999.0);

    // Only codes beginning with "0" left after the exclusion: no endless search.
    store->exec(QStringLiteral("DELETE FROM V_MA_ARTICULOS WHERE IDARTICULO NOT LIKE '0%'"));
    EXPECT_EQ(db.BuscaMaximo(QStringLiteral("V_MA_ARTICULOS"), QStringLiteral("IDARTICULO")).toDouble(), 0.0);
    // A column not excluded by the condition keeps beginning with "0": one re-run only.
    EXPECT_EQ(db.BuscaMaximo(QStringLiteral("V_MA_ARTICULOS"), QStringLiteral("DESCRIPCION || '0'")).toDouble(), 0.0);
    // Failures reach the caller.
    EXPECT_THROW(db.BuscaMaximo(QStringLiteral("NOEXISTE"), QStringLiteral("X")), plat::AppError);
}

TEST_F(Consultas, Esquema)
{
    DB_Dll& db = abrirMain();
    // Table names are trimmed and matched without regard to case.
    EXPECT_TRUE(db.ExisteTablaDB(QStringLiteral(" ma_cuentas ")));
    EXPECT_TRUE(db.ExisteTablaDB(QStringLiteral("SS_MA_CUENTAS")));
    EXPECT_FALSE(db.ExisteTablaDB(QStringLiteral("NOEXISTE")));
    EXPECT_TRUE(db.ExisteCampoDB(QStringLiteral("MA_CUENTAS"), QStringLiteral("descripcion")));
    EXPECT_FALSE(db.ExisteCampoDB(QStringLiteral("MA_CUENTAS"), QStringLiteral("Nuevo")));

    // A missing column is added with the given type and default. The later insert at 656 therefore
    // reads "x" from it.
    EXPECT_TRUE(db.VerCampoDB(QStringLiteral("MA_CUENTAS"), QStringLiteral("Nuevo"), true, QStringLiteral("VARCHAR(10)"), true,
                              QStringLiteral("'x'")));
    EXPECT_TRUE(db.ExisteCampoDB(QStringLiteral("MA_CUENTAS"), QStringLiteral("NUEVO")));
    // The second call finds the column already there and leaves no connection error.
    EXPECT_TRUE(db.VerCampoDB(QStringLiteral("MA_CUENTAS"), QStringLiteral("Nuevo"), true, QStringLiteral("VARCHAR(10)")));
    EXPECT_EQ(db.gCnn().Errors().Count(), 0);   // not added twice
    // Both an unknown table and a column that is not added still give true.
    EXPECT_TRUE(db.VerCampoDB(QStringLiteral("NOEXISTE"), QStringLiteral("C"), true, QStringLiteral("INT")));
    EXPECT_TRUE(db.VerCampoDB(QStringLiteral("MA_CUENTAS"), QStringLiteral("Otro"), false, QStringLiteral("INT")));
    EXPECT_FALSE(db.ExisteCampoDB(QStringLiteral("MA_CUENTAS"), QStringLiteral("Otro")));
    store->exec(QStringLiteral("INSERT INTO MA_CUENTAS (Codigo) VALUES ('1')"));
    EXPECT_EQ(db.DatosTabla(QStringLiteral("MA_CUENTAS"), QStringLiteral("1"), QStringLiteral("Nuevo")).toString(),
              QStringLiteral("x"));

    // With the Oracle provider, ExisteCampoDB answers true without checking.
    db.gProveedor = QStringLiteral("OraOLEDB.Oracle.1");
    EXPECT_TRUE(db.ExisteCampoDB(QStringLiteral("MA_CUENTAS"), QStringLiteral("CualquierCosa")));
    EXPECT_TRUE(prompts.shown.empty());

    // On a closed connection the schema test reports through the error report.
    db.gCnn().Close();
    prompts.answerMsgBox(mb::IdAbort);
    EXPECT_FALSE(db.ExisteTablaDB(QStringLiteral("MA_CUENTAS")));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_TRUE(prompts.shown[0].title.contains(QStringLiteral(" - VerificaCampos ")));
}
