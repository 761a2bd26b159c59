// The main connection's link breaking under the program on the embedded store: the
// next read takes the reconnect road, and nothing of the broken transaction stays.
#include "tests/data/DataFixture.h"
#include "tests/support/DiscoQueFalla.h"

using Perdida = DataFixture;

TEST_F(Perdida, UnAlmacenQueFallaTomaElCaminoDeLaReconexion)
{
    DB_Dll& db = abrirMain();
    db.EjecutaConsultaSQL(QStringLiteral("BEGIN TRANSACTION"));
    db.EjecutaConsultaSQL(QStringLiteral("INSERT INTO TA_CONFIGURACION (CLAVE, VALOR, ValorAux) VALUES ('PERDIDA', 'pendiente de COMMIT', '')"));
    EXPECT_TRUE(db.gCnn().InTransaction());
    {
        testing_support::DiscoQueFalla disco;
        db.EjecutaConsultaSQL(QStringLiteral("COMMIT TRANSACTION"));
    }
    ASSERT_GE(db.gCnn().Errors().Count(), 1);
    EXPECT_EQ(db.gCnn().Errors()[0].SQLState, QStringLiteral("08S01"));
    EXPECT_EQ(db.gCnn().link(), ado::Connection::Link::Lost);

    ado::Recordset rs;
    db.AbrirRecordset(QStringLiteral("SELECT COUNT(*) FROM TA_CONFIGURACION WHERE CLAVE = 'PERDIDA'"), rs);
    EXPECT_EQ(db.gCnn().link(), ado::Connection::Link::Open);
    EXPECT_TRUE(db.gOpenFlag);
    ASSERT_EQ(rs.State(), ado::adStateOpen);
    EXPECT_EQ(rs.Fields(0).Value.toInt(), 0);
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(finales(), 0);
}
