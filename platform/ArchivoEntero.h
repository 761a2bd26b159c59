#pragma once
// Files written for the operator (reports, exports): private to the user and never seen
// half-written. The file is written inside a folder of its own (0700, ".<name>-XXXXXX"),
// made next to where it goes, and then moved under its name, 0600, in one rename; whatever
// is at that name (a file, a link) is never written through. While the writer lives it
// holds a lock on a mark inside that folder; a folder so marked that no running program
// holds any more (its writer was killed) is swept away by the next file written beside it.
#include <QString>

namespace plat {

class ArchivoEntero {
public:
    enum class Nombre {
        Libre,        // a name already taken stays as it is: "<name>_2.<ext>", "_3", ... is taken instead
        Reemplazar,   // what is at the name (a link too, never followed) is replaced as a whole
    };

    ArchivoEntero(const QString& destino, Nombre nombre);
    ~ArchivoEntero();   // what was not put in place goes, with its folder
    ArchivoEntero(const ArchivoEntero&) = delete;
    ArchivoEntero& operator=(const ArchivoEntero&) = delete;

    // The path to write the file at, inside a folder only this user can enter; empty
    // when that folder could not be made (see error()).
    QString rutaDeTrabajo();
    // Moves the written file under its name, 0600. False (see error()) otherwise, and the
    // written file is dropped.
    bool colocar();
    // The name the file has (or would have): the destination, or the fresh name taken.
    QString destino() const { return destino_; }
    // The reason of the last failure, naming the file.
    QString error() const { return error_; }

private:
    bool fallar(const QString& causa);
    // Removes the working folder with what is left in it, and lets go of its mark.
    void soltar();

    QString destino_;
    Nombre nombre_;
    QString trabajo_;    // the working folder, once made
    QString ruta_;       // the file written in it
    int marca_ = -1;     // the mark, open and locked while the folder is in use
    QString error_;
};

// Removes from `carpeta` the working folders of this user's writers that no running
// program holds (see above); anything else there, another user's or not marked as ours,
// stays as it is. How many were removed.
int BarrerRestos(const QString& carpeta);

// The folder of the user's own (under the user's data folder) where reports and exports
// go when the installation names none: `nombre` there, made 0700; one already there loses
// whatever group and others may do, and keeps what the user left to itself (a folder the
// user made read-only stays so). Empty, with the reason in `error`, when it cannot be made
// or is not a folder of this user (a link, another owner).
QString CarpetaPropia(const QString& nombre, QString* error = nullptr);

// The system's cause of a failed file operation, in words for the operator.
QString CausaDelSistema(int numeroError);

} // namespace plat
