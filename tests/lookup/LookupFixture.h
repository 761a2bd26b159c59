#pragma once
// Lookups on a real embedded store: the database PRUEBA with the schema, gDB open on
// it, scripted prompts, the program's files in the store's folder, and a presenter
// that drives each dialog instead of blocking in its modal loop.
#include "app/ModGlobal.h"
#include "data/DataGlobals.h"
#include "lookup/Lib_ClsCons3.h"
#include "lookup/Lib_FrmCons3.h"
#include "lookup/Lib_FrmCons3Tree.h"
#include "lookup/Presentador.h"
#include "platform/AppFiles.h"
#include "platform/Prompter.h"
#include "tests/support/Globales.h"
#include "tests/support/TestStore.h"
#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class LookupFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_support::ReiniciarGlobales();
        store = std::make_unique<testing_support::TestStore>(QStringLiteral("PRUEBA"), testing_support::TestStore::Schema);
        plat::SetPrompter(&prompter);
        plat::AppFiles::SetProgramFolder(store->folder());
        tmpdirAnterior = qgetenv("TMPDIR");
        qputenv("TMPDIR", temporal.path().toLocal8Bit());
        DB_Dll::SetDialogoAcceso([](DatosAcceso&) { return false; });
    }

    void TearDown() override
    {
        testing_support::ReiniciarGlobales();
        if (tmpdirAnterior.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", tmpdirAnterior);
    }

    // Opens gDB on the store (an administrator unless told otherwise).
    void Conectar(bool administrador = true)
    {
        testing_support::AbrirGDB(*store);
        ASSERT_TRUE(gDB().gOpenFlag);
        gDB().gEsAdmin = administrador;
    }

    // A fresh driver as start-up leaves it (reads its configuration now).
    Lib_ClsCons3& Driver(bool conMascaras = true)
    {
        RegistrarConsultas();
        Lib_ClsCons3& d = Lib_ClsCons3::Global();
        const QString ruta = store->folder() + QStringLiteral("/consultas.zbw");
        if (conMascaras && !QFileInfo(ruta).isFile())
            CrearMascaraConsultas(ruta);
        d.Configurar(gDB().gConnString, true, ruta);
        return d;
    }

    void Cfg(const QString& clave, const QString& valor)
    {
        store->exec(QStringLiteral("INSERT OR REPLACE INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES ('%1', '%2');")
                        .arg(clave, valor));
    }

    // The first column of the first row of a query ("" for no row, "<null>" for Null).
    QString Valor(const QString& sql) const
    {
        sqlite3* db = nullptr;
        QString r;
        if (sqlite3_open_v2(store->file().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK
                && sqlite3_step(st) == SQLITE_ROW)
                r = sqlite3_column_type(st, 0) == SQLITE_NULL
                    ? QStringLiteral("<null>")
                    : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return r;
    }

    std::unique_ptr<testing_support::TestStore> store;
    plat::ScriptedPrompter prompter;
    QTemporaryDir temporal;
    QByteArray tmpdirAnterior;
};

// A list or tree dialog on a statement, returning CODIGO, shown as the operator sees it.
template <class Dialogo>
std::unique_ptr<Dialogo> MostrarDialogo(const QString& sql, const std::function<void(Dialogo&)>& preparar = {})
{
    auto d = std::make_unique<Dialogo>();
    d->SQL = sql;
    d->CampoDevuelto = QStringLiteral("CODIGO");
    if (preparar)
        preparar(*d);
    d->show();
    QApplication::setActiveWindow(d.get());
    QApplication::processEvents();
    return d;
}

// The rows of a list dialog as "col1|col2|..." texts, cells trimmed.
inline QStringList FilasDe(const Lib_FrmCons3& d)
{
    QStringList out;
    for (int i = 0; i < d.Filas(); ++i) {
        QStringList c;
        for (int k = 0; k < d.Columnas(); ++k)
            c << d.Celda(i, k).trimmed();
        out << c.join(QLatin1Char('|'));
    }
    return out;
}
