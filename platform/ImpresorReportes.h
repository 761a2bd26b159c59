#pragma once
// The report printer: start-up hands it the program folder once; printing of the
// cheque-book reports is added with that module.
#include <QString>

class ImpresorReportes {
public:
    void Inicializar(const QString& ruta) { ruta_ = ruta; inicializado_ = true; }
    QString Ruta() const { return ruta_; }
    bool Inicializado() const { return inicializado_; }

private:
    QString ruta_;
    bool inicializado_ = false;
};
