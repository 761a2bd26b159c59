#pragma once
// The connection object on the common store fixture: a fresh main connection object
// for every test, opened on the store when the test asks.
#include "data/DataGlobals.h"
#include "platform/AppFiles.h"
#include "tests/support/QtPrint.h"
#include "tests/support/StoreFixture.h"
#include <QFile>

class DataFixture : public testing_support::StoreFixture {
protected:
    // Opens gDB() on the store as an administrator.
    DB_Dll& abrirMain(bool admin = true)
    {
        DB_Dll& db = gDB();
        db.gServidor = store->server();
        db.gDBName = store->name();
        db.gUsuario = QStringLiteral("sa");
        db.OpenServerADODB(false, 3, QString(), !admin ? true : false, true);
        EXPECT_TRUE(db.gOpenFlag);
        return db;
    }
    // Opens a second connection object on a sibling store of the same server.
    void abrirOtra(DB_Dll& otra, const QString& nombre = QStringLiteral("OTRA"))
    {
        store->createSibling(nombre);
        otra.gServidor = store->server();
        otra.gDBName = nombre;
        otra.OpenServerADODB(false, 3, QString(), false, true);
        EXPECT_TRUE(otra.gOpenFlag);
    }
    QString leer(const QString& ruta)
    {
        QFile f(ruta);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll());
    }
    // How often the program was ended.
    int finales() const { return int(salidas.size()); }
};
