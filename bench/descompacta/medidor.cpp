// Runs a command (its standard output dropped) and prints its wall time, peak resident memory
// and exit status on one line:
// "<seconds> <peak KiB> <status>". A program of its own, without Qt: a forked child's peak
// memory counts what it inherited from its parent, so the parent must be small.
//
//   medidor_processo <program> [arguments...]

#include <cerrno>
#include <chrono>
#include <cstdio>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: medidor_processo <program> [arguments...]\n");
        return 2;
    }
    const auto inicio = std::chrono::steady_clock::now();
    const pid_t filho = fork();
    if (filho < 0) {
        std::perror("fork");
        return 1;
    }
    if (filho == 0) {
        // Our own output is the only line on stdout; the child's chatter is dropped.
        const int nada = open("/dev/null", O_WRONLY);
        if (nada >= 0)
            dup2(nada, STDOUT_FILENO);
        execvp(argv[1], argv + 1);
        std::perror(argv[1]);
        _exit(127);
    }
    int estado = 0;
    rusage uso{};
    while (wait4(filho, &estado, 0, &uso) < 0) {
        if (errno != EINTR) {
            std::perror("wait4");
            return 1;
        }
    }
    const double segundos =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    std::printf("%.6f %ld %d\n", segundos, uso.ru_maxrss,
                WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado));
    return 0;
}
