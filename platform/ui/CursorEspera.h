#pragma once
// The wait cursor for as long as a scope runs something that may wait on another
// station (a store kept busy up to the command time-out). It is put away while a
// message is up, so no box is ever shown under it, and comes back once it is answered.
namespace plat {

class CursorEspera {
public:
    CursorEspera() { poner(); }
    ~CursorEspera() { quitar(); }
    CursorEspera(const CursorEspera&) = delete;
    CursorEspera& operator=(const CursorEspera&) = delete;

    void poner();
    void quitar();

private:
    bool puesto_ = false;
};

} // namespace plat
