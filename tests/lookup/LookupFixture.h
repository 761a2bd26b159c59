#pragma once
// Lookups on a real embedded store: gDB open on the common store fixture's database,
// no connection dialog, and a presenter that drives each dialog instead of blocking in
// its modal loop.
#include "app/ModGlobal.h"
#include "data/DataGlobals.h"
#include "lookup/Lib_ClsCons3.h"
#include "lookup/Lib_FrmCons3.h"
#include "lookup/Lib_FrmCons3Tree.h"
#include "lookup/Presentador.h"
#include "platform/AppFiles.h"
#include "tests/support/Globales.h"
#include "tests/support/StoreFixture.h"
#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class LookupFixture : public testing_support::StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        DB_Dll::SetDialogoAcceso([](DatosAcceso&) { return false; });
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
