/*
 * Test fixture adding to the store fixture a sibling database, a declining access dialog, and
 * helpers to connect, build a login line and run raw SQL.
 */
#include "tests/app/AppFixture.h"
#include "tests/support/Globales.h"
#include <sqlite3.h>

void AppFixture::SetUp()
{
    StoreFixture::SetUp();
    store->createSibling(QStringLiteral("ZB_ESTADISTICAS"));
    DB_Dll::SetDialogoAcceso([](DatosAcceso&) { return false; });
}

void AppFixture::Conectar(const QString& usuario)
{
    testing_support::AbrirGDB(*store, usuario);
    // On failure ASSERT_TRUE returns only from this helper, not from the calling test.
    ASSERT_TRUE(gDB().gOpenFlag);
}

QString AppFixture::Linea(const QString& usuario) const
{
    return QStringLiteral("@server=%1;@dbname=%2;@usuario=%3;@Password=;@UsuarioLogeado=%3;@Caja=7;brin@")
        .arg(store->server(), store->name(), usuario);
}

void AppFixture::Ejecutar(const QString& archivo, const QString& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(archivo.toUtf8().constData(), &db), SQLITE_OK);
    char* msg = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &msg);
    // The message is copied before sqlite3_free, and the database closed before the assertion,
    // which would otherwise return with it open.
    const QString error = QString::fromUtf8(msg ? msg : "");
    sqlite3_free(msg);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << error.toStdString();
}
