#pragma once
// A run of the application services on a real embedded store: the main database
// PRUEBA with the schema, its statistics sibling ZB_ESTADISTICAS, scripted prompts, the
// exit seam recorded, and the program's files and temporary folder in the store's folder.
#include "app/ModGlobal.h"
#include "platform/Prompter.h"
#include "tests/support/TestStore.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens gDB on the store as login `usuario` (no dialog).
    void Conectar(const QString& usuario = QStringLiteral("sa"));
    // The command line that names the store.
    QString Linea(const QString& usuario = QStringLiteral("sa")) const;
    // The first column of the first row of a query on a store file ("" for no row, "<null>" for Null).
    static QString Valor(const QString& archivo, const QString& sql);
    QString Valor(const QString& sql) const { return Valor(store->file(), sql); }
    QString ValorZB(const QString& sql) const { return Valor(store->folder() + QStringLiteral("/ZB_ESTADISTICAS.sqlite"), sql); }
    // Runs SQLite text on a store file (fixture rows); fails the test on error.
    static void Ejecutar(const QString& archivo, const QString& sql);
    int Filas(const QString& tabla) const { return Valor(QStringLiteral("SELECT COUNT(*) FROM ") + tabla).toInt(); }

    std::unique_ptr<testing_support::TestStore> store;
    plat::ScriptedPrompter prompter;
    std::vector<int> salidas;   // codes handed to EndProgram
    QTemporaryDir temporal;     // TMPDIR of the run
    QByteArray tmpdirAnterior;
};
