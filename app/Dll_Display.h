#pragma once
// The notice banner as the application services hold it: created on first use and
// released at stop. Its window and operations come with the shared form controls.
class Dll_Display {
public:
    Dll_Display() = default;
    virtual ~Dll_Display() = default;
};
