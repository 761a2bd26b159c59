#pragma once
// The voucher books of a test on the common store fixture, with the main connection
// open on the store.
#include "app/ModGlobal.h"
#include "data/DataGlobals.h"
#include "numbering/ast.h"
#include "platform/Ado.h"
#include "platform/Vb.h"
#include "tests/support/StoreFixture.h"
#include <QStringList>

// One voucher book: the columns of one letter filled, every value an SQLite literal.
struct Libro {
    QString codigo = QStringLiteral("'  FC'");
    int talonario = 1;
    QString letras = QStringLiteral("'ABC'");
    QString letra = QStringLiteral("A");   // whose columns are filled
    QString suc = QStringLiteral("1");
    QString desde = QStringLiteral("1");
    QString hasta = QStringLiteral("1000");
    QString ultimo = QStringLiteral("1");
    QString vence = QStringLiteral("NULL");
    QString unegocio = QStringLiteral("NULL");
    QString modifica = QStringLiteral("1");
    QString externo = QStringLiteral("0");
    QString sistema = QStringLiteral("NULL");
    QString tabla = QStringLiteral("V_TA_CPTE");   // or TA_Comprobantes (sistema is then its key)

    QString sql() const
    {
        const QString L = letra;
        QString cols = QStringLiteral("CODIGO,TALONARIO,Letras,UNEGOCIO,Modificanumeracion,EXTERNO,%1_SUC_DEFAULT,"
                                      "%1_NRO_DESDE,%1_NRO_HASTA,%1_ULTIMO_NRO,%1Vence")
                           .arg(L);
        QString vals = QStringList{codigo, QString::number(talonario), letras, unegocio, modifica, externo, suc,
                                   desde, hasta, ultimo, vence}
                           .join(QLatin1Char(','));
        cols += QStringLiteral(",SISTEMA");
        vals += QLatin1Char(',') + sistema;
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);").arg(tabla, cols, vals);
    }
};

class NumeracionFixture : public testing_support::StoreFixture {
protected:
    // Opens gDB() on the store; admin false: a user limited to the restricted views.
    void abrir(bool admin = true)
    {
        DB_Dll& db = gDB();
        db.gServidor = store->server();
        db.gDBName = store->name();
        db.gUsuario = QStringLiteral("sa");
        db.OpenServerADODB(false, 3, QString(), !admin, true);
        ASSERT_TRUE(db.gOpenFlag);
        ASSERT_EQ(db.gEsAdmin, admin);
        gUsuarioLogeado = QStringLiteral("sa");
    }
    void exec(const QString& sqlite) const { store->exec(sqlite); }
    void libro(const Libro& l) const { store->exec(l.sql()); }
    void cfg(const QString& clave, const QString& valor) const
    {
        store->exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES ('%1', '%2');").arg(clave, valor));
    }
    // One value read straight from the store.
    QVariant valor(const QString& sql)
    {
        ado::Recordset rs;
        rs.Open(sql, &gDB().gCnn());
        return rs.EOF_() ? QVariant() : rs.Fields(0).Value;
    }
    // The message boxes shown, by prompt text.
    QStringList mensajes() const
    {
        QStringList out;
        for (const auto& s : prompts.shown)
            out << s.prompt;
        return out;
    }
    // Error reports of a routine (the error box's title names it).
    int informes(const QString& rutina) const
    {
        int n = 0;
        for (const auto& s : prompts.shown)
            if (s.title.contains(QStringLiteral(" - ") + rutina + QLatin1Char(' ')))
                ++n;
        return n;
    }
};
