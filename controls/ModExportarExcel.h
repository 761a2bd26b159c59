#pragma once
// Export of any SELECT to a spreadsheet workbook (.xlsx): an optional title block, a
// blue header row, one row per record with formats by field kind and alternate grey
// shading, optional SUM totals. Then the workbook is saved under the caller's name,
// or written into the user's own export folder (platform/ArchivoEntero.h) and handed to
// the desktop's spreadsheet application (in place of a print preview or a workbook left
// open). Either file is owner-only and appears under its name only when whole. Progress goes to the notice
// banner (with Cancel) or to a picture box.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class PictureBox;
namespace plat { class XlsxWorkbook; }

// Module state, one export at a time.
extern std::unique_ptr<plat::XlsxWorkbook> AppExcel;   // the workbook being written
extern QString TituloExcel;                             // "" = no title row
extern QString SubtituloExcel;                          // "" = no subtitle row
extern double FilaExcel;                                // sheet row of the header (from 1)

// SQL: run on gDB (which may rewrite the caller's text). Mostrar: hand the workbook to
// the desktop application; else with Archivo: save it there (an existing file of that
// name is replaced); else hand it over too. PicProgreso: a bar in place of the banner.
// CamposTotal: field names to total, comma-separated, compared exactly. A query
// without rows produces nothing. While one export runs, another call does nothing.
void ExportarExcel(QString& SQL, bool Mostrar, const QString& Titulo, const QString& Subtitulo,
                   const QString& Archivo, PictureBox* PicProgreso, const QVariant& Reservado,
                   const QString& CamposTotal);
void ExportarExcel(const QString& SQL, bool Mostrar = true, const QString& Titulo = {},
                   const QString& Subtitulo = {}, const QString& Archivo = {}, PictureBox* PicProgreso = nullptr,
                   const QVariant& Reservado = 0, const QString& CamposTotal = {});
// True while an export runs (the caller's button may stay disabled meanwhile).
bool ExportandoExcel();

// Starts the workbook of the next export with Hojas sheets (0 becomes 2); returns 0.
int AbrirExcel(int& Hojas);
// Title block and header row on the first sheet; sets FilaExcel. NCols: header columns
// plus one. Titulos and Anchos start at element 1. Returns 0.
int ArmarEncabezadoExcel(int NCols, const QStringList& Titulos, const QList<long>& Anchos);
// "A".."Z", "AA".."AZ" for 0..51; "" beyond.
QString LetraColumnaExcel(int Indice);

// How often progress is drawn and pending events run, in milliseconds (0: every row).
void FijarIntervaloProgresoExcel(int ms);

// The module state above, and the export's own, back at a program's start: no workbook,
// no title rows, the header on row 1, no export running, progress every 50 ms.
void ReiniciarExportacionExcel();
