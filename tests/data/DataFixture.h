#pragma once
// A real store, the program's files in its folder, scripted prompts and a recorded
// program end, and a fresh main connection object for every test.
#include "data/DataGlobals.h"
#include "platform/AppFiles.h"
#include "platform/Prompter.h"
#include "tests/support/QtPrint.h"
#include "tests/support/Globales.h"
#include "tests/support/TestStore.h"
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

class DataFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_support::ReiniciarGlobales();
        store = std::make_unique<testing_support::TestStore>(QStringLiteral("PRUEBA"));
        plat::AppFiles::SetProgramFolder(store->folder());
        plat::SetPrompter(&prompts);
        plat::SetEndProgramHandler([this](int) { ++finales; });
    }
    void TearDown() override { testing_support::ReiniciarGlobales(); }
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

    std::unique_ptr<testing_support::TestStore> store;
    plat::ScriptedPrompter prompts;
    int finales = 0;
};
