#pragma once
// The lookup driver as start-up sees it. The driver itself (Lib_ClsCons3) lives with
// the lookup dialogs; it derives from this class and registers a factory, so start-up
// can create and configure it when it is linked in and nothing fails when it is not.
#include <QString>
#include <functional>
#include <memory>

class ConsultasDriver {
public:
    virtual ~ConsultasDriver() = default;
    // Start-up hand-over, once the main connection is open: the main connection's
    // text (gDB().gConnString), whether the lookup-definition file is used (always
    // true from start-up) and that file's path (consultas.zbw).
    virtual void Configurar(const QString& connString, bool usarMascarasConsultas,
                            const QString& rutaMascaraConsultas) = 0;
};

using ConsultasFactory = std::function<std::unique_ptr<ConsultasDriver>()>;

// The lookup library installs its factory (at static initialisation of the file that
// defines Lib_ClsCons3, or from the program's main). An empty function removes it.
void RegistrarFabricaConsultas(ConsultasFactory fabrica);

// The process-wide lookup driver, created by the factory on first use; nullptr while no
// factory is registered. Never released: it ends with the process.
ConsultasDriver* gConsultas();
