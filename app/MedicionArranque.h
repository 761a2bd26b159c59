#pragma once
// Start-up measuring hook for the start-up benchmark. With DORVAMEX_MEDIR_ARRANQUE set in
// the environment, the program writes the monotonic clock's reading (nanoseconds) on one
// line of standard output once its first top-level window has painted and flushed its
// first frame, and quits. Unset, it does nothing.
class QApplication;

void InstalarMedicionArranque(QApplication& app);
