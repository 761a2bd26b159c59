#pragma once
// A run of the application services on a real embedded store: the main database
// PRUEBA with the schema and its statistics sibling ZB_ESTADISTICAS, no connection
// dialog, and the rest of the common store fixture.
#include "app/ModGlobal.h"
#include "tests/support/StoreFixture.h"

class AppFixture : public testing_support::StoreFixture {
protected:
    void SetUp() override;

    // Opens gDB on the store as login `usuario` (no dialog).
    void Conectar(const QString& usuario = QStringLiteral("sa"));
    // The command line that names the store.
    QString Linea(const QString& usuario = QStringLiteral("sa")) const;
    using StoreFixture::Valor;
    QString ValorZB(const QString& sql) const { return Valor(store->folder() + QStringLiteral("/ZB_ESTADISTICAS.sqlite"), sql); }
    // Runs SQLite text on a store file (fixture rows); fails the test on error.
    static void Ejecutar(const QString& archivo, const QString& sql);
    int Filas(const QString& tabla) const { return Valor(QStringLiteral("SELECT COUNT(*) FROM ") + tabla).toInt(); }
};
