#include "tests/app/AppFixture.h"
#include "platform/AppFiles.h"
#include "tests/support/Globales.h"
#include <sqlite3.h>

void AppFixture::SetUp()
{
    testing_support::ReiniciarGlobales();
    store = std::make_unique<testing_support::TestStore>(QStringLiteral("PRUEBA"), testing_support::TestStore::Schema);
    store->createSibling(QStringLiteral("ZB_ESTADISTICAS"));
    plat::SetPrompter(&prompter);
    plat::SetEndProgramHandler([this](int code) { salidas.push_back(code); });
    plat::AppFiles::SetProgramFolder(store->folder());
    tmpdirAnterior = qgetenv("TMPDIR");
    qputenv("TMPDIR", temporal.path().toLocal8Bit());
    DB_Dll::SetDialogoAcceso([](DatosAcceso&) { return false; });
}

void AppFixture::TearDown()
{
    testing_support::ReiniciarGlobales();
    if (tmpdirAnterior.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmpdirAnterior);
}

void AppFixture::Conectar(const QString& usuario)
{
    testing_support::AbrirGDB(*store, usuario);
    ASSERT_TRUE(gDB().gOpenFlag);
}

QString AppFixture::Linea(const QString& usuario) const
{
    return QStringLiteral("@server=%1;@dbname=%2;@usuario=%3;@Password=;@UsuarioLogeado=%3;@Caja=7;brin@")
        .arg(store->server(), store->name(), usuario);
}

QString AppFixture::Valor(const QString& archivo, const QString& sql)
{
    sqlite3* db = nullptr;
    QString r;
    if (sqlite3_open_v2(archivo.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            r = sqlite3_column_type(st, 0) == SQLITE_NULL
                ? QStringLiteral("<null>")
                : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return r;
}

void AppFixture::Ejecutar(const QString& archivo, const QString& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(archivo.toUtf8().constData(), &db), SQLITE_OK);
    char* msg = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &msg);
    const QString error = QString::fromUtf8(msg ? msg : "");
    sqlite3_free(msg);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << error.toStdString();
}
