#pragma once
// A disk that refuses every further write while the object lives (the process's file
// size limit brought to one byte): a store's link breaking under an open connection.
#include <csignal>
#include <sys/resource.h>

namespace testing_support {

class DiscoQueFalla {
public:
    DiscoQueFalla()
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &antes_);
        rlimit uno = antes_;
        uno.rlim_cur = 1;
        setrlimit(RLIMIT_FSIZE, &uno);
    }
    ~DiscoQueFalla() { setrlimit(RLIMIT_FSIZE, &antes_); }
    DiscoQueFalla(const DiscoQueFalla&) = delete;
    DiscoQueFalla& operator=(const DiscoQueFalla&) = delete;

private:
    rlimit antes_{};
};

} // namespace testing_support
