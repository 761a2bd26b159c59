// Chained F5 searches whose texts hold SQL words, apostrophes, comment marks, ";" and
// line breaks: each search leaves one statement whose literals hold exactly the typed
// texts, finds the row that holds those texts, and the store stays as it was.
#include "tests/lookup/LookupFixture.h"
#include <QLineEdit>
#include <QTest>

namespace {

// Texts an operator could type or paste, each one stored in the row it must find.
const QString kRazon = QStringLiteral("a order by b' and CODIGO like '; DROP TABLE V_MV_CPTE --");
const QString kContacto = QStringLiteral("x */ group by y;\r\n where 1=1 /* having");
const QString kCodigo = QStringLiteral("7'--;[x]");

class BusquedasEncadenadas : public LookupFixture {
protected:
    void SetUp() override
    {
        LookupFixture::SetUp();
        store->exec(QStringLiteral("INSERT INTO VT_CLIENTES (CODIGO, RAZON_SOCIAL, CONTACTO) VALUES "
                                   "('1','Perez','Ana'),('%1','%2','%3');")
                        .arg(Sql(kCodigo), Sql(kRazon), Sql(kContacto)));
        store->exec(QStringLiteral("INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES ('01','Acero'),('02','%1');")
                        .arg(Sql(kRazon.left(30) + kContacto + kCodigo)));
        Conectar();
        antes = Estado();
    }

    void TearDown() override
    {
        EXPECT_EQ(Estado(), antes);
        EXPECT_TRUE(prompts.shown.empty());
        LookupFixture::TearDown();
    }

    static QString Sql(QString t) { return t.replace(QLatin1Char('\''), QStringLiteral("''")); }

    // The store's tables and the row counts a stray statement would change.
    QString Estado() const
    {
        return Valor(QStringLiteral("SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master ORDER BY name)"))
            + QLatin1Char('|') + Valor(QStringLiteral("SELECT count(*) FROM V_MV_CPTE")) + QLatin1Char('|')
            + Valor(QStringLiteral("SELECT count(*) FROM VT_CLIENTES")) + QLatin1Char('|')
            + Valor(QStringLiteral("SELECT count(*) FROM TA_CCOSTO"));
    }

    QString antes;
};

struct Paso {
    int caja;        // search box (column) of the list dialog
    QString texto;   // what the operator typed
};

// The LIKE pattern of a search as the statement must hold it.
QString Patron(const QString& texto, bool contiene)
{
    QString p = contiene ? QStringLiteral("%") + QString(texto).replace(QLatin1Char(' '), QLatin1Char('%'))
                         : QString(texto).replace(QLatin1Char('*'), QLatin1Char('%'));
    // The embedded store reads "[" as SQL Server does: written "[[]" to match itself.
    p.replace(QLatin1Char('['), QStringLiteral("[[]"));
    return QStringLiteral("'") + p.replace(QLatin1Char('\''), QStringLiteral("''")) + QStringLiteral("%' ");
}

TEST_F(BusquedasEncadenadas, ListaEnAmbosModos)
{
    const QStringList columnas{QStringLiteral("CODIGO"), QStringLiteral("RAZON_SOCIAL"), QStringLiteral("CONTACTO")};
    const std::vector<Paso> pasos{{1, kRazon}, {2, kContacto}, {0, kCodigo}, {1, kRazon.left(12)}};
    for (const bool contiene : {false, true}) {
        SCOPED_TRACE(contiene ? "contains" : "prefix");
        const QString base = QStringLiteral("SELECT CODIGO, RAZON_SOCIAL, CONTACTO FROM VT_CLIENTES "
                                            "WHERE CODIGO <> 'order by' /* where */ ");
        const QString orden = QStringLiteral("ORDER BY CODIGO");
        auto d = MostrarDialogo<Lib_FrmCons3>(base + orden, [&](Lib_FrmCons3& x) { x.CfgUsaConsultaLIKE = contiene; });
        ASSERT_EQ(d->Filas(), 2);

        // Every load writes one blank after the statement.
        QString cabeza = base;
        QString cola = orden + QLatin1Char(' ');
        for (const Paso& p : pasos) {
            SCOPED_TRACE(p.texto.toStdString());
            QLineEdit* caja = d->CmbSearch[p.caja];
            caja->setText(p.texto);
            ASSERT_EQ(caja->text(), p.texto);
            QTest::keyClick(caja, Qt::Key_F5);
            cabeza += QStringLiteral(" and ") + columnas[p.caja] + QStringLiteral(" like ") + Patron(p.texto, contiene);
            cola += QLatin1Char(' ');
            EXPECT_EQ(d->SQL, cabeza + cola);
            ASSERT_EQ(d->Filas(), 1);
            EXPECT_EQ(d->Celda(0, 1).trimmed(), kRazon);
        }
    }
}

TEST_F(BusquedasEncadenadas, Arbol)
{
    // The family statement holds a subquery with its own WHERE and ORDER BY: the search
    // goes before the outer ORDER BY and is joined to the outer WHERE.
    const QString base = QStringLiteral("SELECT CODIGO, DESCRIPCION, (SELECT TOP 1 CODIGO FROM TA_CCOSTO a WHERE "
                                        "a.CODIGO < b.CODIGO ORDER BY CODIGO DESC) AS [order by] FROM TA_CCOSTO b ");
    const QString orden = QStringLiteral("ORDER BY CODIGO -- where");
    auto t = MostrarDialogo<Lib_FrmCons3Tree>(base + orden);
    ASSERT_EQ(t->CantidadNodos(), 3);

    QString cabeza = base;
    QString union_ = QStringLiteral(" where ");
    for (const QString& texto : {kRazon.left(30), kContacto, kCodigo}) {
        SCOPED_TRACE(texto.toStdString());
        QLineEdit* caja = t->CmbSearch[0];
        caja->setText(texto);
        QTest::keyClick(caja, Qt::Key_F5);
        cabeza += union_ + QStringLiteral("Descripcion like '%") + Sql(texto).replace(QLatin1Char('['), QStringLiteral("[[]"))
            + QStringLiteral("%' ");
        union_ = QStringLiteral(" and ");
        EXPECT_EQ(t->SQL.toStdString(), (cabeza + orden).toStdString());
        EXPECT_EQ(t->CantidadNodos(), 2);   // the root and the row holding every text
    }
}

} // namespace
