#pragma once
// The grid on a real embedded store: the schema, a table of 31 rows (ID, Codigo,
// Nombre with ties, Fecha with and without a time, Importe, Notas), the main
// connection open on it and every prompt scripted.
#include "controls/ZbDbGrid.h"
#include "platform/Prompter.h"
#include "tests/support/CarpetaTemporal.h"
#include "tests/support/TestStore.h"
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Failures show texts as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class GridFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A grid showing `sql` with pages of `pageSize` rows, loaded.
    std::unique_ptr<controls::ZbDbGrid> Grid(const QString& sql, long pageSize);
    // The column chooser's grid: Codigo, Nombre, Fecha, Importe in pages of 10, "Columnas" on.
    std::unique_ptr<controls::ZbDbGrid> GridColumnas();
    // The keys (last column) of the page on show.
    static QStringList Claves(const controls::ZbDbGrid& g);
    // Every key, page after page, moving with the "next page" button from page 1.
    static QStringList Recorrer(controls::ZbDbGrid& g);
    // The column of the page whose caption is `titulo`.
    static int Columna(const controls::ZbDbGrid& g, const QString& titulo);
    QString Valor(const QString& sql) const;
    void Ejecutar(const QString& sqliteText) const { store->exec(sqliteText); }
    // No message box came up that the test did not expect.
    void SinMensajes() const { EXPECT_TRUE(prompter.shown.empty()) << prompter.shown.front().prompt.toStdString(); }

    testing_support::CarpetaTemporal temporal;   // where the workbooks handed to the desktop go
    std::unique_ptr<testing_support::TestStore> store;
    plat::ScriptedPrompter prompter;
};
